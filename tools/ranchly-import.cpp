// ranchly-import <old.mdb> <data folder>
// Brings a herd database of the older Windows program into a new Ranchly
// database at <data folder>/databases/Ranchly.mdb. A database already there
// is kept beside it as Ranchly.mdb.before-restore-<date and time>.
//
// Exit codes: 0 brought in; 1 wrong arguments; 2 the old file was refused
// (not a herd database, Jet 3, damaged or cut short, a pipe); 3 the new
// database could not be written or put in place (also while a Ranchly or
// another program holds the herd).
//
// ranchly-import --csv <file> <data folder> [--dry-run] [--add-new]
// ranchly-import --weights <file> <data folder> [--dry-run]
// Brings animals (or weighings from a scale file) in from a CSV file into the
// herd at <data folder>, its columns mapped by their headings, with the same
// checks as the program's Import windows. Writes only when every row passes,
// all in one transaction; otherwise lists the problems and writes nothing.
// --add-new adds the breeds and locations the file names that the herd lacks.
// Exit codes: 0 brought in (or, with --dry-run, every row passes); 1 wrong
// arguments; 2 the file was refused or rows have problems (nothing written);
// 3 the herd could not be opened or written.
#include "db/database.h"
#include "db/dates.h"
#include "db/readconnection.h"
#include "maintenance/core/animalimport.h"
#include "maintenance/core/databasefiles.h"
#include "maintenance/core/herdwriter.h"
#include "maintenance/core/legacyimport.h"
#include "maintenance/core/weightimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <cstdio>
#include <functional>

namespace {

void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

void printProblems(const QList<ImportValues::Problem>& problems)
{
    for (const ImportValues::Problem& p : problems)
        print(stderr,
              QStringLiteral("line %1, %2 \"%3\": %4").arg(p.line).arg(p.column, p.value, p.text));
}

void usage()
{
    print(stderr, QStringLiteral("usage: ranchly-import <old.mdb> <data folder>\n"
                                 "       ranchly-import --csv <file> <data folder> [--dry-run] "
                                 "[--add-new]\n"
                                 "       ranchly-import --weights <file> <data folder> "
                                 "[--dry-run]"));
}

// The headings of the file that no field takes.
void printUnused(const QStringList& headings, const std::function<bool(int)>& used)
{
    for (int c = 0; c < headings.size(); ++c)
        if (!used(c))
            print(stdout, QStringLiteral("Column \"%1\" is not brought in: no field has that "
                                         "heading.")
                              .arg(headings[c]));
}

int importAnimals(const CsvReader::Table& table, const QString& databasePath, bool dryRun,
                  bool addNew)
{
    const QDate today = Clock::today();
    AnimalImport::Mapping mapping = AnimalImport::guessMapping(table, today);
    printUnused(table.headings,
                [&](int c) { return mapping.fieldOf(c) != AnimalImport::Field::None; });
    QStringList missing;
    for (const AnimalImport::Field f :
         {AnimalImport::Field::Breed, AnimalImport::Field::Type, AnimalImport::Field::Location})
        if (mapping.columnOf(f) < 0)
            missing << AnimalImport::info(f).caption;
    if (!missing.isEmpty()) {
        print(stderr, QStringLiteral("The file has no column for %1: every animal needs one. Its "
                                     "headings are: %2.")
                          .arg(missing.join(QStringLiteral(", ")),
                               table.headings.join(QStringLiteral(", "))));
        return 2;
    }
    // The write checks every row itself; a check first is needed only to
    // learn the new names to add, or for a dry run.
    if (addNew || dryRun) {
        ReadConnection reader = Database::openReader(ReadConnection::Api::Engine);
        AnimalImport::Plan plan;
        QString error;
        if (!reader.isOpen() ||
            !AnimalImport::check(HerdAccess::of(reader), table, mapping, today, &plan, &error)) {
            print(stderr, QStringLiteral("The herd cannot be read: %1")
                              .arg(reader.isOpen() ? error : reader.error()));
            return 3;
        }
        if (addNew) {
            for (const AnimalImport::NewValue& v : std::as_const(plan.newBreeds))
                mapping.acceptedBreeds.insert(ImportValues::fold(v.name));
            for (const AnimalImport::NewValue& v : std::as_const(plan.newLocations))
                mapping.acceptedLocations.insert(ImportValues::fold(v.name));
        }
        if (dryRun) {
            if (addNew && !AnimalImport::check(HerdAccess::of(reader), table, mapping, today, &plan,
                                               &error)) {
                print(stderr, QStringLiteral("The herd cannot be read: %1").arg(error));
                return 3;
            }
            printProblems(plan.problems);
            print(stdout, QStringLiteral("%1: %2 can be brought in, %3 problems. Nothing was "
                                         "written (dry run).")
                              .arg(ImportValues::counted(plan.rows, "row", "rows"))
                              .arg(plan.goodRows)
                              .arg(ImportValues::countedHas(plan.rows - plan.goodRows)));
            return plan.goodRows == plan.rows ? 0 : 2;
        }
    }
    const AnimalImport::Written w = AnimalImport::write(databasePath, table, mapping, today, false);
    if (w.refused) {
        printProblems(w.plan.problems);
        print(stderr, QStringLiteral("%1 of %2 problems. Nothing was written.")
                          .arg(w.plan.rows - w.plan.goodRows)
                          .arg(w.plan.rows == 1 ? QStringLiteral("1 row has")
                                                : QStringLiteral("%1 rows have").arg(w.plan.rows)));
        return 2;
    }
    if (!w.ok) {
        print(stderr, QStringLiteral("Nothing was written: %1").arg(w.error));
        return 3;
    }
    print(stdout, QStringLiteral("Brought in %1.")
                      .arg(ImportValues::counted(w.animals, "animal", "animals")));
    if (!w.addedBreeds.isEmpty())
        print(stdout,
              QStringLiteral("Breeds added: %1.").arg(w.addedBreeds.join(QStringLiteral(", "))));
    if (!w.addedLocations.isEmpty())
        print(stdout, QStringLiteral("Locations added: %1.")
                          .arg(w.addedLocations.join(QStringLiteral(", "))));
    return 0;
}

int importWeights(const CsvReader::Table& table, const QString& file, const QString& databasePath,
                  bool dryRun)
{
    const QDate today = Clock::today();
    WeightImport::Mapping mapping = WeightImport::guessMapping(table, today);
    mapping.source = QFileInfo(file).fileName();
    printUnused(table.headings,
                [&](int c) { return mapping.fieldOf(c) != WeightImport::Field::None; });
    if ((mapping.columnOf(WeightImport::Field::Tag) < 0 &&
         mapping.columnOf(WeightImport::Field::Eid) < 0) ||
        mapping.columnOf(WeightImport::Field::Weight) < 0) {
        print(stderr, QStringLiteral("The file needs a column of tags or EIDs and one of weights. "
                                     "Its headings are: %1.")
                          .arg(table.headings.join(QStringLiteral(", "))));
        return 2;
    }
    if (dryRun) {
        ReadConnection reader = Database::openReader(ReadConnection::Api::Engine);
        WeightImport::Plan plan;
        QString error;
        if (!reader.isOpen() ||
            !WeightImport::check(HerdAccess::of(reader), table, mapping, today, &plan, &error)) {
            print(stderr, QStringLiteral("The herd cannot be read: %1")
                              .arg(reader.isOpen() ? error : reader.error()));
            return 3;
        }
        printProblems(plan.problems);
        print(stdout, QStringLiteral("%1: %2 can be brought in, %3 problems. Nothing was "
                                     "written (dry run).")
                          .arg(ImportValues::counted(plan.lines, "line", "lines"))
                          .arg(plan.goodLines)
                          .arg(ImportValues::countedHas(plan.lines - plan.goodLines)));
        return plan.goodLines == plan.lines ? 0 : 2;
    }
    const WeightImport::Written w = WeightImport::write(databasePath, table, mapping, today, false);
    if (w.refused) {
        printProblems(w.plan.problems);
        print(stderr,
              QStringLiteral("%1 of %2 problems. Nothing was written.")
                  .arg(w.plan.lines - w.plan.goodLines)
                  .arg(w.plan.lines == 1 ? QStringLiteral("1 line has")
                                         : QStringLiteral("%1 lines have").arg(w.plan.lines)));
        return 2;
    }
    if (!w.ok) {
        print(stderr, QStringLiteral("Nothing was written: %1").arg(w.error));
        return 3;
    }
    print(stdout, QStringLiteral("Brought in %1 of %2.")
                      .arg(ImportValues::counted(w.weighings, "weighing", "weighings"),
                           ImportValues::counted(w.plan.animals, "animal", "animals")));
    return 0;
}

int importCsv(const QStringList& args)
{
    const bool weights = args[1] == QLatin1String("--weights");
    QStringList rest = args.mid(2);
    const bool dryRun = rest.removeAll(QStringLiteral("--dry-run")) > 0;
    const bool addNew = !weights && rest.removeAll(QStringLiteral("--add-new")) > 0;
    if (rest.size() != 2 || rest[0].startsWith(QLatin1String("--")) ||
        rest[1].startsWith(QLatin1String("--"))) {
        usage();
        return 1;
    }
    const QString file = rest[0];
    const CsvReader::Result read = CsvReader::readFile(file);
    if (!read.ok) {
        print(stderr, read.error);
        return 2;
    }
    const Database::Result opened = Database::open(rest[1]);
    if (!opened.ok) {
        print(stderr, opened.message);
        return 3;
    }
    if (opened.readOnly && !dryRun) {
        print(stderr, opened.readOnlyMessage);
        return 3;
    }
    const QString databasePath = Database::currentPath();
    const int code = weights ? importWeights(read.table, file, databasePath, dryRun)
                             : importAnimals(read.table, databasePath, dryRun, addNew);
    Database::close();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 2 &&
        (args[1] == QLatin1String("--csv") || args[1] == QLatin1String("--weights")))
        return importCsv(args);
    if (args.size() != 3) {
        usage();
        return 1;
    }
    const QString oldFile = args[1];
    const QString dataFolder = args[2];

    const LegacyImport::Check check = LegacyImport::checkFile(oldFile);
    if (!check.ok) {
        print(stderr, check.error);
        return 2;
    }
    const QString database = Database::pathFor(dataFolder);
    const QString folder = QFileInfo(database).absolutePath();
    QLockFile lock(database + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    // Folders made for the new herd go again when nothing is brought in.
    QStringList made;
    for (QString f = folder; !QFileInfo::exists(f); f = QFileInfo(f).absolutePath())
        made << f;
    auto giveUp = [&](const QString& why, int code) {
        print(stderr, why);
        if (lock.isLocked())
            lock.unlock();
        for (const QString& f : std::as_const(made))
            QDir().rmdir(f); // only when empty
        return code;
    };
    if (!QDir().mkpath(folder))
        return giveUp(QStringLiteral("The folder %1 cannot be created.")
                          .arg(QDir::toNativeSeparators(folder)),
                      3);
    // Not under a running Ranchly: the herd's lock is held while the new
    // herd is built, so what an earlier run left beside it can go.
    if (!Database::tryLockHerd(lock)) {
        qint64 pid = 0;
        QString host, appName;
        lock.getLockInfo(&pid, &host, &appName);
        return giveUp(QStringLiteral("The herd %1 is open in Ranchly (process %2); nothing was "
                                     "brought in. Close it there, then try again.")
                          .arg(QDir::toNativeSeparators(database))
                          .arg(pid),
                      3);
    }
    DatabaseFiles::removeLeftovers(database, QStringLiteral("new"));

    int lastPercent = -1;
    auto progress = [&](qint64 done, qint64 total) {
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        if (percent / 10 != lastPercent / 10) {
            std::fprintf(stderr, "%d%%\n", percent);
            lastPercent = percent;
        }
        return true;
    };
    const QString temp = DatabaseFiles::temporaryNameBeside(database, QStringLiteral("new"));
    const LegacyImport::Outcome imported = LegacyImport::build(oldFile, temp, progress);
    if (!imported.ok)
        return giveUp(imported.error,
                      imported.failure == LegacyImport::Outcome::Failure::OldFile ? 2 : 3);
    // Put in place under the herd's lock (taken again there) and an exclusive
    // lock on the file: refused while a Ranchly or another program holds the herd.
    lock.unlock();
    const DatabaseFiles::Outcome placed = DatabaseFiles::putInPlace(temp, database);
    if (!placed.ok)
        return giveUp(placed.error, 3);
    print(stdout, QStringLiteral("Brought in %1 into %2:")
                      .arg(QDir::toNativeSeparators(oldFile), QDir::toNativeSeparators(database)));
    print(stdout, LegacyImport::summary(imported));
    if (!placed.keptCopy.isEmpty())
        print(stdout, QStringLiteral("The database it replaced was kept as %1.")
                          .arg(QDir::toNativeSeparators(placed.keptCopy)));
    return 0;
}
