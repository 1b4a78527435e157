#include "appcontext.h"

#include <QCoreApplication>
#include <QDir>

AppContext& AppContext::instance()
{
    static AppContext context;
    return context;
}

QString AppContext::programFolder()
{
    if (m_programFolder.isEmpty())
        m_programFolder = QDir::cleanPath(QCoreApplication::applicationDirPath());
    return m_programFolder;
}

void AppContext::setProgramFolder(const QString& folder)
{
    m_programFolder = QDir::cleanPath(folder);
}

QString AppContext::dataFolder()
{
    if (m_dataFolder.isEmpty()) {
        const QString env = qEnvironmentVariable("RANCHLY_DATA_DIR");
        m_dataFolder = env.isEmpty() ? programFolder() : QDir::cleanPath(env);
    }
    return m_dataFolder;
}

void AppContext::setDataFolder(const QString& folder)
{
    m_dataFolder = QDir::cleanPath(folder);
}

void AppContext::reset()
{
    reportSelector = 0;
    selectedAnimalId = NoAnimal;
    scrollToAnimal = NoAnimal;
    chosenSire.clear();
    chosenDam.clear();
}
