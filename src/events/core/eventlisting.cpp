/*
 * Builds the event listing as parallel columns: events joined to their animals, types and breeds,
 * ordered by event type, date and event id. read() hands over to one of two paths, the SQLite
 * handle or the server connection, and both take the same steps inside one transaction. Names come
 * first, because their positions are what the later columns store; then an optional quick head
 * goes to the caller; then the animals are loaded, the events scanned and matched to them in
 * memory, and arrange() sorts the result. Rows whose type, breed, animal or event type is unknown
 * are dropped along the way.
 */
#include "eventlisting.h"

#include "db/dates.h"
#include "db/serverrows.h"

#include <QHash>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <numeric>
#include <sqlite3.h>

namespace EventListing {

namespace {

// The head: enough rows to fill a screen and some scrolling, in no more time
// than a window may take to show its first rows.
constexpr int HeadRows = 500;
constexpr qint64 HeadMilliseconds = 150;

// Owns one prepared statement and finalizes it at the end of its scope, early returns included.
// Keep it as a local and don't copy it, since the pointer has one owner.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        // When preparing fails SQLite leaves m_stmt null, which finalize accepts, so a failed
        // Statement can still be destroyed. Test ok() before stepping it.
        m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3_stmt* get() const { return m_stmt; }
    // The index is the number in the SQL text (?2 is 2), counted from 1.
    void bindText(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy: utf8 is gone when this method returns,
        // before the statement is stepped.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

QString text(sqlite3_stmt* s, int column)
{
    // The text is fetched before its length is asked for, because the fetch may convert the value
    // to UTF-8 and so change its byte count. Null gives a null QString.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(s, column)) : QString();
}

// The event's date as a Julian day, NoDate for Null or anything that is not
// a stored date.
qint32 julianDay(sqlite3_stmt* s, int column)
{
    // The type is tested before the text is fetched, as fetching may convert the value and leave
    // its reported type undefined.
    if (sqlite3_column_type(s, column) == SQLITE_NULL)
        return NoDate;
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    const std::optional<qint64> day =
        DateForm::dayFromStored(QByteArrayView(p, sqlite3_column_bytes(s, column)));
    return day ? qint32(*day) : NoDate;
}

// Id -> position: a plain array when the ids lie close together (as the
// file's own keys do), a hash when they are scattered.
class IdIndex {
public:
    // Serves both as the filler of unused array slots and as the answer for an unknown id, so
    // callers test for one value whichever form is in use.
    static constexpr quint32 None = 0xFFFFFFFFu;

    explicit IdIndex(const std::vector<qint64>& ids)
    {
        if (ids.empty())
            return;
        const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
        // Subtracting as unsigned keeps ids far apart, such as a large negative and a large
        // positive one, from overflowing a signed difference.
        const quint64 span = quint64(*hi) - quint64(*lo) + 1;
        // The array may take four slots per id plus 1024. With 1000 ids the limit is 5024: ids
        // from 1 to 3000 get the array, ids from 1 to 10000 the hash.
        if (span <= 4 * quint64(ids.size()) + 1024) {
            m_first = *lo;
            m_dense.assign(size_t(span), None);
            // If an id occurs twice the later position wins, here and in the hash below, so both
            // forms answer alike.
            for (size_t i = 0; i < ids.size(); ++i)
                m_dense[size_t(ids[i] - m_first)] = quint32(i);
            return;
        }
        m_sparse.reserve(qsizetype(ids.size()));
        for (size_t i = 0; i < ids.size(); ++i)
            m_sparse.insert(ids[i], quint32(i));
    }

    quint32 find(qint64 id) const
    {
        // An empty array means the ids went to the hash, or that there were none; the hash then
        // answers None.
        if (!m_dense.empty()) {
            // An id below m_first wraps round to a huge number, so the one comparison with the
            // size rejects ids on both sides. With m_first 100, id 99 gives 2^64 - 1.
            const quint64 at = quint64(id) - quint64(m_first);
            return at < m_dense.size() ? m_dense[size_t(at)] : None;
        }
        return m_sparse.value(id, None);
    }

private:
    // The id that slot 0 of m_dense stands for; unused when the hash is filled.
    qint64 m_first = 0;
    std::vector<quint32> m_dense;
    QHash<qint64, quint32> m_sparse;
};

// Reads "id, name" rows into names (in row order) and id -> index.
bool readNames(sqlite3* db, const char* sql, QStringList* names, QHash<qint64, quint16>* index,
               QString* error, std::vector<qint64>* ids = nullptr)
{
    Statement st(db, sql);
    if (!st.ok()) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        // The size before the append is the position this name is about to get, so the index and
        // the list must be filled in this order. Positions are kept in 16 bits, which covers
        // 65,536 names.
        index->insert(sqlite3_column_int64(st.get(), 0), quint16(names->size()));
        // Kept in step with names: (*ids)[i] is the id of (*names)[i]. The head reads rely on this
        // to go from a type's place to its id.
        if (ids)
            ids->push_back(sqlite3_column_int64(st.get(), 0));
        names->append(text(st.get(), 1));
    }
    // The loop also ends on an error or an interruption; a list cut short must not pass for a full
    // one, as events of the absent types would silently drop out.
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

// The first rows of the listing straight from the date index, whose order
// (date, then event id) is the listing's within one event type. It stops at
// HeadRows rows or when its time is up; whatever it found by then is a true
// beginning of the listing. Best effort: any failure just gives no head.
Rows readHead(const ReadConnection& reader, const Request& request,
              const std::vector<qint64>& eventTypeIds, const Rows& names,
              const QHash<qint64, quint16>& typeIndex, const QHash<qint64, quint16>& breedIndex)
{
    sqlite3* db = reader.handle();
    Rows head;
    head.eventTypeNames = names.eventTypeNames;
    head.typeNames = names.typeNames;
    head.breedNames = names.breedNames;

    // INDEXED BY makes the prepare fail if that index is absent, which simply means no head. CROSS
    // JOIN stops SQLite from reordering the tables: events stay the outer loop, so rows come in
    // index order and can be cut off early without a sort.
    QByteArray sql = "SELECT e.EventId, e.EventSubject, e.EventDate, e.EventCost, a.Tag, "
                     "a.TypeCode, a.Breed FROM EventTable AS e INDEXED BY EventTable_Date "
                     "CROSS JOIN AnimalHeader AS a WHERE e.EventType = ?1 AND "
                     "a.AnimalId = e.EventSubject";
    if (request.dateRange)
        sql += " AND e.EventDate BETWEEN ?2 AND ?3";
    sql += " ORDER BY e.EventDate, e.EventId";
    Statement st(db, sql.constData());
    if (!st.ok())
        return head;
    if (request.dateRange) {
        st.bindText(2, request.from.toString(Qt::ISODate));
        st.bindText(3, request.to.toString(Qt::ISODate));
    }

    // The limit is set once, before the loop over the types, and lifted after it. There must be no
    // return in between, or the later full read would run under it.
    reader.setTimeLimit(HeadMilliseconds);
    QHash<qint64, quint32> animals;
    bool whole = true; // every row of the types read so far was seen
    for (size_t t = 0; t < eventTypeIds.size() && whole && head.size() < HeadRows; ++t) {
        // Compared by name, not id, so several type ids sharing the requested name are all taken,
        // as in the full read's subquery.
        if (request.oneEvent && names.eventTypeNames.at(int(t)) != request.eventName)
            continue;
        // A statement must be reset before it can be bound again. The reset keeps earlier
        // bindings, so the dates in ?2 and ?3 need binding just once.
        sqlite3_reset(st.get());
        sqlite3_bind_int64(st.get(), 1, eventTypeIds[t]);
        sqlite3_stmt* s = st.get();
        int rc = SQLITE_DONE;
        // The row limit is tested before stepping: when the head is full, no further row is
        // fetched and rc stays at SQLITE_ROW.
        while (head.size() < HeadRows && (rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto type = typeIndex.constFind(sqlite3_column_int64(s, 5));
            const auto breed = breedIndex.constFind(sqlite3_column_int64(s, 6));
            // Null reads as 0 through sqlite3_column_int64 and could match a real id 0, hence the
            // separate tests for Null.
            if (type == typeIndex.cend() || breed == breedIndex.cend() ||
                sqlite3_column_type(s, 5) == SQLITE_NULL ||
                sqlite3_column_type(s, 6) == SQLITE_NULL)
                continue;
            const qint64 animalId = sqlite3_column_int64(s, 1);
            auto animal = animals.constFind(animalId);
            // Animals are numbered in order of first appearance: events of animals 7, 9, 7 give
            // animalId 7, 9 and animal 0, 1, 0. These numbers belong to the head alone and differ
            // from those of the full listing.
            if (animal == animals.cend()) {
                animal = animals.insert(animalId, quint32(head.animalId.size()));
                head.animalId.push_back(animalId);
                head.tag.append(text(s, 4));
                head.animalType.push_back(*type);
                head.animalBreed.push_back(*breed);
            }
            head.eventId.push_back(sqlite3_column_int64(s, 0));
            head.animal.push_back(*animal);
            head.eventType.push_back(quint16(t));
            head.day.push_back(julianDay(s, 2));
            head.costUnits.push_back(sqlite3_column_int64(s, 3));
        }
        // The next type may follow only when this one ended by itself. If it was interrupted after
        // 80 of its rows, adding the next type would leave a gap, so the head ends there.
        whole = head.size() < HeadRows && rc == SQLITE_DONE;
    }
    reader.setTimeLimit(-1);
    return head;
}

// Puts the scanned rows into the listing's order: event type id (the names
// are read in id order), then date (none first), then the event's own id.
// Rows scanned in id order only need a stable sort on (type, day), done by
// counting when the dates span a sensible range.
void arrange(const Rows& scanned, int eventTypes, bool inIdOrder, Rows* out)
{
    // Fills just the five event columns. The names and animals already in out stay where they are,
    // so the positions stored in the scanned rows remain valid.
    const size_t n = scanned.eventId.size();
    out->eventId.resize(n);
    out->animal.resize(n);
    out->eventType.resize(n);
    out->day.resize(n);
    out->costUnits.resize(n);
    auto put = [&](size_t to, size_t from) {
        out->eventId[to] = scanned.eventId[from];
        out->animal[to] = scanned.animal[from];
        out->eventType[to] = scanned.eventType[from];
        out->day[to] = scanned.day[from];
        out->costUnits[to] = scanned.costUnits[from];
    };

    qint32 first = INT32_MAX, last = INT32_MIN;
    for (qint32 d : scanned.day) {
        if (d == NoDate)
            continue;
        first = std::min(first, d);
        last = std::max(last, d);
    }
    // With dates from day 100 to 102 this gives four slots: no date, 100, 101 and 102. With no
    // dates at all, first stays above last and one slot is enough.
    const qint64 days = first <= last ? qint64(last) - first + 2 : 1; // slot 0: no date
    const qint64 keys = days * qint64(eventTypes);
    // Bounds the counter table to about four million entries, 16 MB. 40 types over 10,000 day
    // slots make 400,000 keys and are counted; 500 types would make 5,000,000 and are sorted by
    // comparison instead.
    if (inIdOrder && keys > 0 && keys <= 4 * 1024 * 1024) {
        // The type is the high part of the key and the day slot the low part. With four slots from
        // day 100, type 2 on day 101 gives 2 * 4 + 2 = 10.
        auto key = [&](size_t i) {
            const qint32 d = scanned.day[i];
            return size_t(scanned.eventType[i]) * size_t(days) +
                   (d == NoDate ? 0 : size_t(d - first + 1));
        };
        // Counts go one place up, so that after the running sum start[k] is the number of rows
        // with a smaller key, which is where key k begins. Keys 1, 0, 1 count to 0, 1, 2 and sum
        // to 0, 1, 3.
        std::vector<quint32> start(size_t(keys) + 1, 0);
        for (size_t i = 0; i < n; ++i)
            ++start[key(i) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        // Going through the rows in scan order and moving each start along keeps equal keys in id
        // order. In that example the rows land at 1, 0 and 2.
        for (size_t i = 0; i < n; ++i)
            put(start[key(i)]++, i);
        return;
    }
    // Sorts row numbers and not rows, so the five columns are copied once at the end.
    std::vector<quint32> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // std::sort is not stable, so the event id must settle ties. Undated rows are compared by the
    // value of NoDate itself, which has to lie below real days for them to come first.
    std::sort(order.begin(), order.end(), [&scanned](quint32 a, quint32 b) {
        if (scanned.eventType[a] != scanned.eventType[b])
            return scanned.eventType[a] < scanned.eventType[b];
        if (scanned.day[a] != scanned.day[b])
            return scanned.day[a] < scanned.day[b];
        return scanned.eventId[a] < scanned.eventId[b];
    });
    for (size_t i = 0; i < n; ++i)
        put(i, order[i]);
}

// The same listing on a server herd: the same reads, through the server's
// rows as they arrive, in one repeatable-read snapshot.
qint32 julianDay(const ServerRows& r, int column)
{
    if (r.isNull(column))
        return NoDate;
    const std::optional<qint64> day = DateForm::dayFromStored(r.bytes(column));
    return day ? qint32(*day) : NoDate;
}

bool readServerNames(const QSqlDatabase& db, const QByteArray& sql, QStringList* names,
                     QHash<qint64, quint16>* index, QString* error,
                     std::vector<qint64>* ids = nullptr)
{
    // The end of the rows looks the same whether they ran out or the read failed, so error()
    // decides the result afterwards.
    ServerRows r(db, sql);
    while (r.next()) {
        index->insert(r.toInt64(0), quint16(names->size()));
        if (ids)
            ids->push_back(r.toInt64(0));
        names->append(r.text(1));
    }
    if (!r.error().isEmpty())
        *error = r.error();
    return r.error().isEmpty();
}

// The order matters: callers number the placeholders for from, then to.
QList<QByteArray> dateParameters(const Request& request)
{
    return {request.from.toString(Qt::ISODate).toUtf8(), request.to.toString(Qt::ISODate).toUtf8()};
}

Rows readServerHead(const ReadConnection& reader, const Request& request,
                    const std::vector<qint64>& eventTypeIds, const Rows& names,
                    const QHash<qint64, quint16>& typeIndex,
                    const QHash<qint64, quint16>& breedIndex)
{
    Rows head;
    head.eventTypeNames = names.eventTypeNames;
    head.typeNames = names.typeNames;
    head.breedNames = names.breedNames;
    // Runs once per event type, unlike the SQLite head's single reused statement, so the
    // parameters are built anew for each type.
    QByteArray sql = "SELECT e.EventId, e.EventSubject, e.EventDate, e.EventCost, a.Tag, "
                     "a.TypeCode, a.Breed FROM EventTable AS e JOIN AnimalHeader AS a ON "
                     "a.AnimalId = e.EventSubject WHERE e.EventType = $1";
    if (request.dateRange)
        sql += " AND e.EventDate BETWEEN $2 AND $3";
    // NULLS FIRST puts undated events where arrange() puts them; without it the head might not be
    // the listing's beginning.
    sql += " ORDER BY e.EventType, e.EventDate NULLS FIRST, e.EventId LIMIT " +
           QByteArray::number(HeadRows);

    reader.setTimeLimit(HeadMilliseconds);
    QHash<qint64, quint32> animals;
    bool whole = true;
    for (size_t t = 0; t < eventTypeIds.size() && whole && head.size() < HeadRows; ++t) {
        if (request.oneEvent && names.eventTypeNames.at(int(t)) != request.eventName)
            continue;
        QList<QByteArray> parameters{QByteArray::number(eventTypeIds[t])};
        if (request.dateRange)
            parameters += dateParameters(request);
        ServerRows r(reader.db(), sql, parameters);
        // Counts rows received, skipped ones included, because LIMIT is applied before the
        // skipping. If 500 arrive and 20 are skipped, the head has room left but this type may
        // have more rows, so the next type must not follow.
        int rows = 0;
        while (head.size() < HeadRows && r.next()) {
            ++rows;
            const auto type = typeIndex.constFind(r.toInt64(5));
            const auto breed = breedIndex.constFind(r.toInt64(6));
            if (type == typeIndex.cend() || breed == breedIndex.cend() || r.isNull(5) ||
                r.isNull(6))
                continue;
            const qint64 animalId = r.toInt64(1);
            auto animal = animals.constFind(animalId);
            if (animal == animals.cend()) {
                animal = animals.insert(animalId, quint32(head.animalId.size()));
                head.animalId.push_back(animalId);
                head.tag.append(r.text(4));
                head.animalType.push_back(*type);
                head.animalBreed.push_back(*breed);
            }
            head.eventId.push_back(r.toInt64(0));
            head.animal.push_back(*animal);
            head.eventType.push_back(quint16(t));
            head.day.push_back(julianDay(r, 2));
            head.costUnits.push_back(r.toInt64(3));
        }
        // A type read to its end (fewer rows than the limit) lets the next one follow.
        whole = r.error().isEmpty() && rows < HeadRows && head.size() < HeadRows;
    }
    reader.setTimeLimit(-1);
    return head;
}

bool readServerListing(const ReadConnection& reader, const Request& request, Rows* out,
                       QString* error, const std::function<void(int)>& progress,
                       const std::atomic<bool>* cancel, const std::function<void(Rows&&)>& head)
{
    const QSqlDatabase db = reader.db();
    // Relaxed order is enough: the flag is only looked at, and no other data is passed through it.
    // A null cancel means the read can't be stopped this way.
    auto stopped = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    QSqlQuery begin(db);
    // One snapshot for every read, as the file's read transaction gives.
    if (!begin.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"))) {
        *error = begin.lastError().text();
        return false;
    }
    // Ends the transaction on every return below. The row readers are declared later and so are
    // destroyed before this runs. The transaction is read only, so committing after a failure or a
    // stop stores nothing.
    auto done = qScopeGuard([&begin] { begin.exec(QStringLiteral("COMMIT")); });

    QHash<qint64, quint16> eventTypeIndex, typeIndex, breedIndex;
    std::vector<qint64> eventTypeIds;
    if (!readServerNames(db,
                         "SELECT EventTypeID, EventType FROM EventTypeTable ORDER BY "
                         "EventTypeID",
                         &out->eventTypeNames, &eventTypeIndex, error, &eventTypeIds) ||
        !readServerNames(db, "SELECT TypeId, TypeDesc FROM Type", &out->typeNames, &typeIndex,
                         error) ||
        !readServerNames(db, "SELECT BreedId, BreedName FROM Breed", &out->breedNames, &breedIndex,
                         error))
        return false;

    if (head) {
        // A head stopped by its time limit ends the snapshot's transaction.
        QSqlQuery savepoint(db);
        savepoint.exec(QStringLiteral("SAVEPOINT head"));
        Rows first = readServerHead(reader, request, eventTypeIds, *out, typeIndex, breedIndex);
        // Goes back to a usable transaction on the same snapshot. It runs whether or not the head
        // was cut short, since the head's rows are already in memory.
        savepoint.exec(QStringLiteral("ROLLBACK TO SAVEPOINT head"));
        if (stopped())
            return false;
        if (first.size() > 0)
            head(std::move(first));
    }

    {
        // The braces end this reader before the events are read over the same connection.
        ServerRows r(db, "SELECT AnimalId, Tag, TypeCode, Breed FROM AnimalHeader");
        while (r.next()) {
            const auto type = typeIndex.constFind(r.toInt64(2));
            const auto breed = breedIndex.constFind(r.toInt64(3));
            // An animal left out here gets no position, so its events find None in the scan below
            // and are dropped too, as inner joins would do.
            if (type == typeIndex.cend() || breed == breedIndex.cend() || r.isNull(2) ||
                r.isNull(3))
                continue;
            out->animalId.push_back(r.toInt64(0));
            out->tag.append(r.text(1));
            out->animalType.push_back(*type);
            out->animalBreed.push_back(*breed);
        }
        if (!r.error().isEmpty()) {
            *error = r.error();
            return false;
        }
    }

    // Built once the animals are complete: it holds their positions, so animalId must not be
    // reordered or extended from here on.
    const IdIndex animalIndex(out->animalId);
    const IdIndex eventTypeAt(eventTypeIds);
    QByteArray sql =
        "SELECT EventId, EventSubject, EventType, EventDate, EventCost FROM EventTable";
    // Placeholders are numbered from the parameters gathered so far. With both filters the name is
    // $1 and the dates $2 and $3; with dates alone they are $1 and $2.
    QList<QByteArray> conditions;
    QList<QByteArray> parameters;
    if (request.oneEvent) {
        parameters << request.eventName.toUtf8();
        conditions << "EventType IN (SELECT EventTypeID FROM EventTypeTable WHERE EventType = $" +
                          QByteArray::number(parameters.size()) + ")";
    }
    if (request.dateRange) {
        parameters += dateParameters(request);
        conditions << "EventDate BETWEEN $" + QByteArray::number(parameters.size() - 1) + " AND $" +
                          QByteArray::number(parameters.size());
    }
    if (!conditions.isEmpty())
        sql += " WHERE " + conditions.join(" AND ");
    // The server's rows come in its key order; arrange() needs only that hint.
    sql += " ORDER BY EventId";

    Rows scanned;
    ServerRows r(db, sql, parameters);
    int read = 0;
    while (r.next()) {
        // True once in 65,536 rows, which keeps the checks cheap. The count covers rows read, not
        // rows kept, so progress may run ahead of the listing's size.
        if ((++read & 0xFFFF) == 0) {
            if (stopped())
                return false;
            if (progress)
                progress(read);
        }
        if (r.isNull(1) || r.isNull(2))
            continue;
        const quint32 animal = animalIndex.find(r.toInt64(1));
        const quint32 type = eventTypeAt.find(r.toInt64(2));
        if (animal == IdIndex::None || type == IdIndex::None)
            continue;
        scanned.eventId.push_back(r.toInt64(0));
        scanned.animal.push_back(animal);
        scanned.eventType.push_back(quint16(type));
        scanned.day.push_back(julianDay(r, 3));
        scanned.costUnits.push_back(r.toInt64(4));
    }
    if (!r.error().isEmpty()) {
        *error = r.error();
        return false;
    }
    // The last chance to stop before the sort, which doesn't look at the flag.
    if (stopped())
        return false;
    arrange(scanned, int(out->eventTypeNames.size()), true, out);
    if (progress)
        progress(read);
    return true;
}

bool readListing(const ReadConnection& reader, const Request& request, Rows* out, QString* error,
                 const std::function<void(int)>& progress, const std::atomic<bool>* cancel,
                 const std::function<void(Rows&&)>& head)
{
    *out = Rows();
    // Cleared at the start, so text left from an earlier call can't be taken for this one's
    // failure.
    error->clear();
    if (reader.isServer())
        return readServerListing(reader, request, out, error, progress, cancel, head);
    sqlite3* db = reader.handle();
    if (!db) {
        *error = reader.error();
        return false;
    }
    // Lets a stop break into a running statement, rather than wait for the next check between
    // rows.
    if (cancel)
        reader.stopWhen(cancel);
    // Reads touch the animal table at random: let it come from the page cache.
    sqlite3_exec(db, "PRAGMA mmap_size=1073741824; PRAGMA cache_size=-65536", nullptr, nullptr,
                 nullptr);
    // One read transaction, so the reads see one state of the herd.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    auto stopped = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };

    QHash<qint64, quint16> eventTypeIndex, typeIndex, breedIndex;
    std::vector<qint64> eventTypeIds;
    if (!readNames(db, "SELECT EventTypeID, EventType FROM EventTypeTable ORDER BY EventTypeID",
                   &out->eventTypeNames, &eventTypeIndex, error, &eventTypeIds) ||
        !readNames(db, "SELECT TypeId, TypeDesc FROM Type", &out->typeNames, &typeIndex, error) ||
        !readNames(db, "SELECT BreedId, BreedName FROM Breed", &out->breedNames, &breedIndex,
                   error))
        return false;

    if (head) {
        Rows first = readHead(reader, request, eventTypeIds, *out, typeIndex, breedIndex);
        if (stopped())
            return false;
        // Nonzero means no transaction is open. The test is needed because BEGIN inside an open
        // transaction fails.
        if (sqlite3_get_autocommit(db)) // a stopped head read may end the read transaction
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        if (first.size() > 0)
            head(std::move(first));
    }

    // Animals whose type and breed exist: the listing's joins on the animal's side.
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
            out->animalId.push_back(sqlite3_column_int64(st.get(), 0));
            out->tag.append(text(st.get(), 1));
            out->animalType.push_back(*type);
            out->animalBreed.push_back(*breed);
        }
        // Without this an interrupted read would leave animals out, and their events would vanish
        // from a listing that looks complete.
        if (rc != SQLITE_DONE) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
    }

    // Both joins are done by lookup in memory, so the event table is read straight through without
    // a search per row.
    const IdIndex animalIndex(out->animalId);
    const IdIndex eventTypeAt(eventTypeIds);

    QByteArray sql =
        "SELECT EventId, EventSubject, EventType, EventDate, EventCost FROM EventTable";
    QList<QByteArray> conditions;
    // The numbers are fixed, unlike the server's: the dates stay ?2 and ?3 even when there is no
    // name filter, so the bindings below need no counting.
    if (request.oneEvent)
        conditions << "EventType IN (SELECT EventTypeID FROM EventTypeTable WHERE EventType = ?1)";
    if (request.dateRange)
        conditions << "EventDate BETWEEN ?2 AND ?3";
    if (!conditions.isEmpty())
        sql += " WHERE " + conditions.join(" AND ");
    else
        sql += " NOT INDEXED"; // the table in id order, not a covering index in another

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
    if (conditions.isEmpty()) {
        // Every event will be read: make room once rather than grow five columns.
        Statement span(db, "SELECT (SELECT max(EventId) FROM EventTable) - "
                           "(SELECT min(EventId) FROM EventTable) + 1");
        // Only saves reallocation: if this fails, the columns grow as they are filled and the
        // listing is the same.
        if (span.ok() && sqlite3_step(span.get()) == SQLITE_ROW) {
            // The id span is an upper bound on the rows: ids 10 to 5009 reserve 5000. An empty
            // table gives Null, read as 0, and the upper clamp keeps a few widely spaced ids from
            // reserving huge columns.
            const size_t rows = size_t(std::clamp<qint64>(sqlite3_column_int64(span.get(), 0), 0,
                                                          qint64(64) * 1024 * 1024));
            scanned.eventId.reserve(rows);
            scanned.animal.reserve(rows);
            scanned.eventType.reserve(rows);
            scanned.day.reserve(rows);
            scanned.costUnits.reserve(rows);
        }
    }
    // With a filter SQLite may choose an index and deliver rows in another order, so the order is
    // observed and not assumed.
    bool inIdOrder = true;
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
        const quint32 animal = animalIndex.find(sqlite3_column_int64(s, 1));
        const quint32 type = eventTypeAt.find(sqlite3_column_int64(s, 2));
        if (animal == IdIndex::None || type == IdIndex::None)
            continue;
        const qint64 eventId = sqlite3_column_int64(s, 0);
        // Compares with the last row kept. Ids 4, 9, 7 clear the flag at 7, and arrange() then
        // sorts by comparison, because counting would leave equal keys in scan order.
        if (!scanned.eventId.empty() && eventId < scanned.eventId.back())
            inIdOrder = false;
        scanned.eventId.push_back(eventId);
        scanned.animal.push_back(animal);
        scanned.eventType.push_back(quint16(type));
        scanned.day.push_back(julianDay(s, 3));
        scanned.costUnits.push_back(sqlite3_column_int64(s, 4)); // Null reads as 0
    }
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    // The rows are in memory by now, so the read transaction is not held open during the sort.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (stopped())
        return false;

    arrange(scanned, int(out->eventTypeNames.size()), inIdOrder, out);
    if (progress)
        progress(read);
    return true;
}

} // namespace

// False with an empty error means the read was stopped; false with text means it failed. In both
// cases out may be partly filled and should not be shown, and head may already have been called.
// Its rows are replaced by the full listing, not extended by it.
bool read(const ReadConnection& reader, const Request& request, Rows* out, QString* error,
          const std::function<void(int)>& progress, const std::atomic<bool>* cancel,
          const std::function<void(Rows&&)>& head)
{
    const bool ok = readListing(reader, request, out, error, progress, cancel, head);
    // A stopped read ends in the engine's "interrupted": not a failure to tell.
    if (!ok && cancel && cancel->load())
        error->clear();
    return ok;
}

} // namespace EventListing
