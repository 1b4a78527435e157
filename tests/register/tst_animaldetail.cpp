/*
 * Checks how an animal is read, edited, saved and removed through the AnimalDetail functions,
 * against the database of a fresh TestHerd. The usual path is to add an animal, set further
 * columns with plain SQL, load() it into a Record, turn that into Edits with untouched(), change a
 * field or two, save() and read the columns back with SQL. The Record carries the row version from
 * load() to save(), which is how a save notices that the row has changed in between. Money columns
 * hold ten-thousandths, so 1,250.50 is stored as 12505000.
 */
#include "db/database.h"
#include "db/money.h"
#include "db/schema.h"
#include "db/seat.h"
#include "detailedits.h"
#include "events/core/weaning.h"
#include "lists/core/cattlemoves.h"
#include "register/core/animaldetail.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace AnimalDetail;

namespace {

// The animal's own fields, without the row version.
QVariantList rowOf(TestHerd& herd, qint64 id)
{
    QSqlQuery q(herd.db());
    q.prepare(QStringLiteral("SELECT %1 FROM AnimalHeader WHERE AnimalId = ?")
                  .arg(Schema::animalHeaderColumns().join(", ")));
    q.addBindValue(id);
    q.exec();
    q.next();
    QVariantList out;
    for (int i = 0; i < q.record().count(); ++i)
        out << q.value(i);
    return out;
}

} // namespace

#include <QSqlRecord>

// Each test builds its own Herd, so no test needs rows that another has left behind. Qt Test runs
// the private slots; one whose name ends in _data only supplies the rows for the slot of the same
// name without that ending.
class tst_animaldetail : public QObject {
    Q_OBJECT
private:
    struct Herd {
        TestHerd herd;
        qint64 pasture, angus, hereford;
        Herd()
        {
            pasture = herd.addPasture("North");
            angus = herd.addBreed("Angus");
            hereford = herd.addBreed("Hereford");
        }
    };

private slots:
    void loadReadsTheAnimalWithItsNames()
    {
        Herd h;
        // The fifth argument sets the status: 1 makes the animal sold and 2 died, as the flags
        // read below and in statusChanges() show. The second is the type code, and 1 reads back as
        // Cow.
        const qint64 id = h.herd.addAnimal("12", 1, h.angus, h.pasture, 1, "Black cow");
        exec("UPDATE AnimalHeader SET DOB='2020-03-04', SoldDate='2024-05-06', SellPrice=12345000 "
             "WHERE AnimalId=?",
             {id});
        Record r;
        QCOMPARE(load(id, &r), Outcome::Done);
        QCOMPARE(r.animalId, id);
        QCOMPARE(r.typeDesc, QString("Cow"));
        QCOMPARE(r.breedName, QString("Angus"));
        QCOMPARE(r.pastureName, QString("North"));
        QCOMPARE(r.tag.toString(), QString("12"));
        QCOMPARE(r.dob.toString(), QString("2020-03-04"));
        QVERIFY(r.sold);
        QVERIFY(!r.died);
        QCOMPARE(r.sellPrice.toLongLong(), 12345000);
    }

    // Deleted meanwhile, or its type, breed or location row gone: nothing to show.
    void loadMissing()
    {
        Herd h;
        Record r;
        QCOMPARE(load(4711, &r), Outcome::Missing);
        // These three animals have a row in AnimalHeader, each with one reference that leads
        // nowhere: breed 999, type 77 or pasture 999. Missing therefore means that the animal
        // cannot be shown whole, not just that its own row is gone.
        const qint64 noBreed = h.herd.addAnimal("1", 1, 999, h.pasture);
        const qint64 noType = h.herd.addAnimal("2", 77, h.angus, h.pasture);
        const qint64 noPasture = h.herd.addAnimal("3", 1, h.angus, 999);
        QCOMPARE(load(noBreed, &r), Outcome::Missing);
        QCOMPARE(load(noType, &r), Outcome::Missing);
        QCOMPARE(load(noPasture, &r), Outcome::Missing);
    }

    // Untouched save: only empty texts become Null and an empty price 0;
    // a blank birth weight stays as stored.
    void saveWithoutChanges()
    {
        Herd h;
        const qint64 full = h.herd.addAnimal("7", 1, h.angus, h.pasture, 0, "Big");
        exec(
            "UPDATE AnimalHeader SET DOB='2021-01-02', BirthWeight=80.5, WeaningDate='2021-08-01', "
            "WeaningWeight=500, YearlingWeight=800, Color='Red', Grade='A', User1='u1', "
            "User2='u2', "
            "GenealogyCode='EID9', DateAcquired='2021-02-03', PurchasePrice=15000000, SireId=99, "
            "DamId=98 "
            "WHERE AnimalId=?",
            {full});
        // Taken before load(), so a change made by either load() or save() would show in the
        // comparison. The row version is not among these columns, so it may rise.
        const QVariantList before = rowOf(h.herd, full);
        Record r;
        QCOMPARE(load(full, &r), Outcome::Done);
        QCOMPARE(save(&r, untouched(r)), Outcome::Done);
        QCOMPARE(rowOf(h.herd, full), before);

        const qint64 bare = h.herd.addAnimal("", 1, h.angus, h.pasture, 0, "");
        exec("UPDATE AnimalHeader SET Color='', Grade='', BirthWeight=NULL WHERE AnimalId=?",
             {bare});
        QCOMPARE(load(bare, &r), Outcome::Done);
        QCOMPARE(save(&r, untouched(r)), Outcome::Done);
        // One query asks for all the expected values at once: the count is 1 if they hold together
        // and 0 as soon as one of them differs. IS NULL matters, as an empty text would read the
        // same as Null through toString().
        QCOMPARE(
            h.herd
                .scalar("SELECT count(*) FROM AnimalHeader WHERE AnimalId=? AND Tag IS NULL AND "
                        "Description IS NULL AND Color IS NULL AND Grade IS NULL AND BirthWeight "
                        "IS NULL "
                        "AND PurchasePrice = 0",
                        {bare})
                .toInt(),
            1);
    }

    void dateRules_data()
    {
        QTest::addColumn<bool>("pickerShown");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QVariant>("stored");
        // The box text is the stored date written month first: 01/02/2021 is 2021-01-02. The
        // picker of the test holds 2022-09-30 in each row, so this one also shows that the date of
        // a hidden picker is not used.
        QTest::newRow("untouched") << false << "01/02/2021" << QVariant("2021-01-02");
        QTest::newRow("cleared") << false << "" << QVariant();
        QTest::newRow("picked") << true << "" << QVariant("2022-09-30");
        QTest::newRow("picked over a date") << true << "01/02/2021" << QVariant("2022-09-30");
    }
    void dateRules()
    {
        QFETCH(bool, pickerShown);
        QFETCH(QString, boxText);
        QFETCH(QVariant, stored);
        Herd h;
        const qint64 id = h.herd.addAnimal("5", 1, h.angus, h.pasture);
        exec("UPDATE AnimalHeader SET DOB='2021-01-02' WHERE AnimalId=?", {id});
        Record r;
        load(id, &r);
        Edits e = untouched(r);
        e.dob = DateEntry{pickerShown, QDate(2022, 9, 30), boxText};
        QCOMPARE(save(&r, e), Outcome::Done);
        const QVariant dob = h.herd.scalar("SELECT DOB FROM AnimalHeader WHERE AnimalId=?", {id});
        // Null and empty text both give an empty string, so the null state is compared apart.
        // Without this, a cleared date stored as '' would pass.
        QCOMPARE(dob.isNull(), stored.isNull());
        QCOMPARE(dob.toString(), stored.toString());
    }

    void statusChanges()
    {
        Herd h;
        // Sold switched to died with a picked date keeps the sale's date and price.
        const qint64 sold = h.herd.addAnimal("1", 1, h.angus, h.pasture, 1);
        exec("UPDATE AnimalHeader SET SoldDate='2024-05-06', SellPrice=9000000 WHERE AnimalId=?",
             {sold});
        Record r;
        load(sold, &r);
        Edits e = untouched(r);
        e.status = Status::Died;
        e.dateDied = DateEntry{true, QDate(2024, 6, 1), ""};
        QCOMPARE(save(&r, e), Outcome::Done);
        QSqlQuery q(h.herd.db());
        q.exec(QStringLiteral("SELECT SoldCheckbox, DiedCheckBox, DateDied, SoldDate, SellPrice "
                              "FROM AnimalHeader "
                              "WHERE AnimalId=%1")
                   .arg(sold));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toString(), QString("2024-06-01"));
        QCOMPARE(q.value(3).toString(), QString("2024-05-06"));
        QCOMPARE(q.value(4).toLongLong(), 9000000);

        // Back to active keeps the date of death.
        const qint64 dead = h.herd.addAnimal("2", 1, h.angus, h.pasture, 2);
        exec("UPDATE AnimalHeader SET DateDied='2023-03-03' WHERE AnimalId=?", {dead});
        load(dead, &r);
        e = untouched(r);
        e.status = Status::ReturnToActive;
        QCOMPARE(save(&r, e), Outcome::Done);
        QCOMPARE(
            h.herd
                .scalar("SELECT SoldCheckbox + DiedCheckBox FROM AnimalHeader WHERE AnimalId=?",
                        {dead})
                .toInt(),
            0);
        QCOMPARE(
            h.herd.scalar("SELECT DateDied FROM AnimalHeader WHERE AnimalId=?", {dead}).toString(),
            QString("2023-03-03"));

        // Sold with the sell date cleared and a new price; an emptied price box keeps the price.
        const qint64 sold2 = h.herd.addAnimal("3", 1, h.angus, h.pasture, 1);
        exec("UPDATE AnimalHeader SET SoldDate='2024-05-06', SellPrice=9000000 WHERE AnimalId=?",
             {sold2});
        load(sold2, &r);
        e = untouched(r);
        // An empty box with the picker not shown means cleared, the same rule as in dateRules(),
        // so the sold date becomes Null. The price box follows another rule: emptied, it leaves
        // the 9000000 in the row.
        e.soldDate.boxText.clear();
        e.sellPrice.clear();
        QCOMPARE(save(&r, e), Outcome::Done);
        QVERIFY(
            h.herd.scalar("SELECT SoldDate FROM AnimalHeader WHERE AnimalId=?", {sold2}).isNull());
        QCOMPARE(h.herd.scalar("SELECT SellPrice FROM AnimalHeader WHERE AnimalId=?", {sold2})
                     .toLongLong(),
                 9000000);
        // The thousands comma is accepted, and 1250.50 times 10000 gives 12505000. The same r
        // serves again because the save before has brought its row version up to date.
        e.sellPrice = "1,250.50";
        QCOMPARE(save(&r, e), Outcome::Done);
        QCOMPARE(h.herd.scalar("SELECT SellPrice FROM AnimalHeader WHERE AnimalId=?", {sold2})
                     .toLongLong(),
                 12505000);
    }

    void parents()
    {
        Herd h;
        const qint64 sire = h.herd.addAnimal("44", 2, h.angus, h.pasture, 0, "Herd bull");
        const qint64 lettered = h.herd.addAnimal("B-7", 3, h.angus, h.pasture, 0, "Red dam");
        // A tag of 0 is treated as no tag, so its label is expected to be empty, like that of a
        // parent that is Null.
        const qint64 zero = h.herd.addAnimal("0", 3, h.angus, h.pasture, 0, "Zero");
        const qint64 calf = h.herd.addAnimal("9", 8, h.angus, h.pasture);
        QCOMPARE(parentLabels(sire).tag, QString("44"));
        QCOMPARE(parentLabels(sire).description, QString("Herd bull"));
        QCOMPARE(parentLabels(lettered).tag, QString("B-7"));
        QCOMPARE(parentLabels(zero).tag, QString());
        QCOMPARE(parentLabels(QVariant()).tag, QString());
        // Needs the herd to be a database file that another connection can lock, which is why it
        // is left out on a server. The lock lasts until the end of this block; the next
        // parentLabels() reads the sire again without an error.
        if (!testsOnServer()) {
            // A parent that cannot be read is not mistaken for one deleted.
            OtherProgramLock lock(h.herd.databasePath());
            const ParentLabels locked = parentLabels(sire);
            QCOMPARE(locked.tag, QString());
            QCOMPARE(locked.error, QString("database is locked"));
        }
        QCOMPARE(parentLabels(sire).error, QString());

        // A sire deleted since: shown by its id, and kept by a save.
        exec("UPDATE AnimalHeader SET SireId=?, DamId=? WHERE AnimalId=?", {sire, lettered, calf});
        QCOMPARE(remove(sire), Outcome::Done);
        // With the row gone there is no tag to show, so the label falls back to the id as text.
        // Contrast this with the locked case above, where the tag stays empty and the error is
        // set.
        QCOMPARE(parentLabels(sire).tag, QString::number(sire));
        QCOMPARE(parentLabels(sire).description, QString());
        Record r;
        load(calf, &r);
        Edits e = untouched(r);
        // e still carries the id of the removed sire. The save writes it back as it is and does
        // not ask that the parent exist.
        QCOMPARE(save(&r, e), Outcome::Done);
        QCOMPARE(
            h.herd.scalar("SELECT SireId FROM AnimalHeader WHERE AnimalId=?", {calf}).toLongLong(),
            sire);
        // An emptied id label removes the parent.
        e.damId.clear();
        QCOMPARE(save(&r, e), Outcome::Done);
        QVERIFY(h.herd.scalar("SELECT DamId FROM AnimalHeader WHERE AnimalId=?", {calf}).isNull());
    }

    // A number that cannot be read, or an animal gone meanwhile: nothing written.
    void refusedSaves()
    {
        Herd h;
        const qint64 id = h.herd.addAnimal("5", 1, h.angus, h.pasture);
        Record r;
        load(id, &r);
        Edits e = untouched(r);
        e.tag = "NEW";
        // The new tag is valid and the weight is not. Since the tag in the row is still 5
        // afterwards, one bad number stops the whole save and not just its own field.
        e.weaningWeight = "12.3.4";
        QString error;
        QCOMPARE(save(&r, e, &error), Outcome::Failed);
        QCOMPARE(error, QString("The Weaning Weight \"12.3.4\" is not a number."));
        QCOMPARE(h.herd.scalar("SELECT Tag FROM AnimalHeader WHERE AnimalId=?", {id}).toString(),
                 QString("5"));
        // Without the bad weight the same edits get past the number check, so the next save
        // reaches the database and meets the refusal there.
        e.weaningWeight.clear();

        // The database refuses: told why, the row stays whole.
        const QString onUpdate = QStringLiteral("BEFORE UPDATE ON AnimalHeader");
        const QString onDelete = QStringLiteral("BEFORE DELETE ON AnimalHeader");
        refuseWrites(QStringLiteral("refuse_update"), onUpdate, {}, QStringLiteral("row locked"));
        refuseWrites(QStringLiteral("refuse_delete"), onDelete, {}, QStringLiteral("row kept"));
        QCOMPARE(save(&r, e, &error), Outcome::Failed);
        QVERIFY2(error.contains("row locked"), qPrintable(error));
        QCOMPARE(h.herd.scalar("SELECT Tag FROM AnimalHeader WHERE AnimalId=?", {id}).toString(),
                 QString("5"));
        QCOMPARE(remove(id, &error), Outcome::Failed);
        QVERIFY2(error.contains("row kept"), qPrintable(error));
        QVERIFY(exists(id));
        // Both refusals must be lifted before the removal below, which would otherwise end in
        // Failed and leave the animal in place for the two Missing checks.
        allowWrites(QStringLiteral("refuse_update"), onUpdate);
        allowWrites(QStringLiteral("refuse_delete"), onDelete);

        QCOMPARE(remove(id), Outcome::Done);
        // r still holds a version of a row that no longer exists. That is told as Missing, apart
        // from Changed, which is for a row that is there with another version.
        QCOMPARE(save(&r, e), Outcome::Missing);
        QCOMPARE(remove(id), Outcome::Missing);
    }

    // A save takes the record to the stored version, so the same record
    // (the same window) saves again; each save names this seat.
    void savesInARow()
    {
        Herd h;
        const qint64 id = h.herd.addAnimal("5", 1, h.angus, h.pasture);
        Record r;
        QCOMPARE(load(id, &r), Outcome::Done);
        // A new animal starts at version 0, and each save that is done adds one both in the row
        // and in r. So tag 6 leaves version 1 and tag 7 version 2; if r stayed at 0, the second
        // save would be refused as Changed.
        QCOMPARE(r.rowVersion, 0);
        Edits e = untouched(r);
        e.tag = "6";
        QCOMPARE(save(&r, e), Outcome::Done);
        QCOMPARE(r.rowVersion, 1);
        e.tag = "7";
        QCOMPARE(save(&r, e), Outcome::Done);
        QCOMPARE(r.rowVersion, 2);
        // Joins three columns into one text. In SQL a Null operand makes the whole result Null, so
        // a missing ChangedOn fails the comparison as well.
        QCOMPARE(h.herd
                     .scalar("SELECT Tag || ' ' || RowVersion || ' ' || ChangedOn FROM "
                             "AnimalHeader WHERE AnimalId = ?",
                             {id})
                     .toString(),
                 QStringLiteral("7 2 ") + Seat::name());
        const QDateTime at = QDateTime::fromString(
            h.herd.scalar("SELECT ChangedAt FROM AnimalHeader WHERE AnimalId = ?", {id}).toString(),
            "yyyy-MM-ddTHH:mm:ss");
        QVERIFY(at.isValid());
        // ChangedAt has no time zone and is read as local time, so it must have been written as
        // local time too. Two minutes leave room for a slow run.
        QVERIFY(qAbs(at.secsTo(QDateTime::currentDateTime())) < 120);
    }

    // Any change of the row between loading and saving (a batch, a weighing,
    // a save from another window) raises its version by one and says where
    // and when; the save is then refused with that, and writes nothing. The
    // animals the change left alone keep their version.
    void changedSinceLoadingIsRefused_data()
    {
        QTest::addColumn<QString>("change");
        for (const char* c : {"relocated", "sold", "died", "weaned", "weighed", "saved elsewhere",
                              "by a seat that left no name"})
            QTest::newRow(c) << QString(c);
    }
    void changedSinceLoadingIsRefused()
    {
        QFETCH(QString, change);
        Herd h;
        const qint64 south = h.herd.addPasture("South");
        const qint64 id = h.herd.addAnimal("5", Weaning::BullCalf, h.angus, h.pasture);
        const qint64 bystander = h.herd.addAnimal("6", Weaning::BullCalf, h.angus, h.pasture);
        Record r;
        QCOMPARE(load(id, &r), Outcome::Done);

        CattleMoves::RemovalOrder removal;
        removal.kind = change == "died" ? CattleMoves::Removal::Died : CattleMoves::Removal::Sold;
        removal.date = QDate(2025, 3, 1);
        removal.price = Money::fromUnits(9000000);
        if (change == "relocated") {
            QVERIFY(CattleMoves::relocate({id}, south).ok);
        } else if (change == "sold" || change == "died") {
            QVERIFY(CattleMoves::remove({id}, removal).ok);
        } else if (change == "weaned") {
            QVERIFY(Weaning::wean({{id}, QDate(2025, 3, 1), 512.5}).ok);
        } else if (change == "weighed") {
            // No statement here touches AnimalHeader: the insert by itself has to raise the
            // animal's version.
            exec("INSERT INTO Weighing (AnimalId, WeighDate, Weight) VALUES (?, '2025-03-01', 600)",
                 {id});
        } else if (change == "saved elsewhere") {
            Record other;
            QCOMPARE(load(id, &other), Outcome::Done);
            Edits e = untouched(other);
            e.color = "Roan";
            QCOMPARE(save(&other, e), Outcome::Done);
        } else {
            // Sets the version and the stamp by hand, with ChangedOn Null, to get a change without
            // a seat name and with a time known in advance.
            exec("UPDATE AnimalHeader SET RowVersion = RowVersion + 1, ChangedOn = NULL, "
                 "ChangedAt = '2025-01-02T03:04:05' WHERE AnimalId = ?",
                 {id});
        }
        QCOMPARE(h.herd.scalar("SELECT RowVersion FROM AnimalHeader WHERE AnimalId = ?", {id}),
                 QVariant(r.rowVersion + 1));
        QCOMPARE(
            h.herd.scalar("SELECT RowVersion FROM AnimalHeader WHERE AnimalId = ?", {bystander}),
            QVariant(0));
        // A file's one seat is this computer: only the detail window's save
        // stores its name; other changes leave it empty and are told as its own.
        // On a server every change names its seat, and one that names none was
        // another seat's.
        QString seat = testsOnServer() && change == "by a seat that left no name"
                           ? QStringLiteral("another seat")
                           : Seat::name();
        // The time is told to the minute, so the stored 03:04:05 appears as 03:04. For the other
        // changes it is taken from the row below.
        QString time = "2025-01-02 03:04";
        if (change != "by a seat that left no name") {
            QCOMPARE(h.herd.scalar("SELECT ChangedOn FROM AnimalHeader WHERE AnimalId = ?", {id})
                         .toString(),
                     change == "saved elsewhere" || testsOnServer() ? Seat::name() : QString());
            const QDateTime at = QDateTime::fromString(
                h.herd.scalar("SELECT ChangedAt FROM AnimalHeader WHERE AnimalId = ?", {id})
                    .toString(),
                "yyyy-MM-ddTHH:mm:ss");
            QVERIFY(qAbs(at.secsTo(QDateTime::currentDateTime())) < 120);
            time = at.toString("yyyy-MM-dd HH:mm");
        }

        const QVariantList stored = rowOf(h.herd, id);
        Edits e = untouched(r);
        e.tag = "NEW";
        e.description = "Mine";
        QString error;
        QCOMPARE(save(&r, e, &error), Outcome::Changed);
        QCOMPARE(error, QStringLiteral("This animal was changed on %1 at %2 since you opened it. "
                                       "It is shown again as it is stored now; make your changes "
                                       "again.")
                            .arg(seat, time));
        QCOMPARE(rowOf(h.herd, id), stored);
        // rowOf() leaves the version out, so it is checked by itself: the refused save may not
        // raise it.
        QCOMPARE(h.herd.scalar("SELECT RowVersion FROM AnimalHeader WHERE AnimalId = ?", {id}),
                 QVariant(r.rowVersion + 1));

        // Read again, the same edits are stored.
        QCOMPARE(load(id, &r), Outcome::Done);
        // The edits are built again from the fresh record. The old ones still hold the values of
        // the first load, and saving them now would undo the other change, such as the colour
        // Roan.
        e = untouched(r);
        e.tag = "NEW";
        QCOMPARE(save(&r, e), Outcome::Done);
        QCOMPARE(h.herd.scalar("SELECT Tag FROM AnimalHeader WHERE AnimalId = ?", {id}).toString(),
                 QString("NEW"));
    }

    void deleteLeavesEvents()
    {
        Herd h;
        const qint64 id = h.herd.addAnimal("5", 1, h.angus, h.pasture);
        const qint64 calf = h.herd.addAnimal("6", 5, h.angus, h.pasture);
        exec("UPDATE AnimalHeader SET DamId=? WHERE AnimalId=?", {id, calf});
        const qint64 vacc = h.herd.addEventType("Vaccinate");
        exec("INSERT INTO EventTable (EventSubject, EventType, EventDate) VALUES (?, ?, "
             "'2024-01-01')",
             {id, vacc});
        QVERIFY(exists(id));
        QCOMPARE(remove(id), Outcome::Done);
        QVERIFY(!exists(id));
        // Nothing that refers to the animal is removed or set to Null along with it. The calf
        // keeps the id, which parentLabels() can then show in place of a tag.
        QCOMPARE(
            h.herd.scalar("SELECT count(*) FROM EventTable WHERE EventSubject=?", {id}).toInt(), 1);
        QCOMPARE(
            h.herd.scalar("SELECT DamId FROM AnimalHeader WHERE AnimalId=?", {calf}).toLongLong(),
            id);
    }
};

// No widget is created here, so an application object without a GUI is enough. The .moc file has
// to be included because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_animaldetail)
#include "tst_animaldetail.moc"
