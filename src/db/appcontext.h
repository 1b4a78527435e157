#pragma once

#include "fileplaces.h"
#include "herdnotifier.h"

#include <QString>
#include <QVariant>

// A parent chosen in the sire or dam picker.
struct ParentChoice {
    QVariant id; // AnimalId, or Null for none
    QString tag;
    QString description;

    bool hasId() const { return !id.isNull() && id.isValid() && id.toLongLong() > 0; }
    void clear() { *this = ParentChoice(); }
};

// The values the whole program shares for one run.
class AppContext {
public:
    static constexpr qint64 NoAnimal = -999;

    static AppContext& instance();

    // Folder of the program file, without a trailing separator; read once.
    QString programFolder();
    // Also decides the other folders again from the new program folder.
    void setProgramFolder(const QString& folder);

    // Where this run keeps the herd and finds reports and help (see FilePlaces); decided
    // once from the program folder.
    const FilePlaces& places();
    // Folder that holds databases/Ranchly.mdb; one set here wins over the decided one.
    QString dataFolder();
    void setDataFolder(const QString& folder);
    QString reportsFolder();
    QString helpFolder();

    int reportSelector = 0;
    qint64 selectedAnimalId = NoAnimal;
    qint64 scrollToAnimal = NoAnimal;
    ParentChoice chosenSire;
    ParentChoice chosenDam;

    // The home screen listens here for changes made in other windows.
    HerdNotifier& notifier() { return m_notifier; }

    // Back to the start-of-run values (tests).
    void reset();

private:
    QString m_programFolder;
    QString m_dataFolder;
    FilePlaces m_places;
    bool m_placesDecided = false;
    HerdNotifier m_notifier;
};
