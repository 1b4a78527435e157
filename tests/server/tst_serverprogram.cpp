/*
 * Builds one sample herd file, copies it to a test server database, and checks that listings, grid
 * and reports come out alike from both, then that the program itself works on the server: seats,
 * notifications, passwords, backup and switching. The herd file and the server database are made
 * once in initTestCase and shared by the tests, which run in the order declared. That order
 * matters: startsOnAServerHerd leaves an extra animal on the server, so the comparisons with the
 * file must come before it. Each comparison opens the file, formats what it reads as text, closes,
 * opens the server and repeats the same calls. cleanup closes the herd and resets the process-wide
 * settings between tests.
 */
#include "app/frmAbout.h"
#include "app/frmRanchly.h"
#include "app/mdimain.h"
#include "app/serverlogin.h"
#include "app/startup.h"
#include "db/appcontext.h"
#include "db/database.h"
#include "db/serverherd.h"
#include "db/statements.h"
#include "events/core/eventlisting.h"
#include "lists/frmRelocateCattle.h"
#include "maintenance/core/herdcopy.h"
#include "maintenance/core/restorecandidate.h"
#include "reports/core/animalgrid.h"
#include "reports/core/reportcsv.h"
#include "reports/core/reportdata.h"
#include "reports/core/reportdefinition.h"
#include "testserver.h"
#include "widgets/messageservice.h"
#include "widgets/stalenotice.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

// The program on a server herd: started on one, its readers, its listings,
// each seat's own report parameters, a password asked for, and the switch
// between the herd file and a server.
class tst_serverprogram : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Null until initTestCase has made the sample herd; released in cleanupTestCase, not when the
    // test object goes.
    std::unique_ptr<TestServerDatabase> m_server;

    // One line per event, in the order of the rows, so comparing two listings checks order as well
    // as content. The columns of Rows are parallel: index i is the same event in each. Animal and
    // event type are held as indexes into tag and eventTypeNames, and are turned into text here so
    // that differing index numbers alone do not count as a difference.
    static QStringList listing(const EventListing::Rows& r)
    {
        QStringList lines;
        for (int i = 0; i < r.size(); ++i)
            lines << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(r.eventId[size_t(i)])
                         .arg(r.tag.at(int(r.animal[size_t(i)])))
                         .arg(r.eventTypeNames.at(r.eventType[size_t(i)]))
                         .arg(r.day[size_t(i)])
                         .arg(r.costUnits[size_t(i)]);
        return lines;
    }

    // Reads through a new reader on whichever herd is open, so the caller chooses file or server
    // by what it opened before. A failure comes back as a single line holding the error, which
    // then shows up in the caller's comparison.
    static QStringList read(const EventListing::Request& request, QStringList* head)
    {
        const ReadConnection reader = Database::openReader(ReadConnection::Api::Engine);
        EventListing::Rows rows;
        QString error;
        head->clear();
        // The callback receives the first rows while the read is still going on and formats them
        // straight away. As head was cleared above, it stays empty if the callback is never
        // called, and the caller tests for that.
        const bool ok =
            EventListing::read(reader, request, &rows, &error, {}, nullptr,
                               [head](EventListing::Rows&& first) { *head = listing(first); });
        if (!ok)
            return {QStringLiteral("failed: ") + error};
        return listing(rows);
    }

    // A report written as CSV on the open herd: its files' texts, or why not.
    static QStringList report(const QString& path, const QDir& out)
    {
        const Report::Loaded loaded = Report::load(path);
        if (!loaded.ok)
            return {QStringLiteral("not loaded: ") + loaded.error};
        QString error;
        // Report parameters live in the database, so they are written to the open herd before
        // readParameters fetches them back. The same fixed range goes to file and server, as a
        // report run on different dates could not be compared.
        if (!Report::writeDateRange(QDate(2000, 1, 1), QDate(2030, 12, 31), Database::connection(),
                                    &error))
            return {QStringLiteral("dates not written: ") + error};
        QSqlQuery dam(Database::connection());
        // Picks the dam of the lowest-numbered animal that has one. The ORDER BY makes file and
        // server choose the same animal, and a dam is sure to have at least one offspring to
        // report on.
        if (!dam.exec("SELECT DamId FROM AnimalHeader WHERE DamId IS NOT NULL ORDER BY AnimalId "
                      "LIMIT 1") ||
            !dam.next() || !Report::writeAnimal(dam.value(0), Database::connection(), &error))
            return {QStringLiteral("animal not written: ") + error};
        // Opened only after the dates and the animal are written, since readParameters below reads
        // them through this connection.
        Report::Connection connection;
        Report::Parameters params;
        if (!Report::readParameters(connection.db(), &params, &error))
            return {QStringLiteral("parameters not read: ") + error};
        Report::Data data(loaded.definition, connection.db(), params);
        QStringList written;
        bool cancelled = false;
        // One report can give several files; written collects their paths so that each is
        // compared.
        if (!ReportCsv::writeAll(data, out.filePath(QStringLiteral("report.csv")), {}, &error,
                                 &cancelled, &written))
            return {QStringLiteral("not written: ") + error};
        QStringList texts;
        for (const QString& f : written) {
            QFile file(f);
            if (!file.open(QIODevice::ReadOnly))
                return {QStringLiteral("cannot read ") + f};
            // The bare file name goes in front of the file's lines, so a difference in naming or
            // in the number of files is noticed too. A file holding "a\nb\n" gives four entries:
            // its name, "a", "b" and an empty one. An empty file gives two, which is why
            // reportsAreTheSame asks for more than two.
            texts << QFileInfo(f).fileName() << QString::fromUtf8(file.readAll()).split('\n');
        }
        return texts;
    }

    // Takes the total from column 6 of the last top-level row of the home screen's list. Needs the
    // home screen to be open in main. A list without rows gives an empty string, which callers
    // turn into 0 with toInt.
    static QString homeTotal(mdimain* main)
    {
        auto* list = main->findChild<frmRanchly*>()->findChild<QTreeWidget*>();
        if (!list || list->topLevelItemCount() == 0)
            return QString();
        return list->topLevelItem(list->topLevelItemCount() - 1)->text(6);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QProcess sample;
        // The 300 is the number of animals that gridIsTheSame expects to read back.
        sample.start(QStringLiteral(RANCHLY_SAMPLE_TOOL),
                     {m_dir.path(), QStringLiteral("300"), QStringLiteral("3000")});
        // waitForFinished tells only that the tool ended in time; a tool that failed also ends, so
        // the exit code is checked separately.
        QVERIFY(sample.waitForFinished(120000));
        QCOMPARE(sample.exitCode(), 0);
        m_server = std::make_unique<TestServerDatabase>();
        QVERIFY2(m_server->ok(), qPrintable(m_server->error()));
        QProcess copy;
        // The copy needs both ends ready: the herd file written by the sample tool and the empty
        // server database. A failed check in this function keeps Qt Test from running the tests,
        // which would have nothing to compare.
        copy.start(QStringLiteral(RANCHLY_COPY_TOOL), {m_dir.path(), m_server->connection()});
        QVERIFY(copy.waitForFinished(120000));
        QVERIFY2(copy.exitCode() == 0, copy.readAllStandardError().constData());
        // startProgram is given no path, so switchingBetweenFileAndServer relies on this folder to
        // find the herd file.
        AppContext::instance().setDataFolder(m_dir.path());
        MessageService::startRecording();
    }

    // Qt Test calls this after every test and every data row, also when one failed, so no test
    // inherits an open herd from the one before.
    void cleanup()
    {
        Database::close();
        // Left set, this would make the next startProgram open the server where the test expects
        // the file.
        qunsetenv("RANCHLY_SERVER");
        // The answer set in aPasswordIsAskedFor refers to local variables of that test, so it must
        // not be called once the test has returned.
        ServerLogin::setPasswordAnswer({});
        // Taking the messages empties the record for the next test. One that a test did not expect
        // is printed as a warning and does not fail it.
        const auto shown = MessageService::takeShown();
        for (const auto& m : shown)
            qWarning("left message: %s", qPrintable(m.text));
    }

    // Runs after the last cleanup, when the program's own connection to the server is already
    // closed.
    void cleanupTestCase() { m_server.reset(); }

    // Edit Events' listing reads the same rows in the same order from the
    // server as from the file, its first rows among them at once.
    void eventListingsAreTheSame_data()
    {
        // Two switches, four rows: each combination of the date and event type filters is run.
        QTest::addColumn<bool>("dateRange");
        QTest::addColumn<bool>("oneEvent");
        QTest::newRow("everything") << false << false;
        QTest::newRow("one event type") << false << true;
        QTest::newRow("a year") << true << false;
        QTest::newRow("one type in a year") << true << true;
    }
    void eventListingsAreTheSame()
    {
        QFETCH(bool, dateRange);
        QFETCH(bool, oneEvent);
        EventListing::Request request;
        request.dateRange = dateRange;
        request.from = QDate(2023, 1, 1);
        request.to = QDate(2023, 12, 31);
        request.oneEvent = oneEvent;
        QVERIFY(Database::openFile(Database::pathFor(m_dir.path())).ok);
        {
            // The second event type by number, read from the file and used for both herds. The
            // block ends the query before Database::close is called on its connection.
            QSqlQuery q(Database::connection());
            QVERIFY(q.exec("SELECT EventType FROM EventTypeTable ORDER BY EventTypeID LIMIT 1 "
                           "OFFSET 1") &&
                    q.next());
            request.eventName = q.value(0).toString();
        }
        QStringList fileHead;
        const QStringList onFile = read(request, &fileHead);
        Database::close();
        QVERIFY(Database::openServer(m_server->connection()).ok);
        QStringList serverHead;
        const QStringList onServer = read(request, &serverHead);
        // Two equal failures would pass the comparison below; a failure is one line, so asking for
        // more than ten rules that out, along with an empty listing.
        QVERIFY(onFile.size() > 10);
        QCOMPARE(onServer, onFile);
        QVERIFY(!serverHead.isEmpty());
        // The early rows must be the start of the full listing: if 50 came first, they must equal
        // its first 50 lines, in order.
        QCOMPARE(serverHead, onServer.mid(0, serverHead.size()));
    }

    // The herd grid reads the same cells from the server as from the file.
    void gridIsTheSame()
    {
        // Each animal becomes one line of all its cells joined by bars. The reader is opened at
        // the call, so the same lambda serves the file first and the server later.
        auto cells = [] {
            AnimalGrid::Rows rows;
            QString error;
            if (!AnimalGrid::load(Database::openReader(), AnimalGrid::Status::All, &rows, &error))
                return QStringList{QStringLiteral("failed: ") + error};
            QStringList lines;
            for (qsizetype r = 0; r < rows.size(); ++r) {
                QStringList line;
                for (int c = 0; c < AnimalGrid::ColumnCount; ++c)
                    line << rows.cell(r, c);
                lines << line.join(QLatin1Char('|'));
            }
            return lines;
        };
        QVERIFY(Database::openFile(Database::pathFor(m_dir.path())).ok);
        const QStringList onFile = cells();
        Database::close();
        QVERIFY(Database::openServer(m_server->connection()).ok);
        const QStringList onServer = cells();
        // Also catches a failed load, which gives one line instead of 300.
        QCOMPARE(onFile.size(), 300);
        // The grid orders as the user clicks: the rows come in the engine's order.
        QStringList fileSorted = onFile, serverSorted = onServer;
        // Whole lines are sorted, so a missing, doubled or altered row still shows as a
        // difference; only the order is left out.
        fileSorted.sort();
        serverSorted.sort();
        QCOMPARE(serverSorted, fileSorted);
    }

    // Every report file gives the same CSV on the server as on the file.
    void reportsAreTheSame_data()
    {
        QTest::addColumn<QString>("path");
        const QDir reports(QStringLiteral(RANCHLY_SOURCE_DIR "/REPORTS"));
        // The rows come from the folder's contents, so a report file added there is tested without
        // a change here. entryList gives bare names, hence filePath for the value.
        for (const QString& f : reports.entryList({QStringLiteral("*.rpt")}, QDir::Files))
            QTest::newRow(qPrintable(f)) << reports.filePath(f);
    }
    void reportsAreTheSame()
    {
        QFETCH(QString, path);
        QTemporaryDir out;
        QVERIFY(Database::openFile(Database::pathFor(m_dir.path())).ok);
        // Both runs write to the same folder. report returns the texts already read, so the second
        // run can replace the first one's files without harm.
        const QStringList onFile = report(path, QDir(out.path()));
        Database::close();
        QVERIFY(Database::openServer(m_server->connection()).ok);
        const QStringList onServer = report(path, QDir(out.path()));
        QVERIFY2(onFile.size() > 2, qPrintable(onFile.join('\n')));
        for (int i = 0; i < qMin(onFile.size(), onServer.size()); ++i)
            if (onFile[i] != onServer[i])
                QFAIL(qPrintable(QStringLiteral("line %1 differs:\n  file   %2\n  server %3")
                                     .arg(i + 1)
                                     .arg(onFile[i], onServer[i])));
        QCOMPARE(onServer.size(), onFile.size());
    }

    // Each seat reads and writes its own report parameters: one seat's
    // dates never change another's report.
    void parametersArePerSeat()
    {
        QVERIFY(Database::openServer(m_server->connection()).ok);
        // A second connection under its own name and seat. It exists beside the program's
        // connection, which stays the one Database::connection returns.
        QVERIFY(m_server->open(QStringLiteral("other"), QStringLiteral("other-seat")));
        QSqlDatabase other = QSqlDatabase::database(QStringLiteral("other"));
        QString error;
        // This connection did not come from Database::openServer, so its seat's parameter rows are
        // provided here before one is written.
        QVERIFY2(ServerHerd::provideSeatRows(other, &error), qPrintable(error));
        // Without a connection argument the value goes to the program's own seat; the third call
        // passes other and writes the same field for that seat.
        QVERIFY2(writeParameter("DateRangeReports", "datefrom", "2024-01-01", &error),
                 qPrintable(error));
        QVERIFY2(writeParameter("PastureLookup", "PastureLookup", 2, &error), qPrintable(error));
        QVERIFY2(writeParameter("DateRangeReports", "datefrom", "1999-05-05", &error, other),
                 qPrintable(error));
        auto value = [](QSqlDatabase db, const char* sql) {
            QSqlQuery q(db);
            return q.exec(QString::fromLatin1(sql)) && q.next() ? q.value(0) : QVariant("none");
        };
        // The same SQL, with no seat named in it, must give each connection its own date, even
        // though the other seat wrote last.
        QCOMPARE(value(Database::connection(), "SELECT datefrom FROM DateRangeReports").toString(),
                 QStringLiteral("2024-01-01"));
        QCOMPARE(value(other, "SELECT datefrom FROM DateRangeReports").toString(),
                 QStringLiteral("1999-05-05"));
        QCOMPARE(value(other, "SELECT PastureLookup FROM PastureLookup").toInt(), 0);
        // The saved queries read the seat's own row.
        QCOMPARE(value(Database::connection(),
                       "SELECT count(*) FROM QueryPasturelookup WHERE PastureId <> 2")
                     .toInt(),
                 0);
        // A reader of this seat sees this seat's row.
        {
            const ReadConnection reader = Database::openReader();
            QVERIFY2(reader.isOpen(), qPrintable(reader.error()));
            QCOMPARE(value(reader.db(), "SELECT datefrom FROM DateRangeReports").toString(),
                     QStringLiteral("2024-01-01"));
            // and writes nothing.
            QSqlQuery q(reader.db());
            QVERIFY(!q.exec("UPDATE DateRangeReports SET datefrom = NULL"));
        }
        other.close();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    // RANCHLY_SERVER starts the program on a server herd: the title bar and
    // About name it, the home screen counts it, and an animal added on
    // another seat shows on the home screen within a second.
    void startsOnAServerHerd()
    {
        // Must be set before startProgram, which chooses the herd to open from it.
        qputenv("RANCHLY_SERVER", m_server->connection().toUtf8());
        mdimain* main = startProgram(-1, false);
        QVERIFY(main);
        // Starting on a server must not put up a message. The check also empties the record.
        QCOMPARE(MessageService::takeShown().size(), 0);
        const QString name = ServerHerd::displayName(m_server->connection());
        QCOMPARE(main->windowTitle(), QStringLiteral("Ranchly - ") + name);
        {
            frmAbout about;
            QCOMPARE(about.findChild<QLineEdit*>(QStringLiteral("txtHerdFile"))->text(), name);
        }
        const int before = homeTotal(main).toInt();
        QVERIFY(before > 0);

        // A list open on this seat says when another seat changed the herd.
        frmRelocateCattle relocate;
        // The window has to be really shown: isVisible is false for a child of a hidden window, so
        // the notice could never pass the later check.
        relocate.show();
        auto* stale = relocate.findChild<StaleNotice*>();
        QVERIFY(stale && !stale->isVisible());

        QVERIFY(m_server->open(QStringLiteral("seat2"), QStringLiteral("seat-two")));
        {
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("seat2")));
            // Copies the type, breed and pasture of an animal neither sold nor dead, and marks the
            // new one the same way, so that the home screen counts it and its total goes up by
            // exactly one.
            QVERIFY(q.exec("INSERT INTO AnimalHeader (Tag, TypeCode, Breed, PastureId, "
                           "SoldCheckbox, DiedCheckBox) SELECT 'NEW-1', TypeCode, Breed, "
                           "PastureId, 0, 0 FROM AnimalHeader WHERE SoldCheckbox = 0 AND "
                           "DiedCheckBox = 0 ORDER BY AnimalId LIMIT 1"));
            // Sent after the insert, so a seat that reads the herd on hearing it finds the new
            // animal.
            QVERIFY(q.exec("NOTIFY ranchly_herd"));
        }
        // The waiting macro runs the event loop, without which the notification would not be
        // delivered. It gives up after the one second promised above.
        QTRY_COMPARE_WITH_TIMEOUT(homeTotal(main).toInt(), before + 1, 1000);
        QVERIFY(stale->isVisible());
        QCOMPARE(stale->text(),
                 QStringLiteral("The herd was changed on another computer since this list was "
                                "read. Close the window and open it again to see the changes."));
        relocate.close();

        // A save whose home screen here waits for its window to close (Add Cattle,
        // Cattle Detail) reaches the other seats at once.
        QSqlDriver* other = QSqlDatabase::database(QStringLiteral("seat2")).driver();
        int heard = 0;
        // Subscribed only now, so the notification this seat sent earlier is not counted in heard.
        QVERIFY(other->subscribeToNotification(QStringLiteral("ranchly_herd")));
        connect(other, &QSqlDriver::notification, this, [&heard] { ++heard; });
        // Holds the total shown at this moment, not a number of reloads.
        const int reloadsBefore = homeTotal(main).toInt();
        emit AppContext::instance().notifier().herdSavedHere();
        // Emitting the signal must reach the other seat as one notification, though no SQL is run
        // by this test.
        QTRY_COMPARE_WITH_TIMEOUT(heard, 1, 1000);
        QCOMPARE(homeTotal(main).toInt(), reloadsBefore);
        // The driver belongs to the connection, so it is used for the last time before the
        // connection is closed and removed.
        other->unsubscribeFromNotification(QStringLiteral("ranchly_herd"));
        QSqlDatabase::database(QStringLiteral("seat2")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("seat2"));
        delete main;

        // `ranchly --check` says which herd it opened.
        QProcess check;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RANCHLY_SERVER"), m_server->connection());
        check.setProcessEnvironment(env);
        check.start(QStringLiteral(RANCHLY_PROGRAM), {QStringLiteral("--check")});
        QVERIFY(check.waitForFinished(60000));
        // The name printed must be the same one that the title bar and About show.
        QVERIFY(QString::fromUtf8(check.readAllStandardOutput())
                    .contains(QStringLiteral("Server herd: %1 (open)\n").arg(name)));
    }

    // A server that wants a password the user has not stored: asked for,
    // asked again when wrong, and Cancel opens nothing.
    void aPasswordIsAskedFor()
    {
        QFile file(qEnvironmentVariable("RANCHLY_TEST_SERVER_DIR") + QStringLiteral("/password"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file's whole text is the password, untrimmed, so the file must not end with a line
        // break.
        const QString password = QString::fromUtf8(file.readAll());
        QString connection = m_server->connection();
        // Same database, but a user who has to give a password. The connection text must contain
        // user=ranchly for this to take effect.
        connection.replace(QStringLiteral("user=ranchly"), QStringLiteral("user=ranchly_password"));

        QStringList questions;
        QStringList answers{QStringLiteral("wrong"), password};
        // Notes each question and hands out the answers in turn. When they run out it returns
        // nothing, which counts as Cancel, so an unexpected third question ends the login and does
        // not repeat it.
        ServerLogin::setPasswordAnswer([&](const QString& q) -> std::optional<QString> {
            questions << q;
            return answers.isEmpty() ? std::nullopt : std::optional(answers.takeFirst());
        });
        const Database::Result opened = ServerLogin::open(connection);
        QVERIFY2(opened.ok, qPrintable(opened.message));
        const QString host = qEnvironmentVariable("RANCHLY_TEST_SERVER_DIR");
        // Exactly two questions: the plain one, then the one that says the first password was not
        // taken. The server's folder appears as the host.
        QCOMPARE(questions,
                 QStringList({QStringLiteral("The server %1 asks for the password of "
                                             "ranchly_password.\n\nPassword:")
                                  .arg(host),
                              QStringLiteral("That password was not taken. The server %1 asks "
                                             "for the password of ranchly_password.\n\n"
                                             "Password:")
                                  .arg(host)}));
        // Readers of the herd use the password given.
        {
            const ReadConnection reader = Database::openReader();
            QVERIFY2(reader.isOpen(), qPrintable(reader.error()));
        }
        // The herd is closed first, so that isOpen below tells what the cancelled login did.
        Database::close();

        ServerLogin::setPasswordAnswer([](const QString&) { return std::nullopt; });
        const Database::Result cancelled = ServerLogin::open(connection);
        QVERIFY(!cancelled.ok);
        QVERIFY(!Database::isOpen());
        // The message can be shown to the user, so it must not reveal the password that was
        // accepted before.
        QVERIFY(!cancelled.message.contains(password));
    }

    // Backup writes a herd file of the server herd; Restore puts a backup's
    // herd back on the server, in place of what it holds.
    void backupAndRestoreOnAServerHerd()
    {
        QVERIFY(Database::openServer(m_server->connection()).ok);
        // Gives -1 when the query fails, a value that count(*) itself never returns.
        auto count = [](const char* sql) {
            QSqlQuery q(Database::connection());
            return q.exec(QString::fromLatin1(sql)) && q.next() ? q.value(0).toLongLong() : -1;
        };
        const qint64 animals = count("SELECT count(*) FROM AnimalHeader");
        const qint64 events = count("SELECT count(*) FROM EventTable");
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("herd-backup.mdb"));
        const HerdCopy::Outcome saved = HerdCopy::backupServer(backup);
        QVERIFY2(saved.ok, qPrintable(saved.error));
        QVERIFY(Database::inspect(backup).ok);

        // The herd on the server loses its events; the backup brings them back.
        {
            QSqlQuery q(Database::connection());
            // Without this loss the counts after the restore would match even if the restore did
            // nothing.
            QVERIFY(q.exec("DELETE FROM EventTable"));
        }
        // Restoring takes three steps: check says what kind of file it is, prepare uses that kind
        // to make a new herd file in the scratch folder, and restoreServer loads that new file,
        // not the backup itself.
        const RestoreCandidate::Verdict verdict = RestoreCandidate::check(backup);
        QCOMPARE(verdict.kind, RestoreCandidate::Kind::Backup);
        const RestoreCandidate::Prepared prepared = RestoreCandidate::prepare(
            backup, verdict.kind, dir.filePath(QStringLiteral("scratch/Ranchly.mdb")));
        QVERIFY2(prepared.ok, qPrintable(prepared.error));
        const HerdCopy::Outcome restored = HerdCopy::restoreServer(prepared.newFile);
        QVERIFY2(restored.ok, qPrintable(restored.error));
        QCOMPARE(count("SELECT count(*) FROM AnimalHeader"), animals);
        QCOMPARE(count("SELECT count(*) FROM EventTable"), events);
        // The seat's parameter rows came back with the herd.
        QCOMPARE(count("SELECT count(*) FROM DateRangeReports"), 1);

        // A file that is no herd is refused before the server is touched.
        QFile junk(dir.filePath(QStringLiteral("junk.mdb")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a herd");
        // Closed so that the text is on disk before check reads the file.
        junk.close();
        QCOMPARE(RestoreCandidate::check(junk.fileName()).kind, RestoreCandidate::Kind::Refused);
        // Called directly, past the refusal by check, to show that restoreServer also turns the
        // file down by itself.
        const HerdCopy::Outcome refused = HerdCopy::restoreServer(junk.fileName());
        QVERIFY(!refused.ok);
        QCOMPARE(count("SELECT count(*) FROM EventTable"), events);
    }

    // Connect to Server switches the running program to the server herd and
    // back to the file; a server that cannot be reached leaves the herd open.
    void switchingBetweenFileAndServer()
    {
        // RANCHLY_SERVER is not set here, so the program starts on the herd file in the data
        // folder.
        mdimain* main = startProgram(-1, false);
        QVERIFY(main);
        QVERIFY(!Database::isServer());
        QCOMPARE(main->windowTitle(), QString());

        QVERIFY(main->switchHerd(m_server->connection()));
        QVERIFY(Database::isServer());
        QCOMPARE(main->windowTitle(),
                 QStringLiteral("Ranchly - ") + ServerHerd::displayName(m_server->connection()));
        // The home screen must be there again after the switch; this is repeated after the failed
        // one.
        QVERIFY(main->findChild<frmRanchly*>());

        QString unreachable = m_server->connection();
        // Puts a folder that does not exist in front of the host: host=/srv/pg would become
        // host=/nonexistent/srv/pg. The rest of the connection stays valid, so only reaching the
        // server fails.
        unreachable.replace(QStringLiteral("host="), QStringLiteral("host=/nonexistent"));
        QVERIFY(!main->switchHerd(unreachable));
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        // Only the end is compared, as the text before it depends on how the connection failed.
        QVERIFY(
            shown[0].text.endsWith(QStringLiteral("\n\nThe herd that was open is opened again.")));
        // The herd opened again is the one in use before the attempt, here the server's, not the
        // file.
        QVERIFY(Database::isServer());
        QVERIFY(main->findChild<frmRanchly*>());

        // An empty connection means the herd file of the data folder, as the path below confirms.
        QVERIFY(main->switchHerd(QString()));
        QVERIFY(!Database::isServer());
        QCOMPARE(Database::currentPath(), Database::pathFor(m_dir.path()));
        QCOMPARE(main->windowTitle(), QString());
        delete main;
    }
};

// Creates the application object that the windows need and runs the private slots. The moc include
// after it is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(tst_serverprogram)
#include "tst_serverprogram.moc"
