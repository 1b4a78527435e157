#include "schema.h"
#include "seat.h"

#include <QRegularExpression>

namespace Schema {

QStringList animalHeaderColumns()
{
    return {"AnimalId",       "Tag",
            "TypeCode",       "Breed",
            "PastureId",      "DOB",
            "BirthWeight",    "WeaningDate",
            "WeaningWeight",  "YearlingWeight",
            "YearlingWtDate", "CurrentWeight",
            "Color",          "Grade",
            "Description",    "User1",
            "User2",          "GenealogyCode",
            "DateAcquired",   "PurchasePrice",
            "SireId",         "DamId",
            "SoldCheckbox",   "DiedCheckBox",
            "SoldDate",       "SellPrice",
            "DateDied",       "Registered"};
}

QStringList requiredTables()
{
    return {"AnimalHeader",     "Type",           "Breed",
            "Pasture",          "EventTypeTable", "EventTable",
            "Farm_Information", "PastureLookup",  "BreedLookup",
            "EventLookup",      "AnimalLookup",   "AnimalIDLookup",
            "DateRangeReports"};
}

QStringList requiredViews()
{
    return {"QueryPasturelookup",
            "QueryBreedLookup",
            "QueryEventLookup",
            "QueryAniimalHeader",
            "queryallcattlebutdiedandsold",
            "QueryAllCattleByPastureLookup",
            "QueryDam",
            "QuerySire"};
}

namespace {

// On a server every seat has its own row: the table holds a row per seat and
// the view of the table's name shows the seat's own, so the saved queries and
// reports read and write it as they do the file's one row.
QStringList parameterTable(const QString& name, const QString& columns, Dialect::Engine engine)
{
    const QString create = QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns);
    if (engine == Dialect::Engine::SQLite)
        return {create};
    QStringList names;
    for (const QString& column : columns.split(QLatin1Char(',')))
        names << column.trimmed().section(QLatin1Char(' '), 0, 0);
    return {QStringLiteral("CREATE TABLE %1%2 (Seat TEXT NOT NULL "
                           "DEFAULT current_setting('ranchly.seat'), %3)")
                .arg(name, QLatin1String(SeatTableSuffix), columns),
            QStringLiteral("CREATE INDEX %1%2_Seat ON %1%2 (Seat)")
                .arg(name, QLatin1String(SeatTableSuffix)),
            QStringLiteral("CREATE VIEW %1 AS SELECT %2, rowid FROM %1%3 WHERE Seat = "
                           "current_setting('ranchly.seat', true)")
                .arg(name, names.join(QStringLiteral(", ")), QLatin1String(SeatTableSuffix))};
}

} // namespace

QStringList seatRowStatements()
{
    QStringList s;
    for (const QString& insert :
         {QStringLiteral("PastureLookup SELECT 0"), QStringLiteral("BreedLookup SELECT 0"),
          QStringLiteral("EventLookup SELECT 0"), QStringLiteral("AnimalLookup SELECT 0"),
          QStringLiteral("AnimalIDLookup SELECT 0"),
          QStringLiteral("DateRangeReports SELECT NULL, NULL")}) {
        const QString table = insert.section(QLatin1Char(' '), 0, 0);
        s << QStringLiteral("INSERT INTO %1 WHERE NOT EXISTS (SELECT 1 FROM %2)")
                 .arg(insert, table);
    }
    return s;
}

// Reports read their rows in their own order from these, so a report's first
// page comes before its last row is read: events of a type by date (with what
// a sum by type needs), events of an animal by date, types and locations by
// name, a location's animals by tag. Part of a new herd; added to an older one
// by the step to version 6.
namespace {
QStringList reportIndexStatements()
{
    return {QStringLiteral("CREATE INDEX EventTable_TypeDateCost ON EventTable (EventType, "
                           "EventDate, EventCost, EventSubject)"),
            QStringLiteral("CREATE INDEX EventTable_SubjectDate ON EventTable (EventSubject, "
                           "EventDate)"),
            QStringLiteral("CREATE INDEX EventTypeTable_Name ON EventTypeTable (EventType COLLATE "
                           "NOCASE, EventTypeID)"),
            QStringLiteral("CREATE INDEX Pasture_Name ON Pasture (PastureName COLLATE NOCASE, "
                           "PastureName)"),
            QStringLiteral("CREATE INDEX AnimalHeader_PastureTag ON AnimalHeader (PastureId, Tag "
                           "COLLATE NOCASE)")};
}
} // namespace

QStringList createStatements(Dialect::Engine engine)
{
    QStringList s = Dialect::engineStatements(engine);
    // Dates are ISO text, money whole ten-thousandths, flags 0/1. Like every
    // field, a flag may be empty: herds brought in from the older program
    // hold such animals, and they must stay out of the active herd.
    s << R"(CREATE TABLE AnimalHeader (
        AnimalId INTEGER PRIMARY KEY AUTOINCREMENT,
        Tag TEXT,
        TypeCode INTEGER,
        Breed INTEGER,
        PastureId INTEGER,
        DOB TEXT,
        BirthWeight REAL,
        WeaningDate TEXT,
        WeaningWeight REAL,
        YearlingWeight REAL,
        YearlingWtDate TEXT,
        CurrentWeight REAL,
        Color TEXT,
        Grade TEXT,
        Description TEXT,
        User1 TEXT,
        User2 TEXT,
        GenealogyCode TEXT,
        DateAcquired TEXT,
        PurchasePrice INTEGER,
        SireId INTEGER,
        DamId INTEGER,
        SoldCheckbox INTEGER DEFAULT 0,
        DiedCheckBox INTEGER DEFAULT 0,
        SoldDate TEXT,
        SellPrice INTEGER,
        DateDied TEXT,
        Registered INTEGER,
        RowVersion INTEGER NOT NULL DEFAULT 0,
        ChangedOn TEXT,
        ChangedAt TEXT))";
    s << "CREATE TABLE Type (TypeId INTEGER PRIMARY KEY, TypeDesc TEXT)";
    s << "CREATE TABLE Breed (BreedId INTEGER PRIMARY KEY AUTOINCREMENT, BreedName TEXT, BreedDesc "
         "TEXT)";
    s << "CREATE TABLE Pasture (PastureId INTEGER PRIMARY KEY AUTOINCREMENT, PastureName TEXT, "
         "PastureDesc TEXT)";
    s << "CREATE TABLE EventTypeTable (EventTypeID INTEGER PRIMARY KEY AUTOINCREMENT, EventType "
         "TEXT, EventDescription TEXT)";
    s << R"(CREATE TABLE EventTable (
        EventId INTEGER PRIMARY KEY AUTOINCREMENT,
        EventSubject INTEGER,
        EventType INTEGER,
        EventDate TEXT,
        EventCost INTEGER,
        DescriptionEvent TEXT))";
    s << R"(CREATE TABLE Farm_Information (
        Farm_Owner_FName TEXT, Farm_Owner_LName TEXT, Farm_Name TEXT,
        Address1 TEXT, Address2 TEXT, City TEXT, State TEXT, Zip TEXT,
        Phone TEXT, Fax TEXT, Email TEXT))";

    s << "CREATE INDEX AnimalHeader_Pasture ON AnimalHeader (PastureId)";
    s << "CREATE INDEX AnimalHeader_Type ON AnimalHeader (TypeCode)";
    s << "CREATE INDEX AnimalHeader_Breed ON AnimalHeader (Breed)";
    s << "CREATE INDEX AnimalHeader_Sire ON AnimalHeader (SireId)";
    s << "CREATE INDEX AnimalHeader_Dam ON AnimalHeader (DamId)";
    s << "CREATE INDEX AnimalHeader_Tag ON AnimalHeader (Tag COLLATE NOCASE)";
    // The active herd by location and type (home screen counts, location lists),
    // and the dead and sold animals in date order: each read without a table scan.
    s << "CREATE INDEX AnimalHeader_Active ON AnimalHeader (PastureId, TypeCode) "
         "WHERE SoldCheckbox = 0 AND DiedCheckBox = 0";
    s << "CREATE INDEX AnimalHeader_Died ON AnimalHeader (DateDied) WHERE DiedCheckBox = 1";
    s << "CREATE INDEX AnimalHeader_Sold ON AnimalHeader (SoldDate) WHERE SoldCheckbox = 1";
    s << "CREATE INDEX EventTable_Subject ON EventTable (EventSubject)";
    s << "CREATE INDEX EventTable_Type ON EventTable (EventType)";
    s << "CREATE INDEX EventTable_Date ON EventTable (EventDate)";
    s += reportIndexStatements();
    // Edit Events' first rows of one type in its order, where the server has no date-index
    // walk with a type filter the way the file's engine does.
    if (engine == Dialect::Engine::PostgreSQL)
        s << "CREATE INDEX EventTable_TypeDate ON EventTable (EventType, EventDate NULLS FIRST, "
             "EventId)";

    // One-row parameter tables read by the saved queries and reports.
    s << parameterTable(QStringLiteral("PastureLookup"), QStringLiteral("PastureLookup INTEGER"),
                        engine);
    s << parameterTable(QStringLiteral("BreedLookup"), QStringLiteral("Breednum INTEGER"), engine);
    s << parameterTable(QStringLiteral("EventLookup"), QStringLiteral("EventId INTEGER"), engine);
    s << parameterTable(QStringLiteral("AnimalLookup"), QStringLiteral("AnimalID INTEGER"), engine);
    s << parameterTable(QStringLiteral("AnimalIDLookup"), QStringLiteral("animalid INTEGER"),
                        engine);
    s << parameterTable(QStringLiteral("DateRangeReports"),
                        QStringLiteral("datefrom TEXT, dateto TEXT"), engine);
    s << "INSERT INTO PastureLookup VALUES (0)";
    s << "INSERT INTO BreedLookup VALUES (0)";
    s << "INSERT INTO EventLookup VALUES (0)";
    s << "INSERT INTO AnimalLookup VALUES (0)";
    s << "INSERT INTO AnimalIDLookup VALUES (0)";
    s << "INSERT INTO DateRangeReports VALUES (NULL, NULL)";

    // Saved queries. The in-use checks count every referring row, whatever
    // the animal's status, so nothing still referred to is ever deleted.
    s << R"(CREATE VIEW QueryPasturelookup AS
        SELECT AnimalHeader.AnimalId, AnimalHeader.PastureId
        FROM AnimalHeader
        WHERE AnimalHeader.PastureId = (SELECT PastureLookup.PastureLookup FROM PastureLookup))";
    s << R"(CREATE VIEW QueryBreedLookup AS
        SELECT AnimalHeader.AnimalId, AnimalHeader.Breed
        FROM AnimalHeader
        WHERE AnimalHeader.Breed = (SELECT BreedLookup.Breednum FROM BreedLookup))";
    s << R"(CREATE VIEW QueryEventLookup AS
        SELECT EventTable.EventId, EventTable.EventSubject, EventTable.EventType
        FROM EventTable
        WHERE EventTable.EventType = (SELECT EventLookup.EventId FROM EventLookup))";
    s << R"(CREATE VIEW QueryAniimalHeader AS
        SELECT * FROM AnimalHeader
        WHERE AnimalHeader.AnimalId = (SELECT AnimalLookup.AnimalID FROM AnimalLookup))";
    // The view's one row is writable: each column written goes to its
    // AnimalHeader row. One trigger per column, so an update touches only the
    // columns (and indexes) it names. A server writes through such a view of
    // one table by itself.
    for (const QString& c : animalHeaderColumns()) {
        if (engine != Dialect::Engine::SQLite || c == QLatin1String("AnimalId"))
            continue;
        s << QStringLiteral(
                 "CREATE TRIGGER QueryAniimalHeader_%1 INSTEAD OF UPDATE OF %1 ON "
                 "QueryAniimalHeader "
                 "BEGIN UPDATE AnimalHeader SET %1 = NEW.%1 WHERE AnimalId = OLD.AnimalId; END")
                 .arg(c);
    }
    s << R"(CREATE VIEW queryallcattlebutdiedandsold AS
        SELECT AnimalHeader.AnimalId, AnimalHeader.Tag, Type.TypeDesc, Breed.BreedName,
               Pasture.PastureName, AnimalHeader.Description, AnimalHeader.Color,
               AnimalHeader.PastureId
        FROM ((AnimalHeader INNER JOIN Type ON AnimalHeader.TypeCode = Type.TypeId)
              INNER JOIN Breed ON AnimalHeader.Breed = Breed.BreedId)
              INNER JOIN Pasture ON AnimalHeader.PastureId = Pasture.PastureId
        WHERE AnimalHeader.SoldCheckbox = 0 AND AnimalHeader.DiedCheckBox = 0)";
    s << R"(CREATE VIEW QueryAllCattleByPastureLookup AS
        SELECT AnimalHeader.Tag, Type.TypeDesc, Breed.BreedName, AnimalHeader.Description,
               AnimalHeader.Color, AnimalHeader.AnimalId AS animalid
        FROM (AnimalHeader INNER JOIN Type ON AnimalHeader.TypeCode = Type.TypeId)
              INNER JOIN Breed ON AnimalHeader.Breed = Breed.BreedId
        WHERE AnimalHeader.PastureId = (SELECT PastureLookup.PastureLookup FROM PastureLookup)
          AND AnimalHeader.SoldCheckbox = 0 AND AnimalHeader.DiedCheckBox = 0
        ORDER BY AnimalHeader.Tag COLLATE NOCASE, AnimalHeader.AnimalId)";
    // A calf's dam may since have been sold or died, so any status is offered.
    s << R"(CREATE VIEW QueryDam AS
        SELECT AnimalHeader.Tag, AnimalHeader.DOB, AnimalHeader.Description,
               AnimalHeader.AnimalId AS animalid
        FROM AnimalHeader
        WHERE AnimalHeader.TypeCode = 3
           OR AnimalHeader.TypeCode IN (SELECT Type.TypeId FROM Type WHERE Type.TypeDesc = 'Cow')
        ORDER BY AnimalHeader.Tag COLLATE NOCASE, AnimalHeader.AnimalId)";
    s << R"(CREATE VIEW QuerySire AS
        SELECT AnimalHeader.Tag, AnimalHeader.DOB, AnimalHeader.Description,
               AnimalHeader.AnimalId AS animalid, AnimalHeader.SoldCheckbox
        FROM AnimalHeader
        WHERE AnimalHeader.TypeCode IN (2, 10, 11)
        ORDER BY AnimalHeader.Tag COLLATE NOCASE, AnimalHeader.AnimalId)";

    s << R"(INSERT INTO Type (TypeId, TypeDesc) VALUES
        (1, 'Cow'), (2, 'Bull'), (3, 'Heifer'), (4, 'Steer'), (5, 'Heifer Calf'),
        (6, 'Feeder'), (7, 'Stocker'), (8, 'Bull Calf'), (9, 'Steer Calf'),
        (10, 'Leased Bull'), (11, 'AI Bull'))";
    s << "INSERT INTO Farm_Information DEFAULT VALUES";
    s += damAgeTableStatements();
    s += withdrawalStatements();
    s += weighingStatements(engine);
    s += rowVersionStatements(engine);
    for (QString& statement : s)
        statement = Dialect::schemaStatement(statement, engine);
    return s;
}

QStringList damAgeTableStatements()
{
    // Pounds added to a calf's adjusted 205-day weight by the dam's age in
    // years at calving; ToAge empty means "and older". A breed association's
    // own figures can replace these rows.
    return {QStringLiteral("CREATE TABLE DamAgeAdjustment (FromAge INTEGER NOT NULL, "
                           "ToAge INTEGER, MaleLb REAL NOT NULL, FemaleLb REAL NOT NULL)"),
            QStringLiteral("INSERT INTO DamAgeAdjustment (FromAge, ToAge, MaleLb, FemaleLb) "
                           "VALUES (2, 2, 60, 54), (3, 3, 40, 36), (4, 4, 20, 18), "
                           "(5, 10, 0, 0), (11, NULL, 20, 18)")};
}

QStringList withdrawalStatements()
{
    // Days after an event of the type before its animal may go to slaughter;
    // empty means the type carries no withdrawal. Added the same way to a new
    // file as to an older one, so both hold the same table.
    return {QStringLiteral("ALTER TABLE EventTypeTable ADD COLUMN WithdrawalDays INTEGER "
                           "CHECK (WithdrawalDays >= 0)")};
}

QStringList weighingStatements(Dialect::Engine engine)
{
    // Source says where a weighing came from (the scale file's name). The
    // latest weighing by date, the later-entered of a day, is the animal's
    // current weight; an older weighing brought in later leaves it alone.
    const QString latest = QStringLiteral(
        "UPDATE AnimalHeader SET CurrentWeight = (SELECT Weight FROM Weighing WHERE AnimalId = "
        "%1.AnimalId ORDER BY WeighDate DESC, WeighingId DESC LIMIT 1) WHERE AnimalId = "
        "%1.AnimalId;");
    if (engine == Dialect::Engine::PostgreSQL) {
        const QString update = latest.arg(QStringLiteral("w"));
        return {QStringLiteral("CREATE TABLE Weighing (WeighingId INTEGER PRIMARY KEY "
                               "AUTOINCREMENT, AnimalId INTEGER NOT NULL, WeighDate TEXT NOT "
                               "NULL, Weight REAL NOT NULL CHECK (Weight > 0), Source TEXT)"),
                QStringLiteral("CREATE INDEX Weighing_Animal ON Weighing (AnimalId, WeighDate)"),
                QStringLiteral("CREATE FUNCTION Weighing_Latest() RETURNS trigger LANGUAGE "
                               "plpgsql AS $$ DECLARE w Weighing; BEGIN IF TG_OP = 'DELETE' "
                               "THEN w := OLD; ELSE w := NEW; END IF; %1 RETURN NULL; END $$")
                    .arg(update),
                QStringLiteral("CREATE TRIGGER Weighing_Changed AFTER INSERT OR DELETE ON "
                               "Weighing FOR EACH ROW EXECUTE FUNCTION Weighing_Latest()")};
    }
    return {QStringLiteral("CREATE TABLE Weighing (WeighingId INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "AnimalId INTEGER NOT NULL, WeighDate TEXT NOT NULL, "
                           "Weight REAL NOT NULL CHECK (Weight > 0), Source TEXT)"),
            QStringLiteral("CREATE INDEX Weighing_Animal ON Weighing (AnimalId, WeighDate)"),
            QStringLiteral("CREATE TRIGGER Weighing_Added AFTER INSERT ON Weighing BEGIN %1 END")
                .arg(latest.arg(QStringLiteral("NEW"))),
            QStringLiteral("CREATE TRIGGER Weighing_Removed AFTER DELETE ON Weighing BEGIN %1 END")
                .arg(latest.arg(QStringLiteral("OLD")))};
}

QStringList rowVersionColumns()
{
    return {QStringLiteral("RowVersion"), QStringLiteral("ChangedOn"), QStringLiteral("ChangedAt")};
}

QStringList rowVersionStatements(Dialect::Engine engine)
{
    // Every change of an animal's row raises its version by one and says
    // which seat made it, and when (ISO, the seat's local time, to the
    // second), whatever statement changed it: a save of the detail window
    // then sees that another seat's change came in between. An update that
    // sets the version itself is left as it is.
    if (engine == Dialect::Engine::PostgreSQL)
        return {QStringLiteral(
                    "CREATE FUNCTION AnimalHeader_Version() RETURNS trigger LANGUAGE plpgsql AS "
                    "$$ BEGIN IF NEW.RowVersion = OLD.RowVersion THEN NEW.RowVersion := "
                    "OLD.RowVersion + 1; NEW.ChangedOn := "
                    "NULLIF(current_setting('ranchly.seat_name', true), ''); NEW.ChangedAt := "
                    "to_char(localtimestamp, 'YYYY-MM-DD\"T\"HH24:MI:SS'); END IF; RETURN NEW; "
                    "END $$"),
                QStringLiteral("CREATE TRIGGER AnimalHeader_Changed BEFORE UPDATE ON AnimalHeader "
                               "FOR EACH ROW EXECUTE FUNCTION AnimalHeader_Version()")};
    // A file has one seat at a time, and tools outside the program (the
    // sqlite3 shell) change it too: a change leaves the seat empty, for "this
    // computer"; the detail window's save names it, raising the version itself.
    return {QStringLiteral("CREATE TRIGGER AnimalHeader_Changed AFTER UPDATE ON AnimalHeader "
                           "WHEN NEW.RowVersion = OLD.RowVersion BEGIN UPDATE AnimalHeader SET "
                           "RowVersion = OLD.RowVersion + 1, ChangedOn = NULL, ChangedAt = "
                           "strftime('%Y-%m-%dT%H:%M:%S', 'now', 'localtime') WHERE "
                           "AnimalId = NEW.AnimalId; END")};
}

QStringList upgradeStatements(int version, Dialect::Engine engine)
{
    QStringList s;
    switch (version) {
    case 2:
        s = damAgeTableStatements();
        break;
    case 3:
        s = withdrawalStatements();
        break;
    case 4:
        s = weighingStatements(engine);
        break;
    case 5:
        s << QStringLiteral("ALTER TABLE AnimalHeader ADD COLUMN RowVersion INTEGER NOT NULL "
                            "DEFAULT 0")
          << QStringLiteral("ALTER TABLE AnimalHeader ADD COLUMN ChangedOn TEXT")
          << QStringLiteral("ALTER TABLE AnimalHeader ADD COLUMN ChangedAt TEXT");
        s += rowVersionStatements(engine);
        // A server fixed the columns of the view of one animal when it was
        // made; a file reads its SELECT * afresh each time.
        if (engine == Dialect::Engine::PostgreSQL)
            for (const QString& sql : createStatements(engine))
                if (sql.startsWith(QLatin1String("CREATE VIEW QueryAniimalHeader ")))
                    s << QStringLiteral("CREATE OR REPLACE VIEW") + sql.mid(11);
        break;
    case 6:
        s = reportIndexStatements();
        break;
    default:
        break;
    }
    for (QString& statement : s)
        statement = Dialect::schemaStatement(statement, engine);
    return s;
}

QStringList tableNames()
{
    static const QRegularExpression table(QStringLiteral("^CREATE TABLE (\\w+)"));
    QStringList names;
    for (const QString& sql : createStatements()) {
        const QRegularExpressionMatch m = table.match(sql);
        if (m.hasMatch())
            names << m.captured(1);
    }
    return names;
}

namespace {

struct Key {
    QString table, column;
    bool numbered = false; // AUTOINCREMENT
};

// The tables' keys, as the statements that create them declare them.
QList<Key> keys()
{
    static const QRegularExpression key(
        QStringLiteral("^CREATE TABLE (\\w+) \\(\\s*(\\w+) INTEGER PRIMARY KEY( AUTOINCREMENT)?"));
    QList<Key> found;
    for (const QString& sql : createStatements()) {
        const QRegularExpressionMatch m = key.match(sql);
        if (m.hasMatch())
            found.append({m.captured(1), m.captured(2), m.hasCaptured(3)});
    }
    return found;
}

} // namespace

QList<QPair<QString, QString>> numberedKeys()
{
    QList<QPair<QString, QString>> numbered;
    for (const Key& k : keys())
        if (k.numbered)
            numbered << qMakePair(k.table, k.column);
    return numbered;
}

QString keyColumn(const QString& table)
{
    for (const Key& k : keys())
        if (k.table.compare(table, Qt::CaseInsensitive) == 0)
            return k.column;
    return {};
}

QStringList ranchlyOnlyColumns()
{
    QStringList columns{QStringLiteral("EventTypeTable.WithdrawalDays")};
    for (const QString& c : rowVersionColumns())
        columns << QStringLiteral("AnimalHeader.") + c;
    return columns;
}

} // namespace Schema
