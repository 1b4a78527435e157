/*
 * Shows a list of events, filtered by date range and event type, and lets the user tick rows to
 * change or delete in one go. View turns the options into a request and startListing reads it in a
 * background task, which hands its first rows to headRead and the finished listing to listingRead.
 * Heading clicks pass through clickHeading to sortNow, and wait when a read is still under way.
 * Ticks live in the model; Save and Delete take the event ids from there, call stopWork before
 * they write, and empty the list after a completed pass. m_stale, m_sortAsked and m_partial tie
 * these steps together, and showStatus turns them into the status line.
 */
#include "frmEditEvents.h"

#include "db/appcontext.h"
#include "db/database.h"
#include "db/dates.h"
#include "db/dberror.h"
#include "db/money.h"
#include "events/core/costsharing.h"
#include "events/core/eventedits.h"
#include "events/eventlistmodel.h"
#include "widgets/centre.h"
#include "widgets/datepicker.h"
#include "widgets/enterchain.h"
#include "widgets/focuscolour.h"
#include "widgets/messageservice.h"
#include "widgets/numberbox.h"
#include "widgets/stalenotice.h"
#include "widgets/waitcursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString Ranchly = QStringLiteral("Ranchly");
const QString FailureText = QStringLiteral("Event did not save, try again");

DatePicker* datePicker(const QString& name, QWidget* parent)
{
    auto* picker = new DatePicker(parent);
    picker->setObjectName(name);
    FocusColour::install(picker);
    return picker;
}

QRadioButton* option(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// Buttons in a QDialog are auto-default unless told otherwise, which lets Enter press one of them.
// That is turned off here, in step with keyPressEvent, so typing Enter in a field does not start a
// save or a delete.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Called on the reading task just after the first rows are posted, when one is set. It belongs to
// the file and not to a window, so it applies to listings started by any frmEditEvents.
std::function<void()> g_readPause;

// The system's inactive-border grey, which a stale list and a cleared
// change box's field take.
QColor inactiveGrey()
{
    return QColor(192, 192, 192);
}

} // namespace

// The opening state is set before the signals are connected, so setting the options and dates here
// does not run leaveListing. The first listing starts at the end, once the model, the header and
// the buttons have their handlers.
frmEditEvents::frmEditEvents(QWidget* parent)
    : QDialog(parent), m_optNoDateRange(option("optNoDateRange", "All Dates", this)),
      m_optDateRange(option("optDateRange", "Select Date(s)", this)),
      m_dtPickFrom(datePicker("dtPickFrom", this)), m_dtPickTo(datePicker("dtPickTo", this)),
      m_lblFrom(new QLabel(QStringLiteral("&From"), this)),
      m_lblTo(new QLabel(QStringLiteral("&To"), this)),
      m_optAllEvents(option("optAllEvents", "All Events", this)),
      m_optSpecifiedEvent(option("optSpecifiedEvent", "Select Event", this)),
      m_dcEvent(new QComboBox(this)), m_cmdPrint(button("cmdPrint", "&View", this)),
      m_list(new QTableView(this)), m_model(new EventListModel(this)), m_status(new QLabel(this)),
      m_panels(new QFrame(this)),
      m_chkChangeEvents(new QCheckBox(QStringLiteral("Change Event"), this)),
      m_chkChangeDate(new QCheckBox(QStringLiteral("Change Date of Event"), this)),
      m_chkChangeCost(new QCheckBox(QStringLiteral("Change Event Cost"), this)),
      m_chkChangeExp(new QCheckBox(QStringLiteral("Change Explanation"), this)),
      m_lblEvents(new QLabel(QStringLiteral("Description of Events"), this)),
      m_dcListEvents(new QComboBox(this)),
      m_lblDate(new QLabel(QStringLiteral("Date of Event"), this)),
      m_dtDate(datePicker("dtDate", this)),
      m_lblCost(new QLabel(QStringLiteral("Event Cost"), this)),
      m_lblApplyTo(new QLabel(QStringLiteral("Apply Cost To:"), this)),
      m_txtCost(new NumberBox(QStringLiteral("txtCost"), MoneyFormat::Entry, 12, this)),
      m_optPerAnimal(option("optPerAnimal", "Per Animal", this)),
      m_optSplitCost(option("optSplitCost", "Split Cost", this)), m_costFrame(new QGroupBox(this)),
      m_txtPerAnimal(new QLineEdit(this)), m_txtTotalCost(new QLineEdit(this)),
      m_lblExp(new QLabel(QStringLiteral("Explanation of Event"), this)),
      m_txtDescription(new QPlainTextEdit(this)),
      m_cmdEditEvent(button("cmdEditEvent", "&Edit", this)),
      m_cmdApply(button("cmdApply", "&Save", this)),
      m_cmdDelete(button("cmdDelete", "&Delete", this)),
      m_cmdClose(button("cmdClose", "&Close", this)),
      m_cmdCancel(button("cmdCancel", "&Close", this))
{
    setObjectName(QStringLiteral("frmEditEvents"));
    setWindowTitle(QStringLiteral("Edit Events"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    FocusColour::setBackground(this, Colours::Window);
    // Must come before the options are checked. The radio buttons are created as children of the
    // dialog, and Qt makes sibling radio buttons exclude one another; the layouts built here move
    // them into separate parents. Without that, checking "All Events" would uncheck "All Dates".
    buildWindow();
    loadEventTypes();

    // Opening: the options as they open list every event of every animal.
    m_optNoDateRange->setChecked(true);
    m_optAllEvents->setChecked(true);
    m_dtPickFrom->setEnabled(false);
    m_dtPickTo->setEnabled(false);
    m_lblFrom->setEnabled(false);
    m_lblTo->setEnabled(false);
    m_dcEvent->setEnabled(false);
    FocusColour::setBase(m_dcEvent, inactiveGrey());
    // The range offered runs from 1 January of this year to five days from now: on 10 March it is
    // 1 January to 15 March. It has no effect until "Select Date(s)" is chosen, since the request
    // carries a separate dateRange flag.
    const QDate today = Clock::today();
    m_dtPickFrom->setDate(QDate(today.year(), 1, 1));
    m_dtPickTo->setDate(today.addDays(5));
    m_dtDate->setDate(today);
    AllEditValues(false);
    AllEnableValues();
    m_cmdEditEvent->setEnabled(false);
    m_cmdApply->setEnabled(false);
    m_cmdDelete->setEnabled(false);
    m_cmdCancel->hide();

    // toggled fires for the button that goes off as well as the one that goes on. Each of these
    // four handlers ignores the off signal, so a switch between two options leaves the listing
    // once and not twice.
    connect(m_optNoDateRange, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        leaveListing();
        for (QWidget* w : {static_cast<QWidget*>(m_lblFrom), static_cast<QWidget*>(m_lblTo),
                           static_cast<QWidget*>(m_dtPickFrom), static_cast<QWidget*>(m_dtPickTo)})
            w->setEnabled(false);
    });
    connect(m_optDateRange, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        leaveListing();
        for (QWidget* w : {static_cast<QWidget*>(m_lblFrom), static_cast<QWidget*>(m_lblTo),
                           static_cast<QWidget*>(m_dtPickFrom), static_cast<QWidget*>(m_dtPickTo)})
            w->setEnabled(true);
    });
    connect(m_optAllEvents, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        leaveListing();
        // Setting the index to -1 would fire currentIndexChanged, whose handler calls leaveListing
        // again; the blocker keeps it to the one call above.
        const QSignalBlocker quiet(m_dcEvent);
        m_dcEvent->setCurrentIndex(-1);
        m_dcEvent->setEnabled(false);
        FocusColour::setBase(m_dcEvent, inactiveGrey());
    });
    connect(m_optSpecifiedEvent, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        leaveListing();
        m_dcEvent->setEnabled(true);
        FocusColour::setBase(m_dcEvent, Colours::Window);
    });
    // Picking another event makes the list on show answer a question no longer asked, so it is
    // emptied at once. Nothing is read until View is pressed.
    connect(m_dcEvent, &QComboBox::currentIndexChanged, this, [this] { leaveListing(); });
    connect(m_cmdPrint, &QPushButton::clicked, this, &frmEditEvents::View);
    connect(m_model, &EventListModel::tickChanged, this, &frmEditEvents::rowTicked);
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &frmEditEvents::clickHeading);
    connect(m_cmdEditEvent, &QPushButton::clicked, this, &frmEditEvents::Edit);
    connect(m_cmdApply, &QPushButton::clicked, this, &frmEditEvents::Save);
    connect(m_cmdDelete, &QPushButton::clicked, this, &frmEditEvents::Delete);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmEditEvents::endEditing);
    connect(m_cmdClose, &QPushButton::clicked, this, &frmEditEvents::reject);
    for (QCheckBox* box : {m_chkChangeEvents, m_chkChangeDate, m_chkChangeCost, m_chkChangeExp})
        connect(box, &QCheckBox::toggled, this, &frmEditEvents::changeBoxToggled);
    // A second handler on the same box: changeBoxToggled enables the field, and this one puts
    // today in it, so ticking the box again discards a date picked earlier.
    connect(m_chkChangeDate, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_dtDate->setDate(Clock::today());
    });
    // clicked, not toggled, so that clearCostOptions can uncheck the options without working out
    // the cost boxes. Clicking an option that is already on also works them out again, from the
    // cost and tick count of that moment.
    connect(m_optPerAnimal, &QRadioButton::clicked, this, &frmEditEvents::choosePerAnimal);
    connect(m_optSplitCost, &QRadioButton::clicked, this, &frmEditEvents::chooseSplitCost);
    EnterChain::link(m_txtCost, m_optPerAnimal);

    // The read reports its progress from its own task without a signal to the window, so the
    // status line is refreshed by polling, about seven times a second.
    auto* progress = new QTimer(this);
    progress->setInterval(150);
    connect(progress, &QTimer::timeout, this, &frmEditEvents::showStatus);
    progress->start();

    centreWindow(this);
    // Neither of the refusals in View can apply here, because both "All" options are on, so the
    // window opens with a read under way and no message.
    View();
    StaleNotice::watch(this);
}

frmEditEvents::~frmEditEvents()
{
    // The tasks and their callbacks hold a plain pointer to this window, so they are cancelled
    // while its members still exist.
    stopWork();
}

// Called once from the constructor. The widgets exist already; this gives them names, looks,
// places and a tab order. The layouts also take over as parents, which decides which radio buttons
// exclude one another.
void frmEditEvents::buildWindow()
{
    m_dcEvent->setObjectName(QStringLiteral("dcEvent"));
    m_dcListEvents->setObjectName(QStringLiteral("dcListEvents"));
    m_chkChangeEvents->setObjectName(QStringLiteral("chkChangeEvents"));
    m_chkChangeDate->setObjectName(QStringLiteral("chkChangeDate"));
    m_chkChangeCost->setObjectName(QStringLiteral("chkChangeCost"));
    m_chkChangeExp->setObjectName(QStringLiteral("chkChangeExp"));
    m_txtPerAnimal->setObjectName(QStringLiteral("txtPerAnimal"));
    m_txtTotalCost->setObjectName(QStringLiteral("txtTotalCost"));
    m_txtDescription->setObjectName(QStringLiteral("txtDescription"));
    m_list->setObjectName(QStringLiteral("lvEvents"));
    m_status->setObjectName(QStringLiteral("lblListed"));
    m_panels->setObjectName(QStringLiteral("fraEdit"));
    m_lblFrom->setBuddy(m_dtPickFrom);
    m_lblTo->setBuddy(m_dtPickTo);
    m_lblEvents->setBuddy(m_dcListEvents);
    m_lblDate->setBuddy(m_dtDate);
    m_lblCost->setBuddy(m_txtCost);
    m_lblExp->setBuddy(m_txtDescription);
    m_dcEvent->setAccessibleName(QStringLiteral("Event"));
    for (QComboBox* box : {m_dcEvent, m_dcListEvents}) {
        box->setEditable(false);
        box->setMinimumWidth(220);
        FocusColour::install(box);
    }
    FocusColour::install(m_txtCost);
    FocusColour::install(m_txtDescription);

    // The list: report view with grid lines and a box per row, rows drawn
    // only as they are scrolled to.
    m_list->setModel(m_model);
    m_list->setShowGrid(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Selection and ticks are separate: one row at most is highlighted, while any number can be
    // ticked. Save and Delete go by the ticks and do not look at the selection.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // This stops cell editors from opening. Tick boxes are not affected, since Qt's item delegate
    // toggles a check box directly through the model's setData.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One height for the whole list, the font's height plus 4 pixels. With fixed sections the view
    // does not measure rows from their contents, which matters for a listing of many thousands of
    // rows.
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->horizontalHeader()->setStretchLastSection(true);
    const int narrow = m_list->fontMetrics().horizontalAdvance(QStringLiteral("Animal ID")) + 40;
    // One width per column, in the order of EventListModel::Column, eight in all. A column added
    // to that enum needs a width here too, or the loop below reads past the end of the array. The
    // last width is only a starting value, because the last section stretches to fill the list.
    const int widths[] = {narrow, narrow, narrow, 100, 100, 150, 90, 90};
    for (int c = 0; c < EventListModel::ColumnCount; ++c)
        m_list->setColumnWidth(c, widths[c]);
    m_list->setMinimumHeight(220);
    QPalette listColours = m_list->palette();
    listColours.setColor(QPalette::Base, Colours::ListPanel);
    m_list->setPalette(listColours);

    auto* heading = new QLabel(QStringLiteral("Edit Events"), this);
    QFont headingFont = heading->font();
    headingFont.setPointSize(16);
    headingFont.setBold(true);
    heading->setFont(headingFont);

    // The date options get this box as their parent and the event options get the next one, so
    // each pair is its own exclusive group. The two cost options end up in m_panels and form a
    // third.
    auto* dateFrame = new QGroupBox(this);
    auto* dateLayout = new QGridLayout(dateFrame);
    dateLayout->addWidget(m_optNoDateRange, 0, 0, 1, 2);
    dateLayout->addWidget(m_optDateRange, 1, 0, 1, 2);
    dateLayout->addWidget(m_lblFrom, 0, 2);
    dateLayout->addWidget(m_dtPickFrom, 0, 3);
    dateLayout->addWidget(m_lblTo, 1, 2);
    dateLayout->addWidget(m_dtPickTo, 1, 3);

    auto* eventFrame = new QGroupBox(this);
    auto* eventLayout = new QGridLayout(eventFrame);
    eventLayout->addWidget(m_optAllEvents, 0, 0);
    eventLayout->addWidget(m_optSpecifiedEvent, 1, 0);
    eventLayout->addWidget(m_dcEvent, 1, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(dateFrame);
    top->addWidget(eventFrame);
    top->addWidget(m_cmdPrint, 0, Qt::AlignBottom);
    top->addStretch(1);

    // The edit panels.
    m_costFrame->setEnabled(false);
    auto* costFrameLayout = new QGridLayout(m_costFrame);
    auto* lblPerAnimal = new QLabel(QStringLiteral("Per Animal"), m_costFrame);
    auto* lblTotal = new QLabel(QStringLiteral("Total Cost"), m_costFrame);
    lblPerAnimal->setBuddy(m_txtPerAnimal);
    lblTotal->setBuddy(m_txtTotalCost);
    for (QLineEdit* box : {m_txtPerAnimal, m_txtTotalCost}) {
        // These two boxes show results and take no input: showCostBoxes fills them and
        // clearCostOptions empties them. Save does not read them.
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        QFont f = box->font();
        f.setBold(true);
        box->setFont(f);
        FocusColour::setBase(box, Colours::ReadOnly);
    }
    costFrameLayout->addWidget(lblPerAnimal, 0, 0);
    costFrameLayout->addWidget(m_txtPerAnimal, 0, 1);
    costFrameLayout->addWidget(lblTotal, 1, 0);
    costFrameLayout->addWidget(m_txtTotalCost, 1, 1);

    auto* panels = new QGridLayout(m_panels);
    panels->addWidget(m_chkChangeEvents, 0, 0);
    panels->addWidget(m_lblEvents, 1, 0);
    panels->addWidget(m_dcListEvents, 2, 0);
    panels->addWidget(m_chkChangeDate, 3, 0);
    panels->addWidget(m_lblDate, 4, 0);
    panels->addWidget(m_dtDate, 5, 0);
    panels->addWidget(m_chkChangeCost, 0, 1, 1, 2);
    panels->addWidget(m_lblCost, 1, 1);
    panels->addWidget(m_txtCost, 2, 1);
    panels->addWidget(m_lblApplyTo, 1, 2);
    panels->addWidget(m_optPerAnimal, 2, 2);
    panels->addWidget(m_optSplitCost, 3, 2);
    panels->addWidget(m_costFrame, 3, 1, 3, 1);
    panels->addWidget(m_chkChangeExp, 0, 3);
    panels->addWidget(m_lblExp, 1, 3);
    panels->addWidget(m_txtDescription, 2, 3, 4, 1);
    panels->setColumnStretch(3, 1);
    m_txtDescription->setMaximumHeight(90);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    for (QPushButton* b : {m_cmdEditEvent, m_cmdApply, m_cmdDelete, m_cmdClose, m_cmdCancel})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_panels);
    layout->addLayout(buttons);
    resize(960, 640);

    // The order of this list is the tab order, since the loop below links each widget to the one
    // before it. A new input has to be added at its place here, or it keeps the position Qt gave
    // it at creation.
    const QList<QWidget*> tabOrder = {
        m_optNoDateRange,    m_optDateRange,  m_dtPickFrom,   m_dtPickTo,       m_optAllEvents,
        m_optSpecifiedEvent, m_dcEvent,       m_cmdPrint,     m_list,           m_chkChangeEvents,
        m_dcListEvents,      m_chkChangeDate, m_dtDate,       m_chkChangeCost,  m_txtCost,
        m_optPerAnimal,      m_optSplitCost,  m_chkChangeExp, m_txtDescription, m_cmdEditEvent,
        m_cmdApply,          m_cmdDelete,     m_cmdClose,     m_cmdCancel};
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// Fills both event boxes, the filter and the one in the edit panels, from a single read. Each item
// shows the name and carries the id: View asks by name, Save writes the id. When the read fails
// the boxes stay empty and the window still opens.
void frmEditEvents::loadEventTypes()
{
    QList<EventEdits::EventType> types;
    QString error;
    if (!EventEdits::eventTypes(&types, &error)) {
        MessageService::readFailed(error, this);
        return;
    }
    for (QComboBox* box : {m_dcEvent, m_dcListEvents}) {
        const QSignalBlocker quiet(box);
        box->clear();
        for (const EventEdits::EventType& t : types)
            box->addItem(t.name, t.id);
        // Adding the first item to an empty combo box makes it current, so the choice is taken
        // back. An index of -1 means nothing chosen, which View and Save test for.
        box->setCurrentIndex(-1);
    }
}

int frmEditEvents::checkedCount() const
{
    return m_model->tickedCount();
}

bool frmEditEvents::panelsShown() const
{
    // isHidden tells whether the panels themselves were hidden. isVisible would also be false
    // while the window as a whole is not on screen.
    return !m_panels->isHidden();
}

// Keeps the look of the list and m_stale in step. A stale list is disabled and grey, clickHeading
// refuses to sort it and showStatus shows no count for it, so m_stale should not be set apart from
// this method.
void frmEditEvents::setListLooks(bool listed)
{
    m_stale = !listed;
    m_list->setEnabled(listed);
    QPalette p = m_list->palette();
    p.setColor(QPalette::Base, listed ? Colours::ListPanel : inactiveGrey());
    m_list->setPalette(p);
}

void frmEditEvents::leaveListing()
{
    // The work is stopped before the model is emptied; otherwise a read still going could put rows
    // of the old request back into the cleared list.
    stopWork();
    m_model->clear();
    AllEditValues(false);
    setListLooks(false);
    showStatus();
}

// Gathers the request from the options, refuses it when it cannot be asked, and hands it to
// startListing. A refusal returns before stopWork is reached, so the list on show and its ticks
// are left as they were.
void frmEditEvents::View()
{
    EventListing::Request request;
    request.dateRange = m_optDateRange->isChecked();
    request.oneEvent = m_optSpecifiedEvent->isChecked();
    request.from = m_dtPickFrom->date();
    request.to = m_dtPickTo->date();
    request.eventName = m_dcEvent->currentText().trimmed();
    // The dates are checked only when the range is in use. The first date comes before the last,
    // and a refused first date skips the second check, so the user deals with one at a time.
    if (request.dateRange &&
        (!m_dtPickFrom->confirmDate(QStringLiteral("first date"), QStringLiteral("Ranchly")) ||
         !m_dtPickTo->confirmDate(QStringLiteral("last date"), QStringLiteral("Ranchly"))))
        return;
    if (request.oneEvent && !request.dateRange && m_dcEvent->currentIndex() < 0) {
        MessageService::inform(QStringLiteral("Choose Event"), QStringLiteral("Choose Event"),
                               MessageService::NoIcon, this);
        m_dcEvent->setFocus();
        return;
    }
    startListing(request);
}

// Starts one read and returns at once. The request and the pause are copied into the task, so
// changing the options during the read does not alter what is being read.
void frmEditEvents::startListing(const EventListing::Request& request)
{
    stopWork();
    m_busyText = QStringLiteral("Reading events");
    // What the task returns. Null rows mean the read failed and error says why; rows that exist
    // but are empty mean nothing matched. listingRead depends on this difference.
    struct Listed {
        std::shared_ptr<const EventListing::Rows> rows;
        QString error;
    };
    m_listing.start(
        [this, request, pause = g_readPause](TaskRun& run) {
            Listed out;
            const ReadConnection reader = run.openReader(ReadConnection::Api::Engine);
            auto rows = std::make_shared<EventListing::Rows>();
            // The first rows are shown while the rest is read.
            auto head = [this, &run, &pause](EventListing::Rows&& first) {
                // The rows move into shared storage because the posted call may run after this
                // function has returned. The call is posted, not made directly, because headRead
                // changes widgets, which Qt allows only on the window's own thread.
                auto shown = std::make_shared<const EventListing::Rows>(std::move(first));
                run.post([this, shown] { headRead(shown); });
                if (pause)
                    pause();
            };
            // The rows are handed over only when the read reports success, so a listing that broke
            // off halfway is not passed on as a whole one.
            if (EventListing::read(
                    reader, request, rows.get(), &out.error, [&run](int n) { run.setProgress(n); },
                    run.cancelFlag(), head))
                out.rows = std::move(rows);
            return out;
        },
        [this](Listed listed) { listingRead(std::move(listed.rows), listed.error); },
        QThread::LowPriority);
    // Comes after start, because updateBusy asks whether a read is running: this is what disables
    // View, shows the busy pointer and clears m_partial left by an earlier read that was stopped.
    updateBusy();
}

// Takes effect with the next listing; a read already under way keeps the copy it was started with.
void frmEditEvents::setReadPause(std::function<void()> pause)
{
    g_readPause = std::move(pause);
}

// Shows the first rows while the read goes on, so updateBusy is not called and View stays
// disabled. The sort arrow is hidden because these rows are in listing order, whatever the
// previous list was sorted by.
void frmEditEvents::headRead(std::shared_ptr<const EventListing::Rows> rows)
{
    m_model->setHeadRows(std::move(rows));
    setListLooks(true);
    m_list->horizontalHeader()->setSortIndicatorShown(false);
    m_list->scrollToTop();
    showStatus();
}

// Ends a read in one of three ways: failed, empty, or with rows. The last two emit listingShown; a
// failure does not.
void frmEditEvents::listingRead(std::shared_ptr<const EventListing::Rows> rows,
                                const QString& error)
{
    // Done first, so that the busy pointer is gone and View can be pressed again before any
    // message below appears.
    updateBusy();
    if (!rows || rows->size() == 0) {
        m_sortAsked = false;
        // First rows shown meanwhile must not stand for a listing that failed or is empty.
        if (m_model->isHead()) {
            m_model->clear();
            AllEditValues(false);
            setListLooks(false);
        }
        if (!rows) {
            MessageService::readFailed(error, this);
            showStatus();
            return;
        }
        MessageService::inform(QStringLiteral("No Records Selected"), Ranchly,
                               MessageService::NoIcon, this);
        showStatus();
        emit listingShown();
        return;
    }
    // The whole listing takes the place of its first rows where the user is.
    const bool afterHead = m_model->isHead();
    // The place of the user is noted before setRows, since replacing the rows can make the view
    // lose its current cell, selection and scroll position.
    const QModelIndex current = m_list->currentIndex();
    // A cell can be current without its row being selected, so the two are remembered apart.
    // Below, ClearAndSelect restores both, while NoUpdate moves the current cell and selects
    // nothing.
    const bool currentSelected =
        current.isValid() && m_list->selectionModel()->isRowSelected(current.row());
    const int scrolled = m_list->verticalScrollBar()->value();
    m_model->setRows(std::move(rows));
    setListLooks(true);
    m_list->horizontalHeader()->setSortIndicatorShown(false);
    // Row numbers carry over because the first rows open the same listing in the same order: row
    // 12 of the head is row 12 of the whole. A listing that had no head on show starts at the top.
    if (afterHead) {
        if (current.isValid())
            m_list->selectionModel()->setCurrentIndex(
                m_model->index(current.row(), current.column()),
                currentSelected ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                : QItemSelectionModel::NoUpdate);
        m_list->verticalScrollBar()->setValue(scrolled);
    } else {
        m_list->scrollToTop();
    }
    showStatus();
    // Sent while the rows are still in listing order. When a sort was asked for during the read,
    // sortFinished sends it again once the sorted order shows.
    emit listingShown();
    // A heading clicked while the events were read sorts them now.
    if (m_sortAsked)
        sortNow(m_askedColumn, m_askedOrder);
}

// Works out the direction, then either notes the sort for later or starts it. A later click during
// the same read replaces the earlier one, so only the last heading clicked is sorted.
void frmEditEvents::clickHeading(int column)
{
    if (column < 0 || column >= EventListModel::ColumnCount)
        return;
    // Every click reverses the direction, also a click on another column.
    const Qt::SortOrder last = m_sortAsked ? m_askedOrder : m_model->sortOrder();
    // The model starts as ascending, so the first click in a new window sorts descending. A second
    // click while that sort is still waiting reverses the waiting order, giving ascending,
    // although the model itself has not changed yet.
    const Qt::SortOrder order =
        last == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (m_listing.isRunning()) {
        // Only the whole listing can be sorted: this one is when its read ends.
        m_sortAsked = true;
        m_askedColumn = column;
        m_askedOrder = order;
        showStatus();
        return;
    }
    if (!m_model->rows() || m_stale)
        return;
    sortNow(column, order);
}

void frmEditEvents::sortNow(int column, Qt::SortOrder order)
{
    // This copy shares ownership, so the rows outlive a clear or a new listing while a thread is
    // still sorting them.
    const std::shared_ptr<const EventListing::Rows> rows = m_model->sharedRows();
    m_sortAsked = false;
    if (!rows)
        return;
    // Up to 19,999 rows are sorted here, before the method returns; from 20,000 on the work goes
    // to a task.
    if (rows->size() < 20000) {
        // A longer sort begun earlier is dropped first, so that its result cannot arrive later and
        // replace the order set here.
        m_sorting.cancel();
        m_model->setOrder(EventListModel::sortedOrder(*rows, column, order), column, order);
        sortFinished(column, order);
        return;
    }
    // A long list sorts on a thread of its own, over rows it shares with the
    // list; the window says so and stays usable.
    m_sortAsked = true;
    // The asked column and order stay set for the length of the sort: showStatus takes the
    // heading's name from them, and clickHeading reverses from them when clicked again.
    m_askedColumn = column;
    m_askedOrder = order;
    m_sorting.start([rows, column,
                     order](TaskRun&) { return EventListModel::sortedOrder(*rows, column, order); },
                    [this, rows, column, order](std::vector<quint32> sorted) {
                        m_sortAsked = false;
                        // The order is a list of row numbers that fit these rows alone; set over
                        // another listing it could point past the end. Comparing addresses is
                        // enough, because this callback still owns the rows and their address
                        // cannot be used again meanwhile.
                        if (m_model->rows() == rows.get())
                            m_model->setOrder(std::move(sorted), column, order);
                        sortFinished(column, order);
                    });
    updateBusy();
}

// The common end of short and long sorts. Setting the indicator in code does not emit
// sectionClicked, so it does not lead back into clickHeading.
void frmEditEvents::sortFinished(int column, Qt::SortOrder order)
{
    updateBusy();
    m_list->horizontalHeader()->setSortIndicatorShown(true);
    m_list->horizontalHeader()->setSortIndicator(column, order);
    showStatus();
    emit listingShown();
}

// Ends reading and sorting but leaves the model alone: rows and ticks remain, which Save needs, as
// it takes the ticked ids after this call. With nothing running it does no harm.
void frmEditEvents::stopWork()
{
    // Has to be asked before the cancel, while the read still counts as running. It records that
    // the rows on show are only the beginning of a listing, so that showStatus can say so.
    if (m_listing.isRunning() && m_model->isHead())
        m_partial = true;
    m_listing.cancel();
    m_sorting.cancel();
    m_sortAsked = false;
    // Comes after the cancels, because updateBusy clears m_partial while a read is running and
    // would undo the line above.
    updateBusy();
}

// Brings the pointer, the View button and the status line into agreement with the tasks; call it
// after starting or stopping either one. A sort shows the busy pointer too, but leaves View
// enabled.
void frmEditEvents::updateBusy()
{
    const bool busy = isBusy();
    // One pointer object is held for as long as the work lasts, so repeated calls do not stack up
    // override cursors that would each need restoring.
    if (busy && !m_busyCursor)
        m_busyCursor = std::make_unique<WaitCursor>(Qt::BusyCursor);
    else if (!busy)
        m_busyCursor.reset();
    m_cmdPrint->setEnabled(!m_listing.isRunning());
    if (m_listing.isRunning())
        m_partial = false;
    showStatus();
}

// Picks the first text that applies: reading, sorting, nothing to count, a partial list, then a
// whole one. It only reads state, so the timer and the other methods can call it freely.
void frmEditEvents::showStatus()
{
    // A fixed locale, so that counts read the same on every system: 12345 shows as 12,345.
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    const QString heading = m_sortAsked && m_askedColumn >= 0
                                ? EventListModel::headings().at(m_askedColumn)
                                : QString();
    if (m_listing.isRunning()) {
        // Until the first progress report the count is zero, and the text is just "Reading events
        // ..."; after 12,000 rows it becomes "Reading events ... 12,000 read".
        const qint64 n = m_listing.progress();
        QString text = n > 0 ? QStringLiteral("%1 ... %2 read").arg(m_busyText, c.toString(n))
                             : m_busyText + QStringLiteral(" ...");
        if (m_sortAsked)
            text += QStringLiteral("; sorted by \"%1\" once all are read").arg(heading);
        m_status->setText(text);
        return;
    }
    if (m_sorting.isRunning()) {
        m_status->setText(QStringLiteral("Sorting by \"%1\" ...").arg(heading));
        return;
    }
    const int rows = m_model->rowCount();
    if (m_stale || rows == 0) {
        m_status->clear();
        return;
    }
    // Both tests are needed: m_partial stays set until the next read starts, while the model may
    // have been emptied or given other rows since.
    if (m_partial && m_model->isHead()) {
        m_status->setText(QStringLiteral("The first %1 events listed, %2 ticked; the rest were not "
                                         "read. View lists them all.")
                              .arg(c.toString(rows), c.toString(m_model->tickedCount())));
        return;
    }
    m_status->setText(QStringLiteral("%1 events listed, %2 ticked")
                          .arg(c.toString(rows), c.toString(m_model->tickedCount())));
}

// Keeps the buttons in line with the ticks. Taking away one of several ticks leaves Delete as it
// is; taking away the last closes the panels, drops what was entered in them and asks for a
// choice.
void frmEditEvents::rowTicked(int row, bool ticked)
{
    if (ticked) {
        m_list->selectRow(row);
        m_cmdEditEvent->setEnabled(true);
        m_cmdDelete->setEnabled(true);
    } else if (m_model->tickedCount() > 0) {
        m_cmdEditEvent->setEnabled(true);
    } else {
        m_cmdEditEvent->setEnabled(false);
        m_cmdApply->setEnabled(false);
        m_cmdDelete->setEnabled(false);
        AllEditValues(false);
        AllEnableValues();
        MessageService::inform(QStringLiteral("Please choose Event"),
                               QStringLiteral("Ranchly - Choose Event"), MessageService::NoIcon,
                               this);
    }
    showStatus();
}

// Shows or hides the edit panels as a whole and, despite its name, changes no value in them.
void frmEditEvents::AllEditValues(bool show)
{
    // The list gives up the room the panels take while they show.
    m_panels->setVisible(show);
}

// Puts the edit panels back to their blank state: boxes unticked, fields emptied and, through
// changeBoxToggled, disabled. The date is not touched here; Edit sets it to today when the panels
// open.
void frmEditEvents::AllEnableValues()
{
    for (QCheckBox* box : {m_chkChangeEvents, m_chkChangeDate, m_chkChangeCost, m_chkChangeExp}) {
        // With the signals held back the fields are updated once, by the call at the end, and not
        // after each box that changes.
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
    {
        const QSignalBlocker quiet(m_dcListEvents);
        m_dcListEvents->setCurrentIndex(-1);
    }
    m_txtCost->clear();
    clearCostOptions();
    m_txtDescription->clear();
    changeBoxToggled();
}

// Sets all the fields from all four boxes, whichever box was toggled, so it can also be called
// directly. Unticking a box greys its field but keeps what was typed; Save goes by the boxes, so
// such a value is not used.
void frmEditEvents::changeBoxToggled()
{
    auto setField = [](QWidget* field, bool on) {
        field->setEnabled(on);
        FocusColour::setBase(field, on ? Colours::Window : inactiveGrey());
    };
    const bool event = m_chkChangeEvents->isChecked();
    m_lblEvents->setEnabled(event);
    setField(m_dcListEvents, event);
    const bool date = m_chkChangeDate->isChecked();
    m_lblDate->setEnabled(date);
    m_dtDate->setEnabled(date);
    const bool cost = m_chkChangeCost->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(m_lblCost), static_cast<QWidget*>(m_lblApplyTo),
          static_cast<QWidget*>(m_optPerAnimal), static_cast<QWidget*>(m_optSplitCost)})
        w->setEnabled(cost);
    setField(m_txtCost, cost);
    const bool exp = m_chkChangeExp->isChecked();
    m_lblExp->setEnabled(exp);
    setField(m_txtDescription, exp);
}

void frmEditEvents::clearCostOptions()
{
    for (QRadioButton* b : {m_optPerAnimal, m_optSplitCost}) {
        // Qt does not let the checked button of an exclusive group be unchecked, so the exclusion
        // is lifted for a moment. Both options must be able to be off, since Save uses that state
        // to ask for a choice.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    m_txtPerAnimal->clear();
    m_txtTotalCost->clear();
}

// A preview for the ticks of this moment. Save works the cost out again with its own count, so
// rows ticked or unticked after the preview are taken into account there.
void frmEditEvents::showCostBoxes(CostSharing::Mode mode)
{
    const CostSharing::Boxes boxes =
        CostSharing::boxes(mode, m_txtCost->typedText(), checkedCount());
    if (boxes.action == CostSharing::Boxes::Keep)
        return;
    m_txtPerAnimal->setText(boxes.perAnimal);
    m_txtTotalCost->setText(boxes.totalCost);
}

void frmEditEvents::choosePerAnimal()
{
    showCostBoxes(CostSharing::Mode::PerAnimal);
}

void frmEditEvents::chooseSplitCost()
{
    showCostBoxes(CostSharing::Mode::SplitCost);
}

// Opens the panels for a fresh entry. The change boxes are left as they are, and the closing call
// enables the fields that match them.
void frmEditEvents::Edit()
{
    AllEditValues(true);
    {
        const QSignalBlocker quiet(m_dcListEvents);
        m_dcListEvents->setCurrentIndex(-1);
    }
    m_dtDate->setDate(Clock::today());
    m_txtCost->clear();
    clearCostOptions();
    m_txtDescription->clear();
    // Both buttons are captioned Close and take turns: this one closes the window, and the one
    // shown instead ends the editing through endEditing and leaves the window open.
    m_cmdClose->hide();
    m_cmdCancel->show();
    m_cmdEditEvent->setEnabled(false);
    m_cmdApply->setEnabled(true);
    m_cmdDelete->setEnabled(true);
    changeBoxToggled();
}

// Checks the entries, asks once for confirmation, then applies the chosen changes to the ticked
// events in a single call. Each return before that call leaves the panels, entries and ticks in
// place for another try.
void frmEditEvents::Save()
{
    const int count = checkedCount();
    if (count == 0)
        return;
    const bool changeEvent = m_chkChangeEvents->isChecked();
    const bool changeDate = m_chkChangeDate->isChecked();
    const bool changeCost = m_chkChangeCost->isChecked();
    const bool changeExp = m_chkChangeExp->isChecked();
    if (changeCost) {
        if (m_txtCost->isEmpty()) {
            MessageService::inform(QStringLiteral("Please input Cost"), Ranchly,
                                   MessageService::NoIcon, this);
            return;
        }
        if (!m_optPerAnimal->isChecked() && !m_optSplitCost->isChecked()) {
            MessageService::inform(QStringLiteral("Please Choose Type of Cost"), Ranchly,
                                   MessageService::NoIcon, this);
            return;
        }
    }
    if (!changeEvent && !changeDate && !changeCost && !changeExp) {
        MessageService::inform(QStringLiteral("Nothing to change, Please choose an Option"),
                               Ranchly, MessageService::NoIcon, this);
        return;
    }
    // Refused before anything is written: no event type to change to, a date
    // that is not one, or a cost that is not an amount.
    if (changeDate && !m_dtDate->confirmDate(QStringLiteral("Date of Event"),
                                             QStringLiteral("Ranchly - Editing Fields")))
        return;
    if (changeEvent && m_dcListEvents->currentIndex() < 0) {
        MessageService::inform(
            QStringLiteral("Please choose the new event in \"Description of Events\"."),
            QStringLiteral("Ranchly - Choose Event"), MessageService::NoIcon, this);
        m_dcListEvents->setFocus();
        return;
    }
    // Worked out even when the cost is not being changed; the result is then ignored. For a split
    // cost the count matters, so it is the number of ticked rows taken at the start of this
    // method.
    const CostSharing::RowCost rowCost = CostSharing::rowCost(
        m_txtCost->typedText(),
        m_optSplitCost->isChecked() ? CostSharing::Mode::SplitCost : CostSharing::Mode::PerAnimal,
        count);
    if (changeCost) {
        // Two cases stop here: an amount that was refused, with its own error text, and an
        // accepted text that yields no cost, reported as empty.
        if (!rowCost.ok || !rowCost.cost) {
            MessageService::inform(
                FailureText + QStringLiteral("\n\nThe cost %1. Nothing was "
                                             "saved.")
                                  .arg(rowCost.ok ? QStringLiteral("is empty") : rowCost.error),
                Ranchly, MessageService::NoIcon, this);
            return;
        }
    }

    QString question = QStringLiteral("Are you sure that you want to change the following fields?");
    if (changeEvent)
        question += QStringLiteral("- Event Description");
    if (changeDate)
        question += QStringLiteral(" - Event Dates");
    if (changeCost)
        question += QStringLiteral(" - Event Cost");
    if (changeExp)
        question += QStringLiteral(" - Event Explanations");
    if (!MessageService::askYesNo(question, QStringLiteral("Ranchly - Editing Fields"),
                                  MessageService::Question, this)) {
        MessageService::inform(QStringLiteral("Please Choose an Item"),
                               QStringLiteral("Ranchly - Choose Item"), MessageService::NoIcon,
                               this);
        return;
    }

    EventEdits::Changes changes;
    // Only the fields whose box is ticked are filled in; the others stay as a new Changes object
    // has them.
    if (changeEvent)
        changes.eventType = m_dcListEvents->currentData().toLongLong();
    if (changeDate)
        changes.date = m_dtDate->date();
    if (changeCost)
        changes.cost = rowCost.cost;
    // An empty text is passed on as well, so ticking the box without typing anything still counts
    // as a change of the explanation.
    if (changeExp)
        changes.explanation = m_txtDescription->toPlainText();

    // A read or sort under way holds the events as they were before this
    // change: it is stopped, never shown after it.
    stopWork();
    WaitCursor wait;
    m_dcListEvents->setEnabled(false);
    const EventEdits::Outcome outcome = EventEdits::change(m_model->tickedEventIds(), changes);
    // The wait pointer is given up before any message appears, as the user then has to answer.
    wait.release();
    if (!outcome.ok) {
        // Undoes the disabling above, but only if the event box is ticked. After a success this is
        // not needed, since afterPass resets the fields.
        m_dcListEvents->setEnabled(changeEvent);
        // As Work Cattle and Wean say it: what went wrong, and that nothing changed.
        MessageService::inform(FailureText + QStringLiteral("\n\nThe events could not be stored: "
                                                            "%1. Nothing was saved.")
                                                 .arg(outcome.error),
                               Ranchly, MessageService::NoIcon, this);
        return;
    }
    emit AppContext::instance().notifier().herdChanged();
    // The same message appears once for each ticked event reported as missing, three times for
    // three. The pass still counts as complete.
    for (int i = 0; i < outcome.missing.size(); ++i)
        MessageService::inform(QStringLiteral("No Records Selected"), Ranchly,
                               MessageService::NoIcon, this);
    MessageService::inform(QStringLiteral("Event Complete"),
                           QStringLiteral("Ranchly - Event Complete"), MessageService::NoIcon,
                           this);
    // The rows hold the values from before the change, so they are dropped. Save does not read
    // them again; pressing View does.
    m_model->clear();
    afterPass();
}

// Brings the window back to its state before editing, once a pass has been completed. The buttons
// go off because no ticks are left for them to work on.
void frmEditEvents::afterPass()
{
    AllEditValues(false);
    AllEnableValues();
    m_model->clearTicks();
    m_cmdEditEvent->setEnabled(false);
    m_cmdClose->show();
    m_cmdCancel->hide();
    m_cmdApply->setEnabled(false);
    m_cmdDelete->setEnabled(false);
    showStatus();
}

// Asks about the ticked events first and deletes the agreed ones afterwards in one call, so
// nothing is removed while questions are still open.
void frmEditEvents::Delete()
{
    const QList<qint64> ticked = m_model->tickedEventIds();
    if (ticked.isEmpty()) {
        MessageService::show(QStringLiteral("Pick Cattle First"), Ranchly,
                             QMessageBox::Ok | QMessageBox::Cancel, MessageService::NoIcon, this);
        return;
    }
    // Both lists are in the order shown, so animals[i] belongs to ticked[i]. They are copies taken
    // before the questions, and stay matched if a background read replaces the rows meanwhile.
    const QList<qint64> animals = m_model->tickedAnimalIds();
    QString error;
    const QSet<qint64> stored = EventEdits::stillStored(ticked, &error);
    // Failure is told by the error text and not by an empty set, since an empty set can also mean
    // that none of the ticked events is stored any more.
    if (!error.isEmpty()) {
        MessageService::inform(
            DbError::failedText(QStringLiteral("The events were not deleted"), error), Ranchly,
            MessageService::Critical, this);
        return;
    }
    QList<qint64> confirmed;
    bool declined = false;
    // Remembers a "to all" answer for the rest of the loop. With three events, Yes and then No to
    // All confirms the first and declines the other two, and the third is not asked about.
    enum { Ask, AllYes, AllNo } mode = Ask;
    for (int i = 0; i < ticked.size(); ++i) {
        // An event no longer stored is reported and passed over, even after a "to all" answer. It
        // counts neither as confirmed nor as declined.
        if (!stored.contains(ticked[i])) {
            MessageService::inform(QStringLiteral("No Records Selected"), Ranchly,
                                   MessageService::NoIcon, this);
            continue;
        }
        QMessageBox::StandardButton answer = mode == AllYes  ? QMessageBox::Yes
                                             : mode == AllNo ? QMessageBox::No
                                                             : QMessageBox::NoButton;
        if (mode == Ask) {
            QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
            if (ticked.size() > 1)
                buttons |= QMessageBox::YesToAll | QMessageBox::NoToAll;
            answer = MessageService::show(
                QStringLiteral("Delete Animal Event from Animal - %1").arg(animals[i]),
                QStringLiteral("Ranchly - Delete Events"), buttons, MessageService::Question, this);
            if (answer == QMessageBox::YesToAll) {
                mode = AllYes;
                answer = QMessageBox::Yes;
            } else if (answer == QMessageBox::NoToAll) {
                mode = AllNo;
                answer = QMessageBox::No;
            }
        }
        // Whatever is not a plain Yes counts as declined; the "to all" answers were turned into
        // Yes or No above.
        if (answer == QMessageBox::Yes)
            confirmed << ticked[i];
        else
            declined = true;
    }
    if (!confirmed.isEmpty()) {
        stopWork(); // as for Save: nothing read before the delete shows after it
        WaitCursor wait;
        const EventEdits::Outcome outcome = EventEdits::remove(confirmed);
        wait.release();
        if (!outcome.ok) {
            MessageService::inform(
                DbError::failedText(QStringLiteral("The events were not deleted"), outcome.error),
                Ranchly, MessageService::Critical, this);
            return;
        }
        emit AppContext::instance().notifier().herdChanged();
    }
    // One declined event is enough to end here: the panels close, but the list keeps its rows and
    // ticks and no completion message is shown.
    if (declined) {
        AllEditValues(false);
        AllEnableValues();
        return;
    }
    // Also reached without a deletion, when none of the ticked events was still stored.
    m_dcListEvents->setEnabled(false);
    MessageService::inform(QStringLiteral("Event Complete"),
                           QStringLiteral("Ranchly - Event Complete"), MessageService::NoIcon,
                           this);
    m_model->clear();
    afterPass();
}

// Gives up an edit without writing. Unlike a completed pass it keeps the rows on show; the ticks
// are cleared, so a new choice has to be made.
void frmEditEvents::endEditing()
{
    AllEditValues(false);
    AllEnableValues();
    m_model->clearTicks();
    m_cmdEditEvent->setEnabled(false);
    m_cmdClose->show();
    m_cmdCancel->hide();
    m_cmdApply->setEnabled(false);
    m_cmdDelete->setEnabled(false);
    showStatus();
}

// The Close button, Escape and the window's own close box lead here. The work is stopped first
// because a rejected dialog is only hidden, and a read left running would go on to show its
// messages.
void frmEditEvents::reject()
{
    stopWork();
    QDialog::reject();
}

void frmEditEvents::keyPressEvent(QKeyEvent* event)
{
    // Enter in a box or the list presses no button; a focused button still takes it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !qobject_cast<QPushButton*>(focusWidget())) {
        // Accepting the key keeps it from QDialog, which answers Enter by clicking a default
        // button. Other keys are passed on, so Escape still closes the window through reject.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
