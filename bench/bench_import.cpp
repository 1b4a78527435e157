// A herd of 100,000 animals brought in from a spreadsheet's CSV file, against
// the sqlite3 shell importing the same rows (.import into a table of its own,
// then one INSERT ... SELECT with the lookups joined and the parents set by
// tag), each on a fresh copy of the sample herd, in the same run.
#include "benchsupport.h"

#include "db/dates.h"
#include "maintenance/core/animalimport.h"
#include "maintenance/core/csvreader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Must stay within what four base-36 digits can number, 36^4 or 1,679,616, or the tags grow
// longer.
constexpr int Rows = 100000;

// Returns the first column of each row. The connection has a name of its own, so it leaves the
// default connection alone. The inner block ends the query and the database handle before
// removeDatabase, which must not run while either still uses the connection.
QStringList names(const QString& sql)
{
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("n"));
        db.setDatabaseName(benchDatabasePath());
        db.open();
        QSqlQuery q(db);
        q.exec(sql);
        while (q.next())
            out << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("n"));
    return out;
}

// Tags "Z" and four base-36 digits: no clash with the sample herd's numbers.
QString tag(int n)
{
    // For example 35 gives Z000Z, 36 gives Z0010 and 1000 gives Z00RS.
    return QLatin1Char('Z') + QString::number(n, 36).toUpper().rightJustified(4, QLatin1Char('0'));
}

// Bulls, then cows, then calves whose sire and dam are rows of the same file.
QString writeFile(const QString& folder)
{
    // Both lists must have entries, since the rows pick from them by remainder of their size.
    const QStringList breeds = names(QStringLiteral("SELECT BreedName FROM Breed"));
    const QStringList places = names(QStringLiteral("SELECT PastureName FROM Pasture"));
    const QString path = folder + QStringLiteral("/herd.csv");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The shell's staging table has its columns in this order, because .import fills them by
    // position.
    QByteArray out = "Tag,EID,Type,Breed,Location,DOB,Birth Weight,Purchase Price,Sire,Dam,"
                     "Notes,Color\r\n";
    const int bulls = 1000, cows = 30000;
    for (int n = 0; n < Rows; ++n) {
        // Rows 0 to 999 are bulls, 1,000 to 30,999 cows, and the other 69,000 heifer calves.
        const bool bull = n < bulls, cow = !bull && n < bulls + cows;
        // Row 1 is born 37 days after the start, on 2014-02-07. The remainder keeps the dates
        // before the end of 2023, so none lies after the fixed import day.
        const QDate dob = QDate(2014, 1, 1).addDays((n * 37) % 3650);
        // Row 1 costs "$1,101.50", while each third row, from row 0 on, has no price. Row 31,000
        // is a calf with sire tag(0) and dam tag(2000), since 1,000 + 31,000 % 30,000 is 2,000.
        // Bulls and cows leave both parents empty.
        QStringList cells{tag(n),
                          QStringLiteral("982%1").arg(100000000000LL + n),
                          bull  ? QStringLiteral("Bull")
                          : cow ? QStringLiteral("Cow")
                                : QStringLiteral("Heifer Calf"),
                          breeds[n % breeds.size()],
                          places[n % places.size()],
                          dob.toString(QStringLiteral("MM/dd/yyyy")),
                          QString::number(60 + n % 40),
                          n % 3 ? QStringLiteral("\"$1,%1.50\"").arg(n % 900 + 100) : QString(),
                          bull || cow ? QString() : tag(n % bulls),
                          bull || cow ? QString() : tag(bulls + n % cows),
                          QStringLiteral("\"Lot %1, bought at the sale\"").arg(n % 50),
                          QStringLiteral("Black")};
        // Cells are joined as they stand, so a cell containing a comma has to bring its own
        // quotes, as price and notes do.
        out += cells.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    f.write(out);
    return path;
}

// QFile::copy does not overwrite, so the earlier copy is removed first. The path is the same on
// each call with one folder, so a new copy replaces the last one.
QString freshCopy(const QString& folder)
{
    const QString copy = folder + QStringLiteral("/herd.mdb");
    QFile::remove(copy);
    QFile::copy(benchDatabasePath(), copy);
    return copy;
}

// The shell's wall time for the import, less its start-up; NaN when it failed.
double shellSeconds(const QString& database, const QString& script)
{
    // A NaN from either run carries through the subtraction, so a failure cannot pass for a time.
    const double startUp = sqliteShellRun(database, QStringLiteral("SELECT 1;\n")).seconds;
    return sqliteShellRun(database, script).seconds - startUp;
}

void BM_ImportAnimalsFromCsv(benchmark::State& state)
{
    ensureApplication();
    QTemporaryDir dir;
    const QString csv = writeFile(dir.path());
    // A fixed day gives the same import whenever the benchmark runs.
    const QDate today(2024, 6, 30);
    double program = 0, shell = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString database = freshCopy(dir.path());
        state.ResumeTiming();
        // The timer covers reading the file, guessing the columns and writing the animals, but not
        // copying the database.
        QElapsedTimer t;
        t.start();
        const CsvReader::Result read = CsvReader::readFile(csv);
        const AnimalImport::Mapping mapping = AnimalImport::guessMapping(read.table, today);
        const AnimalImport::Written w =
            AnimalImport::write(database, read.table, mapping, today, false);
        program += t.nsecsElapsed() / 1e9;
        // A partial import counts as a failure too. The message is the write's own error or, when
        // that is empty, the first problem in the plan.
        if (!w.ok || w.animals != Rows) {
            state.SkipWithError(qPrintable(w.error.isEmpty() && !w.plan.problems.isEmpty()
                                               ? w.plan.problems.first().text
                                               : w.error));
            return;
        }
        state.PauseTiming();
        // This replaces the database the program has just filled, so both sides start from the
        // same contents.
        const QString shellDatabase = freshCopy(dir.path());
        // The date is cut up by position: 02/07/2014 becomes 2014-02-07. A price loses its dollar
        // sign and comma and is stored times 10,000, so $1,101.50 becomes 11015000, and an empty
        // one becomes NULL. Parents are set in a second step because they are rows of the same
        // file and have no AnimalId until the INSERT is done; the test on Sire passes over bulls
        // and cows.
        shell += shellSeconds(
            shellDatabase,
            QStringLiteral(
                "BEGIN;\n"
                "CREATE TEMP TABLE staging (Tag, EID, Type, Breed, Location, DOB, BW, Price, "
                "Sire, Dam, Notes, Color);\n"
                ".import --csv --skip 1 --schema temp %1 staging\n"
                "INSERT INTO AnimalHeader (Breed, TypeCode, PastureId, Tag, GenealogyCode, DOB, "
                "BirthWeight, PurchasePrice, Color, Grade, Description, User1, User2) "
                "SELECT b.BreedId, t.TypeId, p.PastureId, s.Tag, s.EID, substr(s.DOB, 7, 4) || "
                "'-' || substr(s.DOB, 1, 2) || '-' || substr(s.DOB, 4, 2), CAST(s.BW AS REAL), "
                "CASE WHEN s.Price = '' THEN NULL ELSE CAST(round(CAST(replace(replace(s.Price, "
                "'$', ''), ',', '') AS REAL) * 10000) AS INTEGER) END, s.Color, '', s.Notes, '', "
                "'' FROM temp.staging s JOIN Breed b ON b.BreedName = s.Breed JOIN Type t ON "
                "t.TypeDesc = s.Type JOIN Pasture p ON p.PastureName = s.Location;\n"
                "UPDATE AnimalHeader SET SireId = sire.AnimalId, DamId = dam.AnimalId FROM "
                "temp.staging s JOIN AnimalHeader sire ON sire.Tag = s.Sire COLLATE NOCASE JOIN "
                "AnimalHeader dam ON dam.Tag = s.Dam COLLATE NOCASE WHERE s.Sire <> '' AND "
                "AnimalHeader.Tag = s.Tag COLLATE NOCASE;\n"
                "COMMIT;\n")
                .arg(csv));
        state.ResumeTiming();
    }
    state.counters["rows"] = Rows;
    reportAgainstShell(state, program / state.iterations(), shell / state.iterations());
}
BENCHMARK(BM_ImportAnimalsFromCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
