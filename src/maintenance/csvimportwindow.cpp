/*
 * Runs the dialog that takes a delimited text file from choice to import: read, assign columns,
 * check, then write. readFile() parses on a worker and hands the table to showTable(), which fills
 * the preview and the column choices. Any later change of those choices goes through invalidate(),
 * which throws away the check's result and locks the import buttons until showProblems() brings a
 * new one. Fields are plain indexes into fieldCaptions(), with 0 for a column not brought in.
 * m_table is null until a file has been read, and begin() and end() lock and release the controls
 * around work.
 */
#include "csvimportwindow.h"

#include "db/appcontext.h"
#include "db/dates.h"
#include "widgets/centre.h"
#include "widgets/filedialogservice.h"
#include "widgets/focuscolour.h"
#include "widgets/messageservice.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// An upper limit; a shorter file shows just the rows it has.
constexpr int PreviewRows = 8;

// Makes a table for display: cells cannot be edited, whole rows are selected, and the row height
// follows the font.
QTableWidget* makeTable(const QString& name, QWidget* parent)
{
    auto* t = new QTableWidget(parent);
    t->setObjectName(name);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 8);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter could then press one
    // of them unasked.
    b->setAutoDefault(false);
    return b;
}

// For display only; the table's data keeps its line breaks. Dropping the carriage return makes a
// Windows line end show as one arrow: "a", CR, LF, "b" becomes "a↵b".
QString oneLine(QStringView text)
{
    QString s = text.toString();
    s.replace(QLatin1Char('\n'), QChar(0x21B5)).remove(QLatin1Char('\r'));
    return s;
}

} // namespace

// Makes no controls. buildWindow() must run before anything that touches them.
CsvImportWindow::CsvImportWindow(const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    FocusColour::setBackground(this, Colours::Window);
}

// Creates the controls, connects them and leaves the window idle. To be called once, as it
// installs the dialog's layout.
void CsvImportWindow::buildWindow()
{
    auto* outer = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    auto* fileLabel = new QLabel(QStringLiteral("&File:"), this);
    m_txtFile = new QLineEdit(this);
    m_txtFile->setObjectName(QStringLiteral("txtFile"));
    m_txtFile->setReadOnly(true);
    fileLabel->setBuddy(m_txtFile);
    m_cmdBrowse = button(QStringLiteral("cmdBrowse"), QStringLiteral("&Browse ..."), this);
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(m_txtFile, 1);
    fileRow->addWidget(m_cmdBrowse);
    outer->addLayout(fileRow);

    auto* formRow = new QHBoxLayout;
    m_lblFileInfo = new QLabel(QStringLiteral("Choose the file to bring in."), this);
    m_lblFileInfo->setObjectName(QStringLiteral("lblFileInfo"));
    m_cmbDelimiter = new QComboBox(this);
    m_cmbDelimiter->setObjectName(QStringLiteral("cmbDelimiter"));
    // The character itself is the item's data: showTable() finds the entry by it, and a new choice
    // passes it back to readFile().
    for (const QChar d : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')})
        m_cmbDelimiter->addItem(CsvReader::delimiterName(d), QVariant(d));
    m_cmbDecimal = new QComboBox(this);
    m_cmbDecimal->setObjectName(QStringLiteral("cmbDecimal"));
    for (const auto mark : {ImportValues::DecimalMark::Point, ImportValues::DecimalMark::Comma})
        m_cmbDecimal->addItem(ImportValues::decimalMarkName(mark), int(mark));
    auto* delimiterLabel = new QLabel(QStringLiteral("&Split by:"), this);
    delimiterLabel->setBuddy(m_cmbDelimiter);
    auto* decimalLabel = new QLabel(QStringLiteral("&Decimal mark:"), this);
    decimalLabel->setBuddy(m_cmbDecimal);
    formRow->addWidget(m_lblFileInfo, 1);
    formRow->addWidget(delimiterLabel);
    formRow->addWidget(m_cmbDelimiter);
    formRow->addSpacing(12);
    formRow->addWidget(decimalLabel);
    formRow->addWidget(m_cmbDecimal);
    outer->addLayout(formRow);

    auto* preview = new QGroupBox(QStringLiteral("First rows of the file"), this);
    m_tblPreview = makeTable(QStringLiteral("tblPreview"), preview);
    m_tblPreview->setAccessibleName(preview->title());
    m_tblPreview->setMinimumHeight(150);
    (new QVBoxLayout(preview))->addWidget(m_tblPreview);
    outer->addWidget(preview, 2);

    auto* columns = new QGroupBox(QStringLiteral("What each column holds"), this);
    m_tblColumns = makeTable(QStringLiteral("tblColumns"), columns);
    m_tblColumns->setAccessibleName(columns->title());
    // Its rows hold drop-downs.
    m_tblColumns->verticalHeader()->setDefaultSectionSize(QComboBox().sizeHint().height() + 2);
    m_tblColumns->setColumnCount(4);
    m_tblColumns->setHorizontalHeaderLabels({QStringLiteral("Column"),
                                             QStringLiteral("First value"), QStringLiteral("Field"),
                                             QStringLiteral("Dates written as")});
    m_tblColumns->setMinimumHeight(150);
    auto* columnsLayout = new QVBoxLayout(columns);
    columnsLayout->addWidget(m_tblColumns);
    // Runs before the check, problem and import controls below are made, so addChoices() must not
    // lead to invalidate() or use m_resultsLayout.
    addChoices(columnsLayout);
    outer->addWidget(columns, 3);

    auto* checkRow = new QHBoxLayout;
    m_cmdCheck = button(QStringLiteral("cmdCheck"), QStringLiteral("C&heck File"), this);
    m_cmdCheck->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_lblProgress = new QLabel(this);
    m_lblProgress->setObjectName(QStringLiteral("lblProgress"));
    m_prgProgress = new QProgressBar(this);
    m_prgProgress->setObjectName(QStringLiteral("prgProgress"));
    // A fixed scale of thousandths, so a 64-bit row or byte count need not fit the bar's int
    // range.
    m_prgProgress->setRange(0, 1000);
    m_cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Ca&ncel"), this);
    checkRow->addWidget(m_cmdCheck);
    checkRow->addWidget(m_lblProgress);
    checkRow->addWidget(m_prgProgress, 1);
    checkRow->addWidget(m_cmdCancel);
    outer->addLayout(checkRow);

    auto* results = new QGroupBox(QStringLiteral("Problems"), this);
    m_resultsLayout = new QVBoxLayout(results);
    m_lblSummary = new QLabel(QStringLiteral("Nothing checked yet."), results);
    m_lblSummary->setObjectName(QStringLiteral("lblSummary"));
    m_lblSummary->setWordWrap(true);
    m_tblProblems = makeTable(QStringLiteral("tblProblems"), results);
    m_tblProblems->setAccessibleName(results->title());
    m_tblProblems->setColumnCount(4);
    m_tblProblems->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Column"),
                                              QStringLiteral("Value"), QStringLiteral("Problem")});
    m_tblProblems->setMinimumHeight(120);
    m_cmdExport = button(QStringLiteral("cmdExport"), QStringLiteral("E&xport List ..."), results);
    auto* summaryRow = new QHBoxLayout;
    summaryRow->addWidget(m_lblSummary, 1);
    summaryRow->addWidget(m_cmdExport);
    m_resultsLayout->addLayout(summaryRow);
    m_resultsLayout->addWidget(m_tblProblems);
    outer->addWidget(results, 3);

    auto* buttons = new QHBoxLayout;
    m_cmdImport = button(QStringLiteral("cmdImport"), QStringLiteral("&Import"), this);
    m_cmdImportGood =
        button(QStringLiteral("cmdImportGood"), QStringLiteral("Import &Good Rows Only"), this);
    m_cmdClose = button(QStringLiteral("cmdClose"), QStringLiteral("&Close"), this);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdImport);
    buttons->addWidget(m_cmdImportGood);
    buttons->addSpacing(24);
    buttons->addWidget(m_cmdClose);
    outer->addLayout(buttons);

    m_tick = new QTimer(this);
    m_tick->setInterval(100);
    // The window asks the task for its figures ten times a second instead of being called from the
    // worker. 512 of 2,048 gives 250; a total still at 0 shows an empty bar and avoids dividing by
    // zero.
    connect(m_tick, &QTimer::timeout, this, [this] {
        qint64 total = 0;
        const qint64 done = m_task.progress(&total);
        m_prgProgress->setValue(total > 0 ? int(done * 1000 / total) : 0);
    });
    connect(m_cmdBrowse, &QPushButton::clicked, this, &CsvImportWindow::browse);
    // activated comes only from the user's choice. showTable() sets this box from the code, and
    // with currentIndexChanged that would start another read of the same file.
    connect(m_cmbDelimiter, &QComboBox::activated, this, [this] {
        if (!m_file.isEmpty())
            readFile(m_file, m_cmbDelimiter->currentData().toChar());
    });
    connect(m_cmbDecimal, &QComboBox::activated, this, &CsvImportWindow::invalidate);
    connect(m_cmdCheck, &QPushButton::clicked, this, &CsvImportWindow::check);
    connect(m_cmdCancel, &QPushButton::clicked, this, &CsvImportWindow::cancelWork);
    connect(m_cmdExport, &QPushButton::clicked, this, &CsvImportWindow::exportProblems);
    // The argument says whether only the good rows are wanted; this button asks for all of them.
    connect(m_cmdImport, &QPushButton::clicked, this, [this] { write(false); });
    connect(m_cmdImportGood, &QPushButton::clicked, this, [this] { write(true); });
    connect(m_cmdClose, &QPushButton::clicked, this, &CsvImportWindow::reject);

    // Brings the controls to their idle state: progress row hidden, nothing to check or import
    // yet. Both calls need all the controls and the timer to exist.
    end();
    invalidate();
    resize(980, 760);
    centreWindow(this);
}

QString CsvImportWindow::fileName() const
{
    return QFileInfo(m_file).fileName();
}

// Passes a null character as delimiter, so a newly chosen file is not read with the one picked for
// the file before.
void CsvImportWindow::browse()
{
    const QString chosen = FileDialogService::getOpenFileName(
        this, windowTitle(), QString(),
        QStringLiteral("Comma-separated files (*.csv *.txt);;All files (*)"));
    if (!chosen.isEmpty())
        readFile(chosen, QChar());
}

// Starts over with a file, either a new one or the same one with another delimiter. A read that
// fails leaves m_table null, which keeps Check File disabled.
void CsvImportWindow::readFile(const QString& path, QChar delimiter)
{
    m_file = path;
    m_txtFile->setText(QDir::toNativeSeparators(path));
    // The old table goes before the read starts; otherwise its columns could be checked and
    // imported under the new file's name.
    m_table.reset();
    showTable();
    // The guesses look at every cell: on a big file that is work for the
    // worker, not the window.
    struct Read {
        // What the worker hands back. The result is held by shared pointer so the window can keep
        // the table without copying it; the two lists run in column order.
        std::shared_ptr<const CsvReader::Result> file;
        std::vector<DateColumn::Guess> dates;
        std::vector<ImportValues::MarkCount> marks;
    };
    // Taken once, so all columns are judged against the same day even if the read runs past
    // midnight.
    const QDate today = Clock::today();
    // The worker gets its own copies of path, delimiter and date, because this method's variables
    // may be gone while it still runs.
    run(
        QStringLiteral("Reading the file ..."), false,
        [path, delimiter, today](TaskRun& r, const std::atomic<bool>&) {
            Read out;
            out.file = std::make_shared<const CsvReader::Result>(
                CsvReader::readFile(path, delimiter, r.cancelFlag(),
                                    [&r](qint64 d, qint64 t) { r.setProgress(d, t); }));
            if (!out.file->ok)
                return out;
            const CsvReader::Table& t = out.file->table;
            // A cancel between columns leaves both lists shorter than the headings, so an index
            // into them has to be checked against their size, as fillColumns() does.
            for (int c = 0; c < t.headings.size() && !r.isCancelled(); ++c) {
                out.dates.push_back(DateColumn::guess(
                    t.rowCount(), [&t, c](qsizetype row) { return t.cell(row, c); }, today));
                out.marks.push_back(ImportValues::countMarks(t, c));
            }
            return out;
        },
        [this](Read read) {
            if (!read.file->ok) {
                inform(read.file->error, true);
                m_lblFileInfo->setText(read.file->error);
                return;
            }
            // Points at the table inside the result but shares ownership of the whole result, so
            // the table stays valid as long as this pointer or a copy of it exists.
            m_table = std::shared_ptr<const CsvReader::Table>(read.file, &read.file->table);
            // The guesses must be in place before showTable(), since fillColumns() reads them
            // while it builds the rows.
            m_dateGuesses = std::move(read.dates);
            m_markCounts = std::move(read.marks);
            showTable();
            // Comes last, when the field and date boxes of the new columns exist and can be asked.
            fileRead();
        });
}

// Shows m_table, or empties the preview and the column list when it is null.
void CsvImportWindow::showTable()
{
    const CsvReader::Table* t = m_table.get();
    m_tblPreview->clear();
    m_tblPreview->setRowCount(0);
    m_tblPreview->setColumnCount(t ? int(t->headings.size()) : 0);
    if (t) {
        m_lblFileInfo->setText(QStringLiteral("%1, split by %2, in %3.")
                                   .arg(ImportValues::counted(t->rowCount(), "row", "rows"),
                                        CsvReader::delimiterName(t->delimiter).toLower(),
                                        CsvReader::encodingName(t->encoding)));
        m_cmbDelimiter->setCurrentIndex(m_cmbDelimiter->findData(QVariant(t->delimiter)));
        m_tblPreview->setHorizontalHeaderLabels(t->headings);
        const int shown = int(std::min<qsizetype>(PreviewRows, t->rowCount()));
        m_tblPreview->setRowCount(shown);
        for (int r = 0; r < shown; ++r)
            for (int c = 0; c < t->headings.size(); ++c)
                m_tblPreview->setItem(r, c, new QTableWidgetItem(oneLine(t->cell(r, c))));
        m_tblPreview->resizeColumnsToContents();
    }
    fillColumns();
    // Needed after fillColumns(), because the calls made while that method was filling returned
    // without doing anything.
    invalidate();
}

// Rebuilds one row per file column with a guessed field and date form. m_filling is set meanwhile,
// so the half-built rows neither reset the check nor take fields from each other.
void CsvImportWindow::fillColumns()
{
    m_filling = true;
    const CsvReader::Table* t = m_table.get();
    const int n = t ? int(t->headings.size()) : 0;
    m_tblColumns->setRowCount(n);
    // Fields already given out. If two headings suggest the same field, the first column keeps it
    // and the later one starts at 0. The 0 itself is not noted, as many columns may go without a
    // field.
    QList<int> taken;
    for (int c = 0; c < n; ++c) {
        m_tblColumns->setItem(c, 0, new QTableWidgetItem(t->headings[c]));
        m_tblColumns->setItem(c, 1, new QTableWidgetItem(oneLine(t->cell(0, c))));
        auto* field = new QComboBox(m_tblColumns);
        field->setObjectName(QStringLiteral("cmbField_%1").arg(c));
        field->setAccessibleName(QStringLiteral("Field of column %1").arg(t->headings[c]));
        field->addItems(fieldCaptions());
        int guess = fieldForHeading(t->headings[c]);
        if (taken.contains(guess))
            guess = 0;
        if (guess > 0)
            taken << guess;
        field->setCurrentIndex(guess);
        // The table takes ownership of cell widgets, so they go when their rows are removed.
        m_tblColumns->setCellWidget(c, 2, field);
        // The view shows every cell widget it lays out: the form's own
        // visibility lives one level down, in a holder.
        auto* holder = new QWidget(m_tblColumns);
        auto* holderLayout = new QHBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        auto* form = new QComboBox(holder);
        holderLayout->addWidget(form);
        form->setObjectName(QStringLiteral("cmbDateForm_%1").arg(c));
        form->setAccessibleName(QStringLiteral("Dates of column %1").arg(t->headings[c]));
        for (const auto f : {DateColumn::Form::Iso, DateColumn::Form::MonthDayYear,
                             DateColumn::Form::DayMonthYear})
            form->addItem(DateColumn::formName(f), int(f));
        if (size_t(c) < m_dateGuesses.size())
            form->setCurrentIndex(form->findData(int(m_dateGuesses[size_t(c)].form)));
        m_tblColumns->setCellWidget(c, 3, holder);
        // Connected after the starting values are set, so those raise no signal. The captured
        // column number is also the row number here, which holds because rows are only rebuilt,
        // not moved.
        connect(field, &QComboBox::currentIndexChanged, this,
                [this, c](int f) { fieldChosen(c, f); });
        connect(form, &QComboBox::currentIndexChanged, this, &CsvImportWindow::invalidate);
        // Called by hand because the starting field raised no signal; it hides the date form of
        // columns that hold no dates.
        fieldChosen(c, guess);
    }
    // Numbers read with the mark their cells show.
    if (t) {
        // Only columns mapped to number fields count, so commas in a text column do not sway the
        // choice. This happens once per fill: assigning another field later leaves the decimal
        // mark as it is.
        ImportValues::MarkCount count;
        for (int c = 0; c < n && size_t(c) < m_markCounts.size(); ++c)
            if (isNumberField(fieldOfColumn(c)))
                count += m_markCounts[size_t(c)];
        m_cmbDecimal->setCurrentIndex(
            m_cmbDecimal->findData(int(ImportValues::chooseMark(count, t->delimiter))));
    }
    m_tblColumns->resizeColumnsToContents();
    m_filling = false;
}

// Keeps each field on one column and the date form in step with the field. It serves both the
// user's choice and fillColumns(), where the search for another holder is skipped.
void CsvImportWindow::fieldChosen(int column, int field)
{
    // One column per field: another column that had it lets go.
    if (field > 0 && !m_filling) {
        for (int c = 0; c < m_tblColumns->rowCount(); ++c) {
            auto* other = qobject_cast<QComboBox*>(m_tblColumns->cellWidget(c, 2));
            // Setting the other box to 0 calls this method again for that column, which hides its
            // date form; with field 0 it does not search further, so the recursion ends there.
            if (c != column && other && other->currentIndex() == field)
                other->setCurrentIndex(0);
        }
    }
    // The date form matters only for a column of dates.
    if (auto* form = dateFormBox(column))
        form->setVisible(isDateField(field));
    invalidate();
}

// Gives 0, the same as no field, when the row has no box.
int CsvImportWindow::fieldOfColumn(int column) const
{
    auto* combo = qobject_cast<QComboBox*>(m_tblColumns->cellWidget(column, 2));
    return combo ? combo->currentIndex() : 0;
}

// For a real field at most one column can match, as fieldChosen() sees to that; -1 means the field
// is not mapped. Asking for 0 gives the first column left out.
int CsvImportWindow::columnOfField(int field) const
{
    for (int c = 0; c < m_tblColumns->rowCount(); ++c)
        if (fieldOfColumn(c) == field)
            return c;
    return -1;
}

// The box sits inside a holder widget, so it has to be looked up as a child. Null when the column
// has no row.
QComboBox* CsvImportWindow::dateFormBox(int column) const
{
    QWidget* holder = m_tblColumns->cellWidget(column, 3);
    return holder ? holder->findChild<QComboBox*>() : nullptr;
}

// Read from the item's data, not its position, so the order of the list may change without harm.
DateColumn::Form CsvImportWindow::dateFormOfColumn(int column) const
{
    const QComboBox* combo = dateFormBox(column);
    return combo ? DateColumn::Form(combo->currentData().toInt()) : DateColumn::Form::MonthDayYear;
}

ImportValues::DecimalMark CsvImportWindow::decimalMark() const
{
    return ImportValues::DecimalMark(m_cmbDecimal->currentData().toInt());
}

// Forgets the last check. To be called whenever something the check depended on changes, or rows
// could be imported under a mapping they were not checked with.
void CsvImportWindow::invalidate()
{
    if (m_filling)
        return;
    m_good = 0;
    m_all = 0;
    m_problems.clear();
    m_tblProblems->setRowCount(0);
    m_lblSummary->setText(m_table ? QStringLiteral("Check the file before it is brought in.")
                                  : QStringLiteral("Nothing checked yet."));
    // May be called while a task is running, for instance by a worker's result, so the button must
    // not simply be enabled.
    m_cmdCheck->setEnabled(m_table != nullptr && !m_task.isRunning());
    m_cmdImport->setEnabled(false);
    m_cmdImportGood->setEnabled(false);
    m_cmdExport->setEnabled(false);
}

// Takes the outcome of a check and decides what may be imported. The counts are kept because end()
// works out the import buttons again from them.
void CsvImportWindow::showProblems(const QList<ImportValues::Problem>& problems,
                                   const QString& summary, qsizetype good, qsizetype all)
{
    m_problems = problems;
    m_good = good;
    m_all = all;
    m_lblSummary->setText(summary);
    m_tblProblems->setRowCount(int(problems.size()));
    for (int i = 0; i < problems.size(); ++i) {
        const ImportValues::Problem& p = problems[i];
        m_tblProblems->setItem(i, 0, new QTableWidgetItem(QString::number(p.line)));
        m_tblProblems->setItem(i, 1, new QTableWidgetItem(p.column));
        m_tblProblems->setItem(i, 2, new QTableWidgetItem(oneLine(p.value)));
        m_tblProblems->setItem(i, 3, new QTableWidgetItem(p.text));
    }
    m_tblProblems->resizeColumnsToContents();
    // At most one of the two import buttons is enabled: 10 good of 10 allows the full import, 7 of
    // 10 only the good rows, and 0 of 10 or an empty file neither.
    m_cmdImport->setEnabled(good == all && all > 0);
    m_cmdImportGood->setEnabled(good > 0 && good < all);
    m_cmdExport->setEnabled(!problems.isEmpty());
}

void CsvImportWindow::inform(const QString& text, bool warning)
{
    MessageService::inform(text, messageTitle(),
                           warning ? MessageService::Warning : MessageService::Information, this);
}

// Locks the choices so that the mapping cannot change under running work, and leaves Cancel as the
// way out. writing decides how cancelWork() stops it.
void CsvImportWindow::begin(const QString& label, bool writing)
{
    m_writing = writing;
    // Clears a stop left by an earlier cancelled write, which would otherwise end the next one at
    // once.
    m_stop->store(false);
    m_lblProgress->setText(label);
    m_prgProgress->setValue(0);
    for (QWidget* w : std::initializer_list<QWidget*>{m_lblProgress, m_prgProgress, m_cmdCancel})
        w->setVisible(true);
    m_cmdCancel->setEnabled(true);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_cmdBrowse, m_cmdCheck, m_cmdImport, m_cmdImportGood,
                                         m_cmbDelimiter, m_cmbDecimal, m_tblColumns, m_cmdClose})
        w->setEnabled(false);
    m_tick->start();
}

// Undoes begin(). Since begin() disables everything alike, the buttons are not just switched on
// again but set from the table and the last check's counts.
void CsvImportWindow::end()
{
    m_tick->stop();
    for (QWidget* w : std::initializer_list<QWidget*>{m_lblProgress, m_prgProgress, m_cmdCancel})
        w->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_cmdBrowse, m_cmbDelimiter, m_cmbDecimal,
                                                      m_tblColumns, m_cmdClose})
        w->setEnabled(true);
    m_cmdCheck->setEnabled(m_table != nullptr);
    m_cmdImport->setEnabled(m_good == m_all && m_all > 0);
    m_cmdImportGood->setEnabled(m_good > 0 && m_good < m_all);
}

// Reading and checking can be abandoned, so the window is free again at once. A write is only
// asked to stop, and the controls stay locked until it has ended.
void CsvImportWindow::cancelWork()
{
    if (m_writing) {
        // The write rolls back and says so; nothing is dropped half-done.
        m_stop->store(true);
        m_cmdCancel->setEnabled(false);
        m_lblProgress->setText(QStringLiteral("Stopping ..."));
        return;
    }
    // After an abandoned read m_table is still null, so end() leaves Check File disabled; choosing
    // a delimiter reads the same file again.
    m_task.cancel();
    end();
}

// Escape and the title bar's close button arrive here too, so disabling the Close button alone
// would not keep the window open during work.
void CsvImportWindow::reject()
{
    if (m_task.isRunning())
        return;
    QDialog::reject();
}

// Saves the problems of the last check. The suggested name lies beside the source: scale.csv gives
// "scale problems.csv".
void CsvImportWindow::exportProblems()
{
    const QFileInfo source(m_file);
    const QString target = FileDialogService::getSaveFileName(
        this, QStringLiteral("Export Problems"),
        source.dir().filePath(source.completeBaseName() + QStringLiteral(" problems.csv")),
        QStringLiteral("Comma-separated files (*.csv)"));
    if (target.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing list as it was. The three steps run in order and stop at the first
    // failure.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(ImportValues::problemsCsv(m_problems)) < 0 ||
        !out.commit()) {
        inform(QStringLiteral("The list could not be saved as %1: %2.")
                   .arg(QDir::toNativeSeparators(target), out.errorString()),
               true);
        return;
    }
    inform(QStringLiteral("The list of problems was saved as %1.")
               .arg(QDir::toNativeSeparators(target)));
}
