#pragma once

#include <QString>
#include <QVector>

// Every report the program runs: the navigation key or dialog selector that
// starts it, its file (relative to the program folder) and its window title.
namespace ReportCatalog {

struct Entry {
    QString key;           // navigation key ("PastureOverview"), or the menu's name
    int selector = 0;      // 1 to 9 when the parameters dialog asks first, else 0
    QString file;          // "\REPORTS\Herd Summary.rpt"
    QString title;         // the preview window's title
    bool available = true; // false: the navigation item stays disabled
};

const QVector<Entry>& all();
// Null when none matches (keys match exactly, as the navigation bar's do).
const Entry* forKey(const QString& key);
const Entry* forSelector(int selector);

// The parameters dialog's selectors that ask for a date range, and the ones
// whose From may not be later than To.
bool asksDateRange(int selector);
bool checksDateOrder(int selector);
bool asksAnimal(int selector);
// The withdrawal report asks for one day, kept as both ends of the date range.
bool asksOneDate(int selector);

// The data export of the File menu and the animal grid's double click.
inline const QString ExportFile = QStringLiteral("\\REPORTS\\Export.rpt");
inline const QString ExportTitle = QStringLiteral("Export Ranchly Data");
inline const QString AnimalGridFile = QStringLiteral("\\reports\\animalid.rpt");
inline const QString AnimalDetailTitle = QStringLiteral("Animal Detail Report");

} // namespace ReportCatalog
