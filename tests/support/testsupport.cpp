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
    const Database::Result r = Database::open(m_dir->path());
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

QString TestHerd::databasePath() const
{
    return Database::pathFor(m_dir->path());
}

QSqlDatabase TestHerd::db() const
{
    return Database::connection();
}

static qint64 insert(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(Database::connection());
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("test insert failed: %s", qPrintable(q.lastError().text()));
    return q.lastInsertId().toLongLong();
}

qint64 TestHerd::addPasture(const QString& name, const QString& desc)
{
    return insert(QStringLiteral("INSERT INTO Pasture (PastureName, PastureDesc) VALUES (?, ?)"),
                  {name, desc});
}

qint64 TestHerd::addBreed(const QString& name, const QString& desc)
{
    return insert(QStringLiteral("INSERT INTO Breed (BreedName, BreedDesc) VALUES (?, ?)"),
                  {name, desc});
}

qint64 TestHerd::addEventType(const QString& name, const QString& desc)
{
    return insert(
        QStringLiteral("INSERT INTO EventTypeTable (EventType, EventDescription) VALUES (?, ?)"),
        {name, desc});
}

qint64 TestHerd::addAnimal(const QString& tag, int typeId, qint64 breedId, qint64 pastureId,
                           int status, const QString& description)
{
    return insert(
        QStringLiteral("INSERT INTO AnimalHeader (Tag, TypeCode, Breed, PastureId, SoldCheckbox, "
                       "DiedCheckBox, Description) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {tag, typeId, breedId, pastureId, status == 1 ? 1 : 0, status == 2 ? 1 : 0, description});
}

QVariant TestHerd::scalar(const QString& sql, const QVariantList& binds) const
{
    QSqlQuery q(Database::connection());
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {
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
    double best = 1;
    // Inside the frame: the frame's own lines are no text.
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            best = std::max(best, contrast(base, image.pixel(x, y)));
    return best;
}

void exec(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(Database::connection());
    q.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        QTest::qFail(qPrintable(sql + QStringLiteral(": ") + q.lastError().text()), __FILE__,
                     __LINE__);
}

OtherProgramLock::OtherProgramLock(const QString& databasePath)
    : m_name(QStringLiteral("other-program"))
{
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
    if (!other.open() || !QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")))
        qFatal("cannot lock the test database");
}

OtherProgramLock::~OtherProgramLock()
{
    release();
}

void OtherProgramLock::release()
{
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
    if (root < 2 || pageSize <= 0)
        qFatal("no page to damage for %s", qPrintable(table));
    QFile f(databasePath);
    if (!f.open(QIODevice::ReadWrite) || !f.seek((root - 1) * pageSize))
        qFatal("cannot damage %s", qPrintable(databasePath));
    QByteArray noise(pageSize, Qt::Uninitialized);
    quint32 x = 2463534242u; // fixed seed: the same damage every run
    for (char& c : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    f.write(noise);
}
