#pragma once

#include "testserver.h"
#include "widgets/messageservice.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

// A fresh herd database in a temporary folder, opened as the program's
// connection, with message boxes and file dialogs recorded instead of shown.
// When the run asks for the server engine (RANCHLY_TEST_ENGINE=server, with
// RANCHLY_TEST_SERVER), the herd is a database of its own on the test cluster
// instead, so the same test runs on both engines.
//
// A message-box answer queued but never taken by a box fails the test when
// the herd goes: the box it was meant for did not come.
class TestHerd {
public:
    TestHerd();
    ~TestHerd();

    QString dataFolder() const { return m_dir->path(); }
    // The herd file; "" on the server, as the program's own writers take it for
    // the open server herd (a test of the file itself skips there: FILE_HERD_ONLY).
    QString databasePath() const;
    // The server herd's connection string when the herd is on the server, else "".
    QString serverConnection() const;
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
    std::unique_ptr<TestServerDatabase> m_server;
};

// Whether this run keeps its test herds on the server.
bool testsOnServer();

// Skips the rest of a test that is about a herd file's own behaviour (the file,
// its lock, its journal) when the run keeps its herds on the server.
#define FILE_HERD_ONLY()                                                                           \
    do {                                                                                           \
        if (testsOnServer())                                                                       \
            QSKIP("about a herd file; this run keeps its herds on the server");                    \
    } while (false)

// Checks the engine's words for a table that is not there: SQLite's
// "no such table: <name>", or the server's "relation "<name>" does not exist"
// (with the statement's place after it): the whole error, or within it.
void checkNoSuchTable(const QString& error, const QString& table, bool whole = true);

// Runs a statement on the program's connection; a failure fails the test
// with the engine's words.
void exec(const QString& sql, const QVariantList& binds = {});

// Makes the herd refuse a write, as a failing disk or a broken row would: a
// trigger `name` on `timing` ("BEFORE UPDATE ON AnimalHeader") that fails the
// statement with `message` where `condition` (over OLD and NEW; empty: always)
// holds. Written for the engine the herd is on; allowWrites() takes it away.
void refuseWrites(const QString& name, const QString& timing, const QString& condition,
                  const QString& message);
void allowWrites(const QString& name, const QString& timing);

// Answers every question asked while it lives, where no answer is queued,
// with the one the test chose: for tests whose subject is not the question.
class StandingAnswer {
public:
    explicit StandingAnswer(QMessageBox::StandardButton answer)
    {
        MessageService::setStandingAnswer(answer);
    }
    ~StandingAnswer() { MessageService::setStandingAnswer(QMessageBox::NoButton); }
    StandingAnswer(const StandingAnswer&) = delete;
    StandingAnswer& operator=(const StandingAnswer&) = delete;
};

// Another program holding the herd file locked (an exclusive transaction on
// a connection of its own) until release() or the end of the scope. The
// program's connection waits only briefly for it meanwhile.
//
// With the write-ahead log nothing keeps a read out, so while the lock lasts
// the herd runs with the rollback journal, as a herd on a network share
// does: there a lock keeps reads out too.
class OtherProgramLock {
public:
    explicit OtherProgramLock(const QString& databasePath);
    ~OtherProgramLock();
    void release();

private:
    QString m_name;
    int m_programWait = 0;
    bool m_wasLogged = false;
};

// Overwrites the root page of a table or index with random bytes, as a bad disk
// would.
// The file must not be open.
void damageTable(const QString& databasePath, const QString& table);

// Bytes of a file, for byte-for-byte comparisons.
QByteArray fileBytes(const QString& path);

// How readable a box's text is as painted: the contrast ratio (as for the web's
// accessibility guidelines, 1 to 21) between the box's base colour and the
// painted pixel that differs most from it, inside the frame.
double paintedTextContrast(QWidget* box);
