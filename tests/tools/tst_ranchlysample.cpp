#include "db/database.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

class tst_ranchlysample : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode;
        QString errors;
    };
    static Run run(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(RANCHLY_SAMPLE_TOOL), args);
        p.waitForFinished(120000);
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
    }
    static int animalsIn(const QString& path)
    {
        int n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sample");
            db.setDatabaseName(path);
            db.setConnectOptions("QSQLITE_OPEN_READONLY");
            QSqlQuery q(db);
            if (db.open() && q.exec("SELECT count(*) FROM AnimalHeader") && q.next())
                n = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase("sample");
        return n;
    }

private slots:
    // What is already at the herd's place is kept unless --replace says otherwise.
    void writesOnlyWhereItMay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errors");
        QTest::newRow("new folder") << QStringList{"DIR", "5", "0"} << false << 0 << "";
        QTest::newRow("file there") << QStringList{"DIR", "5", "0"} << true << 1
                                    << "ranchly-sample: PATH already exists; nothing was changed. "
                                       "Give --replace to write a sample herd in its place.\n";
        QTest::newRow("replace") << QStringList{"--replace", "DIR", "5", "0"} << true << 0 << "";
        QTest::newRow("empty folder")
            << QStringList{"", "5", "0"} << false << 2
            << "ranchly-sample: the data folder is empty; name the folder that is to hold "
               "databases/Ranchly.mdb\n";
    }
    void writesOnlyWhereItMay()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, fileThere);
        QFETCH(int, exitCode);
        QFETCH(QString, errors);
        QTemporaryDir dir;
        const QString path = Database::pathFor(dir.path());
        const QByteArray notes("another program's notes\n");
        if (fileThere) {
            QVERIFY(QDir().mkpath(dir.filePath("databases")));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(notes);
        }
        args.replaceInStrings(QRegularExpression("^DIR$"), dir.path());
        const Run r = run(args);
        QCOMPARE(r.errors, QString(errors).replace("PATH", QDir::toNativeSeparators(path)));
        QCOMPARE(r.exitCode, exitCode);
        if (exitCode == 0)
            QCOMPARE(animalsIn(path), 5);
        else if (fileThere)
            QCOMPARE(fileBytes(path), notes);
        QVERIFY(!QFile::exists(QDir::current().filePath("databases")));
    }

    // A herd that the program has open is never replaced.
    void keepsAHerdThatIsOpen()
    {
        TestHerd herd;
        herd.addPasture("North");
        const QByteArray before = fileBytes(herd.databasePath());
        const Run r = run({"--replace", herd.dataFolder(), "5", "0"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.errors, QStringLiteral("ranchly-sample: %1 is open in Ranchly; nothing was "
                                          "changed. Close the program first.\n")
                               .arg(QDir::toNativeSeparators(herd.databasePath())));
        QCOMPARE(fileBytes(herd.databasePath()), before);
    }
};

QTEST_GUILESS_MAIN(tst_ranchlysample)
#include "tst_ranchlysample.moc"
