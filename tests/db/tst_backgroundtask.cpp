#include "testsupport.h"

#include "db/backgroundtask.h"
#include "db/database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <sqlite3.h>

namespace {

// A statement the engine would work on for hours unless stopped.
const char* const Endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                            "SELECT count(*) FROM n";

// What a job saw, shared with the test (the job's result may be dropped).
struct Seen {
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    QString error; // written by the job before `ended`
};

} // namespace

// A file's engine says the statement was interrupted; a server's session is
// cut off after the cancel, so its words depend on which came first.
void checkStoppedByCancel(const QString& error)
{
    if (testsOnServer())
        QVERIFY2(!error.isEmpty(), "the statement ran on after the cancel");
    else
        QCOMPARE(error, QStringLiteral("interrupted"));
}

class tst_backgroundtask : public QObject {
    Q_OBJECT

private slots:
    // Only the run that is current when its job returns delivers: a run
    // replaced by a newer start never does, however late it ends.
    void aReplacedRunNeverDelivers()
    {
        TestHerd herd;
        BackgroundTask task;
        QList<int> delivered;
        auto gate = std::make_shared<std::atomic<bool>>(false);
        task.start(
            [gate](TaskRun&) {
                while (!gate->load())
                    QThread::msleep(1);
                return 1;
            },
            [&](int v) { delivered << v; });
        task.start([](TaskRun&) { return 2; }, [&](int v) { delivered << v; });
        gate->store(true);
        QTRY_VERIFY(!task.isRunning());
        QTest::qWait(50); // the first run's thread ends too
        QCOMPARE(delivered, QList<int>({2}));
    }

    // Cancel stops the engine at once: a statement of hours ends interrupted,
    // on a Qt SQL reader and on the engine's own.
    void cancelInterruptsTheEngine_data()
    {
        QTest::addColumn<bool>("engineApi");
        QTest::newRow("Qt SQL") << false;
        QTest::newRow("engine") << true;
    }
    void cancelInterruptsTheEngine()
    {
        QFETCH(bool, engineApi);
        // A server herd is read through Qt SQL whatever the reader asks for.
        if (engineApi && testsOnServer())
            QSKIP("a server herd has no engine interface of its own");
        TestHerd herd;
        BackgroundTask task;
        auto seen = std::make_shared<Seen>();
        bool delivered = false;
        task.start(
            [seen, engineApi](TaskRun& run) {
                const ReadConnection reader = run.openReader(engineApi ? ReadConnection::Api::Engine
                                                                       : ReadConnection::Api::Sql);
                seen->started = true;
                if (engineApi) {
                    sqlite3_stmt* st = nullptr;
                    sqlite3_prepare_v2(reader.handle(), Endless, -1, &st, nullptr);
                    const int rc = sqlite3_step(st);
                    sqlite3_finalize(st);
                    seen->error = QString::fromUtf8(sqlite3_errstr(rc));
                } else {
                    QSqlQuery q(reader.db());
                    q.exec(QString::fromLatin1(Endless));
                    seen->error = q.lastError().databaseText();
                }
                seen->ended = true;
            },
            [&] { delivered = true; });
        QTRY_VERIFY(seen->started);
        QTest::qWait(100); // the statement is under way
        task.cancel();
        QVERIFY(!task.isRunning());
        QTRY_VERIFY(seen->ended);
        checkStoppedByCancel(seen->error);
        QTest::qWait(20);
        QVERIFY(!delivered);
    }

    // A cancel that lands between two statements stops the next one too.
    void aCancelBetweenStatementsStopsTheNext()
    {
        TestHerd herd;
        BackgroundTask task;
        auto seen = std::make_shared<Seen>();
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        task.start(
            [seen, cancelled](TaskRun& run) {
                const ReadConnection reader = run.openReader();
                seen->started = true;
                while (!cancelled->load())
                    QThread::msleep(1);
                QSqlQuery q(reader.db());
                q.exec(QString::fromLatin1(Endless));
                seen->error = q.lastError().databaseText();
                seen->ended = true;
            },
            [] {});
        QTRY_VERIFY(seen->started);
        task.cancel();
        cancelled->store(true);
        QTRY_VERIFY(seen->ended);
        checkStoppedByCancel(seen->error);
    }

    // What a job posts while it runs arrives in order on the owner's thread,
    // before its result; nothing arrives once the run was cancelled.
    void postsArriveWhileCurrentOnly()
    {
        BackgroundTask task;
        QStringList log;
        const QThread* owner = QThread::currentThread();
        task.start(
            [&log, owner](TaskRun& run) {
                run.post([&log, owner] {
                    log << (QThread::currentThread() == owner ? "first rows" : "wrong thread");
                });
                run.setProgress(7, 10);
                return QStringLiteral("all rows");
            },
            [&](const QString& result) { log << result; });
        QTRY_VERIFY(!task.isRunning());
        QCOMPARE(log, QStringList({"first rows", "all rows"}));

        log.clear();
        auto gate = std::make_shared<std::atomic<bool>>(false);
        task.start(
            [&log, gate](TaskRun& run) {
                while (!gate->load())
                    QThread::msleep(1);
                run.post([&log] { log << "late rows"; });
            },
            [&] { log << "done"; });
        task.cancel();
        gate->store(true);
        QTest::qWait(100);
        QVERIFY(log.isEmpty());
    }

    // finishNow waits for the job and delivers before it returns.
    void finishNowDeliversAtOnce()
    {
        BackgroundTask task;
        int result = 0;
        task.start(
            [](TaskRun& run) {
                QThread::msleep(50);
                run.setProgress(3);
                return 42;
            },
            [&](int v) { result = v; });
        QVERIFY(task.finishNow());
        QCOMPARE(result, 42);
        QVERIFY(!task.isRunning());
        QVERIFY(!task.finishNow());
    }

    // A task that goes while its job still runs cancels it and waits for its
    // thread; nothing is delivered to the task that went.
    void goingAwayWaitsForTheJob()
    {
        TestHerd herd;
        auto seen = std::make_shared<Seen>();
        {
            BackgroundTask task;
            task.start(
                [seen](TaskRun& run) {
                    const ReadConnection reader = run.openReader();
                    seen->started = true;
                    QSqlQuery q(reader.db());
                    q.exec(QString::fromLatin1(Endless));
                    seen->ended = true;
                },
                [] { QFAIL("delivered after the task went"); });
            QTRY_VERIFY(seen->started);
        }
        QVERIFY(seen->ended);
        QTest::qWait(20);
    }
};

QTEST_GUILESS_MAIN(tst_backgroundtask)
#include "tst_backgroundtask.moc"
