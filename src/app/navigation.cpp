/*
 * Holds the list of navigation items and turns an item's key into a function that opens the
 * matching window or report. actionFor asks the report catalogue first and then looks in its own
 * table of windows. Looking up a key opens nothing; the window is built when the returned function
 * is called with the home screen as parent. A key that neither source knows gives an empty
 * function, which callers must test before calling.
 */
#include "navigation.h"

#include "events/frmEditEvents.h"
#include "events/frmWeanCattle.h"
#include "events/frmWorkedCattle.h"
#include "lists/frmEditViewCattle.h"
#include "lists/frmRelocateCattle.h"
#include "lists/frmRemoveNew.h"
#include "register/frmAddBorn.h"
#include "reports/core/reportcatalog.h"
#include "reports/frmanimaldetailselect.h"
#include "reports/frmdate.h"
#include "reports/reportlauncher.h"
#include "setup/frmBreed.h"
#include "setup/frmFarmConfig.h"
#include "setup/frmMedical.h"
#include "setup/frmPasture.h"
#include "widgets/windowopener.h"

#include "db/appcontext.h"

#include <QHash>

namespace Navigation {

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Items of one group stand together. Captions may repeat, as "Herd Check" does under two
// groups, so an item is identified by its key. A new item also needs an entry behind actionFor and
// a look in the icon table.
const QVector<Item>& items()
{
    static const QVector<Item> list = {
        {"Cattle", "Add", "AddCatt"},
        {"Cattle", "Remove", "RemoveCatt"},
        {"Cattle", "Relocate", "RelocateCatt"},
        {"Cattle", "Work", "WorkCattle"},
        {"Cattle", "Wean", "Wean"},
        {"Cattle", "Edit Animals", "EditViewCattle"},
        {"Cattle", "Edit Events", "EditEvents"},
        {"Cattle", "Animal Inquiry", "AD"},
        {"Cow/Calf Reports", "Cow / Calf ", "CowCalf"},
        {"Cow/Calf Reports", "Cow Performance", "CowPerformance"},
        {"Cow/Calf Reports", "Calf Production", "CalfHistory"},
        {"Cow/Calf Reports", "Weaning", "WeaningReport"},
        {"Cow/Calf Reports", "Calving Season", "CalfStats"},
        {"Cow/Calf Reports", "Field Report", "Field"},
        {"Cow/Calf Reports", "Heifer Replacement", "heifer"},
        {"General Reports", "Location Summary", "PastureOverview"},
        {"General Reports", "Location Detail", "HerdDetail"},
        {"General Reports", "Farm Financial", "FarmFinancial"},
        {"General Reports", "Animal Detail", "AnimalDetailRep"},
        {"General Reports", "Sold", "SoldReport"},
        {"General Reports", "Died", "DiedReport"},
        {"General Reports", "Events by Location", "AnimalEventHistory"},
        {"General Reports", "Events by Type", "EventsbyType"},
        {"General Reports", "Herd Health", "bqa"},
        {"General Reports", "In Withdrawal", "Withdrawal"},
        {"General Reports", "Year-End Head Count", "HeadCount"},
        {"General Reports", "Herd Check", "HerdCheck"},
        {"Setup", "Address", "FarmConfiguration"},
        {"Setup", "Location Configuration", "PastureConfiguration"},
        {"Setup", "Breed Configuration", "BreedConfig"},
        {"Setup", "Event Configuration", "MedicalMiscConfig"},
        {"Setup", "Herd Check", "HerdCheckSetup"},
    };
    return list;
}

// A report item runs its report, or first asks for its parameters.
static Action reportAction(const QString& key)
{
    const ReportCatalog::Entry* entry = ReportCatalog::forKey(key);
    // Unknown and unavailable reports are treated alike; actionFor then goes on to its own table.
    if (!entry || !entry->available)
        return {};
    if (entry->selector > 0) {
        // Copied out so that the function returned holds its own value and does not depend on the
        // catalogue entry later.
        const int selector = entry->selector;
        return [selector](QWidget* home) {
            // The selector reaches the dialog through the shared AppContext and not as an
            // argument, so it is stored before the dialog is built. It is set on each run, because
            // another report may have changed it in between.
            AppContext::instance().reportSelector = selector;
            frmdate dlg(home);
            WindowOpener::exec(&dlg);
        };
    }
    const QString file = entry->file;
    const QString title = entry->title;
    // Reports without a selector need no dialog first and run at once, with copies of the file and
    // title.
    return [file, title](QWidget* home) { ReportLauncher::run(file, title, home); };
}

// The returned function is a copy, so callers may keep it. Since reports are tried first, a key
// present in both places would run the report and its table entry would be ignored.
Action actionFor(const QString& key)
{
    if (Action report = reportAction(key))
        return report;
    // One line per window that exists: key -> how to open it over the home screen.
    static const QHash<QString, Action> actions = {
        {"AddCatt",
         [](QWidget* home) {
             // Each window is a local object with home as parent. It is destroyed when the
             // function returns, before home, so the parent does not delete it a second time.
             frmAddBorn dlg(home);
             if (dlg.isLoaded())
                 WindowOpener::exec(&dlg);
         }},
        {"EditEvents",
         [](QWidget* home) {
             frmEditEvents w(home);
             WindowOpener::exec(&w);
         }},
        {"EditViewCattle",
         [](QWidget* home) {
             // Windows that offer isLoaded are asked before they are run; when it is false the
             // function ends without opening anything.
             frmEditViewCattle w(home);
             if (w.isLoaded())
                 WindowOpener::exec(&w);
         }},
        {"RemoveCatt",
         [](QWidget* home) {
             frmRemoveNew w(home);
             if (w.isLoaded())
                 WindowOpener::exec(&w);
         }},
        {"RelocateCatt",
         [](QWidget* home) {
             frmRelocateCattle w(home);
             if (w.isLoaded())
                 WindowOpener::exec(&w);
         }},
        {"WorkCattle",
         [](QWidget* home) {
             frmWorkedCattle w(home);
             WindowOpener::exec(&w);
         }},
        {"Wean",
         [](QWidget* home) {
             frmWeanCattle w(home);
             WindowOpener::exec(&w);
         }},
        {"AD",
         [](QWidget* home) {
             // The handler captures this local window by reference. That holds because the
             // connection ends with the window, and the report is opened over it while exec is
             // still running.
             frmanimaldetailselect w(home);
             // A double click on an animal runs its detail report over the grid.
             QObject::connect(&w, &frmanimaldetailselect::animalReportRequested, &w, [&w] {
                 ReportLauncher::run(ReportCatalog::AnimalGridFile,
                                     ReportCatalog::AnimalDetailTitle, &w);
             });
             WindowOpener::exec(&w);
         }},
        {"FarmConfiguration",
         [](QWidget* home) {
             frmFarmConfig w(home);
             WindowOpener::exec(&w);
         }},
        {"PastureConfiguration",
         [](QWidget* home) {
             frmPasture w(home);
             WindowOpener::exec(&w);
         }},
        {"BreedConfig",
         [](QWidget* home) {
             frmBreed w(home);
             WindowOpener::exec(&w);
         }},
        {"MedicalMiscConfig",
         [](QWidget* home) {
             frmMedical w(home);
             WindowOpener::exec(&w);
         }},
    };
    // A missing key yields a default-constructed, empty function. The comparison is exact, so
    // "wean" does not find "Wean".
    return actions.value(key);
}

} // namespace Navigation
