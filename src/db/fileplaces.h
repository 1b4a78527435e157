#pragma once

#include <QString>

// Where this run keeps the herd and finds its reports and help pages.
//
// A portable program (a build folder, or a folder the user copied) keeps everything beside
// the program file; it is marked by a `databases` folder or the marker file beside it. An
// installed program (for example in /usr/bin, even when its folder is writable for root)
// keeps the herd in the user's data folder and reads reports and help from ../share/ranchly.
// A data folder given through RANCHLY_DATA_DIR always holds the herd.
struct FilePlaces {
    bool portable = false;
    QString dataFolder;    // holds databases/Ranchly.mdb; empty when no place is known
    QString reportsFolder; // the REPORTS folder
    QString helpFolder;    // the help pages, index.html first
};

namespace FilePlacesRule {

// The file the build puts beside the program to mark its folder as portable.
inline const QString portableMarker = QStringLiteral("ranchly.portable");

bool isPortableFolder(const QString& programFolder);

// The decision itself, on plain values: dataDirOverride is RANCHLY_DATA_DIR (empty when
// unset), userDataFolder the user's data folder for this program.
FilePlaces decide(const QString& programFolder, const QString& dataDirOverride,
                  const QString& userDataFolder);

// The decision for this run: reads RANCHLY_DATA_DIR and the user's data folder
// (QStandardPaths::AppDataLocation, e.g. ~/.local/share/Ranchly).
FilePlaces forProgramFolder(const QString& programFolder);

} // namespace FilePlacesRule
