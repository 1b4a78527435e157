#include "reportlauncher.h"

#include "db/appcontext.h"
#include "reportpreview.h"
#include "reports/core/reportfiles.h"
#include "widgets/messageservice.h"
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
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString path = locate(relativeFile);
    const Report::Loaded loaded = Report::load(path);
    bool shown = false;
    if (!loaded.ok) {
        QApplication::restoreOverrideCursor();
        MessageService::inform(loaded.error, QStringLiteral("Ranchly - %1").arg(windowTitle),
                               MessageService::Critical, parent);
    } else {
        ReportPreview preview(loaded.definition, windowTitle, parent);
        QString error;
        const bool started = preview.start(&error);
        QApplication::restoreOverrideCursor();
        if (!started && !error.isEmpty()) {
            MessageService::inform(QStringLiteral("The report file %1 could not be run: %2")
                                       .arg(QFileInfo(path).fileName(), error),
                                   QStringLiteral("Ranchly - %1").arg(windowTitle),
                                   MessageService::Critical, parent);
        } else if (started) {
            shown = true;
            WindowOpener::exec(&preview);
        }
    }
    AppContext::instance().notifier().herdChanged();
    // Whatever pointer was pushed on the way, the arrow is back.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    return shown;
}

} // namespace ReportLauncher
