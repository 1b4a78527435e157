/*
 * Turns a relative report path into a loaded definition and a modal preview, and reports the
 * outcome in the return value. Control runs one way: locate, load, start the preview, then show
 * it. A failure at loading or starting ends in a message box instead, and in both cases the home
 * screen is told to reload unless the database file itself refused.
 */
#include "reportlauncher.h"

#include "db/appcontext.h"
#include "db/dberror.h"
#include "reportpreview.h"
#include "reports/core/reportfiles.h"
#include "widgets/messageservice.h"
#include "widgets/waitcursor.h"
#include "widgets/windowopener.h"

#include <QApplication>
#include <QFileInfo>

namespace ReportLauncher {

QString locate(const QString& relativeFile)
{
    return ReportFiles::find(AppContext::instance().programFolder(), relativeFile);
}

bool run(const QString& relativeFile, const QString& windowTitle, QWidget* parent)
{
    // Released on both branches before a message or the preview opens, so the hourglass does not
    // stay up while the user reads.
    WaitCursor wait;
    const QString path = locate(relativeFile);
    const Report::Loaded loaded = Report::load(path);
    bool shown = false;
    bool fileProblem = false;
    if (!loaded.ok) {
        wait.release();
        MessageService::inform(loaded.error, QStringLiteral("Ranchly - %1").arg(windowTitle),
                               MessageService::Critical, parent);
    } else {
        ReportPreview preview(loaded.definition, windowTitle, parent);
        QString error;
        const bool started = preview.start(&error);
        wait.release();
        // A start that fails with an empty error shows neither message nor preview; run then just
        // returns false.
        if (!started && !error.isEmpty()) {
            fileProblem = DbError::fileProblemOf(error) != DbError::FileProblem::None;
            MessageService::inform(DbError::failedText(QStringLiteral("The report file %1 could "
                                                                      "not be run")
                                                           .arg(QFileInfo(path).fileName()),
                                                       error),
                                   QStringLiteral("Ranchly - %1").arg(windowTitle),
                                   MessageService::Critical, parent);
        } else if (started) {
            shown = true;
            WindowOpener::exec(&preview);
        }
    }
    // The home screen reloads after a report, but not after one refused for
    // the whole file (a lock, say): the reload would only meet the same refusal.
    if (!fileProblem)
        AppContext::instance().notifier().herdChanged();
    return shown;
}

} // namespace ReportLauncher
