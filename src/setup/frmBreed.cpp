/*
 * Sets up the editor for breeds by handing the breed table and this window's texts to
 * LookupEditor, which does the listing, editing and deleting.
 */
#include "frmBreed.h"

static LookupEditor::Texts breedTexts()
{
    LookupEditor::Texts t;
    t.objectName = QStringLiteral("frmBreed");
    t.windowTitle = QStringLiteral("Breed Configuration");
    t.title = QStringLiteral("Breed Configuration");
    t.nameHeader = QStringLiteral("BreedName");
    t.descHeader = QStringLiteral("BreedDesc");
    t.nameLabel = QStringLiteral("Breed &Name");
    t.descLabel = QStringLiteral("Breed Descri&ption");
    // The most characters the description box takes; LookupEditor passes it to LimitedText.
    t.descLimit = 50;
    t.emptyName = QStringLiteral("Please Input a Breed Name");
    t.emptyDesc = QStringLiteral("Please Input a Breed Description");
    t.deleteQuestion = QStringLiteral("Are you sure you want to delete this Breed type?");
    t.inUse = QStringLiteral("This Breed cannot be deleted, it is in use.");
    // Shown only after the row has really been deleted, with deletedTitle as the caption.
    t.deleted = QStringLiteral("Breed Deleted");
    t.deletedTitle = QStringLiteral("Database Update");
    return t;
}

frmBreed::frmBreed(QWidget* parent) : LookupEditor(LookupTables::breed(), breedTexts(), parent) {}
