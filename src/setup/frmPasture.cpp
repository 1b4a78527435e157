#include "frmPasture.h"

// The location editor. Names and descriptions take the apostrophe: every
// statement binds its values, so "O'Neil's Trap" is a safe name.
static LookupEditor::Texts pastureTexts()
{
    LookupEditor::Texts t;
    t.objectName = QStringLiteral("frmPasture");
    t.windowTitle = QStringLiteral("Location Configuration");
    t.nameHeader = QStringLiteral("Location Name");
    t.descHeader = QStringLiteral("Location Description");
    t.nameLabel = QStringLiteral("Location &Name");
    t.descLabel = QStringLiteral("Location Descri&ption");
    t.descLimit = 50;
    t.enterInDescToSave = true;
    t.emptyName = QStringLiteral("Please Input a Location Name");
    t.emptyDesc = QStringLiteral("Please Input a Location Description");
    t.deleteQuestion = QStringLiteral("Are you sure you want to delete this location?");
    t.inUse = QStringLiteral("This Location cannot be deleted, it is in use.");
    t.deleted = QStringLiteral("Location Deleted");
    t.deletedTitle = QStringLiteral("Database Update");
    return t;
}

frmPasture::frmPasture(QWidget* parent)
    : LookupEditor(LookupTables::pasture(), pastureTexts(), parent)
{}
