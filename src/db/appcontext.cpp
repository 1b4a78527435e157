/*
 * Keeps one shared instance whose folders are worked out on first use and then remembered. The
 * program folder decides the places, which supply the reports and help folders, and the data
 * folder too unless one was set.
 */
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
    m_placesDecided = false;
}

const FilePlaces& AppContext::places()
{
    if (!m_placesDecided) {
        m_places = FilePlacesRule::forProgramFolder(programFolder());
        m_placesDecided = true;
    }
    return m_places;
}

QString AppContext::dataFolder()
{
    // Setting an empty data folder therefore returns to the decided one.
    return m_dataFolder.isEmpty() ? places().dataFolder : m_dataFolder;
}

void AppContext::setDataFolder(const QString& folder)
{
    m_dataFolder = QDir::cleanPath(folder);
}

QString AppContext::reportsFolder()
{
    return places().reportsFolder;
}

QString AppContext::helpFolder()
{
    return places().helpFolder;
}

void AppContext::reset()
{
    // Only the selections go back; folders and the notifier stay as they are.
    reportSelector = 0;
    selectedAnimalId = NoAnimal;
    scrollToAnimal = NoAnimal;
    chosenSire.clear();
    chosenDam.clear();
}
