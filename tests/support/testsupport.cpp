/*
 * Sets up and clears away the herd a test works on, and holds the helpers that read, write, lock
 * or damage it. TestHerd opens the database as the program's one connection, and exec(), the
 * inserts and the triggers all go through that connection, so a TestHerd has to be alive before
 * they are called. Where SQLite and PostgreSQL differ, testsOnServer() picks the wording. Setup
 * that cannot succeed ends the whole run through qFatal, while a failing statement in exec() only
 * marks the current test as failed.
 */
#include "testsupport.h"

#include "db/appcontext.h"
#include "db/database.h"
#include "db/dates.h"
#include "widgets/filedialogservice.h"
#include "widgets/messageservice.h"
#include "widgets/windowopener.h"

#include <QFile>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>
#include <QtTest>
#include <cmath>

TestHerd::TestHerd() : m_dir(std::make_unique<QTemporaryDir>())
{
    AppContext::instance().reset();
    AppContext::instance().setDataFolder(m_dir->path());
    Database::Result r;
    if (testsOnServer()) {
        m_server = std::make_unique<TestServerDatabase>();
        if (!m_server->ok())
            qFatal("cannot make the test herd on the server: %s", qPrintable(m_server->error()));
        r = Database::openServer(m_server->connection());
    } else {
        r = Database::open(m_dir->path());
    }
    if (!r.ok)
        qFatal("cannot open test database: %s", qPrintable(r.message));
    MessageService::startRecording();
    // A question with no answer queued takes its safe answer and fails the test:
    // a test never passes on an answer nobody chose.
    MessageService::setUnansweredHandler([](const MessageService::Shown& shown) {
        QTest::qFail(
            qPrintable(
                QStringLiteral("A question was asked with no answer queued: %1").arg(shown.text)),
            __FILE__, __LINE__);
    });
    FileDialogService::startRecording();
    Clock::setToday(QDate());
}

// Untaken answers are counted before anything is closed. Database::close() then runs ahead of the
// members' own destructors, so the connection is gone by the time the server database is dropped
// and the temporary folder deleted.
TestHerd::~TestHerd()
{
    if (const int unused = MessageService::pendingAnswers()) {
        MessageService::startRecording(); // drops them, so the next test starts clean
        QTest::qFail(
            qPrintable(
                QStringLiteral("%1 queued message-box answer(s) were never taken").arg(unused)),
            __FILE__, __LINE__);
    }
    WindowOpener::setRunner({});
    Database::close();
}

bool testsOnServer()
{
    return qEnvironmentVariable("RANCHLY_TEST_ENGINE") == QLatin1String("server");
}

QString TestHerd::serverConnection() const
{
    return m_server ? m_server->connection() : QString();
}

QString TestHerd::databasePath() const
{
    if (m_server)
        return QString();
    return Database::pathFor(m_dir->path());
}

QSqlDatabase TestHerd::db() const
{
    return Database::connection();
}

// Both engines give the new key through RETURNING.
static qint64 insert(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(Database::connection());
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    // exec() leaves the query before its first row; next() is what reaches the key that RETURNING
    // gives.
    if (!q.exec() || !q.next())
        qFatal("test insert failed: %s", qPrintable(q.lastError().text()));
    return q.value(0).toLongLong();
}

qint64 TestHerd::addPasture(const QString& name, const QString& desc)
{
    return insert(QStringLiteral("INSERT INTO Pasture (PastureName, PastureDesc) VALUES (?, ?) "
                                 "RETURNING PastureId"),
                  {name, desc});
}

qint64 TestHerd::addBreed(const QString& name, const QString& desc)
{
    return insert(
        QStringLiteral("INSERT INTO Breed (BreedName, BreedDesc) VALUES (?, ?) RETURNING BreedId"),
        {name, desc});
}

qint64 TestHerd::addEventType(const QString& name, const QString& desc)
{
    return insert(
        QStringLiteral("INSERT INTO EventTypeTable (EventType, EventDescription) VALUES (?, ?) "
                       "RETURNING EventTypeID"),
        {name, desc});
}

qint64 TestHerd::addAnimal(const QString& tag, int typeId, qint64 breedId, qint64 pastureId,
                           int status, const QString& description)
{
    // The one status becomes two columns: 1 gives sold 1 and died 0, 2 gives 0 and 1, and any
    // other number gives 0 and 0, an active animal.
    return insert(
        QStringLiteral(
            "INSERT INTO AnimalHeader (Tag, TypeCode, Breed, PastureId, SoldCheckbox, "
            "DiedCheckBox, Description) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING AnimalId"),
        {tag, typeId, breedId, pastureId, status == 1 ? 1 : 0, status == 2 ? 1 : 0, description});
}

void checkNoSuchTable(const QString& error, const QString& table, bool whole)
{
    if (!testsOnServer()) {
        const QString told = QStringLiteral("no such table: ") + table;
        QVERIFY2(whole ? error == told : error.contains(told), qPrintable(error));
        return;
    }
    // PostgreSQL folds unquoted names to lower case, so a query on AnimalHeader is answered with
    // relation "animalheader".
    const QString told = QStringLiteral("relation \"%1\" does not exist").arg(table.toLower());
    QVERIFY2(whole ? error.startsWith(told) : error.contains(told), qPrintable(error));
}

void refuseWrites(const QString& name, const QString& timing, const QString& condition,
                  const QString& message)
{
    if (!testsOnServer()) {
        // With the condition NEW.Tag = 'x' this reads CREATE TRIGGER name BEFORE UPDATE ON
        // AnimalHeader WHEN NEW.Tag = 'x' BEGIN ... END. The message lands between single quotes,
        // so a quote inside it must come already doubled.
        exec(QStringLiteral("CREATE TRIGGER %1 %2 %3 BEGIN SELECT RAISE(ABORT, '%4'); END")
                 .arg(name, timing,
                      condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition,
                      message));
        return;
    }
    // On the server a trigger can only call a function, so the function is made first. A BEFORE
    // trigger that returns null silently skips the row, and NEW is null in a delete; returning OLD
    // there lets the permitted deletes through.
    exec(QStringLiteral("CREATE FUNCTION %1_refusal() RETURNS trigger LANGUAGE plpgsql AS $$ "
                        "BEGIN IF %2 THEN RAISE EXCEPTION '%3'; END IF; "
                        "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $$")
             .arg(name, condition.isEmpty() ? QStringLiteral("true") : condition, message));
    exec(QStringLiteral("CREATE TRIGGER %1 %2 FOR EACH ROW EXECUTE FUNCTION %1_refusal()")
             .arg(name, timing));
}

void allowWrites(const QString& name, const QString& timing)
{
    if (!testsOnServer()) {
        exec(QStringLiteral("DROP TRIGGER %1").arg(name));
        return;
    }
    // The server wants the table named too. It is the last word of the timing: "BEFORE UPDATE ON
    // AnimalHeader" gives AnimalHeader.
    exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, timing.section(QLatin1Char(' '), -1)));
    // The trigger depends on its function, so the function can only go second.
    exec(QStringLiteral("DROP FUNCTION %1_refusal()").arg(name));
}

QVariant TestHerd::scalar(const QString& sql, const QVariantList& binds) const
{
    QSqlQuery q(Database::connection());
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    // A failed statement and an empty result look the same to the caller.
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

// A file that cannot be opened gives empty bytes, just as an empty file does.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {
// Undoes the sRGB curve for each channel and weighs the three by how bright the eye sees them. The
// weights add up to 1, so black gives 0 and white gives 1.
double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double contrast(QRgb a, QRgb b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
} // namespace

double paintedTextContrast(QWidget* box)
{
    const QImage image = box->grab().toImage();
    const QPalette::ColorGroup group = box->isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QRgb base = box->palette().color(group, QPalette::Base).rgb();
    // 1 is the lowest ratio there is; a box of 8 pixels or less in width or height has no inner
    // pixels and keeps it.
    double best = 1;
    // Inside the frame: the frame's own lines are no text.
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            best = std::max(best, contrast(base, image.pixel(x, y)));
    return best;
}

void exec(const QString& sql, const QVariantList& binds)
{
    // Without values the statement runs as it is: a server prepares only
    // reads and writes of rows, never a change of the schema.
    QSqlQuery q(Database::connection());
    bool ran = false;
    if (binds.isEmpty()) {
        ran = q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant& b : binds)
            q.addBindValue(b);
        ran = q.exec();
    }
    // qFail records the failure but does not leave the test: the caller carries on after this.
    if (!ran)
        QTest::qFail(qPrintable(sql + QStringLiteral(": ") + q.lastError().text()), __FILE__,
                     __LINE__);
}

OtherProgramLock::OtherProgramLock(const QString& databasePath)
    : m_name(QStringLiteral("other-program"))
{
    // The program's own wait is read first, so that release() can put it back.
    QSqlQuery wait(Database::connection());
    if (wait.exec(QStringLiteral("PRAGMA busy_timeout")) && wait.next())
        m_programWait = wait.value(0).toInt();
    wait.finish();
    wait.exec(QStringLiteral("PRAGMA busy_timeout = 50"));
    if (wait.exec(QStringLiteral("PRAGMA journal_mode")) && wait.next())
        m_wasLogged = wait.value(0).toString() == QLatin1String("wal");
    wait.finish();
    if (m_wasLogged && !(wait.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && wait.next() &&
                         wait.value(0).toString() == QLatin1String("delete")))
        qFatal("cannot take the test database off its log");
    wait.finish();
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    other.setDatabaseName(databasePath);
    // BEGIN EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first read or
    // write.
    if (!other.open() || !QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")))
        qFatal("cannot lock the test database");
}

OtherProgramLock::~OtherProgramLock()
{
    release();
}

void OtherProgramLock::release()
{
    // An empty name means already released, so the destructor may follow an explicit release().
    if (m_name.isEmpty())
        return;
    {
        QSqlDatabase other = QSqlDatabase::database(m_name, false);
        QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    QSqlQuery program(Database::connection());
    // Going back to the log needs the file free of the other program's lock, so this comes after
    // the rollback and close.
    if (m_wasLogged)
        program.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    program.finish();
    program.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_programWait));
}

void damageTable(const QString& databasePath, const QString& table)
{
    qint64 root = 0;
    int pageSize = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "damage");
        db.setDatabaseName(databasePath);
        db.open();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"));
        q.addBindValue(table);
        if (q.exec() && q.next())
            root = q.value(0).toLongLong();
        q.finish();
        if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next())
            pageSize = q.value(0).toInt();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("damage");
    // Root stays 0 when no such table is found. Page 1 holds the file header and the schema table,
    // and damage there would spoil the whole database instead of one table.
    if (root < 2 || pageSize <= 0)
        qFatal("no page to damage for %s", qPrintable(table));
    QFile f(databasePath);
    // Pages count from 1: root page 3 with pages of 4096 bytes starts at byte 2 * 4096 = 8192.
    if (!f.open(QIODevice::ReadWrite) || !f.seek((root - 1) * pageSize))
        qFatal("cannot damage %s", qPrintable(databasePath));
    QByteArray noise(pageSize, Qt::Uninitialized);
    quint32 x = 2463534242u; // fixed seed: the same damage every run
    // A xorshift generator: each step shuffles the 32-bit state, and its low byte becomes the next
    // byte of noise. Exactly one page is filled, so the neighbouring pages stay whole.
    for (char& c : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    f.write(noise);
}
