#pragma once

#include "db/backgroundtask.h"
#include "reportpainter.h"
#include "reports/core/reportdata.h"
#include "reports/core/reportpages.h"

#include <QDialog>
#include <atomic>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

// The preview window of a report: one page at a time with zoom and
// "Page n of N"; Print, Save as PDF and Export CSV. Pages are laid out as
// they are shown; the number of pages is counted on a thread of its own.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(const Report::Definition& definition, const QString& windowTitle,
                  QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Opens the data and lays out the first page; false and *error (the
    // engine's words) when the report cannot run.
    bool start(QString* error);

    int currentPage() const { return m_page; } // from 0
    int pageCount() const;                     // known so far
    bool countFinished() const;
    void showPage(int page);
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    QString pageText() const;
    // Waits until the page count is known (tests, and before saving).
    void waitForCount();

    bool saveAsPdf(const QString& fileName, QString* error);
    bool exportCsv(const QString& fileName, QStringList* written, QString* error);

    // The lines of a page as laid out (tests).
    QVector<Report::Line> pageLines(int page);

public slots:
    void print();
    void askSavePdf();
    void askExportCsv();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Count;
    void render(const QVector<Report::Line>* laidOut = nullptr);
    void updateStatus();
    void startCount();
    void stopCount();
    void countDone(const Count& count);
    std::unique_ptr<Report::Pages> freshPages(Report::Data& data);

    Report::Definition m_def;
    ReportPaint::Geometry m_geometry;
    ReportPaint::Heading m_heading;
    std::unique_ptr<Report::Connection> m_connection;
    std::unique_ptr<Report::Data> m_data;
    std::unique_ptr<Report::Pages> m_pages;
    BackgroundTask m_countTask;
    QTimer* m_poll = nullptr;
    int m_page = 0;
    QVector<Report::Line> m_shown;
    double m_zoom = 1.0;

    QScrollArea* m_scroll = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_last = nullptr;
};
