/*
 * Takes the ticked animals of one location out of the active herd, either as sold, with a date and
 * an optional price, or as died, with a date. Choosing a location stores its name and id, and
 * ViewCattle lists the active animals from them. apply builds one RemovalOrder from the chosen
 * option, asks for confirmation, reads the ticks and, for a sale, puts animals still in withdrawal
 * to the user. Only then does it write, in a single batch. A success refills the list and emits
 * herdChanged; a failure keeps the rows and ticks.
 */
#include "frmRemoveNew.h"

#include "cattlemoveparts.h"
#include "core/cattlemoves.h"
#include "db/appcontext.h"
#include "db/dates.h"
#include "events/core/withdrawal.h"
#include "setup/core/lookups.h"
#include "widgets/centre.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/datebox.h"
#include "widgets/datepicker.h"
#include "widgets/enterchain.h"
#include "widgets/focuscolour.h"
#include "widgets/locationprompt.h"
#include "widgets/lookupcombo.h"
#include "widgets/messageservice.h"
#include "widgets/numberbox.h"
#include "widgets/stalenotice.h"
#include "widgets/waitcursor.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmRemoveNew::frmRemoveNew(QWidget* parent)
    : QDialog(parent), m_cmbPasture(new QComboBox(this)),
      m_list(new CheckedCattleList(QStringLiteral("ListView1"), this)),
      m_selectAll(new QPushButton(SelectAll::SelectCaption, this)),
      m_optSold(new QRadioButton(QStringLiteral("Cattle &Sold"), this)),
      m_optDied(new QRadioButton(QStringLiteral("Cattle &Died"), this)),
      m_mebSold(new NumberBox(QStringLiteral("mebSold"), MoneyFormat::Entry, 15, this)),
      m_soldDate(
          new DateBox(QStringLiteral("txtSoldDate"), QStringLiteral("DTPicker1"), QString(), this)),
      m_diedDate(
          new DateBox(QStringLiteral("txtDiedDate"), QStringLiteral("DTPicker2"), QString(), this)),
      m_apply(new QPushButton(QStringLiteral("&Apply"), this)),
      m_close(new QPushButton(QStringLiteral("&Close"), this))
{
    setObjectName(QStringLiteral("frmRemoveNew"));
    setWindowTitle(QString());
    FocusColour::setBackground(this, Colours::Window);

    m_cmbPasture->setObjectName(QStringLiteral("cmbPasture"));
    m_selectAll->setObjectName(QStringLiteral("cmdSelectAll"));
    m_optSold->setObjectName(QStringLiteral("optSold"));
    m_optDied->setObjectName(QStringLiteral("optDied"));
    m_apply->setObjectName(QStringLiteral("cmdApply"));
    m_close->setObjectName(QStringLiteral("cmdClose"));
    CattleMoveParts::setUpLocationBox(m_cmbPasture);
    FocusColour::install(m_mebSold);
    // The pickers always hold a date: both open at today and have no "CLR".
    for (DateBox* date : {m_soldDate, m_diedDate}) {
        date->setFocusColoured(true);
        date->showPicker(Clock::today());
    }

    auto* heading = CattleMoveParts::heading(QStringLiteral("Remove Cattle"), this);
    auto* lblLocation = new QLabel(QStringLiteral("Choose the &Location of the Cattle"), this);
    lblLocation->setBuddy(m_cmbPasture);
    QLabel* arrow = LocationPrompt::makeArrow(this);
    QLabel* prompt = LocationPrompt::makeLabel(this);
    auto* lblTick = new QLabel(
        QStringLiteral("Place a check in the box next to the Cattle to be removed."), this);
    auto* lblOption =
        new QLabel(QStringLiteral("Choose an option below and then press Apply."), this);
    auto* lblPrice = new QLabel(QStringLiteral("&Price Each"), this);
    lblPrice->setBuddy(m_mebSold);
    auto* lblSoldDate = new QLabel(QStringLiteral("Da&te"), this);
    // The buddy is the picker inside the DateBox, so the label's shortcut key puts the focus where
    // a date can be entered.
    lblSoldDate->setBuddy(m_soldDate->picker());
    auto* lblDiedDate = new QLabel(QStringLiteral("Dat&e"), this);
    lblDiedDate->setBuddy(m_diedDate->picker());

    m_list->setColumns(CattleMoveParts::cattleColumns(m_list)
                       << CattleMoveParts::withdrawalColumn());

    auto* top = new QHBoxLayout;
    top->addWidget(lblLocation);
    top->addWidget(m_cmbPasture);
    top->addWidget(arrow);
    top->addWidget(prompt);
    top->addStretch(1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);

    // Sold on the left, Died right of the line; the two date rows line up.
    auto* options = new QGridLayout;
    options->addWidget(m_optSold, 0, 0, 1, 2);
    options->addWidget(lblPrice, 1, 0);
    options->addWidget(m_mebSold, 1, 1);
    options->addWidget(lblSoldDate, 2, 0);
    options->addWidget(m_soldDate, 2, 1);
    // Columns 2 and 4 hold no widgets; they keep 12 pixels free on either side of the dividing
    // line in column 3.
    options->setColumnMinimumWidth(2, 12);
    options->addWidget(line, 0, 3, 3, 1);
    options->setColumnMinimumWidth(4, 12);
    options->addWidget(m_optDied, 0, 5, 1, 2);
    options->addWidget(lblDiedDate, 2, 5);
    options->addWidget(m_diedDate, 2, 6);
    // The empty last column takes the spare width, so the fields stay together on the left when
    // the window is widened.
    options->setColumnStretch(7, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(top);
    layout->addWidget(lblTick);
    layout->addWidget(CattleMoveParts::listPanel(m_list, m_selectAll, this), 1);
    layout->addWidget(lblOption);
    layout->addLayout(options);
    layout->addLayout(buttons);

    m_prompt = new LocationPrompt(
        arrow, prompt, [this] { return m_cmbPasture->currentText(); }, this);

    EnterChain::link(m_mebSold, m_soldDate->picker());
    connect(m_cmbPasture, &QComboBox::currentIndexChanged, this,
            &frmRemoveNew::currentLocationChosen);
    connect(m_selectAll, &QPushButton::clicked, this,
            [this] { SelectAll::toggle(m_list, m_selectAll); });
    // "Cattle Sold" is chosen from the start, but the pickers and the price box
    // are first enabled or disabled when an option is clicked.
    m_optSold->setChecked(true);
    // Connected after setChecked, so the preset choice does not run optionChosen. Switching to
    // Died is noticed because this button goes off, so m_optDied needs no connection of its own.
    connect(m_optSold, &QRadioButton::toggled, this, &frmRemoveNew::optionChosen);
    // A click on Sold while it is already chosen changes no state and emits no toggled, so clicked
    // is needed for it. Coming from Died both signals fire, and running optionChosen twice gives
    // the same result.
    connect(m_optSold, &QRadioButton::clicked, this, &frmRemoveNew::optionChosen);
    connect(m_apply, &QPushButton::clicked, this, &frmRemoveNew::apply);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    CattleMoveParts::tabChain({m_cmbPasture, m_list, m_selectAll, m_optSold, m_mebSold,
                               m_soldDate->picker(), m_optDied, m_diedDate->picker(), m_apply,
                               m_close});

    m_loaded = loadLocations();
    resize(760, 640);
    centreWindow(this);
    StaleNotice::watch(this);
}

bool frmRemoveNew::loadLocations()
{
    // The box is already connected, and a combo box can select its first entry while being filled.
    // Without the blocker that could count as a choice and list animals nobody asked for. It lasts
    // until the function returns.
    const QSignalBlocker quiet(m_cmbPasture);
    return fillLookupCombo(m_cmbPasture, Lookups::locations());
}

void frmRemoveNew::currentLocationChosen(int index)
{
    // A false answer leaves the present listing alone. Otherwise both fields must be set before
    // ViewCattle, which reads them and not the box.
    if (!CattleMoveParts::takeChosenLocation(m_cmbPasture, index, &m_currentName, &m_currentId))
        return;
    ViewCattle();
    ResetSelectAllButton(m_selectAll);
}

void frmRemoveNew::optionChosen()
{
    // One flag drives both sides, so after a click exactly one of the two date boxes is enabled,
    // and the price box goes with the sale date.
    const bool sold = m_optSold->isChecked();
    m_soldDate->setEnabled(sold);
    m_mebSold->setEnabled(sold);
    // The disabled price box takes the palette's button colour; choosing Sold gives it back the
    // normal entry colour.
    FocusColour::setBase(m_mebSold, sold ? QApplication::palette().color(QPalette::Base)
                                         : QApplication::palette().color(QPalette::Button));
    m_diedDate->setEnabled(!sold);
}

// The clear dates shown are measured against today, while apply checks the chosen sale date. An
// animal clear on the 10th shows no date on the 12th, yet a sale dated the 8th still brings up the
// withdrawal question.
void frmRemoveNew::ViewCattle()
{
    // Emptied before anything else, so a missing location name leaves an empty list and not the
    // former location's animals.
    m_list->clearRows();
    if (m_currentName.isEmpty())
        return;
    // Each animal still in meat withdrawal today carries its clear date.
    m_list->fillOrReport(Withdrawal::withClearDates(CattleMoves::activeInLocationRows(m_currentId),
                                                    5, m_currentId, Clock::today()));
}

void frmRemoveNew::apply()
{
    if (m_cmbPasture->currentIndex() < 0) {
        MessageService::inform(QStringLiteral("Please Fill in the Pasture Box First"),
                               QStringLiteral("Ranchly - Pasture"), MessageService::NoIcon, this);
        return;
    }
    CattleMoves::RemovalOrder order;
    if (m_optSold->isChecked()) {
        order.kind = CattleMoves::Removal::Sold;
        // The date has to pass confirmDate before date() is read; a refusal ends the whole removal
        // with nothing written.
        if (!m_soldDate->confirmDate(QStringLiteral("sale date"),
                                     QStringLiteral("Ranchly - Remove Cattle")))
            return;
        order.date = m_soldDate->date();
        // An empty box means no price; text that is no amount is refused
        // before anything is written.
        if (!m_mebSold->isEmpty()) {
            QString why;
            // An empty optional means the text is no amount, and why then holds the reason quoted
            // in the message. An entry of 450 comes back as Money and goes into the order below.
            const std::optional<Money> price = m_mebSold->value(&why);
            if (!price) {
                MessageService::inform(
                    QStringLiteral(
                        "The Price Each cannot be used: %1. Please enter a price such as 450 or "
                        "450.00, or leave the box empty for no price.")
                        .arg(why),
                    QStringLiteral("Ranchly - Remove Cattle"), MessageService::Warning, this);
                // The focus returns to the price so that it can be corrected at once; the ticks
                // and the date are untouched.
                m_mebSold->setFocus();
                return;
            }
            order.price = *price;
        }
    } else {
        // Text still standing in the price box is not read on this path, so it can neither stop a
        // death from being recorded nor enter the order.
        order.kind = CattleMoves::Removal::Died;
        if (!m_diedDate->confirmDate(QStringLiteral("date of death"),
                                     QStringLiteral("Ranchly - Remove Cattle")))
            return;
        order.date = m_diedDate->date();
    }
    // This is the general question. A sale of animals in withdrawal needs a second yes further
    // down, so agreeing here does not yet settle it.
    if (!MessageService::askYesNo(QStringLiteral("Are you sure you want to remove your cattle?"),
                                  QStringLiteral("Ranchly - Remove Cattle"), MessageService::NoIcon,
                                  this))
        return;

    // Read once, after the question. The withdrawal check and the removal get the same list, so
    // the animals asked about are the ones written.
    const QList<qint64> ticked = m_list->tickedKeys();
    if (ticked.isEmpty()) {
        MessageService::inform(
            QStringLiteral("No Cattle Selected, Please Select Cattle to Remove."),
            QStringLiteral("Ranchly - Removed Cattle"), MessageService::NoIcon, this);
        return;
    }

    // The order of the two tests matters: for deaths the withdrawal check is not run at all. It
    // stands before the write because remove itself is given no answer from the user.
    if (order.kind == CattleMoves::Removal::Sold && !sellDespiteWithdrawal(ticked, order.date))
        return; // nothing written; the ticks stay for another try

    // Filled inside the block and shown after it, so that the wait cursor is gone and the location
    // box enabled before a message opens.
    QString failure;
    {
        const WaitCursor wait;
        m_cmbPasture->setEnabled(false);
        const CattleMoves::Outcome out = CattleMoves::remove(ticked, order);
        // A batch that failed was rolled back: the list still shows what is
        // stored, and its ticks stay so that trying again is one click.
        if (!out.ok)
            failure = CattleMoveParts::batchFailure(QStringLiteral("removed"), out, m_list);
        else
            ViewCattle();
        m_cmbPasture->setEnabled(true);
    }
    // Success is recognised by empty text, so a failed batch always has to leave a message here.
    if (!failure.isEmpty()) {
        MessageService::inform(failure, QStringLiteral("Ranchly - Remove Cattle"),
                               MessageService::Warning, this);
        return;
    }
    MessageService::inform(QStringLiteral("Cattle Removed"),
                           QStringLiteral("Ranchly - Removed Cattle"), MessageService::NoIcon,
                           this);
    // Reached only when the batch was stored; after a failure the herd is as before and nobody
    // needs to reload.
    emit AppContext::instance().notifier().herdChanged();
}

// True means the sale may go on, either because no animal is held or because the user said yes. A
// failed lookup counts as a no and is reported here, so apply can return without a message.
bool frmRemoveNew::sellDespiteWithdrawal(const QList<qint64>& ticked, const QDate& saleDate)
{
    QList<Withdrawal::Animal> held;
    QString error;
    if (!Withdrawal::inWithdrawal(ticked, saleDate, &held, &error)) {
        // Without an answer nothing is sold that may still carry a residue.
        MessageService::readFailed(error, this);
        return false;
    }
    if (held.isEmpty())
        return true;
    // No is the default button, so pressing Enter without reading does not sell animals that are
    // still held.
    return MessageService::askYesNoDefaultNo(withdrawalQuestion(held, saleDate),
                                             QStringLiteral("Ranchly - Withdrawal"),
                                             MessageService::Warning, this);
}

QString frmRemoveNew::withdrawalQuestion(const QList<Withdrawal::Animal>& held,
                                         const QDate& saleDate)
{
    // A long batch lists its first animals; the rest are counted.
    constexpr int Listed = 15;
    QStringList lines;
    // With 18 animals held, 15 are listed and the line after the loop reads "... and 3 more". With
    // exactly 15 all are listed and that line is left out.
    for (int i = 0; i < held.size() && i < Listed; ++i)
        lines << QStringLiteral("Tag %1 (AnimalID %2): clear on %3")
                     .arg(held[i].tag)
                     .arg(held[i].animalId)
                     .arg(DateForm::display(held[i].clearDate));
    if (held.size() > Listed)
        lines << QStringLiteral("... and %1 more").arg(held.size() - Listed);
    // The caller has already returned for an empty list, so the plural wording is used from two
    // animals up.
    const QString which = held.size() == 1
                              ? QStringLiteral("This animal is still in its meat withdrawal time")
                              : QStringLiteral("These %1 animals are still in their meat "
                                               "withdrawal time")
                                    .arg(held.size());
    // The three texts go into one arg call, which fills the markers in a single pass. Chained
    // calls would search the inserted animal lines for further markers.
    return QStringLiteral("%1 on the sale date %2:\n\n%3\n\nSell anyway?")
        .arg(which, DateForm::display(saleDate), lines.join(QLatin1Char('\n')));
}

void frmRemoveNew::keyPressEvent(QKeyEvent* event)
{
    // No button is the window's default: Enter on a box or the list presses
    // nothing. A button with the focus still takes Enter itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the event and returning keeps Enter from QDialog's handler, which would click
        // an auto-default button and could start a removal. Escape still goes through to the base
        // class and closes the window.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
