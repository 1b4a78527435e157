/*
 * Fills a test herd database and checks the headings and rows that the listings code gives for its
 * Active, Dead and Sold kinds. The first test needs no data. The second builds one herd and reads
 * the three kinds from it in turn, so animals added early still count in later listings. fetch
 * takes no connection, so the herd has to exist before it is called.
 */
#include "db/database.h"
#include "lists/core/editviewlistings.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QtTest>

using namespace EditViewListings;

class tst_editviewlistings : public QObject {
    Q_OBJECT
private slots:
    void headingsPutTheKeySeventh()
    {
        QCOMPARE(headings(Kind::Active),
                 QStringList({"Tag", "Type", "Breed", "Description", "Color", "DOB", "AnimalID"}));
        QCOMPARE(headings(Kind::Dead), QStringList({"DateDied", "Tag", "Type", "Breed",
                                                    "Description", "Color", "AnimalID", "DOB"}));
        QCOMPARE(headings(Kind::Sold), QStringList({"Date Sold", "Tag", "Type", "Breed",
                                                    "Description", "Color", "AnimalID", "DOB"}));
        // Active has DOB before the key and the other two have it after, yet the key stays at
        // index 6 in the three kinds. Code that finds the animal of a row relies on this one
        // index.
        for (Kind k : {Kind::Active, Kind::Dead, Kind::Sold})
            QCOMPARE(headings(k).at(KeyColumn), QString("AnimalID"));
    }

    void listingsRowsAndOrder()
    {
        TestHerd herd;
        const qint64 north = herd.addPasture("North", "b");
        const qint64 south = herd.addPasture("South", "a");
        const qint64 angus = herd.addBreed("Angus");
        const qint64 hereford = herd.addBreed("hereford");
        const qint64 a1 = herd.addAnimal("20", 1, hereford, north, 0, "Cow two");
        const qint64 a2 = herd.addAnimal("10", 1, angus, north, 0, "Cow one");
        const qint64 a3 = herd.addAnimal("5", 2, angus, north, 0, "Bull");
        herd.addAnimal("30", 1, angus, south, 0); // other location
        herd.addAnimal("31", 1, 999, north, 0);   // breed row missing
        herd.addAnimal("32", 1, angus, north, 1); // sold
        // Added as sold and then also flagged as died. The row counts further down show that such
        // an animal appears in none of the three listings.
        const qint64 both = herd.addAnimal("33", 1, angus, north, 1);
        QSqlQuery q(herd.db());
        q.exec(
            QStringLiteral("UPDATE AnimalHeader SET DiedCheckBox=1 WHERE AnimalId=%1").arg(both));
        q.exec(QStringLiteral(
                   "UPDATE AnimalHeader SET DOB='2020-01-31', Color='Black' WHERE AnimalId=%1")
                   .arg(a2));

        // One list serves the three fetches. Each must replace the old rows: appending would make
        // the second count 6 instead of 3.
        QList<Row> rows;
        QVERIFY(fetch(Kind::Active, north, &rows));
        // Type, then breed (whatever its case), then tag.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].at(KeyColumn), QString::number(a3));
        QCOMPARE(rows[1], Row({"10", "Cow", "Angus", "Cow one", "Black", "01/31/2020",
                               QString::number(a2)}));
        QCOMPARE(rows[2].at(KeyColumn), QString::number(a1));

        // Dead and Sold cover every location, whatever pastureId says.
        const qint64 d1 = herd.addAnimal("40", 1, angus, south, 2);
        const qint64 d2 = herd.addAnimal("41", 1, angus, north, 2);
        const qint64 d3 = herd.addAnimal("42", 1, angus, north, 2);
        q.exec(QStringLiteral("UPDATE AnimalHeader SET DateDied='2023-05-01' WHERE AnimalId=%1")
                   .arg(d1));
        q.exec(QStringLiteral("UPDATE AnimalHeader SET DateDied='2024-02-01' WHERE AnimalId=%1")
                   .arg(d3));
        QVERIFY(fetch(Kind::Dead, north, &rows));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].at(0), QString("02/01/2024"));
        QCOMPARE(rows[0].at(KeyColumn), QString::number(d3));
        QCOMPARE(rows[1].at(KeyColumn), QString::number(d1));
        // An animal without a death date sorts last, and its missing date, description, color and
        // DOB come back as empty strings.
        QCOMPARE(rows[2], Row({"", "41", "Cow", "Angus", "", "", QString::number(d2), ""}));

        const qint64 s1 = herd.addAnimal("50", 1, angus, south, 1);
        q.exec(QStringLiteral("UPDATE AnimalHeader SET SoldDate='2022-01-01' WHERE AnimalId=%1")
                   .arg(s1));
        const qint64 s2 = herd.addAnimal("51", 1, angus, south, 1);
        q.exec(QStringLiteral("UPDATE AnimalHeader SET SoldDate='2021-06-01' WHERE AnimalId=%1")
                   .arg(s2));
        QVERIFY(fetch(Kind::Sold, 0, &rows));
        // Sold runs oldest first, the reverse of Dead, so a missing date leads here: 32, then 51
        // (2021), then 50 (2022).
        QCOMPARE(rows.size(), 3); // the undated sale of tag 32 first
        QCOMPARE(rows[0].at(1), QString("32"));
        QCOMPARE(rows[1].at(0), QString("06/01/2021"));
        QCOMPARE(rows[2].at(KeyColumn), QString::number(s1));
    }
};

// No widget is used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(tst_editviewlistings)
#include "tst_editviewlistings.moc"
