#include "animalgrid.h"

#include "db/appcontext.h"
#include "db/collation.h"
#include "db/database.h"
#include "db/dates.h"
#include "db/dberror.h"
#include "db/serverrows.h"
#include "db/statements.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <charconv>

namespace AnimalGrid {

namespace {

const char* const Base =
    "SELECT Pasture.PastureName, Type.TypeDesc, AnimalHeader.Tag, Breed.BreedName, "
    "AnimalHeader.Description, AnimalHeader.AnimalId, AnimalHeader.Color, AnimalHeader.DOB, "
    "AnimalHeader.User1, AnimalHeader.User2, AnimalHeader.SireId, AnimalHeader.DamId "
    "FROM Type INNER JOIN (Breed INNER JOIN (Pasture INNER JOIN AnimalHeader "
    "ON Pasture.PastureId = AnimalHeader.PastureId) ON Breed.BreedId = AnimalHeader.Breed) "
    "ON Type.TypeId = AnimalHeader.TypeCode ";

const char* const CountBase =
    "SELECT count(*) FROM Type INNER JOIN (Breed INNER JOIN (Pasture INNER JOIN AnimalHeader "
    "ON Pasture.PastureId = AnimalHeader.PastureId) ON Breed.BreedId = AnimalHeader.Breed) "
    "ON Type.TypeId = AnimalHeader.TypeCode ";

QString statusClause(Status status)
{
    switch (status) {
    case Status::Active:
        return QStringLiteral(
            "WHERE AnimalHeader.SoldCheckbox = 0 AND AnimalHeader.DiedCheckBox = 0 ");
    case Status::Dead:
        return QStringLiteral("WHERE AnimalHeader.DiedCheckBox = 1 ");
    case Status::Sold:
        return QStringLiteral("WHERE AnimalHeader.SoldCheckbox = 1 ");
    case Status::All:
        break;
    }
    return QString();
}

constexpr qsizetype DistinctLimit = 16384;

// A stored date as shown, by the program's one rule.
QByteArray dateShown(QByteArrayView stored)
{
    return DateForm::displayUtf8FromStored(stored);
}

} // namespace

const ColumnInfo& column(int c)
{
    static const ColumnInfo list[ColumnCount] = {
        {QStringLiteral("Location"), QStringLiteral("PastureName"), Kind::Text},
        {QStringLiteral("Type"), QStringLiteral("TypeDesc"), Kind::Text},
        {QStringLiteral("Tag"), QStringLiteral("Tag"), Kind::Text},
        {QStringLiteral("Breed"), QStringLiteral("BreedName"), Kind::Text},
        {QStringLiteral("Description"), QStringLiteral("Description"), Kind::Text},
        {QStringLiteral("ID"), QStringLiteral("AnimalId"), Kind::Number},
        {QStringLiteral("Color"), QStringLiteral("Color"), Kind::Text},
        {QStringLiteral("DOB"), QStringLiteral("DOB"), Kind::Date},
        {QStringLiteral("User1"), QStringLiteral("User1"), Kind::Text},
        {QStringLiteral("User2"), QStringLiteral("User2"), Kind::Text},
        {QStringLiteral("SireId"), QStringLiteral("SireId"), Kind::Number},
        {QStringLiteral("DamId"), QStringLiteral("DamId"), Kind::Number},
    };
    return list[c];
}

QStringList headings()
{
    QStringList h;
    for (int c = 0; c < ColumnCount; ++c)
        h << column(c).heading;
    return h;
}

QString statement(Status status)
{
    return QString::fromLatin1(Base) + statusClause(status) + QStringLiteral("LIMIT ?");
}

QString serverStatement(Status status)
{
    QString sql = statement(status);
    sql.replace(QStringLiteral("LIMIT ?"),
                QStringLiteral("ORDER BY AnimalHeader.AnimalId LIMIT $1"));
    return sql;
}

QString countStatement(Status status)
{
    return QString::fromLatin1(CountBase) + statusClause(status);
}

// ---- Rows

QByteArrayView Rows::cellUtf8(qsizetype row, int col, QByteArray& scratch) const
{
    if (isDictionary(col)) {
        const Dictionary& d = dict(col);
        return d.shown.at(d.codes[size_t(row)]);
    }
    const qint64 v = number(row, col);
    if (v == NullNumber)
        return QByteArrayView();
    scratch.resize(24);
    const auto r = std::to_chars(scratch.data(), scratch.data() + scratch.size(), v);
    return QByteArrayView(scratch.constData(), r.ptr - scratch.constData());
}

QString Rows::cell(qsizetype row, int col) const
{
    QByteArray scratch;
    return QString::fromUtf8(cellUtf8(row, col, scratch));
}

quint32 Rows::code(qsizetype row, int col) const
{
    return dict(col).codes[size_t(row)];
}

quint32 Rows::distinctCount(int col) const
{
    return dict(col).shown.count();
}

QByteArrayView Rows::folded(int col, quint32 k) const
{
    const Dictionary& d = dict(col);
    return d.folded.count() ? d.folded.at(k) : d.shown.at(k);
}

quint32 Rows::rank(int col, quint32 k) const
{
    return dict(col).ranks[k];
}

qint64 Rows::number(qsizetype row, int col) const
{
    return m_numbers[size_t(m_slot[col])].values[size_t(row)];
}

void Rows::begin()
{
    m_size = 0;
    m_total = 0;
    m_dicts.clear();
    m_numbers.clear();
    for (int c = 0; c < ColumnCount; ++c) {
        if (column(c).kind == Kind::Number) {
            m_slot[c] = int(m_numbers.size());
            m_numbers.push_back(Numbers{c, {}});
        } else {
            m_slot[c] = int(m_dicts.size());
            Dictionary d;
            d.col = c;
            d.lookup = std::make_unique<QHash<QString, quint32>>();
            // Code 0 is the empty cell, so Null and "" show and match alike.
            d.lookup->insert(QString(), 0);
            d.shown.add(QByteArrayView());
            d.stored.add(QByteArrayView());
            m_dicts.push_back(std::move(d));
        }
    }
}

void Rows::addRow(const QVariant* values)
{
    for (Dictionary& d : m_dicts) {
        const QVariant& v = values[d.col];
        const QString text = v.isNull() ? QString() : v.toString();
        quint32 k = 0;
        auto it = d.lookup ? d.lookup->constFind(text) : QHash<QString, quint32>::const_iterator();
        if (d.lookup && it != d.lookup->constEnd()) {
            k = it.value();
        } else if (!d.lookup && text.isEmpty()) {
            k = 0;
        } else {
            k = d.shown.count();
            // A column of mostly different values (tags) is not worth looking
            // up: its values are kept as they come, equal ones ranked alike.
            if (d.lookup && d.lookup->size() >= DistinctLimit)
                d.lookup.reset();
            if (d.lookup)
                d.lookup->insert(text, k);
            const QByteArray utf8 = text.toUtf8();
            if (column(d.col).kind == Kind::Date) {
                d.stored.add(utf8);
                d.shown.add(dateShown(utf8));
            } else {
                d.shown.add(utf8);
            }
        }
        d.codes.push_back(k);
    }
    for (Numbers& n : m_numbers) {
        const QVariant& v = values[n.col];
        bool ok = false;
        const qint64 x = v.isNull() ? 0 : v.toLongLong(&ok);
        n.values.push_back(ok ? x : NullNumber);
    }
    ++m_size;
}

void Rows::finish(qsizetype total)
{
    m_total = std::max(total, m_size);
    for (Dictionary& d : m_dicts) {
        const bool isDate = column(d.col).kind == Kind::Date;
        const quint32 n = d.shown.count();
        // Folded forms for matching without case; dates match as shown.
        if (!isDate) {
            Pool folded;
            bool differs = false;
            for (quint32 k = 0; k < n; ++k) {
                const QByteArrayView s = d.shown.at(k);
                bool ascii = true;
                bool upper = false;
                for (const char ch : s) {
                    if (uchar(ch) >= 0x80)
                        ascii = false;
                    else if (ch >= 'A' && ch <= 'Z')
                        upper = true;
                }
                if (ascii && !upper) {
                    folded.add(s);
                } else {
                    const QByteArray f = QString::fromUtf8(s).toCaseFolded().toUtf8();
                    differs = differs || f != s;
                    folded.add(f);
                }
            }
            if (differs)
                d.folded = std::move(folded);
        }
        // Ranks: text in the lists' one order, dates by their stored form.
        // Equal values share a rank, so groups and ties hold them together.
        if (isDate) {
            std::vector<quint32> order(n);
            for (quint32 k = 0; k < n; ++k)
                order[k] = k;
            std::sort(order.begin(), order.end(),
                      [&](quint32 a, quint32 b) { return d.stored.at(a) < d.stored.at(b); });
            d.ranks.assign(n, 0);
            for (quint32 i = 0; i < n; ++i) {
                const bool equal = i > 0 && d.shown.at(order[i]) == d.shown.at(order[i - 1]);
                d.ranks[order[i]] = equal ? d.ranks[order[i - 1]] : i;
            }
        } else {
            d.ranks = Collation::ranks(n, [&d](size_t k) { return d.shown.at(quint32(k)); });
        }
        d.lookup.reset();
        d.stored = Pool();
        d.codes.shrink_to_fit();
    }
    for (Numbers& n : m_numbers)
        n.values.shrink_to_fit();
}

// ---- Reading

namespace {

// The rows as a server sends them, one at a time (see ServerRows): the same
// statement, its limit the server's first parameter.
bool loadFromServer(const ReadConnection& reader, Status status, Rows* out, QString* error,
                    const std::function<void(qsizetype)>& progress, const std::atomic_bool* cancel)
{
    ServerRows r(reader.db(), serverStatement(status).toUtf8(),
                 {QByteArray::number(qint64(MaxRows) + 1)});
    out->begin();
    QVariant values[ColumnCount];
    bool more = false;
    while (r.next()) {
        if (out->size() == MaxRows) {
            more = true;
            break;
        }
        for (int c = 0; c < ColumnCount; ++c)
            values[c] = r.value(c);
        out->addRow(values);
        if ((out->size() & 0x3fff) == 0) {
            if (cancel && cancel->load()) {
                if (error)
                    *error = QStringLiteral("The read was stopped.");
                return false;
            }
            if (progress)
                progress(out->size());
        }
    }
    if (!r.error().isEmpty()) {
        if (error)
            *error = r.error();
        return false;
    }
    qsizetype total = out->size();
    if (more) {
        QSqlQuery count(reader.db());
        if (!count.exec(countStatement(status)) || !count.next()) {
            if (error)
                *error = DbError::engineWords(count.lastError());
            return false;
        }
        total = count.value(0).toLongLong();
    }
    out->finish(total);
    return true;
}

} // namespace

bool load(const ReadConnection& reader, Status status, Rows* out, QString* error,
          const std::function<void(qsizetype)>& progress, const std::atomic_bool* cancel)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!reader.isOpen())
        return fail(reader.error());
    if (reader.isServer())
        return loadFromServer(reader, status, out, error, progress, cancel);
    QSqlQuery q(reader.db());
    q.setForwardOnly(true);
    if (!q.prepare(statement(status)))
        return fail(DbError::engineWords(q.lastError()));
    // One row past the limit tells whether the status holds more.
    q.addBindValue(qint64(MaxRows) + 1);
    if (!q.exec())
        return fail(DbError::engineWords(q.lastError()));
    out->begin();
    QVariant values[ColumnCount];
    bool more = false;
    while (q.next()) {
        if (out->size() == MaxRows) {
            more = true;
            break;
        }
        for (int c = 0; c < ColumnCount; ++c)
            values[c] = q.value(c);
        out->addRow(values);
        if ((out->size() & 0x3fff) == 0) {
            if (cancel && cancel->load())
                return fail(QStringLiteral("The read was stopped."));
            if (progress)
                progress(out->size());
        }
    }
    if (q.lastError().isValid())
        return fail(DbError::engineWords(q.lastError()));
    q.finish();
    qsizetype total = out->size();
    if (more) {
        QSqlQuery count(reader.db());
        if (!count.exec(countStatement(status)) || !count.next())
            return fail(DbError::engineWords(count.lastError()));
        total = count.value(0).toLongLong();
    }
    out->finish(total);
    return true;
}

QString exportFolder()
{
    // A server herd's exports go beside this computer's herd file, as a file's do.
    const QString herd = Database::currentPath();
    QDir databases =
        QFileInfo(herd.isEmpty() ? Database::pathFor(AppContext::instance().dataFolder()) : herd)
            .absoluteDir();
    return QDir::cleanPath(databases.absoluteFilePath(QStringLiteral("../user")));
}

bool writeReportAnimal(qint64 animalId, QString* error)
{
    return writeParameter(QStringLiteral("AnimalIDLookup"), QStringLiteral("animalid"), animalId,
                          error, Database::connection());
}

} // namespace AnimalGrid
