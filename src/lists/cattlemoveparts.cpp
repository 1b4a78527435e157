/*
 * Supports a batch window before, during and after its write: it reads the chosen location, shows
 * a wait cursor while the work runs, and words the message when the batch fails. The location step
 * also resets the application-wide animal marks, so it changes state beyond its two outputs.
 */
#include "cattlemoveparts.h"

#include "db/appcontext.h"
#include "widgets/focuscolour.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace CattleMoveParts {

void setUpLocationBox(QComboBox* box)
{
    HerdListParts::setUpChoiceBox(box);
}

// A file problem is tested first because it concerns no single animal; then a failed animal, then
// a general failure. With pastVerb "relocated" the text opens "The cattle were not relocated."
QString batchFailure(const QString& pastVerb, const CattleMoves::Outcome& outcome,
                     const CheckedCattleList* list)
{
    QString where;
    if (outcome.fileProblem != DbError::FileProblem::None) {
        where = DbError::fileProblemText(outcome.fileProblem, outcome.error);
    } else if (outcome.failedAnimal != 0) {
        const int row = list->findKey(outcome.failedAnimal);
        where = row >= 0 ? QStringLiteral(
                               "The animal with tag \"%1\" (AnimalID %2) could not be stored: %3.")
                               .arg(list->text(row, 0))
                               .arg(outcome.failedAnimal)
                               .arg(outcome.error)
                         : QStringLiteral("The animal with AnimalID %1 could not be stored: %2.")
                               .arg(outcome.failedAnimal)
                               .arg(outcome.error);
    } else {
        where = QStringLiteral("The database could not store the changes: %1.").arg(outcome.error);
    }
    // A file problem says already what to do (and to try again): once is enough.
    return QStringLiteral("The cattle were not %1.\n\n%2\n\nNothing was changed.%3")
        .arg(pastVerb, where,
             outcome.fileProblem != DbError::FileProblem::None
                 ? QString()
                 : QStringLiteral(" Please try again."));
}

// Qt stacks override cursors, so each object pushes one and its destructor pops one, on early
// returns too.
WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

bool takeChosenLocation(const QComboBox* box, int index, QString* name, qint64* id)
{
    // On false, the outputs and the marked animal stay as they were.
    if (index < 0 || box->currentText().isEmpty())
        return false;
    AppContext::instance().selectedAnimalId = AppContext::NoAnimal;
    AppContext::instance().scrollToAnimal = AppContext::NoAnimal;
    *name = box->currentText();
    *id = box->currentData().toLongLong();
    return true;
}

} // namespace CattleMoveParts
