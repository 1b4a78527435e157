/*
 * Drives the Cattle Detail window through viewing, editing, saving, cancelling and deleting, and
 * compares the stored AnimalHeader row with what the user did. Each test starts from a new herd
 * and a fixed date made by init(), adds animals with animal(), and opens the window through
 * Detail, which passes the id by way of AppContext. Clicks and keys go to widgets found by name,
 * and field() or rowOf() then reads the database directly. Messages collect in MessageService,
 * where takeShown() fetches them; answers to questions must be queued before the click that asks.
 * The window starts read-only, so tests click cmdEdit before they change anything.
 */
#include "datetyping.h"
#include "db/appcontext.h"
#include "db/database.h"
#include "db/dates.h"
#include "db/schema.h"
#include "db/seat.h"
#include "register/frmAllInfo.h"
#include "testsupport.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/datebox.h"
#include "widgets/datepicker.h"
#include "widgets/messageservice.h"
#include "widgets/numberbox.h"
#include "widgets/windowopener.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextEdit>
#include <QtTest>
#include <array>

namespace {

// The animal's own fields, without the row version.
QVariantList rowOf(qint64 id)
{
    QSqlQuery q(Database::connection());
    // Column names cannot be bound as parameters, so the schema's list is joined into the text and
    // only the id is bound. Taking the list from the schema makes the before and after comparisons
    // cover the columns it names.
    q.prepare(QStringLiteral("SELECT %1 FROM AnimalHeader WHERE AnimalId = ?")
                  .arg(Schema::animalHeaderColumns().join(", ")));
    q.addBindValue(id);
    q.exec();
    QVariantList out;
    // An animal that does not exist gives an empty list, which differs from the row of an existing
    // one.
    if (!q.next())
        return out;
    for (int i = 0; i < q.record().count(); ++i)
        out << q.value(i);
    return out;
}

// The window open on one animal, shown so that focus moves as for a user.
struct Detail {
    // The spy watches the window, so the window is declared first: members are destroyed in
    // reverse order, and the spy goes before the object it listens to.
    std::unique_ptr<frmAllInfo> w;
    std::unique_ptr<QSignalSpy> reloads;
    explicit Detail(qint64 id)
    {
        // The constructor takes no id. The window learns which animal to show from AppContext
        // alone, so this must be set before the window is created.
        AppContext::instance().selectedAnimalId = id;
        w = std::make_unique<frmAllInfo>();
        reloads = std::make_unique<QSignalSpy>(w.get(), &frmAllInfo::reloadList);
        // A window that failed to load is left hidden, so a test can check isLoaded() and the
        // message without waiting for a window that has nothing to show.
        if (w->isLoaded()) {
            w->show();
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
        }
    }
    // Finds a control by type and object name. A missing one ends the whole test program through
    // qFatal, so callers can use the pointer without a null check, and a renamed control is
    // reported by name.
    template <typename T> T* get(const char* name) const
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    void click(const char* name)
    {
        // Looking up the common base class lets one helper press push buttons and options alike;
        // only the point of the click differs.
        auto* b = get<QAbstractButton>(name);
        // An option reacts on its circle and caption, at its left.
        const QPoint at =
            qobject_cast<QRadioButton*>(b) ? QPoint(8, b->height() / 2) : b->rect().center();
        QTest::mouseClick(b, Qt::LeftButton, {}, at);
    }
    // Gives a date box the focus, as a click does: its picker opens.
    DatePicker* openPicker(const char* box, const char* picker)
    {
        // Setting the focus is enough to open the picker. The visibility check after it stops the
        // run at once, instead of letting later steps work on a picker that never appeared.
        get<QLineEdit>(box)->setFocus(Qt::MouseFocusReason);
        DatePicker* p = get<DatePicker>(picker);
        if (!p->isVisible())
            qFatal("picker %s did not open", picker);
        return p;
    }
};

} // namespace

// Holds the herd and its basic ids for one test at a time. Qt Test calls init() before and
// cleanup() after each test function, and for each data row of a data-driven one, so no test sees
// animals left by another.
class tst_frmAllInfo : public QObject {
    Q_OBJECT

    TestHerd* m_herd = nullptr;
    // Ids of the pasture and the two breeds that init() adds. animal() uses North and Angus;
    // Hereford is there for the test that changes the breed.
    qint64 m_pasture = 0, m_angus = 0, m_hereford = 0;

    // Adds an Angus in North and returns its id. Status 0 is active, 1 sold and 2 dead; the
    // default type 1 shows as "Cow" in the window.
    qint64 animal(const QString& tag, int type = 1, int status = 0, const QString& desc = QString())
    {
        return m_herd->addAnimal(tag, type, m_angus, m_pasture, status, desc);
    }
    // Reads one stored column, bypassing the window. A missing row gives an invalid QVariant,
    // whereas a NULL in an existing row gives a valid one that is null; the tests use this
    // difference to tell a deleted animal from an emptied field. The name goes straight into the
    // SQL, so it must be a column name.
    QVariant field(qint64 id, const QString& name)
    {
        return m_herd->scalar(
            QStringLiteral("SELECT %1 FROM AnimalHeader WHERE AnimalId = ?").arg(name), {id});
    }

private slots:
    void init()
    {
        m_herd = new TestHerd;
        // Fixes today at 04/10/2025. The withdrawal test and the date offered for an empty date
        // box both depend on it.
        Clock::setToday(QDate(2025, 4, 10));
        m_pasture = m_herd->addPasture("North");
        m_angus = m_herd->addBreed("Angus");
        m_hereford = m_herd->addBreed("Hereford");
    }
    // Runs even when a test has failed, so the herd is freed and the fixed date taken back before
    // the next test begins.
    void cleanup()
    {
        delete m_herd;
        m_herd = nullptr;
        Clock::setToday(QDate());
    }

    void opensReadOnlyWithTheAnimal()
    {
        const qint64 id = animal("12", 1, 0, "Black baldy");
        // Amounts are stored in ten-thousandths of a dollar: 12345000 / 10000 = 1234.5, which the
        // window shows as $1,234.50.
        exec("UPDATE AnimalHeader SET DOB='2020-03-04', BirthWeight=1234, PurchasePrice=12345000, "
             "Color='Black' "
             "WHERE AnimalId=?",
             {id});
        // While viewing, a value longer than its box shows its beginning.
        {
            // The phrase has 46 characters; doubled to 92 and cut, it gives a colour of exactly
            // 50. Its ampersand, double quotes and apostrophe must come through the bound
            // parameter and the box unchanged.
            const QString colour =
                QStringLiteral("Red & \"White\" O'Brien line, with a long story ")
                    .repeated(2)
                    .left(50);
            exec("UPDATE AnimalHeader SET Color = ? WHERE AnimalId = ?", {colour, id});
            Detail again(id);
            auto* box = again.get<QLineEdit>("txtColor");
            QCOMPARE(box->text(), colour);
            // A line edit scrolls to keep its cursor in view, so a cursor at 0 is what makes the
            // start of a long text visible.
            QCOMPARE(box->cursorPosition(), 0);
            // A long parent description leaves the Tag caption its width.
            const qint64 sire = animal("77", 2, 0, QString(200, QLatin1Char('w')));
            exec("UPDATE AnimalHeader SET SireId = ? WHERE AnimalId = ?", {sire, id});
            Detail withSire(id);
            auto* block = withSire.get<QGroupBox>("fraSire");
            // sizeHint() is the width a caption needs for its text. A narrower label would mean
            // that the 200-letter description had squeezed it.
            for (QLabel* caption : block->findChildren<QLabel*>())
                if (caption->text() == "Tag" || caption->text() == "Description")
                    QVERIFY2(caption->width() >= caption->sizeHint().width(),
                             qPrintable(caption->text()));
            // Puts the colour back and removes the sire, so that the checks below start from a
            // plain animal. The two windows above are closed when their block ends.
            exec("UPDATE AnimalHeader SET Color = 'Black', SireId = NULL WHERE AnimalId = ?", {id});
        }
        Detail d(id);
        QVERIFY(d.w->isLoaded());
        QCOMPARE(d.w->windowTitle(), QString("Cattle Detail"));
        QCOMPARE(d.get<QLineEdit>("txtPasture")->text(), QString("North"));
        QCOMPARE(d.get<QComboBox>("txtType")->currentText(), QString("Cow"));
        QCOMPARE(d.get<QComboBox>("txtBreed")->currentText(), QString("Angus"));
        QCOMPARE(d.get<QLineEdit>("txtTag")->text(), QString("12"));
        QCOMPARE(d.get<QLineEdit>("txtDOB")->text(), QString("03/04/2020"));
        QCOMPARE(d.get<QLineEdit>("txtBW")->text(), QString("1,234"));
        QCOMPARE(d.get<QLineEdit>("txtPP")->text(), QString("$1,234.50"));
        QCOMPARE(d.get<QTextEdit>("txtDescription")->toPlainText(), QString("Black baldy"));
        // While viewing, the whole form is disabled as one widget and text boxes such as the tag
        // are grey. Edit and Close are offered; Save and the parent change are not.
        QVERIFY(!d.get<QWidget>("frmmain")->isEnabled());
        QVERIFY(!d.get<QPushButton>("cmdSave")->isEnabled());
        QVERIFY(d.get<QPushButton>("cmdEdit")->isEnabled());
        QVERIFY(d.get<QPushButton>("cmdClose")->isVisible());
        QVERIFY(!d.get<QPushButton>("cmdCancel")->isVisible());
        QCOMPARE(d.get<QLineEdit>("txtTag")->palette().color(QPalette::Base),
                 QColor(192, 192, 192));
        QVERIFY(!d.get<QPushButton>("cmdChangeSire")->isEnabled());

        d.click("cmdEdit");
        QVERIFY(d.get<QWidget>("frmmain")->isEnabled());
        // The pasture box stays disabled in editing too, so this window does not offer to move an
        // animal.
        QVERIFY(!d.get<QLineEdit>("txtPasture")->isEnabled());
        QVERIFY(d.get<QPushButton>("cmdSave")->isEnabled());
        QVERIFY(!d.get<QPushButton>("cmdEdit")->isEnabled());
        QVERIFY(!d.get<QPushButton>("cmdDelete")->isEnabled());
        // Close and Cancel take turns: Close shows while viewing, Cancel while editing.
        QVERIFY(!d.get<QPushButton>("cmdClose")->isVisible());
        QVERIFY(d.get<QPushButton>("cmdCancel")->isVisible());
        QVERIFY(d.get<QPushButton>("cmdChangeSire")->isEnabled());
        QCOMPARE(d.get<QLineEdit>("txtTag")->palette().color(QPalette::Base),
                 QPalette().color(QPalette::Base));
        QVERIFY(d.get<QComboBox>("txtType")->hasFocus());
        // An active animal's status stays out of reach.
        QVERIFY(!d.get<QRadioButton>("optSold")->isEnabled());
        QVERIFY(!d.get<QRadioButton>("optResurrect")->isEnabled());

        // Cancel writes nothing and reloads the list.
        const QVariantList before = rowOf(id);
        d.get<QLineEdit>("txtTag")->setText("99");
        d.click("cmdCancel");
        QCOMPARE(rowOf(id), before);
        QCOMPARE(d.reloads->count(), 1);
        QVERIFY(!d.w->isVisible());
    }

    // "In withdrawal until <date>" while held by a treatment (today 04/10/2025),
    // nothing on the clear date itself or for an animal never treated.
    void showsWithdrawalWhileHeld()
    {
        exec("INSERT INTO EventTypeTable (EventTypeID, EventType, WithdrawalDays) "
             "VALUES (1, 'Deworm', 49)");
        const qint64 held = animal("12");
        const qint64 clear = animal("13");
        const qint64 never = animal("14");
        // A treatment on 03/01 plus 49 days ends on 04/19, after today, so that animal is held.
        // One on 02/20 plus 49 days ends on 04/10, which is today, so that animal is already
        // clear. The third animal has no event at all.
        exec("INSERT INTO EventTable (EventSubject, EventType, EventDate) VALUES "
             "(?, 1, '2025-03-01'), (?, 1, '2025-02-20')",
             {held, clear});
        {
            Detail d(held);
            auto* label = d.get<QLabel>("lblWithdrawal");
            QVERIFY(label->isVisible());
            QCOMPARE(label->text(), QStringLiteral("In withdrawal until 04/19/2025"));
        }
        // When nothing is to be told, the label is hidden and its text is empty as well, so no old
        // date stays behind in it.
        for (qint64 id : {clear, never}) {
            Detail d(id);
            QVERIFY(!d.get<QLabel>("lblWithdrawal")->isVisible());
            QCOMPARE(d.get<QLabel>("lblWithdrawal")->text(), QString());
        }
        QVERIFY(MessageService::takeShown().isEmpty());
    }

    // Only the null and 0 rules change anything; the list reloads, no message.
    void saveWithoutChanges()
    {
        const qint64 full = animal("7", 1, 1, "Big");
        // The values are chosen to show up any rewriting. The sell price 12345678 is $1,234.5678,
        // finer than the cents the window displays, so storing the displayed text again would
        // change it. Sire 99 and dam 98 were never added here, yet their ids must survive the
        // save.
        exec(
            "UPDATE AnimalHeader SET DOB='2021-01-02', BirthWeight=80.5, WeaningDate='2021-08-01', "
            "WeaningWeight=512.25, YearlingWeight=800, Color='Red', Grade='A', User1='u1', "
            "User2='u2', "
            "GenealogyCode='EID9', DateAcquired='2021-02-03', PurchasePrice=15000000, SireId=99, "
            "DamId=98, "
            "SoldDate='2024-05-06', SellPrice=12345678 WHERE AnimalId=?",
            {full});
        const QVariantList before = rowOf(full);
        {
            Detail d(full);
            d.click("cmdEdit");
            d.click("cmdSave");
            QCOMPARE(d.reloads->count(), 1);
            QVERIFY(!d.w->isVisible());
        }
        QCOMPARE(rowOf(full), before);
        QVERIFY(MessageService::takeShown().isEmpty());

        // The other side of the rule: an animal with empty texts and no birth weight. The save
        // must turn the empty texts into NULL, leave the weight NULL rather than 0, and store the
        // missing purchase price as 0.
        const qint64 bare = animal("", 1, 0, "");
        exec("UPDATE AnimalHeader SET Color='', User1='', BirthWeight=NULL WHERE AnimalId=?",
             {bare});
        {
            Detail d(bare);
            d.click("cmdEdit");
            d.click("cmdSave");
        }
        // All conditions sit in one query for this single id, so the count is 1 only if every one
        // of them holds, and 0 if any fails.
        QCOMPARE(
            m_herd
                ->scalar("SELECT count(*) FROM AnimalHeader WHERE AnimalId=? AND Tag IS NULL AND "
                         "Description IS NULL AND Color IS NULL AND User1 IS NULL AND BirthWeight "
                         "IS NULL "
                         "AND PurchasePrice = 0 AND SoldCheckbox = 0 AND DiedCheckBox = 0",
                         {bare})
                .toInt(),
            1);
    }

    // Each row names what is done to the date box and the DOB expected afterwards. An empty
    // expected text stands for NULL. "opened" shows that merely opening the picker and saving does
    // not alter the date.
    void dobRules_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("stored");
        QTest::newRow("untouched") << "none"
                                   << "2021-01-02";
        QTest::newRow("cleared") << "clear"
                                 << "";
        QTest::newRow("picked") << "pick"
                                << "2022-09-30";
        QTest::newRow("opened") << "open"
                                << "2021-01-02";
    }
    void dobRules()
    {
        QFETCH(QString, action);
        QFETCH(QString, stored);
        const qint64 id = animal("5");
        exec("UPDATE AnimalHeader SET DOB='2021-01-02' WHERE AnimalId=?", {id});
        Detail d(id);
        d.click("cmdEdit");
        // With "none" the picker is never opened, so the stored date has to survive a save in
        // which the box was not touched at all.
        if (action != "none") {
            DatePicker* p = d.openPicker("txtDOB", "dtpDOB");
            QCOMPARE(p->date(), QDate(2021, 1, 2)); // opens on the box's date
            if (action == "pick")
                p->setDate(QDate(2022, 9, 30));
            if (action == "clear") {
                // The button is pressed while the picker is still open. Clearing must also close
                // the picker and pass the focus on to the birth weight.
                d.click("cmdClearDOB");
                QVERIFY(!p->isVisible());
                QVERIFY(d.get<QLineEdit>("txtBW")->hasFocus());
            }
        }
        d.click("cmdSave");
        QCOMPARE(field(id, "DOB").toString(), stored);
        // toString() gives an empty text for NULL and for an empty string alike, so this second
        // check is what proves that a cleared date is stored as NULL.
        QCOMPARE(field(id, "DOB").isNull(), stored.isEmpty());
    }

    // Every date box of the window: a date typed as shown is stored as typed;
    // anything else is refused, nothing is written and the window stays.
    void typedDatesAreStoredAsTyped_data()
    {
        DateTyping::addRows({"DOB", "DateAcquired", "WeaningDate", "SoldDate", "DateDied"});
    }
    // Types a text into the picker of one date box and saves. An invalid expected date marks a
    // text that must be refused; a valid one must be found in the database in ISO form.
    void typedDatesAreStoredAsTyped()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        // Ties each database column to its box, its picker, the caption used in the refusal, and
        // the status the animal needs. The sell date is tested on a sold animal (1) and the date
        // died on a dead one (2); the other three use an active animal (0).
        const struct {
            const char* field;
            const char* box;
            const char* picker;
            const char* caption;
            int status;
        } boxes[] = {{"DOB", "txtDOB", "dtpDOB", "Date of Birth", 0},
                     {"DateAcquired", "txtPurchaseDate", "dtPurchaseDate", "Purchase Date", 0},
                     {"WeaningDate", "txtWeaningDate", "dtpWeaningDate", "Weaning Date", 0},
                     {"SoldDate", "txtSoldDate", "dtSoldDate", "Sell Date", 1},
                     {"DateDied", "txtDateDied", "dtDateDied", "Date Died", 2}};
        // The data row carries the column name, which is matched here against the table. An
        // unknown name stops the test at the next check, before the end pointer could be read.
        const auto* b = std::find_if(std::begin(boxes), std::end(boxes),
                                     [&](const auto& x) { return box == x.field; });
        QVERIFY(b != std::end(boxes));
        const qint64 id = animal("7", 1, b->status);
        // Every box starts from 2020-01-02. After a refusal this same date must still be stored,
        // which shows that the typed text neither replaced nor emptied it.
        exec(QStringLiteral("UPDATE AnimalHeader SET %1 = '2020-01-02' WHERE AnimalId = ?")
                 .arg(b->field),
             {id});
        Detail d(id);
        d.click("cmdEdit");
        DateTyping::type(d.openPicker(b->box, b->picker), typed);
        d.click("cmdSave");
        const auto shown = MessageService::takeShown();
        if (expected.isValid()) {
            QVERIFY(shown.isEmpty());
            QCOMPARE(field(id, b->field).toString(), expected.toString(Qt::ISODate));
            return;
        }
        // A refused date gives exactly one message, worded with the box's caption and the typed
        // text, and the window stays open so that the user can correct it.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, DateTyping::refusal(b->caption, typed));
        QCOMPARE(shown[0].title, QStringLiteral("Ranchly - Cattle Detail"));
        QCOMPARE(field(id, b->field).toString(), QStringLiteral("2020-01-02"));
        QVERIFY(d.w->isVisible());
    }

    void typeChangedOrUntouched()
    {
        // Type 3 is not the helper's default, so a save that fell back to a first or default entry
        // of the type list would show up here.
        const qint64 kept = animal("1", 3);
        {
            Detail d(kept);
            d.click("cmdEdit");
            d.click("cmdSave");
        }
        QCOMPARE(field(kept, "TypeCode").toInt(), 3);
        QCOMPARE(field(kept, "Breed").toLongLong(), m_angus);

        const qint64 changed = animal("2", 3);
        Detail d(changed);
        d.click("cmdEdit");
        auto* type = d.get<QComboBox>("txtType");
        // Entries are found by their text, so the test does not depend on their order. The save
        // must store the code behind the entry, such as 2 for "Bull", and not its position.
        type->setCurrentIndex(type->findText("Bull"));
        auto* breed = d.get<QComboBox>("txtBreed");
        breed->setCurrentIndex(breed->findText("Hereford"));
        d.click("cmdSave");
        QCOMPARE(field(changed, "TypeCode").toInt(), 2);
        QCOMPARE(field(changed, "Breed").toLongLong(), m_hereford);
    }

    void soldSwitchedToDied()
    {
        const qint64 id = animal("8", 1, 1);
        exec("UPDATE AnimalHeader SET SoldDate='2024-05-06', SellPrice=9000000 WHERE AnimalId=?",
             {id});
        Detail d(id);
        QVERIFY(d.get<QRadioButton>("optSold")->isChecked());
        QCOMPARE(d.get<QLineEdit>("txtSoldDate")->text(), QString("05/06/2024"));
        QCOMPARE(d.get<QLineEdit>("txtSoldPrice")->text(), QString("$900.00"));
        // The sell price is locked at first only because the window is in viewing mode. After Edit
        // it opens, and it locks again once Died is chosen, since it belongs to the Sold option.
        QVERIFY(!d.get<QWidget>("txtSoldPrice")->isEnabled());
        d.click("cmdEdit");
        QVERIFY(d.get<QRadioButton>("optDied")->isEnabled());
        QVERIFY(d.get<QWidget>("txtSoldPrice")->isEnabled());
        d.click("optDied");
        QVERIFY(d.get<QRadioButton>("optDied")->isChecked());
        QVERIFY(!d.get<QWidget>("txtSoldPrice")->isEnabled());
        DatePicker* p = d.openPicker("txtDateDied", "dtDateDied");
        QCOMPARE(p->date(), QDate(2025, 4, 10)); // empty box: today
        p->setDate(QDate(2024, 6, 1));
        d.click("cmdSave");
        // The two status flags change places, but the old sell date and price stay in the row:
        // switching the status does not erase the sale.
        QCOMPARE(field(id, "SoldCheckbox").toInt(), 0);
        QCOMPARE(field(id, "DiedCheckBox").toInt(), 1);
        QCOMPARE(field(id, "DateDied").toString(), QString("2024-06-01"));
        QCOMPARE(field(id, "SoldDate").toString(), QString("2024-05-06"));
        QCOMPARE(field(id, "SellPrice").toLongLong(), 9000000);
    }

    void soldDateClearedAndPriceChanged()
    {
        const qint64 id = animal("8", 1, 1);
        exec("UPDATE AnimalHeader SET SoldDate='2024-05-06', SellPrice=9000000 WHERE AnimalId=?",
             {id});
        Detail d(id);
        d.click("cmdEdit");
        d.openPicker("txtSoldDate", "dtSoldDate");
        // As with the other dates, clearing moves the focus on, here to the sell price, which the
        // next check confirms before anything is typed.
        d.click("cmdSoldDateClear");
        auto* price = d.get<NumberBox>("txtSoldPrice");
        QVERIFY(price->hasFocus());
        // Selecting everything first makes the typed digits replace the old $900.00 instead of
        // being added to it.
        price->selectAll();
        QTest::keyClicks(price, "1250.5");
        d.click("cmdSave");
        QVERIFY(field(id, "SoldDate").isNull());
        // 1250.5 dollars times 10000 is 12505000. The animal also remains sold, although its sell
        // date is now empty.
        QCOMPARE(field(id, "SellPrice").toLongLong(), 12505000);
        QCOMPARE(field(id, "SoldCheckbox").toInt(), 1);
    }

    void deadReturnedToActive()
    {
        const qint64 id = animal("9", 1, 2);
        exec("UPDATE AnimalHeader SET DateDied='2023-03-03' WHERE AnimalId=?", {id});
        Detail d(id);
        QVERIFY(d.get<QRadioButton>("optDied")->isChecked());
        // Unlike the grey tag box, the date died of a dead animal keeps the normal background even
        // while the window is only viewing.
        QCOMPARE(d.get<QLineEdit>("txtDateDied")->palette().color(QPalette::Base),
                 QPalette().color(QPalette::Base));
        d.click("cmdEdit");
        d.click("optResurrect");
        d.click("cmdSave");
        // Active means that neither flag is set, so the sum of the two must be 0. The date died is
        // kept in the row all the same.
        QCOMPARE(field(id, "SoldCheckbox").toInt() + field(id, "DiedCheckBox").toInt(), 0);
        QCOMPARE(field(id, "DateDied").toString(), QString("2023-03-03"));
    }

    void parentsShownAndKept()
    {
        const qint64 sire = animal("44", 2, 0, "Herd bull");
        const qint64 dam = animal("R-7", 1, 0, "Red cow");
        const qint64 calf = animal("3", 5);
        exec("UPDATE AnimalHeader SET SireId=?, DamId=? WHERE AnimalId=?", {sire, dam, calf});
        // The sire is deleted after the calf has been linked to it, which leaves the calf with an
        // id that no longer has a row.
        exec("DELETE FROM AnimalHeader WHERE AnimalId=?", {sire});
        Detail d(calf);
        // A deleted sire is shown by its id; a lettered tag as stored.
        QCOMPARE(d.get<QLabel>("txtSireTag")->text(), QString::number(sire));
        QCOMPARE(d.get<QLabel>("txtSireDescription")->text(), QString());
        QCOMPARE(d.get<QLabel>("txtSireId")->text(), QString::number(sire));
        QCOMPARE(d.get<QLabel>("txtDamTag")->text(), QString("R-7"));
        QCOMPARE(d.get<QLabel>("txtDamDescription")->text(), QString("Red cow"));
        d.click("cmdEdit");
        d.click("cmdSave");
        // Saving must keep the id of the deleted sire. Treating a parent that cannot be found as
        // no parent would lose the link without telling the user.
        QCOMPARE(field(calf, "SireId").toLongLong(), sire);
        QCOMPARE(field(calf, "DamId").toLongLong(), dam);
    }

    // Change Sire picks through the picker; Cancel in it removes the parent.
    void changeSireThenCancel()
    {
        const qint64 sire = animal("44", 2, 0, "Herd bull");
        const qint64 other = animal("45", 10, 0, "Leased");
        const qint64 calf = animal("3", 5);
        exec("UPDATE AnimalHeader SET SireId=? WHERE AnimalId=?", {sire, calf});
        bool pick = true;
        // One runner serves both halves of the test. It captures pick by reference, so setting it
        // to false later changes what the next picker does.
        WindowOpener::setRunner([&](QDialog* dlg) {
            auto* list = dlg->findChild<CheckedCattleList*>("lvSire");
            if (!list)
                qFatal("not the sire picker");
            if (!pick) {
                dlg->reject();
                return 0;
            }
            // The row is looked up by the animal's id, so the test does not rely on the sort
            // order. Ticking it is what makes the choice; the returned 1 and 0 match QDialog's
            // Accepted and Rejected.
            const int row = list->findKey(other);
            list->model()->setData(list->model()->index(row, 0), Qt::Checked, Qt::CheckStateRole);
            return 1;
        });
        {
            Detail d(calf);
            d.click("cmdEdit");
            d.click("cmdChangeSire");
            QCOMPARE(d.get<QLabel>("txtSireId")->text(), QString::number(other));
            QCOMPARE(d.get<QLabel>("txtSireTag")->text(), QString("45"));
            QCOMPARE(d.get<QLabel>("txtSireDescription")->text(), QString("Leased"));
            d.click("cmdSave");
        }
        QCOMPARE(field(calf, "SireId").toLongLong(), other);
        // From here on the runner rejects the picker. The window is opened afresh and now holds
        // the sire saved in the first half, so there is a parent to remove.
        pick = false;
        Detail d(calf);
        d.click("cmdEdit");
        d.click("cmdChangeSire");
        QCOMPARE(d.get<QLabel>("txtSireId")->text(), QString());
        QCOMPARE(d.get<QLabel>("txtSireTag")->text(), QString());
        d.click("cmdSave");
        QVERIFY(field(calf, "SireId").isNull());
        // A NULL column gives a valid but null value, while a missing row gives an invalid one.
        // Both checks together show that the calf is still there and only its sire was removed.
        QVERIFY(field(calf, "SireId").isValid());
    }

    void deleteAnsweredNoThenYes()
    {
        const qint64 id = animal("5");
        const qint64 vacc = m_herd->addEventType("Vaccinate");
        exec("INSERT INTO EventTable (EventSubject, EventType, EventDate) VALUES (?, ?, "
             "'2024-01-01')",
             {id, vacc});
        Detail d(id);
        // The answer has to be queued before the click, because the question is asked and answered
        // while the click is being handled.
        MessageService::queueAnswer(QMessageBox::No);
        d.click("cmdDelete");
        auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QString("Are you sure you want to delete this Animal?"));
        QCOMPARE(shown[0].title, QString("Ranchly - Delete Animal"));
        QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(d.w->isVisible());
        // After No the animal is untouched and the window stays, but with Cancel in place of
        // Close, as in editing.
        QVERIFY(d.get<QPushButton>("cmdCancel")->isVisible());
        QVERIFY(!d.get<QPushButton>("cmdClose")->isVisible());
        QCOMPARE(field(id, "Tag").toString(), QString("5"));
        QCOMPARE(d.reloads->count(), 0);

        MessageService::queueAnswer(QMessageBox::Yes);
        d.click("cmdDelete");
        shown = MessageService::takeShown();
        // The question and the confirmation make two messages, and the confirmation is the second.
        // The list is reloaded only on this path, not after No.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].text, QString("Animal Deleted"));
        QCOMPARE(shown[1].title, QString("Ranchly - Deleted Animal"));
        QVERIFY(!field(id, "Tag").isValid());
        // The animal's event outlives it: deleting removes the AnimalHeader row and leaves
        // EventTable alone.
        QCOMPARE(
            m_herd->scalar("SELECT count(*) FROM EventTable WHERE EventSubject=?", {id}).toInt(),
            1);
        QCOMPARE(d.reloads->count(), 1);
        QVERIFY(!d.w->isVisible());
    }

    void refusedDeleteIsReported()
    {
        const qint64 id = animal("5");
        // The trigger makes SQLite abort the delete and report 'row kept' as the error text. This
        // is a failure that comes only after the user has said Yes, and its words must reach the
        // message.
        exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON AnimalHeader BEGIN SELECT RAISE(ABORT, "
             "'row kept'); END");
        Detail d(id);
        MessageService::queueAnswer(QMessageBox::Yes);
        d.click("cmdDelete");
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].text, QString("The animal was not deleted: row kept"));
        QCOMPARE(shown[1].title, QString("Ranchly - Delete Animal"));
        QVERIFY(d.w->isVisible());
        QCOMPARE(field(id, "Tag").toString(), QString("5"));
    }

    void enterChain()
    {
        const qint64 id = animal("5");
        Detail d(id);
        d.click("cmdEdit");
        auto* tag = d.get<QLineEdit>("txtTag");
        tag->setFocus();
        // The box with the focus has its own background colour, apart from both the grey of
        // viewing and the normal colour of editing.
        QCOMPARE(tag->palette().color(QPalette::Base), QColor(128, 255, 255));
        QTest::keyClick(tag, Qt::Key_Return);
        // Enter in the tag box goes on to the date of birth. Its picker opens and takes the focus
        // itself, so the next keys go to the date.
        QVERIFY(d.get<DatePicker>("dtpDOB")->isVisible());
        QVERIFY(d.get<DatePicker>("dtpDOB")->hasFocus());
        // Pairs of a box and the one that Enter leads to. The focus is set anew for each pair, so
        // a wrong step does not upset the pairs after it, and a failure names the box it started
        // from.
        const QList<QPair<const char*, const char*>> moves = {
            {"txtBW", "txtGrade"}, {"txtGrade", "txtPP"}, {"txtPP", "txtColor"}};
        for (const auto& [from, to] : moves) {
            d.get<QWidget>(from)->setFocus();
            QTest::keyClick(d.get<QWidget>(from), Qt::Key_Return);
            QVERIFY2(d.get<QWidget>(to)->hasFocus(), from);
        }
        auto* ww = d.get<QWidget>("meWeaningWeight");
        ww->setFocus();
        QTest::keyClick(ww, Qt::Key_Return);
        // The weaning weight ends the chain: Enter leaves the focus where it is.
        QVERIFY(ww->hasFocus());
    }

    // Each "CLR" empties its date and hands the focus to the field after it.
    void clrMovesTheFocusOn()
    {
        // The animal is sold so that the sell date and price can be reached; on an active animal
        // the status part stays disabled.
        const qint64 id = animal("5", 1, 1);
        exec("UPDATE AnimalHeader SET SoldDate='2024-05-06' WHERE AnimalId=?", {id});
        Detail d(id);
        d.click("cmdEdit");
        // Each row holds the date box, its picker, its clear button and the field that should get
        // the focus next. The clear button must be usable while the picker is open and disabled
        // again once the date is empty.
        const QList<std::array<const char*, 4>> dates = {
            {"txtDOB", "dtpDOB", "cmdClearDOB", "txtBW"},
            {"txtPurchaseDate", "dtPurchaseDate", "cmdClearPurchaseDate", "txtUserField1"},
            {"txtWeaningDate", "dtpWeaningDate", "cmdWeaningDate", "meWeaningWeight"},
            {"txtSoldDate", "dtSoldDate", "cmdSoldDateClear", "txtSoldPrice"}};
        for (const auto& [box, picker, clr, next] : dates) {
            d.openPicker(box, picker);
            QVERIFY2(d.get<QPushButton>(clr)->isEnabled(), clr);
            d.click(clr);
            QVERIFY2(d.get<QWidget>(next)->hasFocus(), clr);
            QVERIFY2(!d.get<DatePicker>(picker)->isVisible(), clr);
            QVERIFY2(d.get<QLineEdit>(box)->text().isEmpty(), clr);
            QVERIFY2(!d.get<QPushButton>(clr)->isEnabled(), clr);
        }
        // One save after all four boxes were emptied. NULL in the database shows that clearing
        // reaches the stored row and not only the boxes.
        d.click("cmdSave");
        QVERIFY(field(id, "SoldDate").isNull());
        QVERIFY(field(id, "DOB").isNull());
    }

    void deleteOfAnAnimalGoneMeanwhile()
    {
        const qint64 id = animal("5");
        Detail d(id);
        // The row disappears after the window has loaded it, so Delete has to look in the database
        // again. No answer is queued: the single message expected is the notice, without a
        // question before it.
        exec("DELETE FROM AnimalHeader WHERE AnimalId=?", {id});
        d.click("cmdDelete");
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QString("No Record to Delete"));
        QCOMPARE(shown[0].title, QString("Ranchly - Delete Animal"));
        QVERIFY(d.w->isVisible());
    }

    // Gone meanwhile or missing its breed row: told, not opened, nothing written.
    void animalThatCannotBeLoaded()
    {
        // Breed 999 was never added, so the animal exists but its breed cannot be found. The id
        // 4711 in the loop stands for an animal that does not exist. Both must give the same
        // message and a window that is not loaded.
        const qint64 noBreed = m_herd->addAnimal("1", 1, 999, m_pasture);
        const QVariantList before = rowOf(noBreed);
        for (qint64 id : {noBreed, qint64(4711)}) {
            Detail d(id);
            QVERIFY(!d.w->isLoaded());
            const auto shown = MessageService::takeShown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text,
                     QString("This animal cannot be shown: it is no longer in the herd, or its "
                             "type, breed or location is missing."));
            QCOMPARE(shown[0].title, QString("Ranchly - Cattle Detail"));
        }
        QCOMPARE(rowOf(noBreed), before);
    }

    // Another program holding the herd file: every load that fails stops the
    // window with the engine's words, a failed read is never "no record", and
    // nothing half-loaded is saved.
    void lockedHerdFileIsToldNeverGuessed()
    {
        const qint64 id = animal("5", 3);
        const QVariantList before = rowOf(id);
        const QString locked = MessageService::readFailedText("database is locked");
        {
            // The file is locked before the window is created, so loading itself fails. The
            // engine's error must be shown here, not the text for an animal that is no longer in
            // the herd.
            OtherProgramLock lock(m_herd->databasePath());
            Detail d(id);
            QVERIFY(!d.w->isLoaded());
            const auto shown = MessageService::takeShown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text, locked);
        }
        // Open, then locked: Delete says the file could not be read and deletes nothing.
        Detail d(id);
        QVERIFY(d.w->isLoaded());
        {
            OtherProgramLock lock(m_herd->databasePath());
            // Delete reads the animal before it asks. With the file locked that read fails, so the
            // one message is the read error, neither the question nor "No Record to Delete".
            d.click("cmdDelete");
            const auto shown = MessageService::takeShown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text, locked);
        }
        // Read after the block has ended and the lock is gone, since rowOf() needs the file
        // itself.
        QCOMPARE(rowOf(id), before);
    }

    // Another seat changed the animal while it was open for editing: the
    // save is refused and says where and when; the window shows the animal as
    // stored, its status included, and stays open for the changes to be made
    // again, which the next save stores.
    void changedElsewhereWhileEditing()
    {
        const qint64 id = animal("5", 1, 1, "Black cow");
        exec("UPDATE AnimalHeader SET SoldDate='2024-05-06', SellPrice=9000000 WHERE AnimalId=?",
             {id});
        Detail d(id);
        d.click("cmdEdit");
        // The typed tag, the typed colour and the chosen status are all unsaved work that the
        // refused save must drop from the window.
        d.get<QLineEdit>("txtTag")->setText("77");
        d.get<QLineEdit>("txtColor")->setText("Red");
        d.click("optResurrect");
        // Meanwhile on another seat: returned to active, with a new description.
        exec("UPDATE AnimalHeader SET SoldCheckbox = 0, Color = 'Roan', Description = 'Back "
             "from the sale' WHERE AnimalId = ?",
             {id});
        // The expected time is read back from the row, because the message has to name the moment
        // of the stored change, here cut to minutes.
        const QString at = field(id, "ChangedAt").toString();
        // Taken after the other seat's change and before the save. If the save wrote even one of
        // its fields, the comparison below would fail.
        const QVariantList stored = rowOf(id);
        d.click("cmdSave");
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 QStringLiteral("This animal was changed on %1 at %2 since you opened it. It is "
                                "shown again as it is stored now; make your changes again.")
                     .arg(Seat::name(),
                          QDateTime::fromString(at, Qt::ISODate).toString("yyyy-MM-dd HH:mm")));
        QCOMPARE(shown[0].title, QString("Ranchly - Cattle Detail"));
        QCOMPARE(shown[0].icon, MessageService::Warning);
        QCOMPARE(rowOf(id), stored);
        QVERIFY(d.w->isVisible());
        QVERIFY(d.w->isEditing());
        QCOMPARE(d.reloads->count(), 0);
        QCOMPARE(d.get<QLineEdit>("txtTag")->text(), QString("5"));
        QCOMPARE(d.get<QLineEdit>("txtColor")->text(), QString("Roan"));
        QCOMPARE(d.get<QTextEdit>("txtDescription")->toPlainText(), QString("Back from the sale"));
        // The stored animal is active now, so no status option may stay ticked or usable, not even
        // the one clicked before the save.
        for (const char* option : {"optSold", "optDied", "optResurrect"}) {
            QVERIFY2(!d.get<QRadioButton>(option)->isChecked(), option);
            QVERIFY2(!d.get<QRadioButton>(option)->isEnabled(), option);
        }

        d.get<QLineEdit>("txtTag")->setText("77");
        // The same edit succeeds this time because the window has taken over the row as it is
        // stored now. The colour stays "Roan", which shows that the dropped "Red" did not come
        // back.
        d.click("cmdSave");
        QVERIFY(MessageService::takeShown().isEmpty());
        QCOMPARE(d.reloads->count(), 1);
        QCOMPARE(field(id, "Tag").toString(), QString("77"));
        QCOMPARE(field(id, "Color").toString(), QString("Roan"));
        QCOMPARE(field(id, "SoldCheckbox").toInt(), 0);
    }

    void refusedSaves()
    {
        const qint64 id = animal("5");
        {
            Detail d(id);
            d.click("cmdEdit");
            d.get<QLineEdit>("txtTag")->setText("77");
            auto* ww = d.get<NumberBox>("meWeaningWeight");
            ww->setFocus();
            // The box accepts these keys as they are typed, so it falls to the save to find that
            // "1.2.3" is not a number.
            QTest::keyClicks(ww, "1.2.3");
            d.click("cmdSave");
            const auto shown = MessageService::takeShown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(
                shown[0].text,
                QString(
                    "The changes were not saved: The Weaning Weight \"1.2.3\" is not a number."));
            QCOMPARE(shown[0].title, QString("Ranchly - Cattle Detail"));
            QVERIFY(d.w->isVisible());
            QVERIFY(d.w->isEditing());
            // The tag was changed to a valid "77" in the same edit, but one bad field refuses the
            // whole save, so the old tag is still stored.
            QCOMPARE(field(id, "Tag").toString(), QString("5"));
            QCOMPARE(d.reloads->count(), 0);

            // Too large an amount is worded as Add Cattle words it.
            ww->clear();
            auto* price = d.get<NumberBox>("txtPP");
            price->setFocus();
            QTest::keyClicks(price, "99999999999999");
            d.click("cmdSave");
            // value(0) returns an empty entry when no message was shown, so a missing message
            // fails the comparison instead of reading past the end of the list.
            QCOMPARE(MessageService::takeShown().value(0).text,
                     QString("The changes were not saved: The Purchase Price must be a number: "
                             "\"99999999999999\" is too large an amount."));
            QCOMPARE(field(id, "Tag").toString(), QString("5"));
        }
        // Deleted while being edited: told, the window closes.
        Detail d(id);
        d.click("cmdEdit");
        exec("DELETE FROM AnimalHeader WHERE AnimalId=?", {id});
        d.click("cmdSave");
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 QString("This animal is no longer in the herd, so the changes were not saved."));
        // The list is reloaded although nothing was saved, so that it no longer shows the deleted
        // animal.
        QCOMPARE(d.reloads->count(), 1);
        // The herd held only this animal. A count of 0 shows that the save did not put the deleted
        // row back.
        QCOMPARE(m_herd->scalar("SELECT count(*) FROM AnimalHeader").toInt(), 0);
    }
};

// The generated main creates the QApplication that the widgets need. The include below it brings
// in the moc code, which is required because the Q_OBJECT class is declared in a .cpp and not in a
// header.
QTEST_MAIN(tst_frmAllInfo)
#include "tst_frmAllInfo.moc"
