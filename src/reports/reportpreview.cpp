/*
 * Shows a report one page at a time in a dialog while a background run is still laying out the
 * rest. start() reads the parameters, starts the run and opens its spool for reading; a timer then
 * follows the run to fill the outline and the page count. Page moves and zooming end in render(),
 * which paints the lines kept in m_shown. PDF, CSV and printing wait for the full count, then run
 * as a job on copies of the settings and the shared spool. Long waits go through waitUntil(),
 * which keeps events flowing in a nested loop behind a box with Cancel. Until start() has
 * succeeded there is no page to show.
 */
#include "reportpreview.h"

#include "db/database.h"
#include "reportoutlinemodel.h"
#include "reports/core/reportcsv.h"
#include "widgets/filedialogservice.h"
#include "widgets/messageservice.h"
#include "widgets/waitcursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>

const char* const ReportPreview::ProgressName = "dlgReportProgress";

namespace {

// Auto-default is turned off because a push button in a QDialog otherwise answers the Enter key:
// Return in the find box would also press a button.
QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Groups the digits the English way whatever the system's locale: 1204 becomes "1,204".
QString number(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

// A wait shorter than this shows only the hourglass.
constexpr int ProgressDelay = 400;

// The outline's share of the window's width.
constexpr int OutlineWidth = 260;

} // namespace

// Builds the widgets and their connections but lays nothing out. A page button pressed before
// start() does nothing, as showPage() returns while m_pages is null.
ReportPreview::ReportPreview(const Report::Definition& definition, const QString& windowTitle,
                             QWidget* parent)
    : QDialog(parent), m_def(definition), m_geometry(ReportPaint::geometryFor(definition))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(windowTitle);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* bar = new QHBoxLayout;
    auto* printButton = button(QStringLiteral("&Print..."), QStringLiteral("cmdPrint"), this);
    auto* pdfButton = button(QStringLiteral("Save as P&DF..."), QStringLiteral("cmdSavePdf"), this);
    auto* csvButton =
        button(QStringLiteral("Export C&SV..."), QStringLiteral("cmdExportCsv"), this);
    m_first = button(QStringLiteral("|<"), QStringLiteral("cmdFirst"), this);
    m_prev = button(QStringLiteral("<"), QStringLiteral("cmdPrevious"), this);
    m_next = button(QStringLiteral(">"), QStringLiteral("cmdNext"), this);
    m_last = button(QStringLiteral(">|"), QStringLiteral("cmdLast"), this);
    m_first->setAccessibleName(QStringLiteral("First page"));
    m_prev->setAccessibleName(QStringLiteral("Previous page"));
    m_next->setAccessibleName(QStringLiteral("Next page"));
    m_last->setAccessibleName(QStringLiteral("Last page"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageLabel->setMinimumWidth(160);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cmbZoom"));
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Index 2 is 100%. It is chosen before the box is connected further down, so setting it does
    // not call setZoom() during construction.
    m_zoomBox->setCurrentIndex(2);
    auto* zoomLabel = new QLabel(QStringLiteral("&Zoom:"), this);
    zoomLabel->setBuddy(m_zoomBox);
    auto* closeButton = button(QStringLiteral("&Close"), QStringLiteral("cmdClose"), this);

    bar->addWidget(printButton);
    bar->addWidget(pdfButton);
    bar->addWidget(csvButton);
    bar->addSpacing(16);
    bar->addWidget(m_first);
    bar->addWidget(m_prev);
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(16);
    bar->addWidget(zoomLabel);
    bar->addWidget(m_zoomBox);
    bar->addStretch(1);
    bar->addWidget(closeButton);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPage"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("imgPage"));
    m_image->setAccessibleName(QStringLiteral("Report page"));
    // The label is created without a parent because the scroll area takes ownership of it here.
    m_scroll->setWidget(m_image);

    // The outline: each section and outermost group (a location, an animal)
    // with its page, and a box to find one by its text.
    m_outlinePanel = new QWidget(this);
    m_outlinePanel->setObjectName(QStringLiteral("pnlOutline"));
    m_find = new QLineEdit(m_outlinePanel);
    m_find->setObjectName(QStringLiteral("txtFind"));
    m_find->setPlaceholderText(QStringLiteral("Tag, location..."));
    auto* findLabel = new QLabel(QStringLiteral("F&ind:"), m_outlinePanel);
    findLabel->setBuddy(m_find);
    m_outlineModel = new ReportOutlineModel(this);
    m_outline = new QListView(m_outlinePanel);
    m_outline->setObjectName(QStringLiteral("lstOutline"));
    m_outline->setAccessibleName(QStringLiteral("Outline"));
    m_outline->setUniformItemSizes(true);
    m_outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outline->setModel(m_outlineModel);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(findLabel);
    findRow->addWidget(m_find, 1);
    auto* panelLayout = new QVBoxLayout(m_outlinePanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addLayout(findRow);
    panelLayout->addWidget(m_outline, 1);
    m_outlinePanel->hide(); // until the report has more than one entry

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_outlinePanel);
    split->addWidget(m_scroll);
    // Extra width goes to the page; the outline keeps its own when the window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({OutlineWidth, 800});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);
    connect(m_outline, &QListView::clicked, this, &ReportPreview::showOutlineEntry);
    // A click and the Enter key both lead to the entry's page. Where both signals come for one
    // action, the same page is just shown twice.
    connect(m_outline, &QListView::activated, this, &ReportPreview::showOutlineEntry);
    connect(m_find, &QLineEdit::returnPressed, this, &ReportPreview::findInOutline);

    connect(printButton, &QPushButton::clicked, this, &ReportPreview::print);
    connect(pdfButton, &QPushButton::clicked, this, &ReportPreview::askSavePdf);
    connect(csvButton, &QPushButton::clicked, this, &ReportPreview::askExportCsv);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_first, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_prev, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_last, &QPushButton::clicked, this, &ReportPreview::showLastPage);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this] { setZoom(m_zoomBox->currentData().toDouble()); });

    // Measured once from the geometry that also paints. The layout run, the preview's pages and
    // the PDF and print jobs take this same size, since a different one would break the lines onto
    // other pages than those counted.
    m_size = ReportPaint::pageSizeFor(m_def, m_geometry);

    const QSize screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableSize()
                             : QSize(1280, 1024);
    // The factors leave room around the page for the bar and scroll bars. A portrait Letter page
    // of 612 x 792 points asks for 887 x 990 pixels, less where the screen is smaller.
    resize(qMin(screen.width() - 40, int(m_geometry.page.width() * 1.45)),
           qMin(screen.height() - 60, int(m_geometry.page.height() * 1.25)));
}

ReportPreview::~ReportPreview() = default; // the run cancels and waits for its thread

// Returns true once the first page is on screen, with the run still going on behind it. On failure
// the error says why; after a Cancel it returns false with the error left empty, which tells the
// two apart.
bool ReportPreview::start(QString* error)
{
    error->clear();
    {
        // The connection lives only in this block, so it is gone before the layout run starts.
        // What is needed from it, the parameters and the farm's heading, is kept in members.
        Report::Connection connection;
        if (!connection.isOpen()) {
            *error = connection.error();
            return false;
        }
        if (!Report::readParameters(connection.db(), &m_params, error))
            return false;
        m_heading = ReportPaint::headingFor(m_def, m_params, Report::farmHeading(connection.db()));
    }
    m_run = std::make_unique<Report::LayoutRun>(m_def, m_params, m_size);
    m_run->start();
    // Reads from the spool the run is filling, so pages can be shown before the run has ended. It
    // needs the same definition, parameters and size as the run.
    m_pages = std::make_unique<Report::Pages>(m_def, m_params, m_size, m_run->spool());
    const bool waited =
        waitUntil([this] { return m_run->readablePages() > 0 || m_run->done(); },
                  [] { return QStringLiteral("Laying out the first page..."); }, ProgressDelay);
    if (!waited) {
        m_run->cancel();
        return false;
    }
    // The wait ended because the run did, with nothing to read. A run that gives no reason gets a
    // general one, so that the error is not empty and cannot pass for a Cancel.
    if (m_run->readablePages() == 0) {
        *error = m_run->error().isEmpty() ? QStringLiteral("the report could not be laid out")
                                          : m_run->error();
        return false;
    }
    m_page = 0;
    QVector<Report::Line> lines;
    if (!m_pages->page(0, &lines)) {
        *error = m_pages->error();
        return false;
    }
    render(&lines);
    m_poll = new QTimer(this);
    m_poll->setInterval(200);
    connect(m_poll, &QTimer::timeout, this, [this] {
        // Tested before the rest, so the tick that stops the timer still collects what the run
        // left at its end. If the run ends just after this test, the next tick does it.
        if (m_run->done())
            m_poll->stop();
        growOutline();
        tellLayoutFailure();
        updateStatus();
    });
    m_poll->start();
    return true;
}

// Adds the entries laid out since the last call. Called from the poll timer, after a full count
// and before a search, so it must cope with nothing new to add.
void ReportPreview::growOutline()
{
    if (!m_run)
        return;
    // The number of rows already held tells the spool where to go on, so rows must not be removed
    // or added elsewhere: entries would then be repeated or skipped.
    m_outlineModel->append(m_run->spool()->outline(m_outlineModel->rowCount()));
    if (!m_outlinePanel->isVisible() && m_outlineModel->rowCount() > 1) {
        m_outlinePanel->show();
        // Wider by the outline, as far as the screen allows.
        const int room = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableSize().width() - 40
                             : width() + OutlineWidth;
        // Never narrower than now: a window already wider than the room keeps its width. On a
        // screen 1920 wide the room is 1880, so 887 grows to 1147, while 1700 stops at 1880.
        resize(qMax(width(), qMin(room, width() + OutlineWidth)), height());
        // Moved left where the wider window would run off the screen.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect free = screen->availableGeometry();
            // With the frame's right edge at 2000 and the screen's at 1919, the window moves 81 to
            // the left, but not past the screen's left edge.
            const int over = frameGeometry().right() - free.right();
            if (over > 0)
                move(qMax(free.left(), x() - over), y());
        }
    }
}

void ReportPreview::showOutlineEntry(const QModelIndex& index)
{
    if (index.isValid())
        showPage(index.data(ReportOutlineModel::PageRole).toInt());
}

// Looks from the row after the current one, so pressing Return again goes on to a later match.
// With no current row, row() is -1 and the search starts at row 0.
void ReportPreview::findInOutline()
{
    // Brings in what was laid out since the last timer tick, so the search covers it too.
    growOutline();
    const QString text = m_find->text().trimmed();
    if (text.isEmpty())
        return;
    const int row = m_outlineModel->find(text, m_outline->currentIndex().row() + 1);
    if (row < 0) {
        MessageService::inform(
            QStringLiteral("Nothing in the outline of this report holds \"%1\".").arg(text),
            QStringLiteral("Ranchly - %1").arg(windowTitle()), MessageService::Information, this);
        return;
    }
    const QModelIndex index = m_outlineModel->index(row);
    m_outline->setCurrentIndex(index);
    m_outline->scrollTo(index);
    showOutlineEntry(index);
}

// Tells once that the background layout failed. It stays silent while the run goes on, after a
// cancel and when there is no error, so callers can call it after any wait.
void ReportPreview::tellLayoutFailure()
{
    if (m_failureTold || !m_run || !m_run->done() || m_run->cancelled() || m_run->error().isEmpty())
        return;
    // Set before the message, not after: the poll timer may fire while the message is open and
    // would otherwise bring up a second one.
    m_failureTold = true;
    MessageService::inform(QStringLiteral("The report %1 could not be laid out: %2")
                               .arg(QFileInfo(m_def.fileName).fileName(), m_run->error()),
                           QStringLiteral("Ranchly - %1").arg(windowTitle()),
                           MessageService::Critical, this);
}

// Returns true when ready() holds and false when the user cancels; it stops nothing itself, so
// cancelling the work is up to the caller. Events are handled meanwhile, so timers and other slots
// of this window can run before it returns. ready() and text() are called on each tick and must be
// quick.
bool ReportPreview::waitUntil(const std::function<bool()>& ready,
                              const std::function<QString()>& text, int delay)
{
    if (ready())
        return true;
    QEventLoop loop;
    bool cancelled = false;
    // The range 0 to 0 gives a busy bar without a percentage, as the end is not known. Closing the
    // box counts as Cancel.
    QProgressDialog box(text(), QStringLiteral("Cancel"), 0, 0, this);
    box.setObjectName(QString::fromLatin1(ProgressName));
    box.setWindowTitle(QStringLiteral("Ranchly - %1").arg(windowTitle()));
    // Blocks input to the preview while the nested loop runs, so that a second print or export
    // cannot be started from its buttons.
    box.setWindowModality(Qt::WindowModal);
    box.setAutoReset(false);
    box.setAutoClose(false);
    box.setMinimumDuration(delay);
    connect(&box, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    QTimer tick;
    tick.setInterval(40);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (ready()) {
            loop.quit();
            return;
        }
        box.setLabelText(text());
    });
    tick.start();
    box.setValue(0); // starts the delay after which the box shows
    loop.exec();
    return !cancelled;
}

// Waits for the run to end and brings the outline and status up to date. Waiting to the end is not
// enough for true: a failed run is also done, so the count must be finished too. The failure has
// then been told here, and callers need not report it again.
bool ReportPreview::waitForCountShowing(int delay)
{
    if (!m_run)
        return false;
    const bool waited = waitUntil([this] { return m_run->done(); },
                                  [this] {
                                      return QStringLiteral("Counting the pages: %1 so far...")
                                          .arg(number(m_run->readablePages()));
                                  },
                                  delay);
    tellLayoutFailure();
    growOutline();
    updateStatus();
    return waited && countFinished();
}

bool ReportPreview::waitForCount()
{
    return waitForCountShowing(ProgressDelay);
}

// The pages readable so far, which still grows until countFinished() is true; 0 before start().
int ReportPreview::pageCount() const
{
    return m_pages ? m_pages->pageCount() : 0;
}

bool ReportPreview::countFinished() const
{
    return m_pages && m_pages->finished();
}

QString ReportPreview::pageText() const
{
    if (countFinished())
        return QStringLiteral("Page %1 of %2").arg(m_page + 1).arg(number(pageCount()));
    return QStringLiteral("Page %1 of %2 (counting)").arg(m_page + 1).arg(number(pageCount()));
}

// While counting, Next and Last stay enabled even on the last known page: with 5 pages known and
// the fifth shown, a sixth may still come, and showPage() waits for it.
void ReportPreview::updateStatus()
{
    m_pageLabel->setText(pageText());
    const bool atLast = countFinished() && m_page >= pageCount() - 1;
    m_first->setEnabled(m_page > 0);
    m_prev->setEnabled(m_page > 0);
    m_next->setEnabled(!atLast);
    m_last->setEnabled(!atLast);
}

// Takes a page number counted from 0. A page that cannot be reached or read leaves the current one
// on screen, as m_page changes only after the lines were read.
void ReportPreview::showPage(int page)
{
    // Page Up on the first page asks for -1 and ends here, as does showLastPage() when there are
    // no pages.
    if (page < 0 || !m_pages)
        return;
    if (page >= pageCount()) {
        // A page not laid out yet: wait for it, with a way out.
        if (!countFinished() &&
            !waitUntil([this, page] { return page < pageCount() || m_run->done(); },
                       [page] { return QStringLiteral("Laying out page %1...").arg(page + 1); },
                       ProgressDelay))
            return;
        tellLayoutFailure();
        // The run may end without reaching the page. With 7 pages in the report, asking for index
        // 7 while counting waits for the end, then stays on the current page and refreshes the
        // buttons, which now know the last page.
        if (page >= pageCount()) {
            updateStatus();
            return;
        }
    }
    QVector<Report::Line> lines;
    if (!m_pages->page(page, &lines)) {
        MessageService::inform(QStringLiteral("The report %1 could not be laid out: %2")
                                   .arg(QFileInfo(m_def.fileName).fileName(), m_pages->error()),
                               QStringLiteral("Ranchly - %1").arg(windowTitle()),
                               MessageService::Critical, this);
        updateStatus();
        return;
    }
    m_page = page;
    render(&lines);
}

void ReportPreview::showLastPage()
{
    if (!countFinished() && !waitForCountShowing(ProgressDelay))
        return;
    showPage(pageCount() - 1);
}

// Keeps the zoom between 25% and 400%, which bounds the size of the image render() creates, then
// redraws the page already held.
void ReportPreview::setZoom(double zoom)
{
    m_zoom = qBound(0.25, zoom, 4.0);
    render();
}

// Does not wait: a page not laid out yet gives an empty list, and a read error is not reported.
QVector<Report::Line> ReportPreview::pageLines(int page)
{
    QVector<Report::Line> lines;
    if (m_pages && page < pageCount())
        m_pages->page(page, &lines);
    return lines;
}

// Paints the given lines, or those of the last page painted when called without any. m_page must
// already be the page they belong to, as its number is printed on the page.
void ReportPreview::render(const QVector<Report::Line>* laidOut)
{
    if (!m_pages)
        return;
    // The page shown is kept, so zooming does not lay it out again.
    if (laidOut)
        m_shown = *laidOut;
    const double dpr = devicePixelRatioF();
    // Turns points, 72 to the inch, into screen pixels: at 100% and 96 dpi a width of 612 points
    // becomes 816. The image holds that times the device pixel ratio, 1632 at a ratio of 2, so the
    // text stays sharp.
    const double scale = m_zoom * logicalDpiX() / 72.0;
    const QSize size(qRound(m_geometry.page.width() * scale),
                     qRound(m_geometry.page.height() * scale));
    QImage image(size * dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is converted to a pixmap. A count of 0
        // tells paintPage() that the total is not known yet.
        QPainter painter(&image);
        ReportPaint::paintPage(painter, QRectF(QPointF(0, 0), QSizeF(size * dpr)), m_geometry,
                               m_heading, m_def, m_shown, m_page + 1,
                               countFinished() ? pageCount() : 0);
    }
    m_image->setPixmap(QPixmap::fromImage(image));
    m_image->resize(size);
    updateStatus();
}

// Receives the keys the focused widget leaves unhandled, so Home in the find box still moves its
// cursor. Other keys go to QDialog, which closes on Escape.
void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_page - 1);
        return;
    case Qt::Key_Home:
        showPage(0);
        return;
    case Qt::Key_End:
        showLastPage();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void ReportPreview::closeEvent(QCloseEvent* event)
{
    // Asks the run to stop as soon as the window closes, instead of laying out pages until this
    // object is destroyed.
    if (m_run)
        m_run->cancel();
    QDialog::closeEvent(event);
}

// Runs a job while showing its progress at once, and returns its result, or nothing after a
// Cancel. The job must not refer to this window or to the caller's locals, as it can outlive both
// the call and the wait.
std::optional<ReportPreview::JobResult>
ReportPreview::runJob(std::function<JobResult(TaskRun&)> job,
                      const std::function<QString(qint64)>& text)
{
    // The job holds copies of what it needs: on Cancel it is left to end on
    // its own, and its result is dropped.
    std::optional<JobResult> result;
    m_jobTask.start(std::move(job), [&result](JobResult r) { result = std::move(r); });
    const bool finished = waitUntil([&result] { return result.has_value(); },
                                    [&] { return text(m_jobTask.progress()); }, 0);
    if (!finished) {
        // Must come before returning: the callback given to start() writes to the local result,
        // which is gone afterwards.
        m_jobTask.cancel();
        return std::nullopt;
    }
    return result;
}

// False with an empty error means cancelled, or a layout failure the user has already been told
// about; askSavePdf() then stays silent.
bool ReportPreview::saveAsPdf(const QString& fileName, QString* error)
{
    error->clear();
    // The count first (it runs since the window opened), then the painting:
    // both show their progress at once and can be cancelled.
    if (!waitForCountShowing(0))
        return false;
    const int total = pageCount();
    const auto done = runJob(
        [fileName, def = m_def, params = m_params, size = m_size, geometry = m_geometry,
         heading = m_heading, spool = m_run->spool()](TaskRun& run) {
            JobResult r;
            // The job reads through a Pages of its own over the shared spool, leaving m_pages to
            // the window, which may go on showing pages after a Cancel.
            Report::Pages pages(def, params, size, spool);
            r.ok = ReportPaint::writePdf(
                fileName, pages, geometry, heading, def,
                [&run](int page, int) {
                    run.setProgress(page);
                    return !run.isCancelled();
                },
                &r.failure);
            return r;
        },
        [total](qint64 done) {
            return QStringLiteral("Saving page %1 of %2...").arg(number(done), number(total));
        });
    if (!done)
        return false;
    *error = done->failure;
    return done->ok;
}

// Writes the rows of each section from the spool, not the painted pages. The list of files may be
// null; otherwise it is filled from the job's result even when the export failed.
bool ReportPreview::exportCsv(const QString& fileName, QStringList* written, QString* error)
{
    error->clear();
    if (!waitForCountShowing(0))
        return false;
    const auto done = runJob(
        [fileName, def = m_def, spool = m_run->spool()](TaskRun& run) {
            JobResult r;
            r.ok = ReportCsv::writeAll(
                def,
                [spool](int section, QString* why) {
                    return Report::spooledRows(spool, section, why);
                },
                fileName,
                [&run](qint64 n) {
                    run.setProgress(n);
                    return !run.isCancelled();
                },
                &r.failure, &r.cancelled, &r.written);
            return r;
        },
        [](qint64 rows) { return QStringLiteral("%1 rows exported...").arg(number(rows)); });
    if (!done)
        return false;
    // Reached only when the job ended by itself; after a Cancel the caller's list is left as it
    // was.
    if (written)
        *written = done->written;
    *error = done->failure;
    return done->ok;
}

static QString suggested(const QString& title, const QString& suffix)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(title + suffix);
}

void ReportPreview::askSavePdf()
{
    QString file = FileDialogService::getSaveFileName(
        this, QStringLiteral("Save as PDF"), suggested(windowTitle(), QStringLiteral(".pdf")),
        QStringLiteral("PDF files (*.pdf)"));
    if (file.isEmpty())
        return;
    // Only a name without a suffix gets one: "herd" becomes "herd.pdf", while "herd.txt" is kept
    // as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    QString error;
    if (!saveAsPdf(file, &error) && !error.isEmpty())
        MessageService::inform(QStringLiteral("The report could not be saved as %1: %2")
                                   .arg(QDir::toNativeSeparators(file), error),
                               QStringLiteral("Ranchly - %1").arg(windowTitle()),
                               MessageService::Critical, this);
}

void ReportPreview::askExportCsv()
{
    QString file = FileDialogService::getSaveFileName(
        this, QStringLiteral("Export CSV"), suggested(windowTitle(), QStringLiteral(".csv")),
        QStringLiteral("CSV files (*.csv)"));
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".csv");
    QString error;
    QStringList written;
    if (exportCsv(file, &written, &error)) {
        QStringList shown;
        // There can be more than one file, so the names are listed one to a line.
        for (const QString& f : written)
            shown << QDir::toNativeSeparators(f);
        MessageService::inform(
            QStringLiteral("The rows were saved to:\n%1").arg(shown.join(QLatin1Char('\n'))),
            QStringLiteral("Ranchly - %1").arg(windowTitle()), MessageService::Information, this);
    } else if (!error.isEmpty()) {
        MessageService::inform(QStringLiteral("The rows could not be saved to %1: %2")
                                   .arg(QDir::toNativeSeparators(file), error),
                               QStringLiteral("Ranchly - %1").arg(windowTitle()),
                               MessageService::Critical, this);
    }
}

void ReportPreview::print()
{
    // Shared with the job, which may still be ending after a Cancel.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // Set before the dialog opens, so it starts with the report's paper and orientation.
    printer->setPageLayout(m_geometry.pageLayout());
    // Puts the painter's origin at the corner of the paper instead of the printable area. The
    // geometry brings its own margins, which would otherwise be added to the printer's.
    printer->setFullPage(true);
    printer->setDocName(windowTitle());
    QPrintDialog dialog(printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!waitForCountShowing(0))
        return;
    const int total = pageCount();
    const auto done = runJob(
        [printer, def = m_def, params = m_params, size = m_size, geometry = m_geometry,
         heading = m_heading, spool = m_run->spool()](TaskRun& run) {
            JobResult r;
            Report::Pages pages(def, params, size, spool);
            r.ok = ReportPaint::paintAll(
                printer.get(), pages, geometry, heading, def,
                [&run](int page, int) {
                    run.setProgress(page);
                    return !run.isCancelled();
                },
                &r.failure, &r.cancelled);
            return r;
        },
        [total](qint64 done) {
            return QStringLiteral("Printing page %1 of %2...").arg(number(done), number(total));
        });
    // Silent after a Cancel, whether the wait gave up and returned no result or the job itself
    // ended as cancelled.
    if (done && !done->ok && !done->cancelled)
        MessageService::inform(
            QStringLiteral("The report could not be printed: %1").arg(done->failure),
            QStringLiteral("Ranchly - %1").arg(windowTitle()), MessageService::Critical, this);
}
