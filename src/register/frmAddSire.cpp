#include "frmAddSire.h"

#include "widgets/checkedcattlelist.h"
#include "widgets/windowopener.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Sires are the three bull types: Bull, Leased Bull, AI Bull.
const QString ActiveSires = QStringLiteral(
    "SELECT AnimalHeader.TypeCode, AnimalHeader.*, Type.TypeDesc AS Type "
    "FROM Type INNER JOIN AnimalHeader ON Type.TypeId = AnimalHeader.TypeCode "
    "WHERE (AnimalHeader.TypeCode = 2 OR AnimalHeader.TypeCode = 10 OR AnimalHeader.TypeCode = 11) "
    "AND AnimalHeader.SoldCheckbox = 0 AND AnimalHeader.DiedCheckBox = 0 "
    "ORDER BY AnimalHeader.Tag COLLATE NOCASE, AnimalHeader.AnimalId");
const QString AllSires = QStringLiteral(
    "SELECT AnimalHeader.TypeCode, AnimalHeader.*, Type.TypeDesc AS Type "
    "FROM Type INNER JOIN AnimalHeader ON Type.TypeId = AnimalHeader.TypeCode "
    "WHERE (AnimalHeader.TypeCode = 2 OR AnimalHeader.TypeCode = 10 OR AnimalHeader.TypeCode = 11) "
    "ORDER BY AnimalHeader.Tag COLLATE NOCASE, AnimalHeader.AnimalId");
} // namespace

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

    BuildSire();
    finishLoad();
}

void frmAddSire::BuildSire()
{
    list()->setEnabled(true);
    list()->fill(m_all->isChecked() ? AllSires : ActiveSires, {},
                 {QStringLiteral("Tag"), QStringLiteral("AnimalId"), QStringLiteral("Description"),
                  QStringLiteral("DOB"), QStringLiteral("SoldDate"), QStringLiteral("DateDied")});
}

ParentChoice frmAddSire::choose(QWidget* parent)
{
    frmAddSire picker(parent);
    WindowOpener::exec(&picker);
    return AppContext::instance().chosenSire;
}
