#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

// A fresh herd database in a temporary folder, opened as the program's
// connection, with message boxes and file dialogs recorded instead of shown.
class TestHerd {
public:
    TestHerd();
    ~TestHerd();

    QString dataFolder() const { return m_dir->path(); }
    QString databasePath() const;
    QSqlDatabase db() const;

    // Inserts rows and returns the new counter.
    qint64 addPasture(const QString& name, const QString& desc = QString());
    qint64 addBreed(const QString& name, const QString& desc = QString());
    qint64 addEventType(const QString& name, const QString& desc = QString());
    // Status: 0 active, 1 sold, 2 died.
    qint64 addAnimal(const QString& tag, int typeId, qint64 breedId, qint64 pastureId,
                     int status = 0, const QString& description = QString());

    // First column of the first row of a query, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Bytes of a file, for byte-for-byte comparisons.
QByteArray fileBytes(const QString& path);

// How readable a box's text is as painted: the contrast ratio (as for the web's
// accessibility guidelines, 1 to 21) between the box's base colour and the
// painted pixel that differs most from it, inside the frame.
double paintedTextContrast(QWidget* box);
