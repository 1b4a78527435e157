#pragma once

#include <QString>
#include <QVector>
#include <functional>

class QWidget;

// The home screen's navigation items and what each key opens.
namespace Navigation {

struct Item {
    QString group;
    QString caption;
    QString key;
};

// Every item, in display order.
const QVector<Item>& items();

using Action = std::function<void(QWidget* home)>;

// The action of a key (exact, case-sensitive), or an empty function when the
// key is unknown or its window is not part of the program yet.
Action actionFor(const QString& key);

} // namespace Navigation
