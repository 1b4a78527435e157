/*
 * Shows the home screen: the ranch header, the navigation bar and the herd summary. The
 * constructor builds the widgets, sets up the list columns and does the first load; after that the
 * notifier's herdChanged and farmChanged signals both lead to frmReload, which reads the counts
 * and then the header from the database. A failed read leaves the old contents standing and marks
 * the summary as not up to date until a later reload succeeds. Clicks in the navigation bar go by
 * key to the action registered in Navigation.
 */
#include "frmRanchly.h"

#include "db/appcontext.h"

#include "core/herdsummary.h"
#include "db/database.h"
#include "navigation.h"
#include "navigationicons.h"
#include "setup/core/farminfo.h"
#include "widgets/elidedlabel.h"
#include "widgets/messageservice.h"
#include "widgets/navigationbar.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QColor HomeBackground(103, 115, 39);
const QColor SummaryFrame(105, 111, 38);
const QColor HeaderText(237, 234, 224);

// Relative widths of the nine summary columns; a count column is 1.
constexpr double ColumnShare[9] = {2.5, 1.0, 1.0, 1.15, 1.0, 1.0, 1.0, 0.4, 1.33};

// A long ranch name or city is cut short with a tooltip, never widening the screen.
ElidedLabel* headerLabel(const QString& name, int points, bool bold, QWidget* parent)
{
    auto* label = new ElidedLabel(parent);
    label->setObjectName(name);
    QFont f = label->font();
    f.setPointSize(points);
    f.setBold(bold);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, HeaderText);
    label->setPalette(p);
    // Plain text keeps a ranch name containing characters such as "<" from being taken for markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

frmRanchly::frmRanchly(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRanchly"));
    setWindowTitle(QStringLiteral("Ranchly"));
    const HerdNotifier& notifier = AppContext::instance().notifier();
    connect(&notifier, &HerdNotifier::herdChanged, this, &frmRanchly::frmReload);
    connect(&notifier, &HerdNotifier::farmChanged, this, &frmRanchly::frmReload);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, HomeBackground);
    setPalette(pal);
    setAutoFillBackground(true);

    // Farm header.
    m_farmName = headerLabel(QStringLiteral("lblFarmName"), 18, true, this);
    m_city = headerLabel(QStringLiteral("lblCity"), 12, false, this);
    m_city->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_state = headerLabel(QStringLiteral("lblState"), 12, false, this);
    // A screen reader says the text itself, and what it is as the description.
    m_farmName->setAccessibleDescription(tr("Ranch name"));
    m_city->setAccessibleDescription(tr("City"));
    m_state->setAccessibleDescription(tr("State"));
    auto* header = new QHBoxLayout;
    header->addWidget(m_farmName, 3);
    header->addWidget(m_city, 2);
    header->addSpacing(8);
    header->addWidget(m_state, 0);

    // Navigation bar: items whose window is not part of the program yet are disabled.
    m_nav = new NavigationBar(this);
    for (const Navigation::Item& it : Navigation::items())
        m_nav->addItem(it.group, it.caption, it.key, navigationIcon(it.key),
                       bool(Navigation::actionFor(it.key)));
    m_nav->openGroup(QStringLiteral("Cattle"));
    // Wide enough for the longest group title in bold.
    QFont titleFont = m_nav->font();
    titleFont.setBold(true);
    // The widest bold title plus 72 pixels sets the minimum, but never below 150: a title of 100
    // gives 172, one of 60 gives 132 and so 150.
    int titleWidth = 0;
    for (const QString& group : m_nav->groups())
        titleWidth = std::max(titleWidth, QFontMetrics(titleFont).horizontalAdvance(group));
    m_nav->setMinimumWidth(std::max(150, titleWidth + 72));
    connect(m_nav, &NavigationBar::itemTriggered, this, &frmRanchly::navigate);

    // Herd summary.
    m_frame = new QGroupBox(QStringLiteral("Herd Summary"), this);
    m_frame->setObjectName(QStringLiteral("fraSummary"));
    QPalette fp = m_frame->palette();
    fp.setColor(QPalette::Window, SummaryFrame);
    fp.setColor(QPalette::WindowText, Qt::white);
    m_frame->setPalette(fp);
    m_frame->setAutoFillBackground(true);
    QFont ff = m_frame->font();
    ff.setBold(true);
    m_frame->setFont(ff);

    m_list = new QTreeWidget(m_frame);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setAccessibleName(QStringLiteral("Herd Summary"));
    QFont listFont = font();
    listFont.setBold(false); // not the frame title's bold
    m_list->setFont(listFont);
    QPalette lp = m_list->palette();
    lp.setColor(QPalette::WindowText, Qt::black);
    m_list->setPalette(lp);
    // The viewport is watched rather than the list, because its width is what the columns share,
    // and it also changes when a vertical scroll bar comes or goes.
    m_list->viewport()->installEventFilter(this);
    // A heading click only chooses the sort key; the rows keep the order they were added in.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &frmRanchly::headingClicked);
    m_stale = new QLabel(QStringLiteral("Not up to date: the herd file could not be read. The "
                                        "summary is read again when a window that changes the "
                                        "herd closes."),
                         m_frame);
    m_stale->setObjectName(QStringLiteral("lblStale"));
    m_stale->setWordWrap(true);
    m_stale->setFont(listFont);
    m_stale->hide();
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->addWidget(m_stale);
    frameLayout->addWidget(m_list);

    auto* body = new QHBoxLayout;
    body->addWidget(m_nav, 1);
    body->addWidget(m_frame, 4);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(body, 1);

    // Load step.
    BuildListView();
    // Has to follow BuildListView, which clears the list and would throw away rows loaded earlier.
    frmReload();
}

frmRanchly::~frmRanchly() = default;

void frmRanchly::frmReload()
{
    // One message for a reload that cannot read: the header is not tried
    // after the summary failed, and neither is emptied.
    setStale(!MooSumm() || !refreshHeader());
}

// Loads the whole record before touching a label, so a failed read leaves the three old texts in
// place. The failure is reported here; the caller only needs the result.
bool frmRanchly::refreshHeader()
{
    FarmInfo::Record farm;
    QString error;
    if (!FarmInfo::load(&farm, &error)) {
        MessageService::readFailed(error, this);
        return false;
    }
    m_farmName->setText(farm.value(QStringLiteral("Farm_Name")));
    m_city->setText(farm.value(QStringLiteral("City")));
    m_state->setText(farm.value(QStringLiteral("State")));
    return true;
}

// The label's hidden state is the only record of staleness, and isStale reads it back. Label and
// frame title must therefore change together, here.
void frmRanchly::setStale(bool stale)
{
    m_stale->setVisible(stale);
    m_frame->setTitle(stale ? QStringLiteral("Herd Summary (not up to date)")
                            : QStringLiteral("Herd Summary"));
}

bool frmRanchly::isStale() const
{
    // isVisible() would be false for as long as the window itself is not shown; isHidden() tells
    // only whether the label was hidden explicitly, so the answer holds before the first show.
    return !m_stale->isHidden();
}

void frmRanchly::navigate(const QString& key)
{
    // A key without an action yields an empty one and is ignored.
    if (auto action = Navigation::actionFor(key))
        action(this);
}

// Sets up the nine columns in the order of the texts from HerdSummary::listRows. The blank heading
// is the narrow gap before AI/Leased, matching the empty text in each row. A change to the columns
// must be made in both places and in ColumnShare.
void frmRanchly::BuildListView()
{
    m_list->clear();
    m_list->setColumnCount(9);
    m_list->setHeaderLabels({QStringLiteral("Location"), QStringLiteral("Cows"),
                             QStringLiteral("Bulls"), QStringLiteral("Heifers"),
                             QStringLiteral("Steers"), QStringLiteral("Calves"),
                             QStringLiteral("Total"), QString(), QStringLiteral("AI/Leased")});
    // Count headings stand over their right-aligned numbers.
    for (int c = 1; c < 9; ++c)
        m_list->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows); // full-row selection
    m_list->setAlternatingRowColors(true);
    // Sorting stays off so that the separator and "Total Cattle" remain the last two rows.
    m_list->setSortingEnabled(false);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
    fitColumns();
}

// Replaces the rows with fresh counts. The query is finished before the list is cleared, so a
// failure costs none of the rows on show; it is reported here and returned as false.
bool frmRanchly::MooSumm()
{
    const HerdSummary::Result result = HerdSummary::count(Database::connection());
    if (!result.ok) {
        // No rows would read as a herd without animals: the last counts stay.
        MessageService::readFailed(result.error, this);
        return false;
    }
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    for (const QStringList& row : HerdSummary::listRows(result)) {
        auto* item = new QTreeWidgetItem(row);
        for (int c = 1; c < row.size(); ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    // The last row is the total and is set in bold. With no active animals there are no rows at
    // all, and last() must not be called on an empty list.
    if (!items.isEmpty()) {
        QFont bold = m_list->font();
        bold.setBold(true);
        for (int c = 0; c < 9; ++c)
            items.last()->setFont(c, bold);
    }
    // The tree takes ownership of the items and deletes them at the next clear().
    m_list->addTopLevelItems(items);
    return true;
}

void frmRanchly::headingClicked(int column)
{
    // The column is only remembered; nothing is reordered here.
    m_sortKey = column;
}

void frmRanchly::fitColumns()
{
    // The columns keep their proportions as the window grows or shrinks.
    double shares = 0;
    for (double s : ColumnShare)
        shares += s;
    const int width = m_list->viewport()->width();
    // The shares add up to 10.38. A viewport of 1040 pixels gives a unit of about 100, so Location
    // gets about 250 and the gap about 40. Below roughly 500 pixels the unit stays at 48, and the
    // columns run wider than the view instead of shrinking further.
    const double unit = std::max(48.0, (width - 2) / shares);
    for (int c = 0; c < 9; ++c)
        m_list->setColumnWidth(c, int(unit * ColumnShare[c]));
}

bool frmRanchly::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    // The resize is only observed; passing the event on lets the viewport handle it as usual.
    return QWidget::eventFilter(watched, event);
}
