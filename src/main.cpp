#include "app/startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ranchly"));
    QApplication::setOrganizationName(QStringLiteral("Ranchly"));
    if (!startProgram())
        return 1;
    return app.exec();
}
