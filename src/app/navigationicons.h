#pragma once

#include <QIcon>
#include <QString>

// The navigation bar's icon for an item key, drawn in code.
QIcon navigationIcon(const QString& key);
