#include "readconnection.h"

#include "dberror.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QUuid>
#include <QVariant>
#include <sqlite3.h>

struct ReadConnection::Impl {
    QString path;
    QString connectionName; // Api::Sql
    sqlite3* engine = nullptr;
    bool ownsEngine = false; // Api::Engine: closed here
    bool open = false;
    QString error;
    const std::atomic<bool>* stop = nullptr;
    QElapsedTimer clock;
    qint64 limit = -1;
    std::function<void()> beforeClose;

    static int progress(void* self)
    {
        const auto* d = static_cast<const Impl*>(self);
        if (d->stop && d->stop->load(std::memory_order_relaxed))
            return 1;
        return d->limit >= 0 && d->clock.elapsed() > d->limit;
    }
    void watch()
    {
        if (!engine)
            return;
        if (stop || limit >= 0)
            sqlite3_progress_handler(engine, 1000, &Impl::progress, this);
        else
            sqlite3_progress_handler(engine, 0, nullptr, nullptr);
    }

    ~Impl()
    {
        if (beforeClose)
            beforeClose();
        if (engine)
            sqlite3_progress_handler(engine, 0, nullptr, nullptr);
        if (ownsEngine) {
            sqlite3_close_v2(engine);
        } else if (!connectionName.isEmpty()) {
            {
                QSqlDatabase db = QSqlDatabase::database(connectionName, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(connectionName);
        }
    }
};

ReadConnection::ReadConnection() = default;
ReadConnection::~ReadConnection() = default;
ReadConnection::ReadConnection(ReadConnection&&) noexcept = default;
ReadConnection& ReadConnection::operator=(ReadConnection&&) noexcept = default;

ReadConnection ReadConnection::open(const QString& filePath, Api api, int busyTimeoutMs)
{
    ReadConnection c;
    c.d = std::make_unique<Impl>();
    Impl& d = *c.d;
    d.path = filePath;
    if (api == Api::Engine) {
        d.ownsEngine = true;
        const QByteArray file = filePath.toUtf8();
        const int rc = sqlite3_open_v2(file.constData(), &d.engine,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            d.error = d.engine ? QString::fromUtf8(sqlite3_errmsg(d.engine))
                               : QString::fromUtf8(sqlite3_errstr(rc));
            return c;
        }
        sqlite3_extended_result_codes(d.engine, 1);
        sqlite3_busy_timeout(d.engine, busyTimeoutMs);
        d.open = true;
        return c;
    }
    d.connectionName =
        QStringLiteral("ranchly-reader-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d.connectionName);
    db.setDatabaseName(filePath);
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open()) {
        d.error = DbError::engineWords(db.lastError());
        return c;
    }
    const QVariant h = db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        d.engine = *static_cast<sqlite3* const*>(h.constData());
    d.open = true;
    return c;
}

bool ReadConnection::isOpen() const
{
    return d && d->open;
}

QString ReadConnection::error() const
{
    return d ? d->error : QStringLiteral("no herd file is open");
}

QString ReadConnection::filePath() const
{
    return d ? d->path : QString();
}

QSqlDatabase ReadConnection::db() const
{
    if (!d || d->connectionName.isEmpty())
        return QSqlDatabase();
    return QSqlDatabase::database(d->connectionName, false);
}

sqlite3* ReadConnection::handle() const
{
    return d && d->open ? d->engine : nullptr;
}

void ReadConnection::stopWhen(const std::atomic<bool>* flag) const
{
    if (!d)
        return;
    d->stop = flag;
    d->watch();
}

void ReadConnection::setTimeLimit(qint64 milliseconds) const
{
    if (!d)
        return;
    d->limit = milliseconds;
    if (milliseconds >= 0)
        d->clock.start();
    d->watch();
}

void ReadConnection::setBeforeClose(std::function<void()> hook)
{
    if (d)
        d->beforeClose = std::move(hook);
}
