/*
 * Gives the program's title and its version as three numbers or one text; the build must define
 * the RANCHLY_VERSION macros.
 */
#pragma once

#include <QString>

namespace Version {
inline constexpr int Major = RANCHLY_VERSION_MAJOR;
inline constexpr int Minor = RANCHLY_VERSION_MINOR;
inline constexpr int Revision = RANCHLY_VERSION_PATCH;
inline const QString ProgramTitle = QStringLiteral("Ranchly");
// "8.0.0"
inline QString number()
{
    return QStringLiteral("%1.%2.%3").arg(Major).arg(Minor).arg(Revision);
}
} // namespace Version
