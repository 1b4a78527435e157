/*
 * Holds a fixed table of reports, each with a key, a selector number, a path and a title, and
 * finds entries in it by key or by selector. The functions at the end tell from the selector alone
 * which input a report asks for; they do not read the table, so a change of selector numbers has
 * to be made in both places.
 */
#include "reportcatalog.h"

namespace ReportCatalog {

const QVector<Entry>& all()
{
    // Built on the first call and kept until the program ends, so the pointers that forKey and
    // forSelector return stay valid and must not be deleted.
    static const QVector<Entry> entries = {
        {"CowCalf", 0, "\\REPORTS\\CowCalf.rpt", "Pasture Detail Report"},
        {"CowPerformance", 0, "\\REPORTS\\cowperformance.rpt", "Cow Performance Report"},
        {"WeaningReport", 0, "\\REPORTS\\Weaning Report.rpt", "Calf Weaning Report"},
        {"CalfStats", 0, "\\REPORTS\\CalvingSeason.rpt", "Calf Statistics Report"},
        {"Field", 0, "\\REPORTS\\Field Report.rpt", "Cow Calf Field Report"},
        {"heifer", 0, "\\REPORTS\\Heifer Replacement.rpt", "Heifer Replacement Report"},
        {"PastureOverview", 0, "\\REPORTS\\Herd Summary.rpt", "Farm Summary Report"},
        {"HerdDetail", 0, "\\REPORTS\\Herd Detail.rpt", "Pasture Detail Report"},
        {"bqa", 0, "\\REPORTS\\HerdHealth.rpt", "Herd Health"},
        {"AnimalEventHistory", 1, "\\REPORTS\\AnimalEventReport.rpt", "Events by Pasture"},
        {"FarmFinancial", 2, "\\REPORTS\\Financial.rpt", "Farm Financial Report"},
        {"CalfHistory", 3, "\\REPORTS\\calfhist.rpt", "Calf History Report"},
        {"SoldReport", 4, "\\REPORTS\\Sold.rpt", "Sold Report"},
        {"DiedReport", 5, "\\REPORTS\\Died.rpt", "Died Report"},
        {"AnimalDetailRep", 6, "\\REPORTS\\animalid.rpt", "Animal Detail Report"},
        {"EventsbyType", 7, "\\REPORTS\\Events.rpt", "Event by Type"},
        {"Withdrawal", 8, "\\REPORTS\\Withdrawal.rpt", "Animals in Withdrawal"},
        {"HeadCount", 9, "\\REPORTS\\Head Count.rpt", "Year-End Head Count"},
        {"HerdCheck", 0, "\\REPORTS\\Herd Check.rpt", "Herd Check"},
        {"HerdCheckSetup", 0, "\\REPORTS\\Herd Check.rpt", "Herd Check"},
    };
    return entries;
}

const Entry* forKey(const QString& key)
{
    // The comparison is case-sensitive: "heifer" is found, "Heifer" is not.
    for (const Entry& e : all())
        if (e.key == key)
            return &e;
    return nullptr;
}

const Entry* forSelector(int selector)
{
    // Selector 0 is shared by many entries, so a search for it would just return the first of
    // them; those reports are reached by key.
    if (selector < 1)
        return nullptr;
    for (const Entry& e : all())
        if (e.selector == selector)
            return &e;
    return nullptr;
}

bool asksDateRange(int selector)
{
    return (selector >= 1 && selector <= 5) || selector == 7 || selector == 9;
}

bool checksDateOrder(int selector)
{
    // The same selectors as in asksDateRange except 7, which asks for a range but gives false
    // here.
    return (selector >= 1 && selector <= 5) || selector == 9;
}

bool asksOneDate(int selector)
{
    return selector == 8;
}

bool asksAnimal(int selector)
{
    return selector == 6;
}

} // namespace ReportCatalog
