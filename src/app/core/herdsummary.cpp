#include "herdsummary.h"

#include "db/dberror.h"
#include "db/statements.h"

#include <QSqlError>
#include <QSqlQuery>

namespace HerdSummary {

Counts& Counts::operator+=(const Counts& o)
{
    cows += o.cows;
    bulls += o.bulls;
    heifers += o.heifers;
    steers += o.steers;
    calves += o.calves;
    aiLeased += o.aiLeased;
    return *this;
}

QString countingSql(Dialect::Engine engine)
{
    // The engine first counts the active animals per location id and type id
    // straight from the active-herd index, then names them: far fewer rows to
    // join than one per animal. SQLite's CROSS JOIN is an inner join that keeps
    // this order; a server's planner takes its own.
    // Type names compare with the column's binary collation: "cow" and
    // "Cow " count nowhere. Locations come in the lists' one order of text; the
    // second key keeps names that differ only in case apart and in a fixed order.
    const QString join = Dialect::orderedJoin(engine);
    return QStringLiteral(
               "SELECT Pasture.PastureName,"
               " SUM(CASE WHEN Type.TypeDesc = 'Cow' THEN c.n ELSE 0 END),"
               " SUM(CASE WHEN Type.TypeDesc = 'Bull' THEN c.n ELSE 0 END),"
               " SUM(CASE WHEN Type.TypeDesc = 'Heifer' THEN c.n ELSE 0 END),"
               " SUM(CASE WHEN Type.TypeDesc = 'Steer' THEN c.n ELSE 0 END),"
               " SUM(CASE WHEN Type.TypeDesc IN ('Heifer Calf', 'Bull Calf', 'Steer Calf')"
               " THEN c.n ELSE 0 END),"
               " SUM(CASE WHEN Type.TypeDesc IN ('Leased Bull', 'AI Bull') THEN c.n ELSE 0 END)"
               " FROM (SELECT AnimalHeader.PastureId, AnimalHeader.TypeCode, COUNT(*) AS n"
               "       FROM AnimalHeader"
               "       WHERE AnimalHeader.SoldCheckbox = 0 AND AnimalHeader.DiedCheckBox = 0"
               "       GROUP BY AnimalHeader.PastureId, AnimalHeader.TypeCode) AS c"
               " %1 Pasture ON Pasture.PastureId = c.PastureId"
               " %1 Type ON Type.TypeId = c.TypeCode"
               " GROUP BY Pasture.PastureName"
               " ORDER BY Pasture.PastureName COLLATE NAMEORDER, Pasture.PastureName")
        .arg(join);
}

Result count(QSqlDatabase db)
{
    Result r;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(countingSql(Dialect::engineOf(db)))) {
        r.error = DbError::engineWords(q.lastError());
        return r;
    }
    while (q.next()) {
        LocationRow row;
        row.location = q.value(0).toString();
        row.counts.cows = q.value(1).toLongLong();
        row.counts.bulls = q.value(2).toLongLong();
        row.counts.heifers = q.value(3).toLongLong();
        row.counts.steers = q.value(4).toLongLong();
        row.counts.calves = q.value(5).toLongLong();
        row.counts.aiLeased = q.value(6).toLongLong();
        r.herd += row.counts;
        r.locations.append(std::move(row));
    }
    // A count that stops on a damaged page would pass for a smaller herd.
    if (q.lastError().isValid()) {
        r.error = DbError::engineWords(q.lastError());
        r.locations.clear();
        r.herd = Counts();
        return r;
    }
    r.ok = true;
    return r;
}

static QStringList columns(const QString& text, const Counts& c)
{
    return {text,
            QString::number(c.cows),
            QString::number(c.bulls),
            QString::number(c.heifers),
            QString::number(c.steers),
            QString::number(c.calves),
            QString::number(c.total()),
            QString(),
            QString::number(c.aiLeased)};
}

QVector<QStringList> listRows(const Result& result)
{
    QVector<QStringList> rows;
    if (result.locations.isEmpty())
        return rows;
    rows.reserve(result.locations.size() + 2);
    for (const LocationRow& l : result.locations)
        rows.append(columns(l.location, l.counts));
    const QString line = QStringLiteral("----------");
    rows.append({line, line, line, line, line, line, line, QString(), line});
    rows.append(columns(QStringLiteral("Total Cattle"), result.herd));
    return rows;
}

} // namespace HerdSummary
