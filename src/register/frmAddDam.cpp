#include "frmAddDam.h"

#include "register/core/parentcandidates.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/windowopener.h"

frmAddDam::frmAddDam(QWidget* parent)
    : ParentPicker(QStringLiteral("frmAddDam"), QStringLiteral("lvDam"),
                   AppContext::instance().chosenDam, parent)
{
    setWindowTitle(QStringLiteral("Select Dam"));
    list()->setAccessibleName(QStringLiteral("Dams"));

    // BuildDamSire
    CheckedCattleList* lv = list();
    lv->setColumns({{QStringLiteral("Tag"), ListColumn::Text, lv->twips(900)},
                    {QStringLiteral("Id"), ListColumn::Text, lv->twips(700)},
                    {QStringLiteral("Description"), ListColumn::Text, lv->twips(4600)},
                    {QStringLiteral("DOB"), ListColumn::Date, lv->twips(1300)}});
    lv->setMinimumSize(lv->twips(7800), lv->twips(4000));

    finishLoad(BuildSire());
}

bool frmAddDam::BuildSire()
{
    list()->setEnabled(true);
    return list()->fillOrReport(ParentCandidates::dams());
}

ParentChoice frmAddDam::choose(QWidget* parent)
{
    frmAddDam picker(parent);
    if (picker.isLoaded())
        WindowOpener::exec(&picker);
    else
        picker.reject();
    return AppContext::instance().chosenDam;
}
