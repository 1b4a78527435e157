// Every report file of REPORTS/ on a small herd whose answers are known:
// rows, subtotals and totals exact to the cent, date-range ends included.
#include "db/dates.h"
#include "db/statements.h"
#include "reports/core/reportdata.h"
#include "reports/core/reportpages.h"
#include "testsupport.h"

#include <QtTest>

using Report::Line;

namespace {

// Money is stored as whole ten-thousandths of a dollar: 12.50 becomes 125000. Rounding is needed
// because a product such as 3.33 * 10000 can come out just below the whole number, and a plain
// cast would then lose a unit.
qint64 dollars(double d)
{
    return qRound64(d * 10000);
}

// One printed line as text: kind, text and cells, for comparing whole reports.
QString show(const Line& l)
{
    switch (l.kind) {
    case Line::SectionTitle:
        return QStringLiteral("== ") + l.text;
    case Line::GroupHeader:
        return QStringLiteral("# ") + l.text;
    case Line::Detail:
        return l.cells.join(QLatin1Char('|'));
    case Line::GroupFooter:
    case Line::GrandTotal: {
        // Only filled cells are shown, so the column a total stands in is not compared. With none
        // filled the line still ends in the space put before them, which is why expected texts
        // such as "SUB 4 head in North " have one.
        QStringList filled;
        for (const QString& c : l.cells)
            if (!c.isEmpty())
                filled << c;
        return (l.kind == Line::GrandTotal ? QStringLiteral("TOTAL ") : QStringLiteral("SUB ")) +
               l.text + QLatin1Char(' ') + filled.join(QLatin1Char('|'));
    }
    case Line::Message:
        return QStringLiteral("! ") + l.text;
    // Only the labels are shown; the chart's values take no part in the comparison.
    case Line::ChartBlock:
        return QStringLiteral("CHART ") + l.labels.join(QLatin1Char(','));
    default:
        return QString();
    }
}

} // namespace

// init() and cleanup() run around each test function and each row of reports(), so every one works
// on a fresh herd and may change it, as calfHistoryListsCalvesBornHere() does by adding animals.
// run() is the common path: it makes one report from the herd as it stands and returns its lines.
class tst_reports : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reports_data();
    void reports();
    void animalDetail();
    void exportData();
    void calfHistoryListsCalvesBornHere();

private:
    QStringList run(const QString& file);
    void setField(qint64 id, const QString& field, const QVariant& value);
    qint64 event(qint64 animal, qint64 type, const QString& date, const QVariant& cost);

    std::unique_ptr<TestHerd> m_herd;
    qint64 m_c1 = 0, m_k1 = 0;
};

void tst_reports::setField(qint64 id, const QString& field, const QVariant& value)
{
    // A column name cannot be a bound value in SQL, so it is put into the text, while the value
    // and the id are bound.
    QString error;
    QVERIFY2(execSql(QStringLiteral("UPDATE AnimalHeader SET %1 = ? WHERE AnimalId = ?").arg(field),
                     {value, id}, &error),
             qPrintable(error));
}

qint64 tst_reports::event(qint64 animal, qint64 type, const QString& date, const QVariant& cost)
{
    // Every event gets the same description, the "note" of the expected lines. The cost is a
    // QVariant so that an event can have none at all, which is not the same as 0.
    execSql(QStringLiteral("INSERT INTO EventTable (EventSubject, EventType, EventDate, EventCost, "
                           "DescriptionEvent) VALUES (?, ?, ?, ?, ?)"),
            {animal, type, date, cost, QStringLiteral("note")});
    return m_herd->scalar(QStringLiteral("SELECT MAX(EventId) FROM EventTable")).toLongLong();
}

void tst_reports::init()
{
    m_herd = std::make_unique<TestHerd>();
    // Ages are counted to this day: C1, born 2020-03-01, is 6.3 years old and K1, born 2026-01-01,
    // is 0.5. Another date would change the last column of the Herd Detail lines.
    Clock::setToday(QDate(2026, 6, 15));
    TestHerd& h = *m_herd;
    execSql(QStringLiteral("UPDATE Farm_Information SET Farm_Name = 'Bar K', City = 'Cody', "
                           "State = 'WY'"));
    const qint64 north = h.addPasture(QStringLiteral("North"));
    const qint64 south = h.addPasture(QStringLiteral("south"));
    const qint64 angus = h.addBreed(QStringLiteral("Angus"));
    const qint64 hereford = h.addBreed(QStringLiteral("Hereford"));
    const qint64 vacc = h.addEventType(QStringLiteral("Vaccinate"));
    const qint64 worm = h.addEventType(QStringLiteral("Worming"));

    // The type numbers give the names in the expected lines: 1 Cow, 2 Bull, 3 Heifer, 4 Steer, 5
    // Heifer Calf, 8 Bull Calf, 9 Steer Calf. The status after the pasture is 0 for an active
    // animal, 1 for a sold and 2 for a dead one.
    m_c1 = h.addAnimal(QStringLiteral("C1"), 1, angus, north, 0, QStringLiteral("Old cow"));
    setField(m_c1, QStringLiteral("DOB"), QStringLiteral("2020-03-01"));
    // Bought before the range, so this price is in no purchase total; B1 below, bought on the
    // first day, is the one purchase counted.
    setField(m_c1, QStringLiteral("DateAcquired"), QStringLiteral("2025-01-01"));
    setField(m_c1, QStringLiteral("PurchasePrice"), dollars(1200.50));
    const qint64 c2 = h.addAnimal(QStringLiteral("C2"), 1, hereford, south);
    setField(c2, QStringLiteral("DOB"), QStringLiteral("2021-04-10"));
    // K1 has to be added straight after B1, as animalDetail() takes the sire's id to be m_k1 - 1.
    // Both parents also have to come before K1, whose SireId and DamId are their ids.
    const qint64 b1 = h.addAnimal(QStringLiteral("B1"), 2, angus, north);
    setField(b1, QStringLiteral("DateAcquired"), QStringLiteral("2026-01-01"));
    setField(b1, QStringLiteral("PurchasePrice"), dollars(2500));
    m_k1 = h.addAnimal(QStringLiteral("K1"), 8, angus, north);
    // The three calves sit at the edges of the range, 2026-01-01 to 2026-03-31: K1 on the first
    // day, K2 on the last, K3 one day after, so the calf history lists only K1 and K2.
    setField(m_k1, QStringLiteral("DOB"), QStringLiteral("2026-01-01"));
    setField(m_k1, QStringLiteral("BirthWeight"), 70);
    setField(m_k1, QStringLiteral("SireId"), b1);
    setField(m_k1, QStringLiteral("DamId"), m_c1);
    // The weaning is after the range but still counts, as a calf is listed by its birth date. The
    // daily gain is (300 - 70) / 150 days = 1.53.
    setField(m_k1, QStringLiteral("WeaningDate"), QStringLiteral("2026-05-31"));
    setField(m_k1, QStringLiteral("WeaningWeight"), 300);
    const qint64 k2 = h.addAnimal(QStringLiteral("K2"), 5, hereford, south);
    setField(k2, QStringLiteral("DOB"), QStringLiteral("2026-03-31"));
    setField(k2, QStringLiteral("BirthWeight"), 60);
    setField(k2, QStringLiteral("DamId"), c2);
    const qint64 k3 = h.addAnimal(QStringLiteral("K3"), 9, angus, north);
    setField(k3, QStringLiteral("DOB"), QStringLiteral("2026-04-01"));
    const qint64 s1 = h.addAnimal(QStringLiteral("S1"), 4, angus, north, 1);
    // The sales test the edges as well: S1 on the last day, S2 on the first, S3 the day before the
    // range. 1500.25 + 999.99 = 2500.24, without S3's 700.
    setField(s1, QStringLiteral("SoldDate"), QStringLiteral("2026-03-31"));
    setField(s1, QStringLiteral("SellPrice"), dollars(1500.25));
    const qint64 s2 = h.addAnimal(QStringLiteral("S2"), 3, hereford, south, 1);
    setField(s2, QStringLiteral("SoldDate"), QStringLiteral("2026-01-01"));
    setField(s2, QStringLiteral("SellPrice"), dollars(999.99));
    const qint64 s3 = h.addAnimal(QStringLiteral("S3"), 4, angus, north, 1);
    setField(s3, QStringLiteral("SoldDate"), QStringLiteral("2025-12-31"));
    setField(s3, QStringLiteral("SellPrice"), dollars(700));
    const qint64 d1 = h.addAnimal(QStringLiteral("D1"), 1, angus, south, 2);
    // D1 died inside the range and D2 the day after it, so one death is reported. D1's price shows
    // there, though its purchase in 2024 is in no purchase total.
    setField(d1, QStringLiteral("DateDied"), QStringLiteral("2026-02-14"));
    setField(d1, QStringLiteral("DateAcquired"), QStringLiteral("2024-05-05"));
    setField(d1, QStringLiteral("PurchasePrice"), dollars(800));
    const qint64 d2 = h.addAnimal(QStringLiteral("D2"), 1, angus, south, 2);
    setField(d2, QStringLiteral("DateDied"), QStringLiteral("2026-04-01"));

    // In the range are vaccinations at 12.50, 12.50 and 10.00, together 35.00, and wormings at
    // 3.33 and without a cost, in all 38.33. The wormings of 2025-12-31 and 2026-04-01 lie one day
    // outside it on either side and count only in reports that take no range.
    event(m_c1, vacc, QStringLiteral("2026-01-01"), dollars(12.50));
    event(m_k1, vacc, QStringLiteral("2026-03-31"), dollars(12.50));
    event(c2, worm, QStringLiteral("2026-02-01"), dollars(3.33));
    event(m_c1, worm, QStringLiteral("2025-12-31"), dollars(4));
    event(s1, vacc, QStringLiteral("2026-02-02"), dollars(10));
    event(k3, worm, QStringLiteral("2026-04-01"), dollars(1));
    event(b1, worm, QStringLiteral("2026-03-01"), QVariant());

    QString error;
    // The range is stored in the herd's database, where run() finds it through readParameters(),
    // so it has to be written before a report is run.
    QVERIFY(Report::writeDateRange(QDate(2026, 1, 1), QDate(2026, 3, 31), h.db(), &error));
}

void tst_reports::cleanup()
{
    // init() builds the next herd before it lets go of the one m_herd holds; letting go here keeps
    // two from existing at the same time.
    m_herd.reset();
}

QStringList tst_reports::run(const QString& file)
{
    const Report::Loaded loaded =
        Report::load(QStringLiteral(RANCHLY_SOURCE_DIR "/REPORTS/") + file);
    // An error comes back as the only line, so the comparison fails and shows its text.
    if (!loaded.ok)
        return {loaded.error};
    Report::Connection c;
    Report::Parameters params;
    QString error;
    if (!Report::readParameters(c.db(), &params, &error))
        return {error};
    Report::Data data(loaded.definition, c.db(), params);
    Report::Pages pages(data, 60, 10);
    QStringList out;
    for (int k = 0; !pages.finished() || k < pages.pageCount(); ++k) {
        QVector<Line> lines;
        if (!pages.page(k, &lines))
            return {pages.error()};
        for (const Line& l : lines)
            if (l.kind != Line::Blank && !(l.kind == Line::ColumnHeads))
                out << show(l);
    }
    return out;
}

void tst_reports::reports_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");

    // Six of the eleven animals are active: C1, B1, K1 and K3 in North, C2 and K2 in south. The
    // sold and the dead are not counted.
    QTest::newRow("Farm Summary") << "Herd Summary.rpt"
                                  << QStringList{
                                         "== Head count by location",
                                         "CHART North,south",
                                         "North|1|1|0|0|2|4|0",
                                         "south|1|0|0|0|1|2|0",
                                         "TOTAL Total Cattle 2|1|0|0|3|6|0",
                                         "== Head count by type",
                                         "Bull|1",
                                         "Bull Calf|1",
                                         "Cow|2",
                                         "Heifer Calf|1",
                                         "Steer Calf|1",
                                         "TOTAL All active animals 6",
                                     };
    QTest::newRow("Pasture Detail") << "Herd Detail.rpt"
                                    << QStringList{
                                           "# North",
                                           "B1|Bull|Angus|||",
                                           "C1|Cow|Angus|Old cow||6.3",
                                           "K1|Bull Calf|Angus|||0.5",
                                           "K3|Steer Calf|Angus|||0.2",
                                           "SUB 4 head in North ",
                                           "# south",
                                           "C2|Cow|Hereford|||5.2",
                                           "K2|Heifer Calf|Hereford|||0.2",
                                           "SUB 2 head in south ",
                                           "TOTAL 6 head in all locations ",
                                       };
    // This report takes active animals and every date: S1's vaccination is missing because S1 is
    // sold, while the events of 12/31/2025 and 04/01/2026 are there. Vaccinate is 2 * 12.50 =
    // 25.00, Worming 3.33 + 4 + 1 + 0 = 8.33. The event without a cost still counts as a treatment
    // and prints $0.00.
    QTest::newRow("Herd Health") << "HerdHealth.rpt"
                                 << QStringList{
                                        "== By event type",
                                        "Vaccinate|2|2|$25.00",
                                        "Worming|4|4|$8.33",
                                        "TOTAL All treatments 6|$33.33",
                                        "== By animal",
                                        "# Tag B1 \u2014 Bull, North",
                                        "03/01/2026|Worming|note||$0.00",
                                        "SUB 1 treatment of tag B1 $0.00",
                                        "# Tag C1 \u2014 Cow, North",
                                        "12/31/2025|Worming|note||$4.00",
                                        "01/01/2026|Vaccinate|note||$12.50",
                                        "SUB 2 treatments of tag C1 $16.50",
                                        "# Tag C2 \u2014 Cow, south",
                                        "02/01/2026|Worming|note||$3.33",
                                        "SUB 1 treatment of tag C2 $3.33",
                                        "# Tag K1 \u2014 Bull Calf, North",
                                        "03/31/2026|Vaccinate|note||$12.50",
                                        "SUB 1 treatment of tag K1 $12.50",
                                        "# Tag K3 \u2014 Steer Calf, North",
                                        "04/01/2026|Worming|note||$1.00",
                                        "SUB 1 treatment of tag K3 $1.00",
                                        "TOTAL 6 treatments $33.33",
                                    };
    // Here the date range applies and the status does not: S1 is sold but listed under North, and
    // K3, whose only event is a day late, has no group at all.
    QTest::newRow("Events by Pasture") << "AnimalEventReport.rpt"
                                       << QStringList{
                                              "# North",
                                              "# Tag B1 \u2014 Bull",
                                              "03/01/2026|Worming|note|$0.00",
                                              "SUB 1 event of tag B1 $0.00",
                                              "# Tag C1 \u2014 Cow",
                                              "01/01/2026|Vaccinate|note|$12.50",
                                              "SUB 1 event of tag C1 $12.50",
                                              "# Tag K1 \u2014 Bull Calf",
                                              "03/31/2026|Vaccinate|note|$12.50",
                                              "SUB 1 event of tag K1 $12.50",
                                              "# Tag S1 \u2014 Steer",
                                              "02/02/2026|Vaccinate|note|$10.00",
                                              "SUB 1 event of tag S1 $10.00",
                                              "SUB 4 events in North $35.00",
                                              "# south",
                                              "# Tag C2 \u2014 Cow",
                                              "02/01/2026|Worming|note|$3.33",
                                              "SUB 1 event of tag C2 $3.33",
                                              "SUB 1 event in south $3.33",
                                              "TOTAL 5 events in all locations $38.33",
                                          };
    // The net is 2500.24 - 2500.00 - 38.33 = -38.09, and negative money prints in parentheses.
    // Purchases and costs are negative in the Summary but positive in their own sections.
    QTest::newRow("Farm Financial")
        << "Financial.rpt"
        << QStringList{
               "== Summary",
               "Sales|2|$2,500.24",
               "Purchases|1|($2,500.00)",
               "Event costs||($38.33)",
               "TOTAL Net (sales less purchases and event costs) ($38.09)",
               "== Sales",
               "01/01/2026|S2|Heifer|Hereford|$999.99",
               "03/31/2026|S1|Steer|Angus|$1,500.25",
               "TOTAL 2 animals sold $2,500.24",
               "== Purchases",
               "01/01/2026|B1|Bull|Angus|$2,500.00",
               "TOTAL 1 animal bought $2,500.00",
               "== Event costs by type",
               "CHART Vaccinate,Worming",
               "Vaccinate|3|$35.00",
               "Worming|2|$3.33",
               "TOTAL All events 5|$38.33",
           };
    // K2 has no weaning weight, so it counts in the average birth weight, (70 + 60) / 2 = 65, but
    // not in the averages 300 and 1.53, which are K1's own figures.
    QTest::newRow("Calf History") << "calfhist.rpt"
                                  << QStringList{
                                         "K1|Bull|01/01/2026|70|B1|C1|05/31/2026|300|1.53",
                                         "K2|Heifer|03/31/2026|60||C2|||",
                                         "TOTAL 2 calves; averages 65|300|1.53",
                                     };
    QTest::newRow("Sold") << "Sold.rpt"
                          << QStringList{
                                 "01/01/2026|S2|Heifer|Hereford|south||$999.99",
                                 "03/31/2026|S1|Steer|Angus|North||$1,500.25",
                                 "TOTAL 2 animals sold $2,500.24",
                             };
    QTest::newRow("Died") << "Died.rpt"
                          << QStringList{
                                 "02/14/2026|D1|Cow|Angus|south||$800.00",
                                 "TOTAL 1 animal died $800.00",
                             };
    // The five events behind Financial's costs by type, here in date order within each type,
    // whatever order init() added them in.
    QTest::newRow("Event by Type") << "Events.rpt"
                                   << QStringList{
                                          "== Summary",
                                          "CHART Vaccinate,Worming",
                                          "Vaccinate|3|$35.00",
                                          "Worming|2|$3.33",
                                          "TOTAL All events 5|$38.33",
                                          "== Events",
                                          "# Vaccinate",
                                          "01/01/2026|C1|North|note|$12.50",
                                          "02/02/2026|S1|North|note|$10.00",
                                          "03/31/2026|K1|North|note|$12.50",
                                          "SUB 3 Vaccinate events $35.00",
                                          "# Worming",
                                          "02/01/2026|C2|south|note|$3.33",
                                          "03/01/2026|B1|North|note|$0.00",
                                          "SUB 2 Worming events $3.33",
                                          "TOTAL 5 events $38.33",
                                      };
}

void tst_reports::reports()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    const QStringList got = run(file);
    // QCOMPARE reports only the first element that differs, so the whole output is logged before
    // it.
    if (got != expected)
        qWarning().noquote() << got.join(QLatin1Char('\n'));
    QCOMPARE(got, expected);
}

// Cattle bought in with a birth date inside the range are not the ranch's
// calves (the calving-season report counts the same way).
void tst_reports::calfHistoryListsCalvesBornHere()
{
    TestHerd& h = *m_herd;
    const qint64 angus = h.scalar(QStringLiteral("SELECT MIN(BreedId) FROM Breed")).toLongLong();
    const qint64 north =
        h.scalar(QStringLiteral("SELECT MIN(PastureId) FROM Pasture")).toLongLong();
    for (int type : {6, 7, 4, 5}) { // Feeder, Stocker, Steer, and a heifer calf bought young
        // Each is born inside the range but acquired later, which is what has to keep it out. The
        // type alone could not decide: 5 is also the type of K2, which has no acquisition date and
        // is still expected.
        const qint64 id = h.addAnimal(QStringLiteral("P%1").arg(type), type, angus, north);
        setField(id, QStringLiteral("DOB"), QStringLiteral("2026-02-10"));
        setField(id, QStringLiteral("DateAcquired"), QStringLiteral("2026-03-01"));
    }
    QCOMPARE(
        run(QStringLiteral("calfhist.rpt")),
        (QStringList{"K1|Bull|01/01/2026|70|B1|C1|05/31/2026|300|1.53",
                     "K2|Heifer|03/31/2026|60||C2|||", "TOTAL 2 calves; averages 65|300|1.53"}));
}

void tst_reports::animalDetail()
{
    QString error;
    // The chosen animal is stored in the herd's database like the date range, and run() reads it
    // from there.
    QVERIFY(Report::writeAnimal(m_k1, m_herd->db(), &error));
    QStringList got = run(QStringLiteral("animalid.rpt"));
    // A field without a value still has its line, with nothing after the bar, while a section
    // without lines gives a message.
    const QStringList expectedK1 = {
        "== Record",
        QStringLiteral("Id|%1").arg(m_k1),
        "Tag|K1",
        "Type|Bull Calf",
        "Breed|Angus",
        "Location|North",
        "Status|Active",
        "Date of birth|01/01/2026",
        "Sire|B1",
        "Dam|C1",
        "Color|",
        "Grade|",
        "Description|",
        "EID or Unique ID #|",
        "User Field 1|",
        "User Field 2|",
        "Date acquired|",
        "Purchase price|",
        "Sold date|",
        "Sell price|",
        "Date died|",
        "== Weights",
        "Birth|01/01/2026|70.0",
        "Weaning|05/31/2026|300.0",
        "== Parents",
        QStringLiteral("Sire|%1|B1|Bull|Angus||").arg(m_k1 - 1),
        QStringLiteral("Dam|%1|C1|Cow|Angus|03/01/2020|Old cow").arg(m_c1),
        "== Offspring",
        "! No offspring recorded.",
        "== Events",
        "03/31/2026|Vaccinate|note|$12.50",
        "TOTAL 1 event $12.50",
    };
    if (got != expectedK1)
        qWarning().noquote() << got.join(QLatin1Char('\n'));
    QCOMPARE(got, expectedK1);

    // The dam's offspring and her costs.
    QVERIFY(Report::writeAnimal(m_c1, m_herd->db(), &error));
    got = run(QStringLiteral("animalid.rpt"));
    QVERIFY(got.contains(QStringLiteral("%1|K1|Bull Calf|01/01/2026|70|300|Active").arg(m_k1)));
    QVERIFY(got.contains(QStringLiteral("TOTAL 1 offspring ")));
    // 12.50 of 2026-01-01 and 4.00 of 2025-12-31: this report shows all of an animal's events, not
    // just those in the range.
    QVERIFY(got.contains(QStringLiteral("TOTAL 2 events $16.50")));

    // An id no animal has: the report says so.
    QVERIFY(Report::writeAnimal(9999, m_herd->db(), &error));
    got = run(QStringLiteral("animalid.rpt"));
    // Only the first two lines are compared; what the other sections print for an unknown id is
    // left open.
    QCOMPARE(got.mid(0, 2), (QStringList{"== Record", "! No animal has the id 9999."}));
}

void tst_reports::exportData()
{
    const QStringList got = run(QStringLiteral("Export.rpt"));
    QCOMPARE(got.first(), QStringLiteral("== Animals"));
    // Every field of the first animal, in the file's column order.
    QCOMPARE(got[1], QStringLiteral("%1|C1|Cow|Angus|North|Active|03/01/2020|||||||||Old cow|||"
                                    "|01/01/2025|$1,200.50|||||||")
                         .arg(m_c1));
    // The export takes animals of any status and events of any date: 38.33 inside the range plus
    // 4.00 and 1.00 outside it is 43.33.
    QVERIFY(got.contains(QStringLiteral("TOTAL 11 animals ")));
    QVERIFY(got.contains(QStringLiteral("== Events")));
    QVERIFY(got.contains(QStringLiteral("TOTAL 7 events $43.33")));
    // Two sections, each with its title, its lines and its total: 13 lines for the animals and 9
    // for the events, with nothing else printed.
    QCOMPARE(got.size(), 1 + 11 + 1 + 1 + 7 + 1);
}

QTEST_MAIN(tst_reports)
#include "tst_reports.moc"
