// Writes a realistic sample herd: ranchly-sample [--replace] <data dir> <animals> <events>
#include "db/database.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>
#include <cmath>
#include <cstdio>
#include <optional>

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

// One animal of the simulated herd, as it stands today.
struct SampleAnimal {
    int type = 1;
    int pasture = 1;
    int breed = 1;
    QDate dob; // invalid: not recorded
    std::optional<double> birthWeight, weaningWeight, yearlingWeight;
    QDate weaned, yearlingDate;
    qint64 dam = 0, sire = 0; // AnimalId, 0 for none
    QDate bought;
    qint64 purchasePrice = 0;
    QDate sold, died;
    qint64 sellPrice = 0;
    bool isActive(const QDate& on) const
    {
        return (!sold.isValid() || sold > on) && (!died.isValid() || died > on);
    }
};

double roundTo(double v, double step)
{
    return std::round(v / step) * step;
}

// A spring-calving cow/calf herd over ten seasons: bought founder cows and
// bulls, calves born to cows of known age, weaned each autumn at one date (so
// late calves are young at weaning), most steers and heifers sold, the best
// heifers kept as replacements, old and open cows culled. Bought stockers and
// feeders make up the count.
QVector<SampleAnimal> simulateHerd(qint64 animals, QRandomGenerator& rng, const QDate& today,
                                   int pastures, int breeds)
{
    auto pick = [&](int n) { return int(rng.bounded(n)); };
    auto noise = [&](double spread) { // roughly normal, mean 0
        return (rng.generateDouble() + rng.generateDouble() + rng.generateDouble() - 1.5) * spread;
    };
    QVector<SampleAnimal> herd;
    herd.reserve(animals);
    const int seasons = 10;
    const int firstSeason = today.year() - seasons + 1;
    // About ten animals per cow over ten seasons; the rest are bought stockers.
    const qint64 cows = animals / 11;
    QVector<qint64> cowIds, sireIds;

    const QDate foundedOn(firstSeason - 1, 6, 1);
    for (qint64 i = 0; i < cows + std::max<qint64>(cows / 25, cows ? 1 : 0); ++i) {
        SampleAnimal a;
        const bool bull = i >= cows;
        a.type = bull ? (i % 20 == 1 ? 11 : i % 20 == 2 ? 10 : 2) : 1;
        a.breed = 1 + pick(breeds);
        a.pasture = 1 + pick(pastures);
        if (pick(100) >= 2 || bull)
            a.dob = foundedOn.addDays(-365 * (2 + pick(bull ? 4 : 8)) - pick(120));
        a.bought = foundedOn.addDays(-pick(200));
        a.purchasePrice = qint64(bull ? 3000 + pick(4000) : 1200 + pick(900)) * 10000;
        herd.append(a);
        (bull ? sireIds : cowIds).append(herd.size());
    }

    for (int year = firstSeason; year <= today.year(); ++year) {
        const QDate start = QDate(year, 2, 12).addDays(pick(10));
        if (start > today)
            break;
        const QDate weanDay = QDate(year, 9, 28).addDays(pick(14));
        QVector<qint64> activeSires;
        for (qint64 s : std::as_const(sireIds))
            if (herd[s - 1].isActive(start))
                activeSires.append(s);
        QVector<qint64> calves;
        for (qint64 cowId : std::as_const(cowIds)) {
            SampleAnimal& cow = herd[cowId - 1];
            if (!cow.isActive(start) || (cow.dob.isValid() && cow.dob.daysTo(start) < 640))
                continue;
            if (qint64(herd.size()) >= animals)
                break;
            const int age = cow.dob.isValid() ? int(cow.dob.daysTo(start) / 365) : 6;
            if (pick(100) < 8) { // open: culled after weaning
                if (weanDay.addDays(20) <= today) {
                    cow.sold = weanDay.addDays(5 + pick(20));
                    cow.sellPrice = qint64(900 + pick(400)) * 10000;
                }
                continue;
            }
            // Most calves come in the first three weeks; a few before the start.
            const int r = pick(100);
            const int offset = r < 3    ? -1 - pick(10)
                               : r < 63 ? pick(21)
                               : r < 86 ? 21 + pick(21)
                               : r < 95 ? 42 + pick(21)
                                        : 63 + pick(35);
            const QDate born = start.addDays(offset);
            if (born > today)
                continue;
            SampleAnimal c;
            const bool heifer = pick(2) == 0;
            const bool steer = !heifer && pick(100) < 85;
            c.breed = pick(10) < 7 ? cow.breed : 1 + pick(breeds);
            c.pasture = cow.pasture;
            c.dob = pick(100) < 99 ? born : QDate();
            c.dam = pick(100) < 97 ? cowId : 0;
            c.sire = !activeSires.isEmpty() && pick(10) < 9
                         ? activeSires[pick(int(activeSires.size()))]
                         : 0;
            const double damEffect = age <= 2 ? -8 : age == 3 ? -5 : age == 4 ? -2 : 0;
            const double bw = 78 + (heifer ? -4 : 3) + damEffect + noise(16);
            if (pick(100) < 96)
                c.birthWeight = roundTo(bw, 1);
            c.type = heifer ? 5 : steer ? 9 : 8;
            if (pick(1000) < 15) { // lost before weaning
                c.died = born.addDays(1 + pick(60));
                if (c.died > today)
                    c.died = QDate();
            }
            herd.append(c);
            calves.append(herd.size());
            if (cow.type == 3)
                cow.type = 1; // a heifer that calved joins the cows
        }
        // Weaning: one day for the herd, a second group a week later.
        for (qint64 id : std::as_const(calves)) {
            SampleAnimal& c = herd[id - 1];
            const QDate weaned = weanDay.addDays(pick(10) == 0 ? 7 : 0);
            if (weaned > today || c.died.isValid())
                continue;
            const SampleAnimal& dam = herd[(c.dam ? c.dam : 1) - 1];
            const int damAge = c.dam && dam.dob.isValid() && c.dob.isValid()
                                   ? int(std::lround(dam.dob.daysTo(c.dob) / 365.25))
                                   : 6;
            const bool male = c.type != 5;
            const double damEffect = damAge <= 2    ? -55
                                     : damAge == 3  ? -35
                                     : damAge == 4  ? -18
                                     : damAge >= 11 ? -18
                                                    : 0;
            const int days = c.dob.isValid() ? int(c.dob.daysTo(weaned)) : 200;
            const double gain = (male ? 2.35 : 2.15) + noise(0.5);
            c.weaned = weaned;
            if (pick(100) < 99)
                c.weaningWeight = roundTo(c.birthWeight.value_or(78) + gain * days + damEffect, 5);
            c.type = c.type == 5 ? 3 : c.type == 9 ? 4 : 2;
            const double ww = c.weaningWeight.value_or(500);
            // About a third of the heifers, the heavier ones first, replace culled cows.
            const bool keep = c.type == 3   ? pick(100) < (ww >= 480 ? 50 : 15)
                              : c.type == 2 ? pick(100) < 30
                                            : pick(100) < 5;
            if (!keep) {
                const QDate soldOn = weaned.addDays(pick(45));
                if (soldOn <= today) {
                    c.sold = soldOn;
                    c.sellPrice = qint64(ww * (1.8 + rng.generateDouble() * 0.9) * 100) * 100;
                }
                continue;
            }
            c.pasture = 1 + pick(pastures);
            const QDate yearling = c.dob.isValid() ? c.dob.addDays(350 + pick(30)) : QDate();
            if (yearling.isValid() && yearling <= today) {
                c.yearlingDate = yearling;
                c.yearlingWeight =
                    roundTo(ww + (male ? 1.7 : 1.3) * weaned.daysTo(yearling) + noise(60), 5);
            }
            if (c.type == 3)
                cowIds.append(id);
            else if (c.type == 2 && pick(3) == 0)
                sireIds.append(id);
        }
        // Culling: cows of twelve and more, old bulls, a few deaths.
        for (qint64 cowId : std::as_const(cowIds)) {
            SampleAnimal& cow = herd[cowId - 1];
            if (!cow.isActive(weanDay))
                continue;
            if (cow.dob.isValid() && cow.dob.daysTo(weanDay) > 12 * 365 &&
                weanDay.addDays(30) <= today) {
                cow.sold = weanDay.addDays(10 + pick(20));
                cow.sellPrice = qint64(800 + pick(400)) * 10000;
            } else if (pick(1000) < 15) {
                const QDate d = QDate(year, 1, 1).addDays(pick(365));
                if (d <= today && d >= cow.dob && !cow.sold.isValid())
                    cow.died = d;
            }
        }
        for (qint64 s : std::as_const(sireIds)) {
            SampleAnimal& bull = herd[s - 1];
            if (bull.isActive(weanDay) && bull.dob.isValid() &&
                bull.dob.daysTo(weanDay) > 8 * 365 && weanDay.addDays(30) <= today) {
                bull.sold = weanDay.addDays(30);
                bull.sellPrice = qint64(1500 + pick(1000)) * 10000;
            }
        }
    }

    // Bought stockers and feeders make up the count.
    while (qint64(herd.size()) < animals) {
        SampleAnimal a;
        a.type = pick(3) == 0 ? 6 : pick(2) == 0 ? 7 : 4;
        a.breed = 1 + pick(breeds);
        a.pasture = 1 + pick(pastures);
        a.bought = today.addDays(-pick(365 * seasons));
        if (pick(100) < 95)
            a.dob = a.bought.addDays(-180 - pick(200));
        a.purchasePrice = qint64(600 + pick(1800)) * 10000 + pick(4) * 2500;
        const int status = pick(100);
        const QDate out = a.bought.addDays(60 + pick(300));
        if (status < 60 && out <= today) {
            a.sold = out;
            a.sellPrice = qint64(900 + pick(1200)) * 10000;
        } else if (status < 63 && out <= today) {
            a.died = out;
        }
        herd.append(a);
    }
    return herd;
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
    // Meat withdrawal days of the treatments, as their labels might give them.
    const QHash<QString, int> withdrawalDays = {
        {"Vaccinate", 21}, {"Deworm", 49}, {"Pour-On", 8}, {"Bangs Vaccine", 21}, {"Implant", 0}};
    q.prepare(QStringLiteral("INSERT INTO EventTypeTable (EventType, EventDescription, "
                             "WithdrawalDays) VALUES (?, ?, ?)"));
    for (const QString& e : eventTypes) {
        q.addBindValue(e);
        q.addBindValue(e + QStringLiteral(" of the herd"));
        q.addBindValue(withdrawalDays.contains(e) ? QVariant(withdrawalDays.value(e))
                                                  : QVariant(QMetaType(QMetaType::Int)));
        if (!run(q, "event types"))
            return 1;
    }

    const QVector<SampleAnimal> herd =
        simulateHerd(animals, rng, today, pastures, int(breeds.size()));
    const QStringList colours = {"Black", "Red",     "Black Baldy", "White",
                                 "Roan",  "Brindle", "Smoky"};

    q.prepare(QStringLiteral(
        "INSERT INTO AnimalHeader (Tag, TypeCode, Breed, PastureId, DOB, BirthWeight, WeaningDate, "
        "WeaningWeight, YearlingWeight, YearlingWtDate, Color, Grade, Description, GenealogyCode, "
        "DateAcquired, PurchasePrice, SireId, DamId, "
        "SoldCheckbox, DiedCheckBox, SoldDate, SellPrice, DateDied) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QVariant nullText(QMetaType(QMetaType::QString));
    const QVariant nullInt(QMetaType(QMetaType::LongLong));
    auto date = [&](const QDate& d) {
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : nullText;
    };
    auto weight = [](const std::optional<double>& w) {
        return w ? QVariant(*w) : QVariant(QMetaType(QMetaType::Double));
    };
    auto id = [&](qint64 v) { return v ? QVariant(v) : nullInt; };
    for (qint64 n = 1; n <= animals; ++n) {
        const SampleAnimal& a = herd[n - 1];
        const bool sold = a.sold.isValid();
        const bool died = !sold && a.died.isValid();
        q.addBindValue(QString::number(n % 100000 == 0 ? n : n % 100000)
                           .rightJustified(n % 7 == 0 ? 4 : 1, QLatin1Char('0')));
        q.addBindValue(a.type);
        q.addBindValue(a.breed);
        q.addBindValue(a.pasture);
        q.addBindValue(date(a.dob));
        q.addBindValue(weight(a.birthWeight));
        q.addBindValue(date(a.weaned));
        q.addBindValue(weight(a.weaningWeight));
        q.addBindValue(weight(a.yearlingWeight));
        q.addBindValue(date(a.yearlingDate));
        q.addBindValue(colours[pick(colours.size())]);
        q.addBindValue(pick(4) == 0 ? QVariant(QStringLiteral("A%1").arg(pick(5))) : nullText);
        q.addBindValue(
            pick(3) == 0
                ? QVariant(
                      QStringLiteral("Out of %1 sire line, calm").arg(breeds[pick(breeds.size())]))
                : nullText);
        q.addBindValue(pick(2) == 0 ? QVariant(QStringLiteral("840%1").arg(100000000000LL + n))
                                    : nullText);
        q.addBindValue(date(a.bought));
        q.addBindValue(a.bought.isValid() ? QVariant(a.purchasePrice) : nullInt);
        q.addBindValue(id(a.sire));
        q.addBindValue(id(a.dam));
        q.addBindValue(sold ? 1 : 0);
        q.addBindValue(died ? 1 : 0);
        q.addBindValue(date(a.sold));
        q.addBindValue(sold ? QVariant(a.sellPrice) : nullInt);
        q.addBindValue(died ? date(a.died) : nullText);
        if (!run(q, "animals"))
            return 1;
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
