// ranchly-import <old.mdb> <data folder>
// Brings a herd database of the older Windows program into a new Ranchly
// database at <data folder>/databases/Ranchly.mdb. A database already there
// is kept beside it as Ranchly.mdb.before-restore-<date and time>.
//
// Exit codes: 0 brought in; 1 wrong arguments; 2 the old file was refused
// (not a herd database, Jet 3, damaged or cut short); 3 the new database
// could not be written or put in place.
#include "db/database.h"
#include "maintenance/core/databasefiles.h"
#include "maintenance/core/legacyimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        print(stderr, QStringLiteral("usage: ranchly-import <old.mdb> <data folder>"));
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
    if (!QDir().mkpath(QFileInfo(database).absolutePath())) {
        print(stderr, QStringLiteral("The folder %1 cannot be created.")
                          .arg(QDir::toNativeSeparators(QFileInfo(database).absolutePath())));
        return 3;
    }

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
    if (!imported.ok) {
        print(stderr, imported.error);
        return imported.failure == LegacyImport::Outcome::Failure::OldFile ? 2 : 3;
    }
    const DatabaseFiles::Outcome placed = DatabaseFiles::putInPlace(temp, database);
    if (!placed.ok) {
        print(stderr, placed.error);
        return 3;
    }
    print(stdout, QStringLiteral("Brought in %1 into %2:")
                      .arg(QDir::toNativeSeparators(oldFile), QDir::toNativeSeparators(database)));
    print(stdout, LegacyImport::summary(imported));
    if (!placed.keptCopy.isEmpty())
        print(stdout, QStringLiteral("The database it replaced was kept as %1.")
                          .arg(QDir::toNativeSeparators(placed.keptCopy)));
    return 0;
}
