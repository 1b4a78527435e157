/*
 * Records one event, such as a treatment with its cost and comment, for a batch of ticked animals
 * at one location. Choosing a location runs MooMove(), which fills the list and empties the cost
 * and comment. Ticking rows switches the buttons to the working state and clears the cost options,
 * because a shared cost depends on how many animals are ticked. Choosing an option only displays
 * the amounts; writeBatch() works the cost out again when Apply is confirmed. The program-wide
 * selected animal carries the last animal written into the refilled list, where it is marked.
 */
#include "frmWorkedCattle.h"

#include "core/eventrows.h"
#include "core/herdwork.h"
#include "core/withdrawal.h"
#include "db/appcontext.h"
#include "db/dates.h"
#include "db/dberror.h"
#include "widgets/centre.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/datepicker.h"
#include "widgets/enterchain.h"
#include "widgets/focuscolour.h"
#include "widgets/locationprompt.h"
#include "widgets/lookupcombo.h"
#include "widgets/messageservice.h"
#include "widgets/numberbox.h"
#include "widgets/stalenotice.h"
#include "widgets/waitcursor.h"
#include "workparts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The first line of the messages that showFailure() builds.
const QString FailureText = QStringLiteral("Event did not save, try again");

// Makes a box that only displays a calculated amount. It is read-only and takes no focus, so
// neither Tab nor a click lands in it, and the right alignment lines the two amounts up.
QLineEdit* displayBox(const QString& name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    FocusColour::setBase(box, Colours::ReadOnly);
    return box;
}

} // namespace

// Connections are made before the combo boxes are filled; loadLocations() blocks signals for its
// own box so that opening the window does not count as choosing a location. The event box has no
// handler here and needs no blocking.
frmWorkedCattle::frmWorkedCattle(QWidget* parent)
    : QDialog(parent), m_dcPasture(new QComboBox(this)),
      m_list(new CheckedCattleList(QStringLiteral("ListView1"), this)),
      m_selectAll(new QPushButton(SelectAll::SelectCaption, this)), m_dtDate(new DatePicker(this)),
      m_dcEvent(new QComboBox(this)),
      m_txtCost(new NumberBox(QStringLiteral("txtCost"), MoneyFormat::Entry, 15, this)),
      m_optPerAnimal(new QRadioButton(QStringLiteral("Per Animal"), this)),
      m_optSplitCost(new QRadioButton(QStringLiteral("Split Cost"), this)),
      m_costOptions(new QButtonGroup(this)),
      m_txtPerAnimal(displayBox(QStringLiteral("txtPerAnimal"), this)),
      m_txtTotalCost(displayBox(QStringLiteral("txtTotalCost"), this)),
      m_txtDescription(new QPlainTextEdit(this)),
      m_apply(new QPushButton(QStringLiteral("&Apply"), this)),
      m_cancel(new QPushButton(QStringLiteral("&Cancel"), this)),
      m_close(new QPushButton(QStringLiteral("&Close"), this))
{
    setObjectName(QStringLiteral("frmWorkedCattle"));
    setWindowTitle(QStringLiteral("Ranchly - Worked Cattle"));
    FocusColour::setBackground(this, Colours::Window);

    m_dcPasture->setObjectName(QStringLiteral("dcPasture"));
    m_selectAll->setObjectName(QStringLiteral("cmdSelectAll"));
    m_dtDate->setObjectName(QStringLiteral("dtDate"));
    m_dcEvent->setObjectName(QStringLiteral("dcEvent"));
    m_optPerAnimal->setObjectName(QStringLiteral("optPerAnimal"));
    m_optSplitCost->setObjectName(QStringLiteral("optSplitCost"));
    m_txtDescription->setObjectName(QStringLiteral("txtDescription"));
    m_apply->setObjectName(QStringLiteral("cmdMoveMoo"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_close->setObjectName(QStringLiteral("cmdClose"));
    WorkParts::setUpChoiceBox(m_dcPasture);
    WorkParts::setUpChoiceBox(m_dcEvent);
    FocusColour::install(m_txtCost);
    FocusColour::install(m_txtDescription);
    m_txtDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the comment box instead of typing a tab character, so the keyboard can go on to
    // Apply.
    m_txtDescription->setTabChangesFocus(true);
    // Room for four lines of text, plus 12 pixels for the frame and margins.
    m_txtDescription->setFixedHeight(m_txtDescription->fontMetrics().lineSpacing() * 4 + 12);
    // The explicit group is needed by clearCostOptions(), which must lift the exclusive rule for a
    // moment to leave both options off.
    m_costOptions->addButton(m_optPerAnimal);
    m_costOptions->addButton(m_optSplitCost);
    // Buttons in a dialog are auto-default in Qt, and Enter is used here to move between fields,
    // so it must not press one of them.
    for (QPushButton* b : {m_apply, m_cancel, m_close})
        b->setAutoDefault(false);

    auto* heading = WorkParts::heading(QStringLiteral("Work Cattle"), this);
    auto* lblPasture = new QLabel(QStringLiteral("Choose the current &Location "), this);
    lblPasture->setBuddy(m_dcPasture);
    QLabel* arrow = LocationPrompt::makeArrow(this);
    QLabel* prompt = LocationPrompt::makeLabel(this);
    auto* lblTick = new QLabel(
        QStringLiteral("Place a check in the box next to the animals that are being \"worked\"."),
        this);
    lblTick->setObjectName(QStringLiteral("lblInstruction"));
    auto* lblDate = new QLabel(QStringLiteral("Select &Date of Event"), this);
    lblDate->setBuddy(m_dtDate);
    auto* lblEvent = new QLabel(QStringLiteral("Choose the &Event that is being performed."), this);
    lblEvent->setBuddy(m_dcEvent);
    auto* lblCost = new QLabel(QStringLiteral("Enter C&ost"), this);
    lblCost->setBuddy(m_txtCost);
    auto* lblApplyTo = new QLabel(QStringLiteral("Apply Cost To:"), this);
    auto* lblPerAnimal = new QLabel(QStringLiteral("Per Animal"), this);
    lblPerAnimal->setBuddy(m_txtPerAnimal);
    auto* lblTotal = new QLabel(QStringLiteral("Total Cost"), this);
    lblTotal->setBuddy(m_txtTotalCost);
    auto* lblComment =
        new QLabel(QStringLiteral("Enter co&mments about this Event (optional)"), this);
    lblComment->setBuddy(m_txtDescription);

    // The withdrawal column comes after the shared cattle columns; MooMove() supplies its values
    // with appendClearDates().
    m_list->setColumns(WorkParts::cattleColumns(m_list) << WorkParts::withdrawalColumn());

    auto* top = new QHBoxLayout;
    top->addWidget(lblPasture);
    top->addWidget(m_dcPasture);
    top->addWidget(arrow);
    top->addWidget(prompt);
    top->addStretch(1);

    // The cost, how it applies, and the two boxes that show the result.
    auto* costFrame = new QFrame(this);
    costFrame->setObjectName(QStringLiteral("fraCost"));
    costFrame->setFrameShape(QFrame::StyledPanel);
    auto* shown = new QGridLayout(costFrame);
    shown->addWidget(lblPerAnimal, 0, 0);
    shown->addWidget(m_txtPerAnimal, 0, 1);
    shown->addWidget(lblTotal, 1, 0);
    shown->addWidget(m_txtTotalCost, 1, 1);

    auto* work = new QGridLayout;
    work->addWidget(lblDate, 0, 0);
    work->addWidget(m_dtDate, 0, 1, Qt::AlignLeft);
    work->addWidget(lblEvent, 1, 0);
    work->addWidget(m_dcEvent, 1, 1, Qt::AlignLeft);
    work->addWidget(lblCost, 2, 0);
    work->addWidget(m_txtCost, 2, 1, Qt::AlignLeft);
    auto* options = new QHBoxLayout;
    options->addWidget(lblApplyTo);
    options->addWidget(m_optPerAnimal);
    options->addWidget(m_optSplitCost);
    options->addStretch(1);
    work->addLayout(options, 3, 1);
    work->addWidget(costFrame, 4, 1, Qt::AlignLeft);
    work->setColumnStretch(1, 1);

    // Cancel stands where Close stands: only one of the two shows at a time.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(top);
    layout->addWidget(lblTick);
    layout->addWidget(WorkParts::listPanel(m_list, m_selectAll, this), 1);
    layout->addLayout(work);
    layout->addWidget(lblComment);
    layout->addWidget(m_txtDescription);
    layout->addLayout(buttons);

    // The prompt gets a function rather than a text, so it can ask for the location as it stands
    // at that moment.
    m_prompt = new LocationPrompt(
        arrow, prompt, [this] { return m_dcPasture->currentText(); }, this);

    connect(m_dcPasture, &QComboBox::currentIndexChanged, this, &frmWorkedCattle::locationChosen);
    connect(m_list, &CheckedCattleList::tickChanged, this, &frmWorkedCattle::rowTicked);
    connect(m_selectAll, &QPushButton::clicked, this, &frmWorkedCattle::selectAllClicked);
    // Choosing one option toggles the other off as well. Ignoring the off signal keeps the amounts
    // from being worked out for the option just left, and lets clearCostOptions() uncheck both
    // without a calculation.
    connect(m_optPerAnimal, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            costOptionChosen(CostSharing::Mode::PerAnimal);
    });
    connect(m_optSplitCost, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            costOptionChosen(CostSharing::Mode::SplitCost);
    });
    connect(m_apply, &QPushButton::clicked, this, &frmWorkedCattle::apply);
    connect(m_cancel, &QPushButton::clicked, this, &frmWorkedCattle::cancel);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // eventFilter() needs this to see the cost box lose the focus.
    m_txtCost->installEventFilter(this);

    // These links join the event box to the date, the cost to the comment, and the comment back to
    // the event box.
    EnterChain::link(m_dcEvent, m_dtDate);
    EnterChain::link(m_txtCost, m_txtDescription);
    EnterChain::link(m_txtDescription, m_dcEvent);
    WorkParts::tabChain({m_dcPasture, m_list, m_selectAll, m_dtDate, m_dcEvent, m_txtCost,
                         m_optPerAnimal, m_optSplitCost, m_txtDescription, m_apply, m_cancel,
                         m_close});

    // Idle: Apply disabled, Cancel hidden, Close shown.
    m_apply->setEnabled(false);
    m_cancel->hide();

    m_dtDate->setDate(Clock::today());
    // Cleared before any list is filled, so an animal selected elsewhere in the program is not
    // marked here.
    AppContext::instance().selectedAnimalId = AppContext::NoAnimal;
    AppContext::instance().scrollToAnimal = AppContext::NoAnimal;
    loadLocations();
    loadEventTypes();
    resize(780, 760);
    centreWindow(this);
    StaleNotice::watch(this);
}

void frmWorkedCattle::loadLocations()
{
    // Filling the box moves its current index, which would otherwise run locationChosen() with no
    // choice made by the user.
    const QSignalBlocker quiet(m_dcPasture);
    fillLookupCombo(m_dcPasture, HerdWork::locations());
}

// Runs again with each MooMove(), so event types added in the meantime appear. The choice is kept
// by id and not by position, because a new type may shift the entries.
void frmWorkedCattle::loadEventTypes()
{
    // Read before the refill, which replaces the entries; 0 stands for no event chosen.
    const qint64 chosen = m_dcEvent->currentIndex() < 0 ? 0 : m_dcEvent->currentData().toLongLong();
    fillLookupCombo(m_dcEvent, HerdWork::eventTypes());
    // The event chosen stays chosen.
    WorkParts::chooseId(m_dcEvent, chosen);
}

void frmWorkedCattle::locationChosen(int index)
{
    // With no current entry (-1) or a blank one, the list keeps showing the previous location.
    if (index < 0 || m_dcPasture->currentText().isEmpty())
        return;
    // Must come before MooMove(), which reads the selected animal to decide which row to mark.
    AppContext::instance().selectedAnimalId = AppContext::NoAnimal;
    AppContext::instance().scrollToAnimal = AppContext::NoAnimal;
    m_locationId = m_dcPasture->currentData().toLongLong();
    MooMove();
    ResetSelectAllButton(m_selectAll);
}

// Brings the window to a fresh start for the current location: new rows, reloaded event types,
// empty cost and comment. It follows a location choice, a stored batch and Cancel, so whatever was
// typed has to be used before this is called.
void frmWorkedCattle::MooMove()
{
    QString error;
    const qint64 marked = AppContext::instance().selectedAnimalId;
    // Set before the rows are filled, since markedRow() is asked for the matching row right after.
    m_list->setMarkedKey(marked);
    if (m_locationId == 0) {
        m_list->clearRows();
    } else {
        QList<QVariantList> rows = HerdWork::cattleAtLocation(m_locationId, &error);
        // Each animal still in meat withdrawal today carries its clear date.
        QHash<qint64, QDate> clearDates;
        // The withdrawal dates are read only if the cattle were, so a second query cannot
        // overwrite the first error.
        if (error.isEmpty())
            Withdrawal::clearDatesAtLocation(m_locationId, Clock::today(), &clearDates, &error);
        // Runs after a failed read too, then with whatever dates were collected, possibly none.
        Withdrawal::appendClearDates(&rows, 5, clearDates);
        m_list->fillRows(rows);
        const int row = m_list->markedRow();
        // A negative row means the marked animal is not in this list, as when none is selected,
        // and the list is then not scrolled.
        if (row >= 0)
            m_list->ScrollRowIntoView(row + 1);
    }
    loadEventTypes();
    m_txtCost->clear();
    m_txtDescription->clear();
    // Reported last, when the list and the entries are already in their new state behind the
    // message.
    if (!error.isEmpty())
        MessageService::readFailed(error, this);
}

// Any tick or untick changes the number of animals sharing a cost, so the options and amounts are
// cleared. With 100 split over 4 animals the share is 25; a fifth tick would leave that 25 on show
// although it is now 20.
void frmWorkedCattle::rowTicked(int row, bool ticked)
{
    if (ticked)
        m_list->selectRow(row);
    toWorking();
    clearCostOptions();
}

void frmWorkedCattle::selectAllClicked()
{
    // When toggle() reports false, neither the buttons nor the chosen cost option may change.
    if (!SelectAll::toggle(m_list, m_selectAll))
        return;
    toWorking();
    clearCostOptions();
}

// Apply becomes available and Cancel replaces Close; calling it again for further ticks has no
// extra effect.
void frmWorkedCattle::toWorking()
{
    m_apply->setEnabled(true);
    m_cancel->show();
    m_close->hide();
}

// Leaves m_costMode at its last value. That does no harm to a typed cost, because apply() refuses
// one while neither option is checked, and choosing an option sets the mode again.
void frmWorkedCattle::clearCostOptions()
{
    // Both off at once: an exclusive group keeps one on.
    m_costOptions->setExclusive(false);
    m_optPerAnimal->setChecked(false);
    m_optSplitCost->setChecked(false);
    m_costOptions->setExclusive(true);
    // Unchecking does not reach costOptionChosen(), so the amounts have to be emptied here.
    m_txtPerAnimal->clear();
    m_txtTotalCost->clear();
}

// Shows what the typed cost means for the ticked animals. Nothing is stored but the mode, which
// writeBatch() needs later.
void frmWorkedCattle::costOptionChosen(CostSharing::Mode mode)
{
    m_costMode = mode;
    // The count is the number of rows ticked at this moment and may be 0; boxes() decides what to
    // show then.
    const CostSharing::Boxes d =
        CostSharing::boxes(mode, m_txtCost->typedText(), m_list->tickedRows().size());
    switch (d.action) {
    case CostSharing::Boxes::Show:
        m_txtPerAnimal->setText(d.perAnimal);
        m_txtTotalCost->setText(d.totalCost);
        break;
    case CostSharing::Boxes::Empty:
        m_txtPerAnimal->clear();
        m_txtTotalCost->clear();
        break;
    // The amounts already on display stay as they are.
    case CostSharing::Boxes::Keep:
        break;
    }
}

// Checks run from the entries to the user's consent: cost option, event type, date, then the
// question. A typed cost needs an option, while an empty cost needs none.
void frmWorkedCattle::apply()
{
    if (!m_txtCost->isEmpty() && !m_optPerAnimal->isChecked() && !m_optSplitCost->isChecked()) {
        MessageService::inform(QStringLiteral("Please choose Type of Cost"),
                               QStringLiteral("Type of Cost"), MessageService::Information, this);
        return;
    }
    if (m_dcEvent->currentIndex() < 0) {
        MessageService::inform(QStringLiteral("Please Fill in the Event Box First"),
                               QStringLiteral("Ranchly - Working Cattle"), MessageService::NoIcon,
                               this);
        // This branch does not return: after the message the lines below the else run as well, so
        // Close comes back and the cost options are cleared, with nothing written.
        m_dcEvent->setFocus(Qt::OtherFocusReason);
    } else {
        if (!m_dtDate->confirmDate(QStringLiteral("Date of Event"),
                                   QStringLiteral("Ranchly - Working Cattle")))
            return;
        if (!MessageService::askYesNo(QStringLiteral("Are you sure you want to apply the event?"),
                                      QStringLiteral("Ranchly - Apply Event"),
                                      MessageService::NoIcon, this))
            return;
        // A failed batch keeps the buttons, the cost options and the ticks.
        if (!writeBatch())
            return;
    }
    m_dcEvent->setEnabled(true);
    m_cancel->hide();
    m_close->show();
    // The next batch needs a fresh choice of how its cost applies.
    clearCostOptions();
}

// True means that apply() may bring Close back, which includes the case of no ticked animals;
// false keeps the working state so the user can correct and retry.
bool frmWorkedCattle::writeBatch()
{
    WaitCursor wait;
    // The event type is locked while the batch is written. Each way out of this method has to
    // enable the box again, or the user could not choose another event.
    m_dcEvent->setEnabled(false);
    const QList<qint64> ticked = m_list->tickedKeys();
    if (ticked.isEmpty()) {
        // The wait cursor goes before a message box opens, here and on the other paths below.
        wait.release();
        m_dcEvent->setEnabled(true);
        MessageService::show(QStringLiteral("Pick Cattle First"), QStringLiteral("Ranchly"),
                             QMessageBox::Ok | QMessageBox::Cancel, MessageService::NoIcon, this);
        return true;
    }
    // The share is worked out again from the cost and the ticks as they are now.
    const CostSharing::RowCost cost =
        CostSharing::rowCost(m_txtCost->typedText(), m_costMode, ticked.size());
    if (!cost.ok) {
        wait.release();
        m_dcEvent->setEnabled(true);
        // The error text finishes the sentence begun with "The cost", so it must read as its
        // continuation.
        showFailure(QStringLiteral("The cost %1. Nothing was saved.").arg(cost.error));
        return false;
    }

    // One event type, date, comment and cost is used for all the ticked animals; with a split
    // cost, the amount is each animal's share and not the total.
    EventRows::NewEvents batch;
    batch.animals = ticked;
    batch.eventType = m_dcEvent->currentData().toLongLong();
    batch.date = m_dtDate->date();
    batch.comment = m_txtDescription->toPlainText();
    batch.cost = cost.cost;
    const EventRows::Outcome out = EventRows::add(batch);
    if (!out.ok) {
        wait.release();
        m_dcEvent->setEnabled(true);
        QString who;
        // An id of 0 means no single animal caused the failure. If the animal has a row, its tag
        // from column 0 is shown with the id; if not, the id alone has to do.
        if (out.failedAnimal != 0) {
            const int row = m_list->findKey(out.failedAnimal);
            who = row >= 0 ? QStringLiteral("The event of the animal with tag \"%1\" (AnimalID "
                                            "%2) could not be stored: ")
                                 .arg(m_list->text(row, 0))
                                 .arg(out.failedAnimal)
                           : QStringLiteral("The event of the animal with AnimalID %1 could not "
                                            "be stored: ")
                                 .arg(out.failedAnimal);
        } else {
            who = QStringLiteral("The events could not be stored: ");
        }
        // A lock or a full disk is the whole file's, not the animal's; the
        // message already says to try again.
        const DbError::FileProblem file = DbError::fileProblemOf(out.error);
        // A file problem's cause is already a full sentence, so only a space is needed before the
        // ending. Another error text completes the sentence in who and is given its full stop.
        if (file != DbError::FileProblem::None)
            showFailure(DbError::fileProblemCause(file, out.error) +
                        QStringLiteral(" Nothing was saved."));
        else
            showFailure(who + out.error + QStringLiteral(". Nothing was saved."));
        return false;
    }

    // The last animal written is the one the refilled list marks.
    AppContext::instance().selectedAnimalId = out.lastAnimal;
    // Reads the list again after the write, so new withdrawal dates show. It also empties the cost
    // and comment, which the batch has copied by then.
    MooMove();
    m_dcEvent->setEnabled(true);
    wait.release();
    MessageService::inform(QStringLiteral("Event Complete"),
                           QStringLiteral("Ranchly - Event Complete"), MessageService::NoIcon,
                           this);
    // Sent only after a stored batch, so other windows can bring themselves up to date.
    emit AppContext::instance().notifier().herdChanged();
    return true;
}

// Puts the common first line above the given cause, separated by a blank line, so the failures of
// writeBatch() look alike.
void frmWorkedCattle::showFailure(const QString& why)
{
    MessageService::inform(FailureText + QStringLiteral("\n\n") + why, QStringLiteral("Ranchly"),
                           MessageService::NoIcon, this);
}

// Returns to idle and discards ticks, cost and comment; the date and the chosen event type stay.
// The selected animal is not reset as it is on a change of location, so its row is marked again.
void frmWorkedCattle::cancel()
{
    m_apply->setEnabled(false);
    m_close->show();
    m_cancel->hide();
    clearCostOptions();
    MooMove();
    ResetSelectAllButton(m_selectAll);
}

// The amounts on show were worked out from the cost as it was, so leaving the box clears them and
// an option has to be chosen anew. When focus passes straight to an option, the clearing comes
// first and the click then calculates with the new cost.
bool frmWorkedCattle::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the cost box undoes the cost options; switching to another
    // program or opening a menu is not leaving it.
    if (watched == m_txtCost && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            clearCostOptions();
    }
    // The event is passed on, so the cost box still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

void frmWorkedCattle::keyPressEvent(QKeyEvent* event)
{
    // No button is the window's default: Enter on a box presses nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepted here so that it goes no further; other keys, Escape among them, keep their
        // usual meaning in QDialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
