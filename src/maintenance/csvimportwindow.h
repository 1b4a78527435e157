#pragma once

#include "db/backgroundtask.h"
#include "db/datecolumn.h"
#include "maintenance/core/csvreader.h"
#include "maintenance/core/importvalues.h"

#include <QDialog>
#include <atomic>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;
class QVBoxLayout;

// What the two import windows share: the file, its first rows, a field for
// each of its columns, the dry run's problems (with their export), progress
// and Cancel for the work done off the GUI thread, and the buttons that
// write. A window of its own says which fields there are, checks and writes.
class CsvImportWindow : public QDialog {
    Q_OBJECT
public:
    // Waits for work under way and takes its result (tests).
    void finishWork() { m_task.finishNow(); }
    bool isWorking() const { return m_task.isRunning(); }

public slots:
    // Escape and the close box wait while work is under way, as Close does.
    void reject() override;

protected:
    CsvImportWindow(const QString& objectName, const QString& title, QWidget* parent);

    // Builds the window; call from the constructor of the window of its own.
    void buildWindow();
    QString messageTitle() const { return QStringLiteral("Ranchly - %1").arg(windowTitle()); }

    // The window's own part.
    virtual QStringList fieldCaptions() const = 0; // [0] is "(not brought in)"
    virtual bool isDateField(int field) const = 0;
    virtual bool isNumberField(int field) const = 0;
    virtual int fieldForHeading(const QString& heading) const = 0;
    // Controls between the columns and the check button (values for every row).
    virtual void addChoices(QVBoxLayout* layout) = 0;
    virtual void fileRead() {}
    // The dry run and the write; each starts background work through run().
    virtual void check() = 0;
    virtual void write(bool goodRowsOnly) = 0;

    // The file as read, and the user's choices for it.
    std::shared_ptr<const CsvReader::Table> table() const { return m_table; }
    QString fileName() const;
    int fieldOfColumn(int column) const;
    int columnOfField(int field) const; // -1 when none
    DateColumn::Form dateFormOfColumn(int column) const;
    ImportValues::DecimalMark decimalMark() const;

    // Runs a job off the GUI thread with the progress bar and Cancel. A
    // check's Cancel drops its result; a write's waits for the engine to
    // roll back and then hands over what happened.
    template <typename Job, typename Done>
    void run(const QString& label, bool writing, Job job, Done done)
    {
        begin(label, writing);
        auto stop = m_stop;
        m_task.start([job = std::move(job), stop](TaskRun& r) mutable { return job(r, *stop); },
                     [this, done = std::move(done)](auto result) mutable {
                         end();
                         done(std::move(result));
                     });
    }

    // After a dry run: the problems, the summary, and whether Import may go.
    void showProblems(const QList<ImportValues::Problem>& problems, const QString& summary,
                      qsizetype good, qsizetype all);
    // The check no longer stands (a column or choice changed).
    void invalidate();
    // Rows that passed the last check, and rows checked.
    qsizetype checkedGood() const { return m_good; }
    qsizetype checkedAll() const { return m_all; }
    void inform(const QString& text, bool warning = false);

private:
    void browse();
    void readFile(const QString& path, QChar delimiter);
    void showTable();
    void fillColumns();
    void fieldChosen(int column, int field);
    QComboBox* dateFormBox(int column) const;
    void begin(const QString& label, bool writing);
    void end();
    void cancelWork();
    void exportProblems();

    std::shared_ptr<const CsvReader::Table> m_table;
    // Per column, from every cell (worked out with the reading): the date
    // form that reads them and the cells each decimal mark reads.
    std::vector<DateColumn::Guess> m_dateGuesses;
    std::vector<ImportValues::MarkCount> m_markCounts;
    QString m_file;
    bool m_filling = false;
    bool m_writing = false;
    qsizetype m_good = 0;
    qsizetype m_all = 0;
    QList<ImportValues::Problem> m_problems;
    BackgroundTask m_task{this};
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);

    QLineEdit* m_txtFile = nullptr;
    QPushButton* m_cmdBrowse = nullptr;
    QLabel* m_lblFileInfo = nullptr;
    QComboBox* m_cmbDelimiter = nullptr;
    QComboBox* m_cmbDecimal = nullptr;
    QTableWidget* m_tblPreview = nullptr;
    QTableWidget* m_tblColumns = nullptr;
    QPushButton* m_cmdCheck = nullptr;
    QProgressBar* m_prgProgress = nullptr;
    QLabel* m_lblProgress = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QLabel* m_lblSummary = nullptr;
    QTableWidget* m_tblProblems = nullptr;
    QPushButton* m_cmdExport = nullptr;
    QPushButton* m_cmdImport = nullptr;
    QPushButton* m_cmdImportGood = nullptr;
    QPushButton* m_cmdClose = nullptr;
    QTimer* m_tick = nullptr;

protected:
    QVBoxLayout* m_resultsLayout = nullptr; // below the problems: the window's own results
};
