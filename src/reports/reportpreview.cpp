#include "reportpreview.h"

#include "db/database.h"
#include "reports/core/reportcsv.h"
#include "widgets/filedialogservice.h"
#include "widgets/messageservice.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

// What the page count hands back: where every page starts.
struct ReportPreview::Count {
    QVector<Report::WalkState> starts;
    bool finished = false;
    QString error;
};

namespace {

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// A progress box for saving; cancel stops the work and keeps the old file.
class Progress {
public:
    Progress(const QString& text, QWidget* parent)
        : m_box(text, QStringLiteral("Cancel"), 0, 0, parent)
    {
        m_box.setWindowTitle(QStringLiteral("Ranchly"));
        m_box.setWindowModality(Qt::WindowModal);
        m_box.setMinimumDuration(500);
        m_box.setAutoReset(false);
        m_box.setAutoClose(false);
    }
    bool step(int done, int total, const QString& text)
    {
        m_box.setMaximum(total);
        m_box.setValue(total > 0 ? done : 0);
        m_box.setLabelText(text);
        QCoreApplication::processEvents();
        return !m_box.wasCanceled();
    }

private:
    QProgressDialog m_box;
};

} // namespace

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
    m_scroll->setWidget(m_image);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(printButton, &QPushButton::clicked, this, &ReportPreview::print);
    connect(pdfButton, &QPushButton::clicked, this, &ReportPreview::askSavePdf);
    connect(csvButton, &QPushButton::clicked, this, &ReportPreview::askExportCsv);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_first, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_prev, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitForCount();
        QApplication::restoreOverrideCursor();
        showPage(pageCount() - 1);
    });
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this] { setZoom(m_zoomBox->currentData().toDouble()); });

    const QSize screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableSize()
                             : QSize(1280, 1024);
    resize(qMin(screen.width() - 40, int(m_geometry.page.width() * 1.45)),
           qMin(screen.height() - 60, int(m_geometry.page.height() * 1.25)));
}

ReportPreview::~ReportPreview()
{
    stopCount();
}

bool ReportPreview::start(QString* error)
{
    m_connection = std::make_unique<Report::Connection>();
    if (!m_connection->isOpen()) {
        *error = m_connection->error();
        return false;
    }
    Report::Parameters params;
    if (!Report::readParameters(m_connection->db(), &params, error))
        return false;
    m_heading = ReportPaint::headingFor(m_def, params, Report::farmHeading(m_connection->db()));
    m_data = std::make_unique<Report::Data>(m_def, m_connection->db(), params);
    m_pages = freshPages(*m_data);
    QVector<Report::Line> lines;
    if (!m_pages->page(0, &lines)) {
        *error = m_pages->error();
        return false;
    }
    m_page = 0;
    render(&lines);
    startCount();
    return true;
}

std::unique_ptr<Report::Pages> ReportPreview::freshPages(Report::Data& data)
{
    auto pages =
        std::make_unique<Report::Pages>(data, m_geometry.linesPerPage(), ReportPaint::ChartLines);
    if (m_pages)
        pages->adoptStarts(m_pages->starts(), m_pages->finished());
    return pages;
}

void ReportPreview::startCount()
{
    if (m_pages->finished())
        return;
    const Report::Definition def = m_def;
    const Report::Parameters params = m_data->parameters();
    const int lines = m_geometry.linesPerPage();
    m_countTask.start(
        [def, params, lines](TaskRun& run) {
            Count count;
            Report::Connection connection(run.openReader());
            if (!connection.isOpen()) {
                count.error = connection.error();
                return count;
            }
            Report::Data data(def, connection.db(), params);
            Report::Pages pages(data, lines, ReportPaint::ChartLines);
            const bool ok = pages.layOutAll([&](int n) {
                run.setProgress(n);
                return !run.isCancelled();
            });
            count.starts = pages.starts();
            count.finished = pages.finished();
            if (!ok && !run.isCancelled())
                count.error = pages.error();
            run.setProgress(pages.pageCount());
            return count;
        },
        [this](const Count& count) { countDone(count); }, QThread::LowPriority);
    if (!m_poll) {
        m_poll = new QTimer(this);
        m_poll->setInterval(150);
        connect(m_poll, &QTimer::timeout, this, &ReportPreview::updateStatus);
    }
    m_poll->start();
}

void ReportPreview::countDone(const Count& count)
{
    if (m_poll)
        m_poll->stop();
    if (count.finished)
        m_pages->adoptStarts(count.starts, true);
    if (!count.error.isEmpty())
        MessageService::inform(QStringLiteral("The report %1 could not be laid out: %2")
                                   .arg(QFileInfo(m_def.fileName).fileName(), count.error),
                               QStringLiteral("Ranchly - %1").arg(windowTitle()),
                               MessageService::Critical, this);
    updateStatus();
}

void ReportPreview::stopCount()
{
    m_countTask.cancel();
    if (m_poll)
        m_poll->stop();
}

void ReportPreview::waitForCount()
{
    m_countTask.finishNow();
    updateStatus();
}

int ReportPreview::pageCount() const
{
    if (!m_pages)
        return 0;
    if (m_pages->finished() || !m_countTask.isRunning())
        return m_pages->pageCount();
    return qMax(m_pages->pageCount(), int(m_countTask.progress()));
}

bool ReportPreview::countFinished() const
{
    return m_pages && m_pages->finished();
}

QString ReportPreview::pageText() const
{
    if (countFinished())
        return QStringLiteral("Page %1 of %2").arg(m_page + 1).arg(pageCount());
    return QStringLiteral("Page %1 of %2 (counting)").arg(m_page + 1).arg(pageCount());
}

void ReportPreview::updateStatus()
{
    m_pageLabel->setText(pageText());
    const bool atLast = countFinished() && m_page >= pageCount() - 1;
    m_first->setEnabled(m_page > 0);
    m_prev->setEnabled(m_page > 0);
    m_next->setEnabled(!atLast);
    m_last->setEnabled(!atLast);
}

void ReportPreview::showPage(int page)
{
    if (page < 0 || !m_pages)
        return;
    if (countFinished() && page >= pageCount())
        return;
    QVector<Report::Line> lines;
    if (!m_pages->page(page, &lines)) {
        if (!m_pages->error().isEmpty())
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

void ReportPreview::setZoom(double zoom)
{
    m_zoom = qBound(0.25, zoom, 4.0);
    render();
}

QVector<Report::Line> ReportPreview::pageLines(int page)
{
    QVector<Report::Line> lines;
    if (m_pages)
        m_pages->page(page, &lines);
    return lines;
}

void ReportPreview::render(const QVector<Report::Line>* laidOut)
{
    if (!m_pages)
        return;
    // The page shown is kept, so zooming does not lay it out again.
    if (laidOut)
        m_shown = *laidOut;
    const QVector<Report::Line>& lines = m_shown;
    const double dpr = devicePixelRatioF();
    const double scale = m_zoom * logicalDpiX() / 72.0;
    const QSize size(qRound(m_geometry.page.width() * scale),
                     qRound(m_geometry.page.height() * scale));
    QImage image(size * dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        ReportPaint::paintPage(painter, QRectF(QPointF(0, 0), QSizeF(size * dpr)), m_geometry,
                               m_heading, m_def, lines, m_page + 1,
                               countFinished() ? pageCount() : 0);
    }
    m_image->setPixmap(QPixmap::fromImage(image));
    m_image->resize(size);
    updateStatus();
}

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
        m_last->click(); // as the last-page button: the count is finished first
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool ReportPreview::saveAsPdf(const QString& fileName, QString* error)
{
    waitForCount();
    Report::Data data(m_def, m_connection->db(), m_data->parameters());
    auto pages = freshPages(data);
    Progress progress(QStringLiteral("Saving the report as PDF..."), this);
    bool cancelled = false;
    const bool ok = ReportPaint::writePdf(
        fileName, *pages, m_geometry, m_heading, m_def,
        [&](int done, int total) {
            return progress.step(done, total,
                                 QStringLiteral("Saving page %1 of %2...").arg(done).arg(total));
        },
        error, &cancelled);
    if (cancelled)
        error->clear();
    return ok;
}

bool ReportPreview::exportCsv(const QString& fileName, QStringList* written, QString* error)
{
    Report::Data data(m_def, m_connection->db(), m_data->parameters());
    Progress progress(QStringLiteral("Exporting the rows..."), this);
    bool cancelled = false;
    const bool ok = ReportCsv::writeAll(
        data, fileName,
        [&](qint64 rows) {
            return progress.step(0, 0, QStringLiteral("%1 rows exported...").arg(rows));
        },
        error, &cancelled, written);
    if (cancelled)
        error->clear();
    return ok;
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
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_geometry.pageLayout());
    printer.setFullPage(true);
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    waitForCount();
    Report::Data data(m_def, m_connection->db(), m_data->parameters());
    auto pages = freshPages(data);
    Progress progress(QStringLiteral("Printing..."), this);
    QString error;
    bool cancelled = false;
    if (!ReportPaint::paintAll(
            &printer, *pages, m_geometry, m_heading, m_def,
            [&](int done, int total) {
                return progress.step(
                    done, total, QStringLiteral("Printing page %1 of %2...").arg(done).arg(total));
            },
            &error, &cancelled) &&
        !cancelled)
        MessageService::inform(QStringLiteral("The report could not be printed: %1").arg(error),
                               QStringLiteral("Ranchly - %1").arg(windowTitle()),
                               MessageService::Critical, this);
}
