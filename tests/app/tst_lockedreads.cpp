// Every window that reads the herd, opened while another program holds the
// file locked: the lock is told as a lock ("in use by another program ...
// try again"), never as damage to restore from a backup, and in the engine's
// words alone.
#include "app/frmRanchly.h"
#include "db/appcontext.h"
#include "db/database.h"
#include "db/dberror.h"
#include "events/frmEditEvents.h"
#include "events/frmWeanCattle.h"
#include "events/frmWorkedCattle.h"
#include "lists/frmEditViewCattle.h"
#include "lists/frmRelocateCattle.h"
#include "lists/frmRemoveNew.h"
#include "register/frmAddBorn.h"
#include "register/frmAddDam.h"
#include "register/frmAddSire.h"
#include "register/frmAllInfo.h"
#include "reports/frmanimaldetailselect.h"
#include "reports/frmdate.h"
#include "reports/reportlauncher.h"
#include "setup/frmBreed.h"
#include "setup/frmFarmConfig.h"
#include "setup/frmMedical.h"
#include "setup/frmPasture.h"
#include "testsupport.h"
#include "widgets/messageservice.h"
#include "widgets/windowopener.h"

#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

using Opener = std::function<std::shared_ptr<QObject>()>;

// Makes a function that builds and shows the window only when it is called. The rows of the data
// table are made before any herd exists, so nothing may be constructed there; the test calls the
// function once the lock is held. The returned pointer shares ownership, which keeps the window
// alive while its messages are collected.
template <typename Window> Opener window()
{
    return [] {
        auto w = std::make_shared<Window>();
        w->show();
        return std::static_pointer_cast<QObject>(w);
    };
}

} // namespace

// Needed for Opener to be a test data column.
Q_DECLARE_METATYPE(Opener)

class tst_lockedreads : public QObject {
    Q_OBJECT

private slots:
    void aLockIsToldAsALock_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("home screen") << window<frmRanchly>();
        QTest::newRow("Add Cattle") << window<frmAddBorn>();
        // choose() is a static call that leaves no window to hold, hence the empty pointer. The
        // lambda is wrapped in Opener because the type streamed into a row has to be that of its
        // column.
        QTest::newRow("sire picker") << Opener([] {
            frmAddSire::choose();
            return std::shared_ptr<QObject>();
        });
        QTest::newRow("dam picker") << Opener([] {
            frmAddDam::choose();
            return std::shared_ptr<QObject>();
        });
        QTest::newRow("Cattle Detail") << window<frmAllInfo>();
        QTest::newRow("Edit / View") << window<frmEditViewCattle>();
        QTest::newRow("Relocate") << window<frmRelocateCattle>();
        QTest::newRow("Remove") << window<frmRemoveNew>();
        QTest::newRow("Work Cattle") << window<frmWorkedCattle>();
        QTest::newRow("Wean Calves") << window<frmWeanCattle>();
        QTest::newRow("Edit Events") << window<frmEditEvents>();
        QTest::newRow("animal grid") << window<frmanimaldetailselect>();
        QTest::newRow("report animal") << Opener([] {
            // Set before the window is built, so that frmdate finds the selector in place from its
            // constructor on.
            AppContext::instance().reportSelector = 6; // the report that asks for an animal
            return window<frmdate>()();
        });
        QTest::newRow("a report") << Opener([] {
            ReportLauncher::run(QStringLiteral("REPORTS/Herd Summary.rpt"),
                                QStringLiteral("Herd Summary"));
            return std::shared_ptr<QObject>();
        });
        QTest::newRow("locations") << window<frmPasture>();
        QTest::newRow("breeds") << window<frmBreed>();
        QTest::newRow("event types") << window<frmMedical>();
        QTest::newRow("farm information") << window<frmFarmConfig>();
    }
    void aLockIsToldAsALock()
    {
        QFETCH(Opener, open);
        TestHerd herd;
        AppContext::instance().setProgramFolder(QStringLiteral(RANCHLY_SOURCE_DIR));
        const qint64 north = herd.addPasture(QStringLiteral("North"));
        const qint64 angus = herd.addBreed(QStringLiteral("Angus"));
        herd.addEventType(QStringLiteral("Vaccinate"));
        // Gives the windows that work on one selected animal a real one to look up.
        AppContext::instance().selectedAnimalId =
            herd.addAnimal(QStringLiteral("10"), 1, angus, north);
        // Dialogs run through WindowOpener come back as Rejected at once, as nobody is there to
        // answer them.
        WindowOpener::setRunner([](QDialog*) { return int(QDialog::Rejected); });
        // Set before anything is opened, so that a read that meets the lock gives up soon instead
        // of waiting out the usual time, which is put back after the block.
        Database::setBusyTimeout(50); // readers of their own wait as briefly
        QList<MessageService::Shown> shown;
        {
            // The block bounds the lock. The window is declared after it and so is destroyed
            // first, while the file is still locked.
            OtherProgramLock lock(herd.databasePath());
            // The check that follows is evaluated again and again until it holds. Each pass adds
            // what takeShown returns to the list, and the comma makes the test itself the question
            // whether anything has arrived.
            const std::shared_ptr<QObject> opened = open();
            // Windows that read on a thread of their own tell it a moment later.
            QTRY_VERIFY((shown += MessageService::takeShown(), !shown.isEmpty()));
            // The first message ends the wait above. This pause gives later ones time to come in,
            // so that they are checked too.
            QTest::qWait(100);
            shown += MessageService::takeShown();
        }
        Database::setBusyTimeout(5000);
        // The expected text comes from DbError itself. The next line pins its opening words,
        // because otherwise a wrong text there would match itself in every window.
        const QString lock = DbError::readFailedText(QStringLiteral("database is locked"));
        QVERIFY(lock.startsWith(QStringLiteral("The herd file is in use by another program")));
        // Every message has to pass, not just the first: one correct message followed by advice
        // about a backup is still a failure.
        for (const MessageService::Shown& s : std::as_const(shown)) {
            QVERIFY2(s.text.contains(lock), qPrintable(s.text));
            QVERIFY2(!s.text.contains(QStringLiteral("backup")), qPrintable(s.text));
            QVERIFY2(!s.text.contains(QStringLiteral("Unable to")), qPrintable(s.text));
        }
    }

    // A report refused under the lock is told once: the home screen is not
    // reloaded into the same refusal.
    void aRefusedReportReloadsNothing()
    {
        TestHerd herd;
        AppContext::instance().setProgramFolder(QStringLiteral(RANCHLY_SOURCE_DIR));
        // The spy has to be connected before the report is run, or an early reload would go
        // unnoticed.
        QSignalSpy reloads(&AppContext::instance().notifier(), &HerdNotifier::herdChanged);
        Database::setBusyTimeout(50);
        {
            OtherProgramLock lock(herd.databasePath());
            QVERIFY(!ReportLauncher::run(QStringLiteral("REPORTS/Herd Summary.rpt"),
                                         QStringLiteral("Herd Summary")));
        }
        Database::setBusyTimeout(5000);
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        // The whole text is compared here: which report it was, then the reason in the same words
        // as in the test above.
        QCOMPARE(shown[0].text,
                 QStringLiteral("The report file Herd Summary.rpt could not be run.\n\n") +
                     DbError::readFailedText(QStringLiteral("database is locked")));
        QCOMPARE(reloads.size(), 0);
    }
};

QTEST_MAIN(tst_lockedreads)
#include "tst_lockedreads.moc"
