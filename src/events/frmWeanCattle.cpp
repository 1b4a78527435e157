/*
 * Weans a batch of calves from one dialog: the user picks a location and a calf type, ticks rows,
 * and enters one date and one average weight for the batch. Both choices lead to MooMove(), which
 * reads the matching calves again. A tick or Select All moves the window from idle to working,
 * where Apply is enabled and Cancel takes the place of Close. Apply asks for confirmation and
 * calls writeBatch(), whose result decides whether Close comes back. The handlers share
 * m_locationId and m_calfType, and a location id of 0 means none has been chosen.
 */
#include "frmWeanCattle.h"

#include "core/herdwork.h"
#include "core/weaning.h"
#include "db/appcontext.h"
#include "db/dates.h"
#include "db/dberror.h"
#include "widgets/centre.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/datepicker.h"
#include "widgets/focuscolour.h"
#include "widgets/lookupcombo.h"
#include "widgets/messageservice.h"
#include "widgets/stalenotice.h"
#include "widgets/waitcursor.h"
#include "workparts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Opens both failure messages of writeBatch(); a blank line and the cause follow it.
const QString FailureText = QStringLiteral("Weaning did not save, try again");

} // namespace

// Builds the widgets, connects them, and only then sets the starting state. That order matters at
// the end: checking the first calf option must reach calfTypeChosen() through its connection, or
// m_calfType would stay 0 and the first location chosen would be read with no calf type.
frmWeanCattle::frmWeanCattle(QWidget* parent)
    : QDialog(parent), m_dcPasture(new QComboBox(this)),
      m_list(new CheckedCattleList(QStringLiteral("ListView1"), this)),
      m_selectAll(new QPushButton(SelectAll::SelectCaption, this)), m_dtDate(new DatePicker(this)),
      m_txtWeaningWeight(new QLineEdit(this)),
      m_apply(new QPushButton(QStringLiteral("&Apply"), this)),
      m_cancel(new QPushButton(QStringLiteral("&Cancel"), this)),
      m_close(new QPushButton(QStringLiteral("&Close"), this))
{
    setObjectName(QStringLiteral("frmWeanCattle"));
    setWindowTitle(QString());
    FocusColour::setBackground(this, Colours::Window);

    m_dcPasture->setObjectName(QStringLiteral("dcPasture"));
    m_selectAll->setObjectName(QStringLiteral("cmdSelectAll"));
    m_dtDate->setObjectName(QStringLiteral("dtDate"));
    m_txtWeaningWeight->setObjectName(QStringLiteral("txtWeaningWeight"));
    m_apply->setObjectName(QStringLiteral("cmdMoveMoo"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_close->setObjectName(QStringLiteral("cmdClose"));
    WorkParts::setUpChoiceBox(m_dcPasture);
    FocusColour::install(m_txtWeaningWeight);
    // Qt makes the push buttons of a dialog auto-default, so Enter could press one of them. This
    // and keyPressEvent() together keep Enter from starting a batch.
    for (QPushButton* b : {m_apply, m_cancel, m_close})
        b->setAutoDefault(false);

    auto* heading = WorkParts::heading(QStringLiteral("Wean Cattle"), this);
    auto* lblPasture =
        new QLabel(QStringLiteral("Choose the &Location of cattle to be weaned."), this);
    lblPasture->setBuddy(m_dcPasture);

    // The options of one group; each carries its type id as its index.
    auto* calfFrame = new QGroupBox(QStringLiteral("Calf Type"), this);
    calfFrame->setObjectName(QStringLiteral("fraCalfType"));
    auto* calfLayout = new QHBoxLayout(calfFrame);
    const std::pair<const char*, int> calves[] = {{"Heifer Calf", Weaning::HeiferCalf},
                                                  {"Steer Calf", Weaning::SteerCalf},
                                                  {"Bull Calf", Weaning::BullCalf}};
    for (const auto& [caption, typeId] : calves) {
        auto* option = new QRadioButton(QString::fromLatin1(caption), calfFrame);
        option->setObjectName(QStringLiteral("optCalf"));
        option->setProperty("index", typeId);
        calfLayout->addWidget(option);
        m_optCalf.append(option);
        // Changing the option toggles two buttons, the old one off and the new one on; only the
        // one going on acts, so the list is read once. The id is copied by an init capture because
        // a structured binding cannot be captured directly before C++20.
        connect(option, &QRadioButton::toggled, this, [this, id = typeId](bool on) {
            if (on)
                calfTypeChosen(id);
        });
    }

    calfLayout->addStretch(1);

    auto* lblTick = new QLabel(
        QStringLiteral("Place a check in the box next to the animals that are being \"weaned\"."),
        this);
    lblTick->setObjectName(QStringLiteral("lblInstruction"));
    auto* lblDate = new QLabel(QStringLiteral("Select Weaning &Date"), this);
    lblDate->setBuddy(m_dtDate);
    auto* lblWeight = new QLabel(QStringLiteral("Enter Average &Weaning Weight"), this);
    lblWeight->setBuddy(m_txtWeaningWeight);

    // The weight column goes after the shared cattle columns, so the tag stays in column 0, where
    // writeBatch() reads it for its failure message.
    QList<ListColumn> columns = WorkParts::cattleColumns(m_list);
    columns.append({QStringLiteral("Weaning Weight"), ListColumn::Number});
    m_list->setColumns(columns);

    auto* top = new QHBoxLayout;
    top->addWidget(lblPasture);
    top->addWidget(m_dcPasture);
    top->addStretch(1);

    auto* entries = new QGridLayout;
    entries->addWidget(lblDate, 0, 0);
    entries->addWidget(m_dtDate, 0, 1, Qt::AlignLeft);
    entries->addWidget(lblWeight, 1, 0);
    entries->addWidget(m_txtWeaningWeight, 1, 1, Qt::AlignLeft);
    entries->setColumnStretch(1, 1);

    // Cancel stands where Close stands: only one of the two shows at a time.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(top);
    layout->addWidget(calfFrame);
    layout->addWidget(lblTick);
    layout->addWidget(WorkParts::listPanel(m_list, m_selectAll, this), 1);
    layout->addLayout(entries);
    layout->addLayout(buttons);

    connect(m_dcPasture, &QComboBox::currentIndexChanged, this, &frmWeanCattle::locationChosen);
    connect(m_list, &CheckedCattleList::tickChanged, this, &frmWeanCattle::rowTicked);
    connect(m_selectAll, &QPushButton::clicked, this, &frmWeanCattle::selectAllClicked);
    connect(m_apply, &QPushButton::clicked, this, &frmWeanCattle::apply);
    connect(m_cancel, &QPushButton::clicked, this, &frmWeanCattle::cancel);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    // Only the first calf option is named here; the arrow keys move between the radio buttons of a
    // group.
    WorkParts::tabChain({m_dcPasture, m_optCalf[0], m_list, m_selectAll, m_dtDate,
                         m_txtWeaningWeight, m_apply, m_cancel, m_close});

    // Idle: Apply disabled, Cancel hidden, Close shown.
    m_apply->setEnabled(false);
    m_cancel->hide();

    m_dtDate->setDate(Clock::today());
    m_txtWeaningWeight->setText(QStringLiteral("0"));
    loadLocations();
    // Heifer Calf: the list stays empty until a location is chosen.
    m_optCalf[0]->setChecked(true);
    resize(880, 680);
    centreWindow(this);
    StaleNotice::watch(this);
}

void frmWeanCattle::loadLocations()
{
    // Filling the box changes its current index. Without the blocker that would run
    // locationChosen() and read a list before the user has picked anything.
    const QSignalBlocker quiet(m_dcPasture);
    fillLookupCombo(m_dcPasture, HerdWork::locations());
}

void frmWeanCattle::locationChosen(int index)
{
    // An index of -1 means no entry is current, and an entry without text is no location. Either
    // way the list and m_locationId stay as they were.
    if (index < 0 || m_dcPasture->currentText().isEmpty())
        return;
    // The selected animal is shared by the whole program, so it is dropped here rather than
    // carried into another location's list.
    AppContext::instance().selectedAnimalId = AppContext::NoAnimal;
    AppContext::instance().scrollToAnimal = AppContext::NoAnimal;
    m_locationId = m_dcPasture->currentData().toLongLong();
    MooMove();
    ResetSelectAllButton(m_selectAll);
}

void frmWeanCattle::calfTypeChosen(int typeId)
{
    // Stored before the check below, so a type picked while no location is chosen still counts
    // when locationChosen() fills the list later.
    m_calfType = typeId;
    if (m_dcPasture->currentText().isEmpty())
        return;
    MooMove();
    ResetSelectAllButton(m_selectAll);
}

// Replaces the rows from the database, so it serves a new choice, a finished batch and Cancel
// alike. Without a location it empties the list and runs no query.
void frmWeanCattle::MooMove()
{
    if (m_locationId == 0) {
        m_list->clearRows();
        return;
    }
    QString error;
    // The rows are put in before the error is looked at, so the message appears over the list as
    // the read left it.
    m_list->fillRows(Weaning::calvesAtLocation(m_locationId, m_calfType, &error));
    if (!error.isEmpty())
        MessageService::readFailed(error, this);
}

// Unticking counts as work too: it leads to the working state even when no tick is left, and
// writeBatch() deals with the empty case. Only a ticked row also becomes the selected one.
void frmWeanCattle::rowTicked(int row, bool ticked)
{
    if (ticked)
        m_list->selectRow(row);
    toWorking();
}

void frmWeanCattle::selectAllClicked()
{
    // The state changes only when toggle() reports true; otherwise the buttons stay as they are.
    if (SelectAll::toggle(m_list, m_selectAll))
        toWorking();
}

// Can be called for every tick, since repeating it changes nothing.
void frmWeanCattle::toWorking()
{
    m_apply->setEnabled(true);
    m_cancel->show();
    m_close->hide();
}

// The date is confirmed before the question is asked, and saying no to either leaves ticks,
// entries and buttons untouched.
void frmWeanCattle::apply()
{
    if (!m_dtDate->confirmDate(QStringLiteral("Weaning Date"),
                               QStringLiteral("Ranchly - Wean Calves")))
        return;
    if (!MessageService::askYesNo(QStringLiteral("Are you sure you want to wean these calves?"),
                                  QStringLiteral("Ranchly - Wean Calves"), MessageService::NoIcon,
                                  this))
        return;
    // A failed batch keeps the buttons and the ticks.
    if (!writeBatch())
        return;
    m_cancel->hide();
    m_close->show();
}

// The result tells apply() whether to bring Close back, not whether anything was stored: true also
// covers a batch with no ticks.
bool frmWeanCattle::writeBatch()
{
    WaitCursor wait;
    const QList<qint64> ticked = m_list->tickedKeys();
    if (ticked.isEmpty()) {
        // The wait cursor is released before each message box here, so the user does not answer it
        // under a busy cursor.
        wait.release();
        MessageService::show(QStringLiteral("Pick Calve(s) First"), QStringLiteral("Ranchly"),
                             QMessageBox::Ok | QMessageBox::Cancel, MessageService::NoIcon, this);
        // Nothing was ticked, so there is no work to keep and apply() may return to Close.
        return true;
    }
    QString why;
    // The text is turned into a number before anything is written, so an unusable weight stops the
    // whole batch, and why receives the reason.
    const std::optional<double> weight = Weaning::weight(m_txtWeaningWeight->text(), &why);
    if (!weight) {
        wait.release();
        // The reason starts its own paragraph in the message, hence the capital letter.
        why[0] = why[0].toUpper();
        MessageService::inform(FailureText + QStringLiteral("\n\n") + why +
                                   QStringLiteral(". Nothing was saved."),
                               QStringLiteral("Ranchly"), MessageService::NoIcon, this);
        return false;
    }
    const EventRows::Outcome out = Weaning::wean({ticked, m_dtDate->date(), *weight});
    if (!out.ok) {
        wait.release();
        QString who;
        // A failedAnimal of 0 means the failure belongs to no single calf. Otherwise the calf is
        // named by the tag in its row, or by its id alone when findKey() gives a negative row.
        if (out.failedAnimal != 0) {
            const int row = m_list->findKey(out.failedAnimal);
            who = row >= 0 ? QStringLiteral("The calf with tag \"%1\" (AnimalID %2) could not be "
                                            "stored: ")
                                 .arg(m_list->text(row, 0))
                                 .arg(out.failedAnimal)
                           : QStringLiteral("The calf with AnimalID %1 could not be stored: ")
                                 .arg(out.failedAnimal);
        } else {
            who = QStringLiteral("The calves could not be stored: ");
        }
        // A lock or a full disk is the whole file's, not the calf's; the
        // message already says to try again.
        const DbError::FileProblem file = DbError::fileProblemOf(out.error);
        // For a file problem the calf's name is left out and the cause stands as a sentence of its
        // own; for other errors the text completes the sentence begun in who and gets its full
        // stop here.
        const QString why = file != DbError::FileProblem::None
                                ? DbError::fileProblemCause(file, out.error) + QLatin1Char(' ')
                                : who + out.error + QStringLiteral(". ");
        MessageService::inform(FailureText + QStringLiteral("\n\n") + why +
                                   QStringLiteral("Nothing was saved."),
                               QStringLiteral("Ranchly"), MessageService::NoIcon, this);
        return false;
    }
    // The weaned calves have a new type now, so reading the list again for the calf type takes
    // them out of it.
    MooMove();
    wait.release();
    MessageService::inform(QStringLiteral("Weaning Complete"),
                           QStringLiteral("Ranchly - Weaning Complete"), MessageService::NoIcon,
                           this);
    // Calves became heifers, steers and bulls: the home screen's counts follow.
    emit AppContext::instance().notifier().herdChanged();
    return true;
}

// Drops the ticks by reading the list again, and is the place where Apply is disabled once more.
// The date and the weight stay as entered.
void frmWeanCattle::cancel()
{
    m_apply->setEnabled(false);
    m_close->show();
    m_cancel->hide();
    MooMove();
    ResetSelectAllButton(m_selectAll);
}

void frmWeanCattle::keyPressEvent(QKeyEvent* event)
{
    // No button is the window's default: Enter on a box presses nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the event stops it here, so it does not travel on to a parent widget. Other
        // keys go to QDialog, where Escape still closes the window.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
