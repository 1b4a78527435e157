/*
 * Works out the data, reports and help folders from the program's folder, the environment and the
 * user's data folder. forProgramFolder gathers these inputs and decide applies the rule, looking
 * at the disk just to see whether the folder is portable. Nothing is created here.
 */
#include "fileplaces.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace FilePlacesRule {

// Either mark is enough, but its kind counts: a plain file named "databases" does not make the
// folder portable.
bool isPortableFolder(const QString& programFolder)
{
    const QDir dir(programFolder);
    return QFileInfo(dir.filePath(QStringLiteral("databases"))).isDir() ||
           QFileInfo(dir.filePath(portableMarker)).isFile();
}

FilePlaces decide(const QString& programFolder, const QString& dataDirOverride,
                  const QString& userDataFolder)
{
    FilePlaces places;
    const QDir program(programFolder);
    places.portable = isPortableFolder(programFolder);
    if (places.portable) {
        places.dataFolder = QDir::cleanPath(program.absolutePath());
        places.reportsFolder = QDir::cleanPath(program.absoluteFilePath(QStringLiteral("REPORTS")));
        places.helpFolder = QDir::cleanPath(program.absoluteFilePath(QStringLiteral("help")));
    } else {
        // Relative to the program, so an unpacked package works from any prefix.
        const QString share =
            QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/ranchly")));
        // An empty folder is passed on as empty, meaning that no place is known.
        places.dataFolder = userDataFolder.isEmpty() ? QString() : QDir::cleanPath(userDataFolder);
        places.reportsFolder = share + QStringLiteral("/REPORTS");
        places.helpFolder = share + QStringLiteral("/help");
    }
    // Comes last so that it wins over both branches; reports and help stay where they were. A
    // relative path is taken from the current working folder.
    if (!dataDirOverride.isEmpty())
        places.dataFolder = QDir::cleanPath(QFileInfo(dataDirOverride).absoluteFilePath());
    return places;
}

FilePlaces forProgramFolder(const QString& programFolder)
{
    return decide(programFolder, qEnvironmentVariable("RANCHLY_DATA_DIR"),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

} // namespace FilePlacesRule
