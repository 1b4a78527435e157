#pragma once

#include "db/backgroundtask.h"
#include "reportpainter.h"
#include "reports/core/reportdata.h"
#include "reports/core/reportlayoutrun.h"
#include "reports/core/reportpages.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class ReportOutlineModel;
class QPushButton;
class QScrollArea;
class QTimer;

// The preview window of a report: one page at a time with zoom and
// "Page n of N"; Print, Save as PDF and Export CSV. The report is laid out on
// a thread of its own (Report::LayoutRun) into a spool; the window shows each
// page from the spool as soon as it is ready, and every wait (the first page,
// the last, the count before saving) shows progress with Cancel.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(const Report::Definition& definition, const QString& windowTitle,
                  QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Starts the layout and waits for the first page. False when the report
    // cannot run (*error in the engine's words) or the user cancelled (*error empty).
    bool start(QString* error);

    int currentPage() const { return m_page; } // from 0
    int pageCount() const;                     // known so far
    bool countFinished() const;
    void showPage(int page);
    void showLastPage();
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    QString pageText() const;
    // Waits until every page is laid out (tests); false when cancelled or failed.
    bool waitForCount();

    bool saveAsPdf(const QString& fileName, QString* error);
    bool exportCsv(const QString& fileName, QStringList* written, QString* error);

    // The lines of a page as laid out (tests).
    QVector<Report::Line> pageLines(int page);

    // The progress box of a wait has this object name (tests find it to cancel).
    static const char* const ProgressName;

public slots:
    void print();
    void askSavePdf();
    void askExportCsv();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs the event loop until ready() holds; a progress box with text() and
    // Cancel shows after `delay` ms. False when cancelled.
    bool waitUntil(const std::function<bool()>& ready, const std::function<QString()>& text,
                   int delay);
    bool waitForCountShowing(int delay);
    // What a save, print or export hands back.
    struct JobResult {
        bool ok = false;
        bool cancelled = false; // stopped from within (the printer's own cancel)
        QString failure;
        QStringList written; // the files an export wrote
    };
    // Runs job on the background task, with progress (text of the job's
    // TaskRun::setProgress) and Cancel at once; nullopt when cancelled.
    std::optional<JobResult> runJob(std::function<JobResult(TaskRun&)> job,
                                    const std::function<QString(qint64)>& text);
    void render(const QVector<Report::Line>* laidOut = nullptr);
    void updateStatus();
    void tellLayoutFailure();
    // Takes the outline entries laid out since the last call.
    void growOutline();
    void showOutlineEntry(const QModelIndex& index);
    void findInOutline();

    Report::Definition m_def;
    ReportPaint::Geometry m_geometry;
    ReportPaint::Heading m_heading;
    Report::Parameters m_params;
    Report::PageSize m_size;
    std::unique_ptr<Report::LayoutRun> m_run;
    std::unique_ptr<Report::Pages> m_pages; // reads the run's spool
    BackgroundTask m_jobTask;               // saving, printing, exporting
    QTimer* m_poll = nullptr;
    bool m_failureTold = false;
    int m_page = 0;
    QVector<Report::Line> m_shown;
    double m_zoom = 1.0;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_outlinePanel = nullptr;
    QListView* m_outline = nullptr;
    ReportOutlineModel* m_outlineModel = nullptr;
    QLineEdit* m_find = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_last = nullptr;
};
