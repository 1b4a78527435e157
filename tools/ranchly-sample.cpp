// Writes a realistic sample herd: ranchly-sample [--replace] <data dir> <animals> <events>
#include "db/database.h"
#include "maintenance/core/databasefiles.h"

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

// Sale and loss rates of the simulated herd, per head.
constexpr int OpenCowsPercent = 8;      // open at pregnancy check: culled after weaning
constexpr int CalfLossPermille = 90;    // calves lost before weaning
constexpr int CowLossPermille = 30;     // cows lost in a year
constexpr int KeptHeifersPercent = 55;  // heifer calves kept as replacements
constexpr int BackgroundedPercent = 70; // steer calves grown on before they are sold
constexpr int KeptBullsPercent = 20;    // bull calves kept as herd sires
constexpr int SimulatedSeasons = 3;     // weaned seasons of each group simulated
constexpr int CowsPercent = 33;         // cows in the count (their calves, kept heifers...)
constexpr int RecordedDays = 200;       // animals sold or lost this long ago are not kept
constexpr int FallCowsPercent = 50;     // cows in the fall-calving group

// The animals still in the herd on `from` or later (active, or sold or lost
// since), with every animal named as a parent; parents keep their ids.
QVector<SampleAnimal> leftAfter(const QVector<SampleAnimal>& herd, const QDate& from)
{
    QSet<qint64> parents;
    for (const SampleAnimal& a : herd) {
        parents.insert(a.dam);
        parents.insert(a.sire);
    }
    QVector<qint64> newId(herd.size() + 1, 0);
    QVector<SampleAnimal> kept;
    kept.reserve(herd.capacity());
    for (qsizetype i = 0; i < herd.size(); ++i) {
        const SampleAnimal& a = herd[i];
        const bool gone =
            (a.sold.isValid() && a.sold < from) || (a.died.isValid() && a.died < from);
        if (gone && !parents.contains(i + 1))
            continue;
        kept.append(a);
        newId[i + 1] = kept.size();
    }
    for (SampleAnimal& a : kept) {
        a.dam = newId[a.dam];
        a.sire = newId[a.sire];
    }
    return kept;
}

// One calving season of one group of cows: calving starts on `start`, the
// calves are weaned together on `weaning`.
struct Season {
    QDate start, weaning;
    bool fall = false;
};

// A working cow-calf herd of about `cows` cows as its register stands today.
// The cows and bulls were entered with their birth and purchase dates,
// reaching back ten years. Two groups calve: the spring herd from
// mid-February, the fall herd from early September, each weaned at about
// seven and a half months, so calves are on the ground at any time of the
// year. Heifers are kept as replacements or sold, steers sold at weaning or
// grown on, open and old cows culled, a few lost.
QVector<SampleAnimal> cowCalfHerd(qint64 cows, QRandomGenerator& rng, const QDate& today,
                                  int pastures, int breeds)
{
    auto pick = [&](int n) { return int(rng.bounded(n)); };
    auto chance = [&](int permille) { return pick(1000) < permille; };
    auto noise = [&](double spread) { // roughly normal, mean 0
        return (rng.generateDouble() + rng.generateDouble() + rng.generateDouble() - 1.5) * spread;
    };
    auto soldOn = [&](SampleAnimal& a, const QDate& day, int dollars) {
        if (day <= today && !a.sold.isValid() && !a.died.isValid()) {
            a.sold = day;
            a.sellPrice = qint64(dollars) * 10000 + pick(4) * 2500;
        }
    };
    QVector<SampleAnimal> herd;
    // Room for every calf, so that no reference into the herd moves meanwhile.
    const qint64 room = cows * (3 + 2 * SimulatedSeasons) + 64;
    herd.reserve(room);
    // For each group the last seasons weaned, and the current one when its
    // calves are on the ground.
    QVector<Season> seasons;
    for (int year = today.year() - SimulatedSeasons; year <= today.year(); ++year) {
        for (const bool fall : {false, true}) {
            Season s;
            s.fall = fall;
            s.start =
                fall ? QDate(year, 9, 2).addDays(pick(8)) : QDate(year, 2, 10).addDays(pick(8));
            s.weaning = s.start.addDays(228 + pick(10));
            if (s.start <= today)
                seasons.append(s);
        }
    }
    for (const bool fall : {false, true}) {
        int weaned = 0;
        for (qsizetype i = seasons.size() - 1; i >= 0; --i)
            if (seasons[i].fall == fall && seasons[i].weaning <= today &&
                ++weaned > SimulatedSeasons)
                seasons.remove(i);
    }
    std::sort(seasons.begin(), seasons.end(),
              [](const Season& a, const Season& b) { return a.start < b.start; });
    const QDate recordedFrom = seasons.isEmpty() ? today : seasons.first().start.addDays(-30);
    QVector<qint64> springCows, fallCows, sireIds;

    for (qint64 i = 0; i < cows + std::max<qint64>(cows / 25, 1); ++i) {
        SampleAnimal a;
        const bool bull = i >= cows;
        a.type = bull ? (i % 20 == 1 ? 11 : i % 20 == 2 ? 10 : 2) : 1;
        a.breed = 1 + pick(breeds);
        a.pasture = 1 + pick(pastures);
        const QDate born = recordedFrom.addDays(-365 * (2 + pick(bull ? 5 : 9)) - pick(150));
        if (pick(100) >= 2 || bull)
            a.dob = born;
        // Most were bought over the years; the rest were raised before the records began.
        if (bull || pick(100) < 70) {
            const int span = int(born.addDays(300).daysTo(recordedFrom));
            a.bought = born.addDays(300 + pick(std::max(span, 1)));
            a.purchasePrice = qint64(bull ? 3000 + pick(4000) : 1200 + pick(900)) * 10000;
        }
        herd.append(a);
        if (bull)
            sireIds.append(herd.size());
        else
            (pick(100) < FallCowsPercent ? fallCows : springCows).append(herd.size());
    }

    for (const Season& season : std::as_const(seasons)) {
        QVector<qint64>& group = season.fall ? fallCows : springCows;
        QVector<qint64> activeSires;
        for (qint64 s : std::as_const(sireIds))
            if (herd[s - 1].isActive(season.start))
                activeSires.append(s);
        QVector<qint64> calves;
        for (qint64 cowId : std::as_const(group)) {
            SampleAnimal& cow = herd[cowId - 1];
            if (!cow.isActive(season.start) ||
                (cow.dob.isValid() && cow.dob.daysTo(season.start) < 640))
                continue;
            if (qint64(herd.size()) >= room)
                break;
            const int age = cow.dob.isValid() ? int(cow.dob.daysTo(season.start) / 365) : 6;
            if (pick(100) < OpenCowsPercent) {
                soldOn(cow, season.weaning.addDays(5 + pick(20)), 900 + pick(400));
                continue;
            }
            // Most calves come in the first three weeks; a few before the start.
            const int r = pick(100);
            const int offset = r < 3    ? -1 - pick(10)
                               : r < 63 ? pick(21)
                               : r < 86 ? 21 + pick(21)
                               : r < 95 ? 42 + pick(21)
                                        : 63 + pick(35);
            const QDate born = season.start.addDays(offset);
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
            if (chance(CalfLossPermille)) {
                const QDate lost = born.addDays(pick(90));
                if (lost <= today)
                    c.died = lost;
            }
            herd.append(c);
            calves.append(herd.size());
            if (cow.type == 3)
                cow.type = 1; // a heifer that calved joins the cows
        }
        // Weaning: one day for the group, a few a week later. Until then the
        // calves stay calves.
        for (qint64 id : std::as_const(calves)) {
            SampleAnimal& c = herd[id - 1];
            const QDate weaned = season.weaning.addDays(pick(10) == 0 ? 7 : 0);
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
            const int days = c.dob.isValid() ? int(c.dob.daysTo(weaned)) : 205;
            const double gain = (male ? 2.35 : 2.15) + noise(0.5);
            c.weaned = weaned;
            if (pick(100) < 99)
                c.weaningWeight = roundTo(c.birthWeight.value_or(78) + gain * days + damEffect, 5);
            c.type = c.type == 5 ? 3 : c.type == 9 ? 4 : 2;
            const double ww = c.weaningWeight.value_or(500);
            const int price = int(ww * (1.8 + rng.generateDouble() * 0.9));
            const QDate yearling = c.dob.isValid() ? c.dob.addDays(350 + pick(30)) : QDate();
            bool kept = false;
            if (c.type == 3) {
                // The heavier heifers are kept first.
                kept = pick(100) < (ww >= 480 ? KeptHeifersPercent + 15 : KeptHeifersPercent - 15);
                if (!kept)
                    soldOn(c, weaned.addDays(pick(150)), price);
            } else if (c.type == 4) {
                // Steers go at weaning or, grown on, through the following months.
                if (pick(100) < BackgroundedPercent)
                    soldOn(c, weaned.addDays(90 + pick(240)), price + 300 + pick(300));
                else
                    soldOn(c, weaned.addDays(pick(30)), price);
            } else {
                kept = pick(100) < KeptBullsPercent;
                if (!kept)
                    soldOn(c, weaned.addDays(pick(150)), price);
            }
            if (c.sold.isValid())
                continue;
            c.pasture = 1 + pick(pastures);
            if (yearling.isValid() && yearling <= today) {
                c.yearlingDate = yearling;
                c.yearlingWeight =
                    roundTo(ww + (male ? 1.7 : 1.3) * weaned.daysTo(yearling) + noise(60), 5);
            }
            if (kept && c.type == 3)
                group.append(id);
            else if (kept && c.type == 2)
                sireIds.append(id);
        }
        // After weaning: cows of eleven and more culled; losses through the year.
        for (qint64 cowId : std::as_const(group)) {
            SampleAnimal& cow = herd[cowId - 1];
            if (!cow.isActive(season.weaning))
                continue;
            if (cow.dob.isValid() && cow.dob.daysTo(season.weaning) > 11 * 365)
                soldOn(cow, season.weaning.addDays(10 + pick(20)), 800 + pick(400));
            else if (chance(CowLossPermille)) {
                const QDate d = season.start.addDays(pick(365));
                if (d <= today && (!cow.dob.isValid() || d > cow.dob))
                    cow.died = d;
            }
        }
        for (qint64 s : std::as_const(sireIds)) {
            SampleAnimal& bull = herd[s - 1];
            if (bull.isActive(season.weaning) && bull.dob.isValid() &&
                bull.dob.daysTo(season.weaning) > 8 * 365)
                soldOn(bull, season.weaning.addDays(30), 1500 + pick(1000));
        }
    }

    // The register keeps a year of sales and losses: older ones left the herd
    // before it was kept here, unless a younger animal names them as parent.
    return leftAfter(herd, today.addDays(-RecordedDays));
}

// The sample herd: a cow-calf herd as large as the count allows, and bought
// stockers and feeders to make up the count (some already sold on or lost).
QVector<SampleAnimal> simulateHerd(qint64 animals, QRandomGenerator& rng, const QDate& today,
                                   int pastures, int breeds)
{
    auto pick = [&](int n) { return int(rng.bounded(n)); };
    auto chance = [&](int permille) { return pick(1000) < permille; };
    QVector<SampleAnimal> herd;
    for (qint64 cows = std::max<qint64>(animals * CowsPercent / 100, 1);; cows = cows * 9 / 10) {
        QRandomGenerator attempt = rng;
        herd = cowCalfHerd(cows, attempt, today, pastures, breeds);
        if (qint64(herd.size()) <= animals || cows <= 1) {
            rng = attempt;
            break;
        }
    }
    // A herd of a handful: its first animals, parents among them.
    if (qint64(herd.size()) > animals) {
        herd.resize(animals);
        for (SampleAnimal& a : herd) {
            a.dam = a.dam > animals ? 0 : a.dam;
            a.sire = a.sire > animals ? 0 : a.sire;
        }
    }
    herd.reserve(animals);
    while (qint64(herd.size()) < animals) {
        SampleAnimal a;
        a.type = pick(3) == 0 ? 6 : pick(2) == 0 ? 7 : 4;
        a.breed = 1 + pick(breeds);
        a.pasture = 1 + pick(pastures);
        a.bought = today.addDays(-pick(RecordedDays));
        if (pick(100) < 95)
            a.dob = a.bought.addDays(-180 - pick(200));
        a.purchasePrice = qint64(600 + pick(1800)) * 10000 + pick(4) * 2500;
        const QDate out = a.bought.addDays(120 + pick(240));
        if (chance(80)) {
            const QDate lost = a.bought.addDays(pick(200));
            if (lost <= today)
                a.died = lost;
        } else if (pick(100) < 45 && out <= today) {
            a.sold = out;
            a.sellPrice = qint64(900 + pick(1200)) * 10000 + pick(4) * 2500;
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
    QDate today = QDate::currentDate();
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--replace")) {
            replace = true;
        } else if (arg.startsWith(QLatin1String("--today="))) {
            today = QDate::fromString(arg.mid(8), Qt::ISODate);
            if (!today.isValid()) {
                std::fprintf(stderr, "ranchly-sample: --today takes a date as yyyy-mm-dd\n");
                return 2;
            }
        } else {
            args << arg;
        }
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: ranchly-sample [--replace] [--today=yyyy-mm-dd] <data dir> "
                             "<animals> <events>\n");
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
    const QString native = QDir::toNativeSeparators(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        std::fprintf(stderr, "ranchly-sample: the folder %s cannot be created\n",
                     qPrintable(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
        return 1;
    }
    auto refuseExisting = [&] {
        const QFileInfo existing(path);
        if (replace || !(existing.exists() || existing.isSymLink()))
            return false;
        // Whatever is there may be a real herd or another program's file.
        std::fprintf(stderr,
                     "ranchly-sample: %s already exists; nothing was changed. Give --replace "
                     "to write a sample herd in its place.\n",
                     qPrintable(native));
        return true;
    };
    if (refuseExisting())
        return 1;
    // The herd's own lock, held to the end: Ranchly does not open the herd
    // while it is being replaced, and no other run writes beside it.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError)
            std::fprintf(stderr,
                         "ranchly-sample: %s is open in Ranchly; nothing was changed. Close the "
                         "program first.\n",
                         qPrintable(native));
        else
            std::fprintf(stderr,
                         "ranchly-sample: the folder of %s cannot be written to; nothing was "
                         "changed.\n",
                         qPrintable(native));
        return 1;
    }
    // What a run stopped midway left behind goes; the herd is written under a
    // name of its own and takes the real one only when it is complete.
    DatabaseFiles::removeLeftovers(path, QStringLiteral("sample"));
    const QString temp = DatabaseFiles::temporaryNameBeside(path, QStringLiteral("sample"));
    auto fail = [&](const QString& why) {
        std::fprintf(stderr, "ranchly-sample: %s; nothing was changed.\n", qPrintable(why));
        Database::close();
        DatabaseFiles::removeLeftovers(path, QStringLiteral("sample"));
        return 1;
    };
    const Database::Result opened = Database::openFile(temp);
    if (!opened.ok)
        return fail(opened.message);
    if (!opened.notice.isEmpty())
        std::fprintf(stderr, "ranchly-sample: %s\n", qPrintable(opened.notice));
    QSqlQuery q(db());
    // A file of its own that nobody else opens: speed over crash safety. A run
    // that stops leaves only this file, never a damaged herd.
    q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    q.exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    q.exec(QStringLiteral("PRAGMA cache_size=-200000"));

    QRandomGenerator rng(20261213);
    auto pick = [&](int n) { return int(rng.bounded(n)); };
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
        return fail(QStringLiteral("the sample herd could not be written"));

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
            return fail(QStringLiteral("the sample herd could not be written"));
    }
    const QStringList breeds = {"Angus",     "Hereford", "Red Angus", "Charolais",
                                "Simmental", "Limousin", "Brangus",   "Shorthorn"};
    q.prepare(QStringLiteral("INSERT INTO Breed (BreedName, BreedDesc) VALUES (?, ?)"));
    for (const QString& b : breeds) {
        q.addBindValue(b);
        q.addBindValue(b + QStringLiteral(" cattle"));
        if (!run(q, "breeds"))
            return fail(QStringLiteral("the sample herd could not be written"));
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
            return fail(QStringLiteral("the sample herd could not be written"));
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
            return fail(QStringLiteral("the sample herd could not be written"));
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
            return fail(QStringLiteral("the sample herd could not be written"));
    }
    if (!db().commit())
        return fail(QStringLiteral("the sample herd could not be written: %1")
                        .arg(db().lastError().text()));
    if (!q.exec(QStringLiteral("ANALYZE")))
        return fail(
            QStringLiteral("the sample herd could not be written: %1").arg(q.lastError().text()));
    q.finish();
    Database::close();
    if (refuseExisting())
        return fail(QStringLiteral("a file took the herd's place meanwhile"));
    QString why;
    if (!DatabaseFiles::syncFile(temp) || !DatabaseFiles::replaceFile(temp, path, &why))
        return fail(QStringLiteral("the sample herd could not be put in place as %1 (%2)")
                        .arg(native, why.isEmpty() ? QStringLiteral("the disk refused it") : why));
    DatabaseFiles::syncFolder(QFileInfo(path).absolutePath());
    DatabaseFiles::removeLeftovers(path, QStringLiteral("sample"));
    std::printf("Wrote %lld animals and %lld events to %s in %.1f s\n", animals, events,
                qPrintable(native), timer.elapsed() / 1000.0);
    return 0;
}
