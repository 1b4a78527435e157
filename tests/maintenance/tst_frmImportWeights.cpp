// File > Import Weights, and the weighings as Cattle Detail shows them.
#include "db/appcontext.h"
#include "db/dates.h"
#include "maintenance/frmImportWeights.h"
#include "register/frmAllInfo.h"
#include "testsupport.h"
#include "widgets/filedialogservice.h"
#include "widgets/messageservice.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Title = QStringLiteral("Ranchly - Import Weights");

QStringList cells(QTableWidget* t, int column)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, column) ? t->item(r, column)->text() : QString());
    return out;
}

} // namespace

// Follows one scale file from the import window into the Weighing table, then on to the animal's
// current weight and the list in Cattle Detail.
class tst_frmImportWeights : public QObject {
    Q_OBJECT
private slots:
    // A scale file without dates: the date chosen in the window; lines that
    // name no active animal, or two, are listed and left out on request.
    void recordsTheScaleFile()
    {
        TestHerd herd;
        const StandingAnswer yes(QMessageBox::Yes);
        Clock::setToday(QDate(2024, 6, 30));
        const qint64 angus = herd.addBreed(QStringLiteral("Angus"));
        const qint64 north = herd.addPasture(QStringLiteral("North Trap"));
        const qint64 steer = herd.addAnimal(QStringLiteral("41"), 4, angus, north);
        // Two active animals share tag 42, so a weight for it cannot be given to either. Tag 43 in
        // the file is not added at all.
        herd.addAnimal(QStringLiteral("42"), 4, angus, north);
        herd.addAnimal(QStringLiteral("42"), 4, angus, north);
        // An earlier weighing, so that the import has to add a row beside it and Cattle Detail has
        // a gain to work out.
        exec(QStringLiteral("INSERT INTO Weighing (AnimalId, WeighDate, Weight, Source) VALUES "
                            "(?, '2024-05-01', 600, 'spring.csv')"),
             {steer});
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("chute.csv"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("VID\tLbs\r\n41\t690\r\n42\t700\r\n43\t710\r\n");
        f.close();

        frmImportWeights w;
        w.show();
        FileDialogService::queueFileName(file);
        QTest::mouseClick(w.findChild<QPushButton*>("cmdBrowse"), Qt::LeftButton);
        w.finishWork();
        // "VID" and "Lbs" have to be recognized from the headings; the test sets neither field
        // itself.
        QCOMPARE(w.findChild<QComboBox*>("cmbField_0")->currentText(),
                 QStringLiteral("Brand or Ear Tag #"));
        QCOMPARE(w.findChild<QComboBox*>("cmbField_1")->currentText(), QStringLiteral("Weight"));
        // Has to be set before the check, since this file gives no date of its own for a weighing.
        w.findChild<QDateEdit*>("dtpDateForAll")->setDate(QDate(2024, 6, 15));
        QTest::mouseClick(w.findChild<QPushButton*>("cmdCheck"), Qt::LeftButton);
        w.finishWork();
        QCOMPARE(w.findChild<QLabel*>("lblSummary")->text(),
                 QStringLiteral("3 lines: 1 can be brought in, 2 have problems (listed below)."));
        auto* problems = w.findChild<QTableWidget*>("tblProblems");
        QCOMPARE(cells(problems, 0), (QStringList{"3", "4"}));
        QCOMPARE(cells(problems, 3), (QStringList{"More than one active animal has this tag (2).",
                                                  "No active animal has this tag."}));
        QTest::mouseClick(w.findChild<QPushButton*>("cmdImportGood"), Qt::LeftButton);
        w.finishWork();
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, QStringLiteral("Record the 1 weighing of chute.csv that passed "
                                               "the check, and leave out the 2 lines with "
                                               "problems?"));
        QCOMPARE(shown[1].title, Title);
        QCOMPARE(shown[1].text, QStringLiteral("Recorded 1 weighing of 1 animal."));
        QSqlQuery q(herd.db());
        QVERIFY(q.exec("SELECT AnimalId, WeighDate, Weight, Source FROM Weighing "
                       "ORDER BY WeighingId"));
        QStringList weighings;
        while (q.next())
            weighings << QStringLiteral("%1 %2 %3 %4")
                             .arg(q.value(0).toString(), q.value(1).toString(),
                                  QString::number(q.value(2).toDouble(), 'f', 1),
                                  q.value(3).toString());
        // The spring row is unchanged and the new one follows it with the date chosen in the
        // window and the file's bare name, without its folder, as source.
        QCOMPARE(weighings,
                 (QStringList{QStringLiteral("%1 2024-05-01 600.0 spring.csv").arg(steer),
                              QStringLiteral("%1 2024-06-15 690.0 chute.csv").arg(steer)}));
        // The animal's own record must follow its latest weighing, not just the table of
        // weighings.
        QCOMPARE(herd.scalar("SELECT CurrentWeight FROM AnimalHeader WHERE AnimalId = ?", {steer})
                     .toDouble(),
                 690.0);

        // Cattle Detail: latest first, with the gain a day since the one before.
        AppContext::instance().selectedAnimalId = steer;
        // The window is built for the selected animal, so the id has to be set before this line.
        frmAllInfo detail;
        QVERIFY(detail.isLoaded());
        auto* table = detail.findChild<QTableWidget*>("tblWeighings");
        QCOMPARE(detail.findChild<QLabel*>("lblWeighings")->text(),
                 QStringLiteral("The last weighings, latest first:"));
        QCOMPARE(cells(table, 0), (QStringList{"06/15/2024", "05/01/2024"}));
        QCOMPARE(cells(table, 1), (QStringList{"690", "600"}));
        // From 1 May to 15 June is 45 days, and 690 - 600 = 90, so the gain is 90 / 45 = 2.00 a
        // day. The oldest weighing has none before it and stays empty.
        QCOMPARE(cells(table, 2), (QStringList{"2.00", ""}));
        QCOMPARE(cells(table, 3), (QStringList{"chute.csv", "spring.csv"}));
    }
};

QTEST_MAIN(tst_frmImportWeights)
#include "tst_frmImportWeights.moc"
