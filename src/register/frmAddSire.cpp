#include "frmAddSire.h"

#include "register/core/parentcandidates.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/windowopener.h"

#include <QRadioButton>
#include <QVBoxLayout>

frmAddSire::frmAddSire(QWidget* parent)
    : ParentPicker(QStringLiteral("frmAddSire"), QStringLiteral("lvSire"),
                   AppContext::instance().chosenSire, parent)
{
    setWindowTitle(QStringLiteral("Select Sire"));
    list()->setAccessibleName(QStringLiteral("Sires"));

    // BuildDamSire
    CheckedCattleList* lv = list();
    lv->setColumns({{QStringLiteral("Tag"), ListColumn::Text, lv->twips(900)},
                    {QStringLiteral("Id"), ListColumn::Text, lv->twips(700)},
                    {QStringLiteral("Description"), ListColumn::Text, lv->twips(3000)},
                    {QStringLiteral("DOB"), ListColumn::Date, lv->twips(1300)},
                    {QStringLiteral("Sold"), ListColumn::Date, lv->twips(1300)},
                    {QStringLiteral("Died"), ListColumn::Date, lv->twips(1300)}});
    lv->setMinimumSize(lv->twips(8800), lv->twips(4000));

    m_active = new QRadioButton(QStringLiteral("Only show active Sires"), this);
    m_active->setObjectName(QStringLiteral("optActive"));
    m_all = new QRadioButton(QStringLiteral("Show all Sires (dead and sold)"), this);
    m_all->setObjectName(QStringLiteral("optAll"));
    m_active->setChecked(true);
    extrasLayout()->addWidget(m_active);
    extrasLayout()->addWidget(m_all);
    connect(m_active, &QRadioButton::clicked, this, &frmAddSire::BuildSire);
    connect(m_all, &QRadioButton::clicked, this, &frmAddSire::BuildSire);

    finishLoad(BuildSire());
}

bool frmAddSire::BuildSire()
{
    list()->setEnabled(true);
    return list()->fillOrReport(ParentCandidates::sires(m_all->isChecked()));
}

ParentChoice frmAddSire::choose(QWidget* parent)
{
    frmAddSire picker(parent);
    if (picker.isLoaded())
        WindowOpener::exec(&picker);
    else
        picker.reject();
    return AppContext::instance().chosenSire;
}
