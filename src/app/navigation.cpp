#include "navigation.h"

#include "lists/frmEditViewCattle.h"
#include "lists/frmRelocateCattle.h"
#include "lists/frmRemoveNew.h"
#include "register/frmAddBorn.h"
#include "setup/frmBreed.h"
#include "setup/frmFarmConfig.h"
#include "setup/frmMedical.h"
#include "setup/frmPasture.h"
#include "widgets/windowopener.h"

#include <QHash>

namespace Navigation {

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
        {"Setup", "Address", "FarmConfiguration"},
        {"Setup", "Location Configuration", "PastureConfiguration"},
        {"Setup", "Breed Configuration", "BreedConfig"},
        {"Setup", "Event Configuration", "MedicalMiscConfig"},
    };
    return list;
}

Action actionFor(const QString& key)
{
    // One line per window that exists: key -> how to open it over the home screen.
    static const QHash<QString, Action> actions = {
        {"AddCatt",
         [](QWidget* home) {
             frmAddBorn dlg(home);
             if (dlg.isLoaded())
                 WindowOpener::exec(&dlg);
         }},
        {"EditViewCattle",
         [](QWidget* home) {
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
    return actions.value(key);
}

} // namespace Navigation
