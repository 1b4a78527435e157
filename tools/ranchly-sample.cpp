// Writes a realistic sample herd: ranchly-sample [--replace] <data dir> <animals> <events>
#include "db/database.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>
#include <cstdio>

namespace {

QSqlDatabase db()
{
    return Database::connection();
}

bool run(QSqlQuery& q, const char* what)
{
    if (q.exec())
        return true;
    std::fprintf(stderr, "ranchly-sample: %s failed: %s\n", what, qPrintable(q.lastError().text()));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args;
    bool replace = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--replace"))
            replace = true;
        else
            args << arg;
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: ranchly-sample [--replace] <data dir> <animals> <events>\n");
        return 2;
    }
    const QString dataDir = args[0];
    if (dataDir.trimmed().isEmpty()) {
        std::fprintf(stderr, "ranchly-sample: the data folder is empty; name the folder that is "
                             "to hold databases/Ranchly.mdb\n");
        return 2;
    }
    bool okA = false, okE = false;
    const qint64 animals = args[1].toLongLong(&okA);
    const qint64 events = args[2].toLongLong(&okE);
    if (!okA || !okE || animals < 1 || events < 0) {
        std::fprintf(stderr, "ranchly-sample: <animals> must be a whole number above 0 and "
                             "<events> one of 0 or more\n");
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    const QString path = Database::pathFor(dataDir);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink()) {
        // Whatever is there may be a real herd or another program's file.
        if (!replace) {
            std::fprintf(stderr,
                         "ranchly-sample: %s already exists; nothing was changed. Give --replace "
                         "to write a sample herd in its place.\n",
                         qPrintable(QDir::toNativeSeparators(path)));
            return 1;
        }
        QLockFile lock(path + QStringLiteral(".lock"));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0)) {
            std::fprintf(stderr,
                         "ranchly-sample: %s is open in Ranchly; nothing was changed. Close the "
                         "program first.\n",
                         qPrintable(QDir::toNativeSeparators(path)));
            return 1;
        }
        lock.unlock();
        if (!QFile::remove(path)) {
            std::fprintf(stderr, "ranchly-sample: cannot replace %s\n", qPrintable(path));
            return 1;
        }
    }
    const Database::Result opened = Database::open(dataDir);
    if (!opened.ok) {
        std::fprintf(stderr, "ranchly-sample: %s\n", qPrintable(opened.message));
        return 1;
    }
    QSqlQuery q(db());
    // A fresh file that nobody else has open yet: speed over crash safety.
    q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    q.exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    q.exec(QStringLiteral("PRAGMA cache_size=-200000"));

    QRandomGenerator rng(20261213);
    auto pick = [&](int n) { return int(rng.bounded(n)); };
    const QDate today = QDate::currentDate();
    const QDate first = today.addYears(-10);
    const int span = int(first.daysTo(today));
    auto randomDate = [&](const QDate& from) {
        const int days = int(from.daysTo(today));
        return from.addDays(days > 0 ? pick(days + 1) : 0);
    };

    db().transaction();

    q.prepare(QStringLiteral(
        "UPDATE Farm_Information SET Farm_Owner_FName=?, Farm_Owner_LName=?, Farm_Name=?, "
        "Address1=?, Address2=?, City=?, State=?, Zip=?, Phone=?, Fax=?, Email=?"));
    for (const char* v : {"Hank", "Whitaker", "Whitaker Sample Ranch", "4410 County Road 12", " ",
                          "Broken Bow", "NE", "68822", "308-555-0147", " ", "Premise ID 00H7K2L"})
        q.addBindValue(QString::fromUtf8(v));
    if (!run(q, "farm information"))
        return 1;

    const QStringList pastureWords = {"North", "South",   "East",  "West", "Creek", "Ridge",
                                      "Hay",   "Calving", "River", "Mesa", "Cedar", "O'Neil's"};
    const QStringList pastureKinds = {"Pasture", "Trap", "Lot", "Section", "Meadow"};
    q.prepare(QStringLiteral("INSERT INTO Pasture (PastureName, PastureDesc) VALUES (?, ?)"));
    const int pastures = 40;
    for (int i = 0; i < pastures; ++i) {
        const QString name =
            pastureWords[i % pastureWords.size()] + QLatin1Char(' ') +
            pastureKinds[(i / pastureWords.size()) % pastureKinds.size()] +
            (i >= pastureWords.size() * pastureKinds.size() ? QString::number(i) : QString());
        q.addBindValue(name);
        q.addBindValue(
            QStringLiteral("%1 acres, water %2").arg(80 + pick(600)).arg(i % 3 ? "tank" : "creek"));
        if (!run(q, "locations"))
            return 1;
    }
    const QStringList breeds = {"Angus",     "Hereford", "Red Angus", "Charolais",
                                "Simmental", "Limousin", "Brangus",   "Shorthorn"};
    q.prepare(QStringLiteral("INSERT INTO Breed (BreedName, BreedDesc) VALUES (?, ?)"));
    for (const QString& b : breeds) {
        q.addBindValue(b);
        q.addBindValue(b + QStringLiteral(" cattle"));
        if (!run(q, "breeds"))
            return 1;
    }
    const QStringList eventTypes = {"Vaccinate", "Deworm",    "Pregnancy Check", "Brand",
                                    "Castrate",  "Weigh",     "Ear Tag",         "Pour-On",
                                    "Hoof Trim", "Vet Visit", "Bangs Vaccine",   "Implant"};
    q.prepare(
        QStringLiteral("INSERT INTO EventTypeTable (EventType, EventDescription) VALUES (?, ?)"));
    for (const QString& e : eventTypes) {
        q.addBindValue(e);
        q.addBindValue(e + QStringLiteral(" of the herd"));
        if (!run(q, "event types"))
            return 1;
    }

    // Types weighted like a cow/calf herd.
    const int typeWeights[][2] = {{1, 34}, {2, 3},  {3, 12}, {4, 8},  {5, 12}, {6, 2},
                                  {7, 2},  {8, 10}, {9, 13}, {10, 2}, {11, 2}};
    int totalWeight = 0;
    for (const auto& t : typeWeights)
        totalWeight += t[1];
    auto randomType = [&] {
        int r = pick(totalWeight);
        for (const auto& t : typeWeights) {
            if (r < t[1])
                return t[0];
            r -= t[1];
        }
        return 1;
    };
    const QStringList colours = {"Black", "Red",     "Black Baldy", "White",
                                 "Roan",  "Brindle", "Smoky"};

    q.prepare(QStringLiteral(
        "INSERT INTO AnimalHeader (Tag, TypeCode, Breed, PastureId, DOB, BirthWeight, WeaningDate, "
        "WeaningWeight, Color, Grade, Description, GenealogyCode, DateAcquired, PurchasePrice, "
        "SireId, DamId, "
        "SoldCheckbox, DiedCheckBox, SoldDate, SellPrice, DateDied) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QVector<qint64> sires, dams;
    const QVariant nullText(QMetaType(QMetaType::QString));
    const QVariant nullInt(QMetaType(QMetaType::LongLong));
    for (qint64 id = 1; id <= animals; ++id) {
        const int type = randomType();
        const QDate dob = first.addDays(pick(span));
        const bool calf = type == 5 || type == 8 || type == 9;
        const bool bought = pick(100) < 15;
        const int status = pick(100); // about 20% sold, 5% dead
        const bool sold = status < 20;
        const bool died = !sold && status < 25;
        q.addBindValue(QString::number(id % 100000 == 0 ? id : id % 100000)
                           .rightJustified(id % 7 == 0 ? 4 : 1, QLatin1Char('0')));
        q.addBindValue(type);
        q.addBindValue(1 + pick(breeds.size()));
        q.addBindValue(1 + pick(pastures));
        q.addBindValue(pick(100) < 95 ? QVariant(dob.toString(Qt::ISODate)) : nullText);
        q.addBindValue(pick(100) < 80 ? QVariant(55 + pick(50) + pick(4) * 0.25)
                                      : QVariant(QMetaType(QMetaType::Double)));
        const bool weaned = !calf && pick(100) < 60;
        q.addBindValue(weaned ? QVariant(dob.addDays(180 + pick(60)).toString(Qt::ISODate))
                              : nullText);
        q.addBindValue(weaned ? QVariant(420 + pick(250)) : QVariant(QMetaType(QMetaType::Double)));
        q.addBindValue(colours[pick(colours.size())]);
        q.addBindValue(pick(4) == 0 ? QVariant(QStringLiteral("A%1").arg(pick(5))) : nullText);
        q.addBindValue(
            pick(3) == 0
                ? QVariant(
                      QStringLiteral("Out of %1 sire line, calm").arg(breeds[pick(breeds.size())]))
                : nullText);
        q.addBindValue(pick(2) == 0 ? QVariant(QStringLiteral("840%1").arg(100000000000LL + id))
                                    : nullText);
        q.addBindValue(bought ? QVariant(randomDate(dob).toString(Qt::ISODate)) : nullText);
        q.addBindValue(bought ? QVariant(qint64(600 + pick(1800)) * 10000 + pick(4) * 2500)
                              : nullInt);
        q.addBindValue(calf && !sires.isEmpty() && pick(10) < 9
                           ? QVariant(sires[pick(int(sires.size()))])
                           : nullInt);
        q.addBindValue(calf && !dams.isEmpty() && pick(10) < 9
                           ? QVariant(dams[pick(int(dams.size()))])
                           : nullInt);
        q.addBindValue(sold ? 1 : 0);
        q.addBindValue(died ? 1 : 0);
        q.addBindValue(sold ? QVariant(randomDate(dob).toString(Qt::ISODate)) : nullText);
        q.addBindValue(sold ? QVariant(qint64(500 + pick(2000)) * 10000) : nullInt);
        q.addBindValue(died ? QVariant(randomDate(dob).toString(Qt::ISODate)) : nullText);
        if (!run(q, "animals"))
            return 1;
        if (type == 2 || type == 10 || type == 11)
            sires.append(id);
        else if (type == 1 || type == 3)
            dams.append(id);
    }

    q.prepare(QStringLiteral(
        "INSERT INTO EventTable (EventSubject, EventType, EventDate, EventCost, DescriptionEvent) "
        "VALUES (?, ?, ?, ?, ?)"));
    for (qint64 e = 0; e < events; ++e) {
        q.addBindValue(1 + qint64(rng.bounded(quint64(animals))));
        q.addBindValue(1 + pick(eventTypes.size()));
        q.addBindValue(first.addDays(pick(span)).toString(Qt::ISODate));
        q.addBindValue(pick(10) == 0 ? nullInt : QVariant(qint64(pick(4000)) * 100 + pick(2) * 50));
        q.addBindValue(pick(5) == 0 ? QVariant(QStringLiteral("Spring working")) : nullText);
        if (!run(q, "events"))
            return 1;
    }
    if (!db().commit()) {
        std::fprintf(stderr, "ranchly-sample: commit failed: %s\n",
                     qPrintable(db().lastError().text()));
        return 1;
    }
    q.exec(QStringLiteral("ANALYZE"));
    Database::close();
    std::printf("Wrote %lld animals and %lld events to %s in %.1f s\n", animals, events,
                qPrintable(QDir::toNativeSeparators(path)), timer.elapsed() / 1000.0);
    return 0;
}
