/*
 * Builds the animal inquiry window and ties its grid, filters, sorting, grouping, printing and
 * export together. Choosing a status empties the model and starts the reader; its progress signal
 * updates a label, and finished hands the rows, or an error, to rowsRead. From then on filter,
 * sort and group changes go to the model, and openGroups is called on the grid after each.
 * Printing, export and double-click activation do nothing while the model has no rows.
 */
#include "frmanimaldetailselect.h"

#include "animalgridview.h"
#include "filterheader.h"
#include "gridprint.h"
#include "grouparea.h"
#include "reports/core/animalgridmodel.h"
#include "reports/core/animalgridreader.h"
#include "reports/core/gridexport.h"

#include "db/database.h"
#include "widgets/centre.h"
#include "widgets/filedialogservice.h"
#include "widgets/focuscolour.h"
#include "widgets/messageservice.h"
#include "widgets/windowopener.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using AnimalGrid::Status;

namespace {

// Groups digits the US way whatever the system's locale is: 12345 becomes 12,345.
QString count(qint64 n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

// A short line from the hint up to the row selectors.
class HintLine : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {28, 16}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::WindowText), 1.5));
        // Half of SelectorWidth, so that the arrow points at the middle of the selector column
        // above.
        const QPointF tip(AnimalGridView::SelectorWidth / 2.0, 1);
        p.drawLine(QPointF(width() - 2, height() / 2.0), QPointF(tip.x(), height() / 2.0));
        p.drawLine(QPointF(tip.x(), height() / 2.0), tip);
        p.drawLine(tip, tip + QPointF(-3, 4));
        p.drawLine(tip, tip + QPointF(3, 4));
    }
};

// Pixels, by logical column. A value is needed for each column: one left out would be 0.
const int ColumnWidths[AnimalGrid::ColumnCount] = {110, 90, 80, 100, 160, 60,
                                                   80,  80, 80, 80,  60,  60};

} // namespace

// The signals are connected before the first option is checked at the end, since that check is
// what starts the first read.
frmanimaldetailselect::frmanimaldetailselect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmanimaldetailselect"));
    setWindowTitle(QStringLiteral("Animal Inquiry"));
    // No title bar: the window stays where it opens.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    FocusColour::setBackground(this, Colours::Window);

    auto* outer = new QVBoxLayout(this);

    auto* optionsRow = new QHBoxLayout;
    outer->addLayout(optionsRow);
    auto* selectLabel = new QLabel(QStringLiteral("Select animals to view:"), this);
    optionsRow->addWidget(selectLabel);
    // The order matters: a button's index becomes its group id, and the idToggled handler casts
    // that id to Status.
    const char* const captions[4] = {"Active", "Dead", "Sold", "All"};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_option[i] = new QRadioButton(QString::fromLatin1(captions[i]), this);
        m_option[i]->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        group->addButton(m_option[i], i);
        optionsRow->addWidget(m_option[i]);
    }
    selectLabel->setBuddy(m_option[0]);
    optionsRow->addSpacing(24);
    m_reading = new QLabel(this);
    m_reading->setObjectName(QStringLiteral("lblReading"));
    optionsRow->addWidget(m_reading);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    m_count->hide();
    optionsRow->addWidget(m_count);
    optionsRow->addStretch();

    m_check2 = new QCheckBox(QStringLiteral("Check to enable columns to be repositioned and "
                                            "grouped by selecting and dragging"),
                             this);
    m_check2->setObjectName(QStringLiteral("Check2"));
    outer->addWidget(m_check2);

    m_groupArea = new GroupArea(AnimalGrid::headings(), this);
    outer->addWidget(m_groupArea);

    m_model = new AnimalGridModel(this);
    m_grid = new AnimalGridView(this);
    m_grid->setAccessibleName(QStringLiteral("Animals"));
    m_grid->setGridModel(m_model);
    QPalette gp = m_grid->palette();
    gp.setColor(QPalette::Base, Qt::white);
    gp.setColor(QPalette::AlternateBase, Colours::ListPanel);
    m_grid->setPalette(gp);
    // Widths come after the model, because a header has no sections to size without one.
    for (int c = 0; c < AnimalGrid::ColumnCount; ++c)
        m_grid->setColumnWidth(c, ColumnWidths[c]);
    m_grid->setMinimumSize(900, 420);
    outer->addWidget(m_grid, 1);

    auto* hintRow = new QHBoxLayout;
    outer->addLayout(hintRow);
    hintRow->setSpacing(2);
    hintRow->addWidget(new HintLine(this), 0, Qt::AlignTop);
    auto* hint =
        new QLabel(QStringLiteral("Double click beside animal to view a detailed report."), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hintRow->addWidget(hint);
    hintRow->addStretch();

    // Export controls, hidden until "Advanced".
    m_exportPanel = new QWidget(this);
    m_exportPanel->setObjectName(QStringLiteral("fraExport"));
    auto* exportRow = new QHBoxLayout(m_exportPanel);
    exportRow->setContentsMargins(0, 0, 0, 0);
    auto* exportLabel = new QLabel(QStringLiteral("Export data to %1")
                                       .arg(QDir::toNativeSeparators(AnimalGrid::exportFolder())),
                                   m_exportPanel);
    exportLabel->setObjectName(QStringLiteral("lblExport"));
    m_check1 = new QCheckBox(QStringLiteral("Export only selected rows"), m_exportPanel);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_command2 = new QPushButton(QStringLiteral("HTML"), m_exportPanel);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command3 = new QPushButton(QStringLiteral("CSV"), m_exportPanel);
    m_command3->setObjectName(QStringLiteral("Command3"));
    exportRow->addWidget(exportLabel);
    exportRow->addSpacing(12);
    exportRow->addWidget(m_check1);
    exportRow->addWidget(m_command2);
    exportRow->addWidget(m_command3);
    exportRow->addStretch();
    outer->addWidget(m_exportPanel);
    m_exportPanel->hide();

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    m_command1 = new QPushButton(QStringLiteral("Print Grid"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command4 = new QPushButton(QStringLiteral("Advanced"), this);
    m_command4->setObjectName(QStringLiteral("Command4"));
    m_cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    buttons->addWidget(m_command1);
    buttons->addWidget(m_command4);
    buttons->addStretch();
    buttons->addWidget(m_cmdClose);
    // Push buttons in a dialog are auto-default, so Enter in a filter cell would otherwise press
    // one of them.
    for (QPushButton* b : {m_command1, m_command2, m_command3, m_command4, m_cmdClose})
        b->setAutoDefault(false);

    m_reader = new AnimalGridReader(this);
    m_filterTimer = new QTimer(this);
    // Each edit restarts the timer, so the filter runs once typing has paused for 120 ms rather
    // than at each key.
    m_filterTimer->setSingleShot(true);
    m_filterTimer->setInterval(120);

    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // A change of option sends two signals, off for the old button and on for the new; acting
        // on both would start two reads.
        if (on)
            chooseStatus(Status(id));
    });
    connect(m_check2, &QCheckBox::toggled, this, &frmanimaldetailselect::movingToggled);
    connect(header(), &FilterHeader::filterTextEdited, this, &frmanimaldetailselect::filterEdited);
    connect(m_filterTimer, &QTimer::timeout, this, &frmanimaldetailselect::applyFilter);
    connect(header(), &QHeaderView::sectionClicked, this, &frmanimaldetailselect::sortByHeading);
    connect(m_groupArea, &GroupArea::columnsChanged, this, &frmanimaldetailselect::groupingChanged);
    connect(m_grid, &AnimalGridView::animalActivated, this, [this](qint64 row) {
        // The rows are null during a read and after a failed one, when there is no animal to look
        // up.
        if (m_model->rows() && row >= 0)
            openAnimalReport(m_model->rows()->animalId(row));
    });
    connect(m_reader, &AnimalGridReader::progress, this, [this](qint64 n) {
        m_reading->setText(QStringLiteral("Reading animals: %1").arg(count(n)));
    });
    connect(m_reader, &AnimalGridReader::finished, this, &frmanimaldetailselect::rowsRead);
    connect(m_command1, &QPushButton::clicked, this, &frmanimaldetailselect::printGrid);
    connect(m_command2, &QPushButton::clicked, this, [this] { exportRows(true); });
    connect(m_command3, &QPushButton::clicked, this, [this] { exportRows(false); });
    connect(m_command4, &QPushButton::clicked, this, &frmanimaldetailselect::toggleAdvanced);
    // Close, Escape and the close box all end in reject(), which hides the
    // window; nothing of it is kept.
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    resize(1120, 720);
    centreWindow(this);
    m_option[0]->setChecked(true);
}

frmanimaldetailselect::~frmanimaldetailselect()
{
    // Stopped here while the window's members still exist; the reader itself is deleted later,
    // with the other child objects.
    m_reader->stop();
}

FilterHeader* frmanimaldetailselect::header() const
{
    return m_grid->filterHeader();
}

bool frmanimaldetailselect::isReading() const
{
    return m_reader->isReading();
}

// What belongs to the old rows is dropped before the new read starts. Grouping, column order and
// widths are left as they are.
void frmanimaldetailselect::chooseStatus(Status status)
{
    m_status = status;
    // A new status starts afresh: no filter, read order, plain headings.
    header()->clearFilterTexts();
    // An edit made within the last 120 ms would otherwise still run applyFilter.
    m_filterTimer->stop();
    m_model->setFilterTexts({});
    m_model->sortBy(-1, Qt::AscendingOrder);
    for (int c = 0; c < AnimalGrid::ColumnCount; ++c)
        header()->setStyle(c, FilterHeader::Reset);
    // With null rows, printing and export return at once until rowsRead supplies new ones.
    m_model->setRows(nullptr);
    m_count->hide();
    m_reading->setText(QStringLiteral("Reading animals..."));
    m_reading->show();
    m_grid->setCursor(Qt::BusyCursor);
    m_reader->start(status);
}

// Null rows mean the read failed, and error says why. The model then keeps the null rows
// chooseStatus gave it, so the grid stays empty.
void frmanimaldetailselect::rowsRead(std::shared_ptr<const AnimalGrid::Rows> rows,
                                     const QString& error)
{
    m_reading->hide();
    m_grid->unsetCursor();
    if (!rows) {
        MessageService::readFailed(error, this);
        return;
    }
    // The count appears when fewer rows were read than the total, as in Showing 5,000 of 12,000
    // animals; otherwise it stays hidden, as chooseStatus left it.
    if (rows->total() > rows->size()) {
        m_count->setText(QStringLiteral("Showing %1 of %2 animals.")
                             .arg(count(rows->size()), count(rows->total())));
        m_count->show();
    }
    m_model->setRows(std::move(rows));
    m_grid->openGroups();
}

void frmanimaldetailselect::filterEdited(int column)
{
    m_filterColumn = column;
    m_filterTimer->start();
}

void frmanimaldetailselect::applyFilter()
{
    // The texts of all cells are sent, not just the edited one, so the filters of different
    // columns stay in force together.
    m_model->setFilterTexts(header()->filterTexts());
    m_grid->openGroups();
    // Typing goes on in the cell it was in.
    if (QLineEdit* cell = header()->filterCell(m_filterColumn)) {
        // Focus is given back only when no widget of the application has it, so a user who has
        // moved on is not pulled back.
        if (!cell->hasFocus() && QApplication::focusWidget() == nullptr)
            cell->setFocus();
    }
}

void frmanimaldetailselect::clearFilter()
{
    // Stopped first so that no pending edit applies the filter again after the clearing.
    m_filterTimer->stop();
    header()->clearFilterTexts();
    m_model->setFilterTexts({});
    m_grid->openGroups();
}

// A first click sorts ascending, a second descending, a third ascending again. Clicking another
// heading resets this one, so a single column is marked at a time.
void frmanimaldetailselect::sortByHeading(int column)
{
    if (column < 0 || column >= AnimalGrid::ColumnCount)
        return;
    for (int c = 0; c < AnimalGrid::ColumnCount; ++c)
        if (c != column)
            header()->setStyle(c, FilterHeader::Reset);
    const bool descending = header()->style(column) == FilterHeader::Ascending;
    header()->setStyle(column, descending ? FilterHeader::Descending : FilterHeader::Ascending);
    // Override cursors form a stack, so this call needs its matching restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_model->sortBy(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_grid->openGroups();
    QApplication::restoreOverrideCursor();
}

void frmanimaldetailselect::groupingChanged(const QList<int>& columns)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_model->setGroupColumns(columns);
    m_grid->openGroups();
    QApplication::restoreOverrideCursor();
}

// The filter is cleared whether moving is turned on or off. Header and group area change together,
// since a heading is dragged from one and dropped on the other.
void frmanimaldetailselect::movingToggled(bool on)
{
    clearFilter();
    header()->setMovingAllowed(on);
    m_groupArea->setDropsAllowed(on);
}

void frmanimaldetailselect::toggleAdvanced()
{
    // The button's caption is the record of whether the panel is open, so a change of the word
    // Advanced must be made here, below and in the constructor.
    const bool show = m_command4->text() == QLatin1String("Advanced");
    m_exportPanel->setVisible(show);
    m_command4->setText(show ? QStringLiteral("Hide") : QStringLiteral("Advanced"));
}

// Walks the headings from left to right as the user arranged them. With column 2 dragged to the
// front of 0, 1, 2 and column 1 hidden, the result is 2, 0.
QList<int> frmanimaldetailselect::shownColumns() const
{
    QList<int> cols;
    for (int v = 0; v < header()->count(); ++v) {
        const int logical = header()->logicalIndex(v);
        if (!header()->isSectionHidden(logical))
            cols << logical;
    }
    return cols;
}

bool frmanimaldetailselect::openAnimalReport(qint64 animalId)
{
    QString error;
    // The animal is written first and the signal sent after, so no report is requested when the
    // write has failed.
    if (!AnimalGrid::writeReportAnimal(animalId, &error)) {
        MessageService::readFailed(error, this);
        return false;
    }
    emit animalReportRequested(animalId);
    return true;
}

// Turns the visible tree into a flat list of lines and previews it. Lines, columns and widths are
// gathered once, while the preview may ask for painting several times.
void frmanimaldetailselect::printGrid()
{
    if (!m_model->rows())
        return;
    // The lines as shown: groups in order, the animals of open groups.
    QList<GridPrint::Line> lines;
    lines.reserve(qsizetype(m_model->shownRows().size()));
    // A std::function, because a lambda held in auto could not call itself by name.
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int level) {
        const int n = m_model->rowCount(parent);
        for (int r = 0; r < n; ++r) {
            const QModelIndex i = m_model->index(r, 0, parent);
            if (m_model->isGroup(i)) {
                // Row -1 marks a group line, which carries its heading text; an animal line
                // carries a row number and no text.
                lines.append({-1, level, i.data().toString()});
                // A closed group gives just its heading. With one grouping the headings are at
                // level 0 and the animals at level 1; without grouping the animals are at level 0.
                if (m_grid->isExpanded(i))
                    walk(i, level + 1);
            } else {
                lines.append({m_model->rowOf(i), level, QString()});
            }
        }
    };
    walk(QModelIndex(), 0);
    const QList<int> cols = shownColumns();
    QList<int> widths;
    for (int c : cols)
        widths << header()->sectionSize(c);
    const GridPrint print(m_model->rows(), cols, widths, std::move(lines));

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(GridPrint::PageHeader);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(QStringLiteral("Print Preview"));
    // Sent for the first display and again when the page setup changes. The captured locals are
    // declared before the dialog and so outlive it.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* p) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        print.print(p);
        QApplication::restoreOverrideCursor();
    });
    // "Page n of N" on the preview's tool bar.
    auto* pages = new QLabel(&preview);
    pages->setObjectName(QStringLiteral("lblPage"));
    pages->setContentsMargins(8, 0, 8, 0);
    // The tool bar and the preview widget are inner children of Qt's dialog, so the code does
    // without either when it is not found.
    if (auto* bar = preview.findChild<QToolBar*>())
        bar->addWidget(pages);
    if (auto* widget = preview.findChild<QPrintPreviewWidget*>()) {
        // Captured by value, since the connection lives on after this block ends.
        auto update = [pages, widget] {
            pages->setText(QStringLiteral("Page %1 of %2")
                               .arg(widget->currentPage())
                               .arg(widget->pageCount()));
        };
        connect(widget, &QPrintPreviewWidget::previewChanged, pages, update);
    }
    // Maximised; the screen's size too, for desktops that leave the state alone.
    if (const QScreen* screen = this->screen())
        preview.setGeometry(screen->availableGeometry());
    preview.setWindowState(Qt::WindowMaximized);
    WindowOpener::exec(&preview);
}

void frmanimaldetailselect::exportRows(bool html)
{
    const AnimalGrid::Rows* rows = m_model->rows();
    if (!rows)
        return;
    const QString folder = AnimalGrid::exportFolder();
    QString error;
    // The folder must exist before the save dialog is opened in it.
    if (!GridExport::ensureFolder(folder, &error)) {
        MessageService::inform(error, QStringLiteral("Ranchly"), MessageService::Warning, this);
        return;
    }
    // The user folder and the usual name come first; another name or folder
    // keeps the last export, and a CSV opens in a spreadsheet.
    const QString extension = html ? QStringLiteral("html") : QStringLiteral("csv");
    const QString path = FileDialogService::withExtension(
        FileDialogService::getSaveFileName(
            this, html ? QStringLiteral("Export to HTML") : QStringLiteral("Export to CSV"),
            QDir(folder).filePath(html ? GridExport::HtmlFileName : GridExport::CsvFileName),
            html ? QStringLiteral("Web page (*.html *.htm)")
                 : QStringLiteral("Comma-separated values (*.csv)")),
        extension);
    // An empty path means the dialog was cancelled, and nothing is written or reported.
    if (path.isEmpty())
        return;
    // Both calls give row numbers into *rows, so the writers need not know which choice was made.
    const std::vector<quint32> chosen =
        m_check1->isChecked() ? m_grid->selectedRows() : m_model->shownRows();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // shownColumns gives the file the column order of the screen and leaves hidden columns out.
    const bool ok = html ? GridExport::writeHtml(path, *rows, chosen, shownColumns(), &error)
                         : GridExport::writeCsv(path, *rows, chosen, shownColumns(), &error);
    // Restored before any message, so the box does not appear under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        MessageService::inform(error, QStringLiteral("Ranchly"), MessageService::Warning, this);
        return;
    }
    MessageService::inform(QStringLiteral("Export Complete"), QStringLiteral("Ranchly"),
                           MessageService::Information, this);
}
