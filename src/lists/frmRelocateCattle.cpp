/*
 * Lists the active animals of one location and moves the ticked ones to another in a single batch.
 * Choosing a location stores its name and id, and MooMove reads the rows by these two fields, not
 * by the box. relocate checks the ticks, the destination and the user's answer in that order,
 * writes once, then either refills the list or reports the failure. Listeners hear herdChanged
 * after a successful move and again when the window closes.
 */
#include "frmRelocateCattle.h"

#include "cattlemoveparts.h"
#include "core/cattlemoves.h"
#include "db/appcontext.h"
#include "db/dates.h"
#include "events/core/withdrawal.h"
#include "setup/core/lookups.h"
#include "widgets/centre.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/focuscolour.h"
#include "widgets/locationprompt.h"
#include "widgets/lookupcombo.h"
#include "widgets/messageservice.h"
#include "widgets/stalenotice.h"
#include "widgets/waitcursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmRelocateCattle::frmRelocateCattle(QWidget* parent)
    : QDialog(parent), m_cmbPasture(new QComboBox(this)), m_dcPasture(new QComboBox(this)),
      m_list(new CheckedCattleList(QStringLiteral("ListView1"), this)),
      m_selectAll(new QPushButton(SelectAll::SelectCaption, this)),
      m_move(new QPushButton(QStringLiteral("&Relocate Cattle"), this)),
      m_close(new QPushButton(QStringLiteral("&Close"), this))
{
    setObjectName(QStringLiteral("frmRelocateCattle"));
    setWindowTitle(QString());
    FocusColour::setBackground(this, Colours::Window);

    m_cmbPasture->setObjectName(QStringLiteral("cmbPasture"));
    m_dcPasture->setObjectName(QStringLiteral("dcPasture"));
    m_selectAll->setObjectName(QStringLiteral("cmdSelectAll"));
    m_move->setObjectName(QStringLiteral("cmdMoveMoo"));
    m_close->setObjectName(QStringLiteral("cmdClose"));
    for (QComboBox* box : {m_cmbPasture, m_dcPasture})
        CattleMoveParts::setUpLocationBox(box);

    auto* heading = CattleMoveParts::heading(QStringLiteral("Relocate Cattle"), this);
    auto* lblCurrent = new QLabel(QStringLiteral("Choose the current &Location "), this);
    lblCurrent->setBuddy(m_cmbPasture);
    QLabel* arrow = LocationPrompt::makeArrow(this);
    QLabel* prompt = LocationPrompt::makeLabel(this);
    auto* lblTick = new QLabel(
        QStringLiteral("Place a check in the box next to the animals that you want to relocate."),
        this);
    auto* lblDestination = new QLabel(
        QStringLiteral("Choose the &desired Location Below and then Click \" Relocate Cattle \""),
        this);
    lblDestination->setBuddy(m_dcPasture);

    m_list->setColumns(CattleMoveParts::cattleColumns(m_list)
                       << CattleMoveParts::withdrawalColumn());

    auto* top = new QHBoxLayout;
    top->addWidget(lblCurrent);
    top->addWidget(m_cmbPasture);
    top->addWidget(arrow);
    top->addWidget(prompt);
    top->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_move);
    buttons->addWidget(m_close);

    auto* destination = new QHBoxLayout;
    destination->addWidget(m_dcPasture);
    destination->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(top);
    layout->addWidget(lblTick);
    layout->addWidget(CattleMoveParts::listPanel(m_list, m_selectAll, this), 1);
    layout->addWidget(lblDestination);
    layout->addLayout(destination);
    layout->addLayout(buttons);

    m_prompt = new LocationPrompt(
        arrow, prompt, [this] { return m_cmbPasture->currentText(); }, this);

    connect(m_cmbPasture, &QComboBox::currentIndexChanged, this,
            &frmRelocateCattle::currentLocationChosen);
    connect(m_selectAll, &QPushButton::clicked, this,
            [this] { SelectAll::toggle(m_list, m_selectAll); });
    connect(m_move, &QPushButton::clicked, this, &frmRelocateCattle::relocate);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    // Qt's own tab order follows creation, which would put the destination box straight after the
    // current location. This chain places the list and its button between them.
    CattleMoveParts::tabChain({m_cmbPasture, m_list, m_selectAll, m_dcPasture, m_move, m_close});

    // The signals are already connected at this point, so the blockers in loadLocations keep the
    // filling from counting as a choice.
    m_loaded = loadLocations();
    resize(760, 600);
    centreWindow(this);
    StaleNotice::watch(this);
}

bool frmRelocateCattle::loadLocations()
{
    // One read serves both boxes, so they offer the same locations with the same ids.
    const LookupList locations = Lookups::locations();
    const QSignalBlocker quietFrom(m_cmbPasture);
    const QSignalBlocker quietTo(m_dcPasture);
    // If the first box cannot be filled the second is not tried, and the false result ends up in
    // isLoaded().
    return fillLookupCombo(m_cmbPasture, locations) && fillLookupCombo(m_dcPasture, locations);
}

void frmRelocateCattle::currentLocationChosen(int index)
{
    // On false the listing and the select-all button stay as they are. On true MooMove works from
    // the two fields passed here, so it has to come after this call.
    if (!CattleMoveParts::takeChosenLocation(m_cmbPasture, index, &m_currentName, &m_currentId))
        return;
    MooMove();
    ResetSelectAllButton(m_selectAll);
}

void frmRelocateCattle::MooMove()
{
    // Cleared before the name is tested, so the former location's animals do not stay on show when
    // there is no current location.
    m_list->clearRows();
    if (m_currentName.isEmpty())
        return;
    // Each animal still in meat withdrawal today carries its clear date.
    m_list->fillOrReport(Withdrawal::withClearDates(CattleMoves::activeInLocationRows(m_currentId),
                                                    5, m_currentId, Clock::today()));
}

void frmRelocateCattle::relocate()
{
    // The keys are taken once, before the question, and this same list is what gets written.
    const QList<qint64> ticked = m_list->tickedKeys();
    if (ticked.isEmpty()) {
        MessageService::inform(QStringLiteral("Please Check an Animal to Relocate"),
                               QStringLiteral("Ranchly-Relocate"), MessageService::NoIcon, this);
        return;
    }
    // Only a location picked from the list is taken; the box offers nothing else.
    if (m_dcPasture->currentIndex() < 0) {
        MessageService::inform(QStringLiteral("Please Fill in the Location Box First"),
                               QStringLiteral("Ranchly - Location"), MessageService::NoIcon, this);
        return;
    }
    // Asked last, so the user never confirms a move that lacks animals or a destination.
    if (!MessageService::askYesNo(QStringLiteral("Are you sure you want to move your cattle?"),
                                  QStringLiteral("Ranchly - Move Cattle"), MessageService::NoIcon,
                                  this))
        return;

    // The text is gathered inside the block and shown after it, because the wait cursor lasts as
    // long as its scope and should not lie over a message box.
    QString failure;
    {
        const WaitCursor wait;
        m_dcPasture->setEnabled(false);
        // The move goes by the id stored with the chosen entry, not by its text, and all ticked
        // keys travel in one call.
        const CattleMoves::Outcome out =
            CattleMoves::relocate(ticked, m_dcPasture->currentData().toLongLong());
        // A batch that failed was rolled back: the list still shows what is
        // stored, and its ticks stay so that trying again is one click.
        if (!out.ok)
            failure = CattleMoveParts::batchFailure(QStringLiteral("moved"), out, m_list);
        else
            MooMove();
        // Neither outcome returns inside the block, so the box is enabled again after a failure as
        // well.
        m_dcPasture->setEnabled(true);
    }
    // Empty text stands for success here, so batchFailure must return some text for each failed
    // batch.
    if (!failure.isEmpty()) {
        MessageService::inform(failure, QStringLiteral("Ranchly - Move Cattle"),
                               MessageService::Warning, this);
        return;
    }
    MessageService::inform(QStringLiteral("Moved Cattle"), QStringLiteral("Ranchly - Moved Cattle"),
                           MessageService::NoIcon, this);
    emit AppContext::instance().notifier().herdChanged();
}

void frmRelocateCattle::done(int result)
{
    // accept() and reject() both end in done(), so one override covers every ordinary way of
    // closing. The signal goes out before the dialog is hidden, even if nothing was moved.
    emit AppContext::instance().notifier().herdChanged();
    QDialog::done(result);
}

void frmRelocateCattle::keyPressEvent(QKeyEvent* event)
{
    // No button is the window's default: Enter on a box or the list presses
    // nothing. A button with the focus still takes Enter itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // QDialog's own handler would click a default button, and its push buttons are
        // auto-default unless told otherwise, so Enter must not reach it. Other keys do, which
        // keeps Escape working.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
