#include "eventlisting.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <sqlite3.h>

namespace EventListing {

namespace {

class Connection {
public:
    explicit Connection(const QString& path)
    {
        const QByteArray file = path.toUtf8();
        m_rc = sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                               nullptr);
        if (m_rc == SQLITE_OK) {
            sqlite3_busy_timeout(m_db, 5000);
            // Reads touch the animal table at random: let it come from the page cache.
            sqlite3_exec(m_db, "PRAGMA mmap_size=1073741824; PRAGMA cache_size=-65536", nullptr,
                         nullptr, nullptr);
        }
    }
    ~Connection() { sqlite3_close_v2(m_db); }
    bool ok() const { return m_rc == SQLITE_OK; }
    QString error() const
    {
        return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                    : QString::fromUtf8(sqlite3_errstr(m_rc));
    }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_OK;
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3_stmt* get() const { return m_stmt; }
    void bindText(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

QString text(sqlite3_stmt* s, int column)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(s, column)) : QString();
}

// "YYYY-MM-DD..." to a Julian day; NoDate for Null or anything else.
qint32 julianDay(sqlite3_stmt* s, int column)
{
    if (sqlite3_column_type(s, column) == SQLITE_NULL)
        return NoDate;
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    const int n = sqlite3_column_bytes(s, column);
    if (!p || n < 10 || p[4] != '-' || p[7] != '-')
        return NoDate;
    auto digits = [p](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (p[i] < '0' || p[i] > '9')
                return -1;
            v = v * 10 + (p[i] - '0');
        }
        return v;
    };
    const QDate d(digits(0, 4), digits(5, 2), digits(8, 2));
    return d.isValid() ? qint32(d.toJulianDay()) : NoDate;
}

// Reads "id, name" rows into names (in row order) and id -> index.
bool readNames(sqlite3* db, const char* sql, QStringList* names, QHash<qint64, quint16>* index,
               QString* error)
{
    Statement st(db, sql);
    if (!st.ok()) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        index->insert(sqlite3_column_int64(st.get(), 0), quint16(names->size()));
        names->append(text(st.get(), 1));
    }
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

} // namespace

bool read(const QString& databasePath, const Request& request, Rows* out, QString* error,
          const std::function<void(int)>& progress, const std::atomic<bool>* cancel)
{
    *out = Rows();
    error->clear();
    Connection conn(databasePath);
    if (!conn.ok()) {
        *error = conn.error();
        return false;
    }
    sqlite3* db = conn.handle();
    // One read transaction, so the four reads see one state of the herd.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    auto stopped = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };

    QHash<qint64, quint16> eventTypeIndex, typeIndex, breedIndex;
    if (!readNames(db, "SELECT EventTypeID, EventType FROM EventTypeTable ORDER BY EventTypeID",
                   &out->eventTypeNames, &eventTypeIndex, error) ||
        !readNames(db, "SELECT TypeId, TypeDesc FROM Type", &out->typeNames, &typeIndex, error) ||
        !readNames(db, "SELECT BreedId, BreedName FROM Breed", &out->breedNames, &breedIndex,
                   error))
        return false;

    // Animals whose type and breed exist: the listing's joins on the animal's side.
    QHash<qint64, quint32> animalIndex;
    {
        Statement st(db, "SELECT AnimalId, Tag, TypeCode, Breed FROM AnimalHeader");
        if (!st.ok()) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            const auto type = typeIndex.constFind(sqlite3_column_int64(st.get(), 2));
            const auto breed = breedIndex.constFind(sqlite3_column_int64(st.get(), 3));
            if (type == typeIndex.cend() || breed == breedIndex.cend() ||
                sqlite3_column_type(st.get(), 2) == SQLITE_NULL ||
                sqlite3_column_type(st.get(), 3) == SQLITE_NULL)
                continue;
            const qint64 id = sqlite3_column_int64(st.get(), 0);
            animalIndex.insert(id, quint32(out->animalId.size()));
            out->animalId.push_back(id);
            out->tag.append(text(st.get(), 1));
            out->animalType.push_back(*type);
            out->animalBreed.push_back(*breed);
        }
        if (rc != SQLITE_DONE) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
    }

    QByteArray sql =
        "SELECT EventId, EventSubject, EventType, EventDate, EventCost FROM EventTable";
    QList<QByteArray> conditions;
    if (request.oneEvent)
        conditions << "EventType IN (SELECT EventTypeID FROM EventTypeTable WHERE EventType = ?1)";
    if (request.dateRange)
        conditions << "EventDate BETWEEN ?2 AND ?3";
    if (!conditions.isEmpty())
        sql += " WHERE " + conditions.join(" AND ");
    Statement st(db, sql.constData());
    if (!st.ok()) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    if (request.oneEvent)
        st.bindText(1, request.eventName);
    if (request.dateRange) {
        st.bindText(2, request.from.toString(Qt::ISODate));
        st.bindText(3, request.to.toString(Qt::ISODate));
    }

    Rows scanned;
    int rc;
    int read = 0;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        if ((++read & 0xFFFF) == 0) {
            if (stopped())
                return false;
            if (progress)
                progress(read);
        }
        sqlite3_stmt* s = st.get();
        if (sqlite3_column_type(s, 1) == SQLITE_NULL || sqlite3_column_type(s, 2) == SQLITE_NULL)
            continue;
        const auto animal = animalIndex.constFind(sqlite3_column_int64(s, 1));
        const auto type = eventTypeIndex.constFind(sqlite3_column_int64(s, 2));
        if (animal == animalIndex.cend() || type == eventTypeIndex.cend())
            continue;
        scanned.eventId.push_back(sqlite3_column_int64(s, 0));
        scanned.animal.push_back(*animal);
        scanned.eventType.push_back(*type);
        scanned.day.push_back(julianDay(s, 3));
        scanned.costUnits.push_back(sqlite3_column_int64(s, 4)); // Null reads as 0
    }
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (stopped())
        return false;

    // The listing's order: event type id (the names are read in id order),
    // then date (none first), then the event's own id so ties stay put.
    const size_t n = scanned.eventId.size();
    std::vector<quint32> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&scanned](quint32 a, quint32 b) {
        if (scanned.eventType[a] != scanned.eventType[b])
            return scanned.eventType[a] < scanned.eventType[b];
        if (scanned.day[a] != scanned.day[b])
            return scanned.day[a] < scanned.day[b];
        return scanned.eventId[a] < scanned.eventId[b];
    });
    out->eventId.resize(n);
    out->animal.resize(n);
    out->eventType.resize(n);
    out->day.resize(n);
    out->costUnits.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const quint32 from = order[i];
        out->eventId[i] = scanned.eventId[from];
        out->animal[i] = scanned.animal[from];
        out->eventType[i] = scanned.eventType[from];
        out->day[i] = scanned.day[from];
        out->costUnits[i] = scanned.costUnits[from];
    }
    if (progress)
        progress(read);
    return true;
}

} // namespace EventListing
