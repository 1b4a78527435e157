/*
 * Sets up the editor for event types. Beyond a name and a description it gives LookupEditor texts
 * for a third box, which goes with the table's WithdrawalDays field.
 */
#include "frmMedical.h"

static LookupEditor::Texts medicalTexts()
{
    LookupEditor::Texts t;
    t.objectName = QStringLiteral("frmMedical");
    t.windowTitle = QStringLiteral("Event Configuration");
    t.title = QStringLiteral("Event Configuration");
    t.nameHeader = QStringLiteral("Event Name");
    t.descHeader = QStringLiteral("Event Description");
    t.nameLabel = QStringLiteral("Event &Name");
    t.descLabel = QStringLiteral("Event Descri&ption");
    t.descLimit = 255;
    // Gives a box of several lines, in which Enter starts a new line.
    t.multiLineDesc = true;
    t.emptyName = QStringLiteral("Please Input a Event Name");
    t.emptyDesc = QStringLiteral("Please Input a Event Description");
    t.deleteQuestion = QStringLiteral("Are you sure you want to delete this event type?");
    t.inUse = QStringLiteral("This Event cannot be deleted, it is in use.");
    t.deleted = QStringLiteral("Event Deleted");
    t.deletedTitle = QStringLiteral("Ranchly - Deleted Event");
    // Days before a treated animal may go to slaughter; empty for none.
    t.extraHeader = QStringLiteral("Withdrawal (days)");
    // A label that is not empty is what makes LookupEditor build the third column and box.
    t.extraLabel = QStringLiteral("Meat &Withdrawal (days)");
    t.extraObjectName = QStringLiteral("txtWithdrawal");
    // Three digits allow 0 to 999.
    t.extraDigits = 3;
    return t;
}

frmMedical::frmMedical(QWidget* parent)
    : LookupEditor(LookupTables::eventType(), medicalTexts(), parent)
{}
