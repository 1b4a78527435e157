/*
 * Shows one of three cattle listings and opens the ticked animal's detail window over it. A
 * location or radio button choice ends in showListing, which sets the columns, reads the rows and
 * restores the scroll position. A tick goes through rowTicked, Findingcheck and FuncSelItem, which
 * store the animal and the top row's key in AppContext before the detail opens. frmReload then
 * returns to the Active listing, where showListing uses both keys. The list frame is disabled from
 * the tick until frmReload, or until Findingcheck sees no ticked row.
 */
#include "frmEditViewCattle.h"

#include "db/appcontext.h"
#include "register/frmAllInfo.h"
#include "setup/core/lookups.h"
#include "widgets/centre.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/focuscolour.h"
#include "widgets/locationprompt.h"
#include "widgets/lookupcombo.h"
#include "widgets/stalenotice.h"
#include "widgets/windowopener.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using EditViewListings::Kind;

frmEditViewCattle::frmEditViewCattle(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditViewCattle"));
    // No title bar: the window stays where it opens.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    FocusColour::setBackground(this, Colours::Window);

    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Edit / View Cattle"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont hf = heading->font();
    hf.setPointSizeF(hf.pointSizeF() * 1.6);
    hf.setBold(true);
    heading->setFont(hf);
    outer->addWidget(heading, 0, Qt::AlignHCenter);

    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    auto* locationLabel = new QLabel(QStringLiteral("C&hoose the Location of the animal"), this);
    m_dcPasture = new QComboBox(this);
    m_dcPasture->setObjectName(QStringLiteral("dcPasture"));
    m_dcPasture->setMinimumWidth(200);
    locationLabel->setBuddy(m_dcPasture);
    FocusColour::install(m_dcPasture);
    m_arrow = LocationPrompt::makeArrow(this);
    m_chooseLabel = LocationPrompt::makeLabel(this);
    top->addWidget(locationLabel);
    top->addWidget(m_dcPasture);
    top->addWidget(m_arrow);
    top->addWidget(m_chooseLabel);
    top->addStretch();

    auto* options = new QHBoxLayout;
    outer->addLayout(options);
    m_option1 = new QRadioButton(QStringLiteral("&Active Cattle"), this);
    m_option1->setObjectName(QStringLiteral("Option1"));
    m_option2 = new QRadioButton(QStringLiteral("&Dead Cattle"), this);
    m_option2->setObjectName(QStringLiteral("Option2"));
    m_option3 = new QRadioButton(QStringLiteral("&Sold Cattle"), this);
    m_option3->setObjectName(QStringLiteral("Option3"));
    auto* group = new QButtonGroup(this);
    for (QRadioButton* o : {m_option1, m_option2, m_option3}) {
        group->addButton(o);
        options->addWidget(o);
    }
    options->addStretch();

    auto* instruction = new QLabel(
        QStringLiteral("Place a check in the box next to the animal that you want to Edit / View."),
        this);
    instruction->setObjectName(QStringLiteral("lblInstruction"));
    outer->addWidget(instruction);

    m_listFrame = new QFrame(this);
    m_listFrame->setObjectName(QStringLiteral("fraList"));
    m_listFrame->setFrameShape(QFrame::StyledPanel);
    FocusColour::setBackground(m_listFrame, Colours::ListPanel);
    auto* frameLayout = new QVBoxLayout(m_listFrame);
    m_list = new CheckedCattleList(QStringLiteral("ListView1"), m_listFrame);
    m_list->setAccessibleName(QStringLiteral("Animals"));
    m_list->setMinimumSize(860, 420);
    frameLayout->addWidget(m_list);
    outer->addWidget(m_listFrame, 1);
    m_stale = new QLabel(QStringLiteral("This list is not up to date: the herd file could not be "
                                        "read. It is read again when you choose a listing."),
                         this);
    m_stale->setObjectName(QStringLiteral("lblStale"));
    m_stale->setWordWrap(true);
    m_stale->hide();
    outer->addWidget(m_stale);

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    buttons->addStretch();
    m_cmdCancel = new QPushButton(QStringLiteral("&Close"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Push buttons in a QDialog are auto-default, so without this Enter on the location box could
    // press Close.
    m_cmdCancel->setAutoDefault(false);
    buttons->addWidget(m_cmdCancel);

    // Locations by name; each entry carries its PastureId.
    m_loaded = fillLookupCombo(m_dcPasture, Lookups::locations());

    m_prompt = new LocationPrompt(
        m_arrow, m_chooseLabel, [this] { return m_dcPasture->currentText(); }, this);

    // activated comes from a user's choice, not from setCurrentIndex, so clearing the box in
    // deadOrSoldChosen does not lead back into locationChosen. It also comes when the same
    // location is picked again, which reads the listing anew.
    connect(m_dcPasture, &QComboBox::activated, this, &frmEditViewCattle::locationChosen);
    // toggled reaches both the button going off and the one going on, so the test lets just the
    // new choice act. It also fires for setChecked in code, which locationChosen and frmReload
    // rely on.
    connect(m_option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            activeChosen();
    });
    connect(m_option2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            deadOrSoldChosen(Kind::Dead);
    });
    connect(m_option3, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            deadOrSoldChosen(Kind::Sold);
    });
    // Opened once the tick itself is done, so the list is not refilled under it.
    connect(m_list, &CheckedCattleList::tickChanged, this, &frmEditViewCattle::rowTicked,
            Qt::QueuedConnection);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmEditViewCattle::closeWindow);

    AppContext::instance().selectedAnimalId = AppContext::NoAnimal;
    // The final size has to be known before the window is centred.
    adjustSize();
    centreWindow(this);
    StaleNotice::watch(this);
}

void frmEditViewCattle::locationChosen(int index)
{
    if (index < 0 || m_dcPasture->currentText().isEmpty())
        return;
    // The marked animal and the remembered top row belong to the former listing, so a new choice
    // of location drops both.
    AppContext::instance().selectedAnimalId = AppContext::NoAnimal;
    AppContext::instance().scrollToAnimal = AppContext::NoAnimal;
    // setChecked emits toggled only on a change. When Active is already chosen nothing would fire,
    // so the listing is asked for directly.
    if (!m_option1->isChecked())
        m_option1->setChecked(true); // shows the Active listing
    else
        ViewActiveCattle();
}

void frmEditViewCattle::activeChosen()
{
    m_dcPasture->setEnabled(true);
    m_prompt->setRunning(true);
    // After Dead or Sold the box has no entry, so the text is empty here and showListing ends with
    // an empty list until a location is chosen.
    if (m_dcPasture->currentText().isEmpty())
        m_prompt->toggle();
    ViewActiveCattle();
}

void frmEditViewCattle::deadOrSoldChosen(Kind kind)
{
    // These listings cover every location.
    m_dcPasture->setEnabled(false);
    // With no current entry, currentText() is empty and currentData() converts to 0, which
    // showListing then takes as the pasture.
    m_dcPasture->setCurrentIndex(-1);
    if (m_prompt->isShown())
        m_prompt->hide();
    m_prompt->setRunning(false);
    if (kind == Kind::Dead)
        ViewDeadCattle();
    else
        ViewSoldCattle();
}

void frmEditViewCattle::showListing(Kind kind)
{
    const qint64 pasture = m_dcPasture->currentData().toLongLong();
    // The same listing read again (after Cattle Detail closes) keeps its rows
    // when the read fails; another listing starts from its own columns.
    const bool again =
        m_listed && m_listedKind == kind && (kind != Kind::Active || m_listedPasture == pasture);
    // Example: with Active listed for location 3, choosing location 5 makes again false and the
    // columns are rebuilt; reading location 3 once more keeps them. For Dead and Sold the kind
    // alone decides.
    if (!again) {
        // A heading sort chosen before still holds.
        const int sortColumn = m_list->sortColumn();
        const Qt::SortOrder sortOrder = m_list->sortOrder();
        const QStringList headings = EditViewListings::headings(kind);
        QList<ListColumn> columns;
        for (int c = 0; c < headings.size(); ++c) {
            ListColumn col{headings[c]};
            if (EditViewListings::isDateColumn(kind, c))
                col.kind = ListColumn::Date;
            if (headings[c] == QLatin1String("Description"))
                col.width = m_list->twips(2400);
            columns << col;
        }
        m_list->setColumns(columns);
        // The old sort column may lie beyond the new headings: column 8 still holds with nine of
        // them, but is dropped with eight.
        if (sortColumn >= 0 && sortColumn < columns.size())
            m_list->listModel()->sort(sortColumn, sortOrder);
        // Until the new read succeeds no listing counts as shown, so a retry after a failure
        // starts afresh too.
        m_listed = false;
    }
    m_stale->hide();

    if (kind == Kind::Active && m_dcPasture->currentText().isEmpty()) {
        m_list->clearRows();
        return;
    }
    const auto& app = AppContext::instance();
    m_list->setMarkedKey(kind == Kind::Active ? app.selectedAnimalId : CheckedCattleList::NoAnimal);
    const RowReader rows = EditViewListings::listingRows(kind, pasture);
    // A failed second read leaves m_listed set and shows the stale notice, because the earlier
    // rows remain. A failed first read has no such rows, so the notice stays hidden.
    if (again ? !m_list->refillOrReport(rows) : !m_list->fillOrReport(rows)) {
        m_stale->setVisible(again);
        return;
    }
    m_listed = true;
    m_listedKind = kind;
    m_listedPasture = pasture;
    m_list->doItemsLayout(); // lay out the new rows now, so scrolling acts on them
    m_list->scrollToTop();
    if (kind != Kind::Active || app.scrollToAnimal == AppContext::NoAnimal)
        return;
    // Back to where the user was: the remembered top row at the top again
    // (or as near as the end of the list allows), whatever the list's height.
    const int i = m_list->findKey(app.scrollToAnimal);
    // The remembered animal may have left this listing in the meantime; the list then stays at the
    // top.
    if (i < 0)
        return;
    m_list->scrollTo(m_list->model()->index(i, 0), QAbstractItemView::PositionAtTop);
}

void frmEditViewCattle::ViewActiveCattle()
{
    showListing(Kind::Active);
}
void frmEditViewCattle::ViewDeadCattle()
{
    showListing(Kind::Dead);
}
void frmEditViewCattle::ViewSoldCattle()
{
    showListing(Kind::Sold);
}

void frmEditViewCattle::rowTicked()
{
    // Ticks arrive through the queue, so a second one can still be waiting when the first is
    // handled. The disabled frame makes it return here.
    if (!m_listFrame->isEnabled())
        return;
    m_listFrame->setEnabled(false);
    Findingcheck();
}

void frmEditViewCattle::Findingcheck()
{
    const int row = m_list->firstTickedRow();
    // With nothing ticked no detail opens and no frmReload follows, so the frame has to be enabled
    // again here.
    if (row >= 0)
        FuncSelItem(row);
    else
        m_listFrame->setEnabled(true);
}

void frmEditViewCattle::FuncSelItem(int row)
{
    auto& app = AppContext::instance();
    // Both keys are stored before the detail is built, since its constructor is given only the
    // parent window.
    app.selectedAnimalId = m_list->key(row);
    app.scrollToAnimal =
        m_list->rowCount() > 0 ? m_list->key(m_list->ListTopIndex()) : AppContext::NoAnimal;
    frmAllInfo detail(this);
    if (!detail.isLoaded()) {
        // The user has been told; the list shows the herd as it now is.
        frmReload();
        return;
    }
    // Connected before exec, so the signal is caught while the detail runs. The connection ends
    // with the local object.
    connect(&detail, &frmAllInfo::reloadList, this, &frmEditViewCattle::frmReload);
    WindowOpener::exec(&detail);
}

// Coming from Dead or Sold, the switch to Active runs activeChosen with a cleared location box, so
// no rows are listed until a location is picked.
void frmEditViewCattle::frmReload()
{
    m_listFrame->setEnabled(true);
    if (!m_option1->isChecked())
        m_option1->setChecked(true); // shows the Active listing
    else
        ViewActiveCattle();
}

void frmEditViewCattle::closeWindow()
{
    // Emitted whether or not an animal was edited, as this window keeps no record of changes.
    emit AppContext::instance().notifier().herdChanged();
    accept();
}
