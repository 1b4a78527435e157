/*
 * Checks the rule that turns a program folder, an optional data folder setting and the user's data
 * folder into the places for data, reports and help. The tests build real folders below one
 * temporary root, since a marker found there decides between portable and installed. The table
 * test passes its inputs in directly, the next one goes through the environment, and the last one
 * checks that AppContext follows the program folder. The environment variable and the application
 * name are process-wide, so main settles both before a slot runs.
 */
#include "db/appcontext.h"
#include "db/fileplaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Where the herd, the reports and the help pages are found, for a build folder, a copied
// folder, an installed program, and with RANCHLY_DATA_DIR.
class tst_fileplaces : public QObject {
    Q_OBJECT
private:
    // Shared by the rows and slots and removed with the test object, so folders pile up during the
    // run. The rows therefore use separate names such as usr, usr2 and usr3: a marker left in a
    // reused folder would change the next row's answer.
    QTemporaryDir m_root;

    // Makes <root>/<folder> and, when given, a marker (a folder ending in "/" or a file).
    QString programFolder(const QString& folder, const QString& mark)
    {
        const QString dir = m_root.filePath(folder);
        // mkpath also makes missing parents and succeeds when the folder is already there. An
        // empty result tells the caller that the folder could not be made.
        if (!QDir().mkpath(dir))
            return {};
        // The ending slash picks the kind of marker: "databases/" makes a folder, "databases" an
        // empty file.
        if (mark.endsWith('/')) {
            QDir().mkpath(dir + "/" + mark);
        } else if (!mark.isEmpty()) {
            // Opening for writing creates the file, and f closes it on leaving the block, so it
            // exists before the rule looks for it.
            QFile f(dir + "/" + mark);
            if (!f.open(QIODevice::WriteOnly))
                return {};
        }
        return dir;
    }

private slots:
    void decide_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("dataDir");
        QTest::addColumn<QString>("userData");
        QTest::addColumn<bool>("portable");
        // Expected places; "@" stands for the temporary root, "~" for the user's data folder.
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("reports");
        QTest::addColumn<QString>("help");

        QTest::newRow("build folder, marked by the build")
            << "build" << FilePlacesRule::portableMarker << ""
            << "@/home/.local/share/Ranchly" << true << "@/build"
            << "@/build/REPORTS"
            << "@/build/help";
        QTest::newRow("copied folder with databases beside the program")
            << "stick/Ranchly"
            << "databases/"
            << ""
            << "@/home/.local/share/Ranchly" << true << "@/stick/Ranchly"
            << "@/stick/Ranchly/REPORTS"
            << "@/stick/Ranchly/help";
        // Without a marker the prefix is the parent of the program folder: "@/usr/bin" gives
        // "@/usr/share/ranchly". Being able to write there does not make it portable.
        QTest::newRow("installed in a writable prefix (as for root)")
            << "usr/bin"
            << ""
            << ""
            << "@/home/.local/share/Ranchly" << false << "@/home/.local/share/Ranchly"
            << "@/usr/share/ranchly/REPORTS"
            << "@/usr/share/ranchly/help";
        QTest::newRow("unpacked package under another prefix")
            << "opt/pkg/usr/bin"
            << ""
            << ""
            << "@/home/.local/share/Ranchly" << false << "@/home/.local/share/Ranchly"
            << "@/opt/pkg/usr/share/ranchly/REPORTS"
            << "@/opt/pkg/usr/share/ranchly/help";
        // The right name is there but as a plain file, and the result must still be the installed
        // layout.
        QTest::newRow("a file named databases is no mark")
            << "usr2/bin"
            << "databases"
            << ""
            << "@/home/.local/share/Ranchly" << false << "@/home/.local/share/Ranchly"
            << "@/usr2/share/ranchly/REPORTS"
            << "@/usr2/share/ranchly/help";
        // The override moves only the data; reports and help stay under the prefix.
        QTest::newRow("RANCHLY_DATA_DIR wins when installed")
            << "usr3/bin"
            << ""
            << "@/herds/home-place"
            << "@/home/.local/share/Ranchly" << false << "@/herds/home-place"
            << "@/usr3/share/ranchly/REPORTS"
            << "@/usr3/share/ranchly/help";
        // The ending slash is dropped: "@/herds/north/" becomes "@/herds/north". The portable flag
        // stays true, and reports and help stay in the program folder.
        QTest::newRow("RANCHLY_DATA_DIR wins when portable")
            << "build2" << FilePlacesRule::portableMarker << "@/herds/north/"
            << "@/home/.local/share/Ranchly" << true << "@/herds/north"
            << "@/build2/REPORTS"
            << "@/build2/help";
        // With neither an override nor a user folder, the data folder comes back empty rather than
        // as some fallback path.
        QTest::newRow("installed, no user data folder known") << "usr4/bin"
                                                              << ""
                                                              << ""
                                                              << "" << false << ""
                                                              << "@/usr4/share/ranchly/REPORTS"
                                                              << "@/usr4/share/ranchly/help";
    }
    void decide()
    {
        QFETCH(QString, folder);
        QFETCH(QString, mark);
        QFETCH(QString, dataDir);
        QFETCH(QString, userData);
        QFETCH(bool, portable);
        QFETCH(QString, data);
        QFETCH(QString, reports);
        QFETCH(QString, help);
        // path() is empty when the temporary folder could not be made, which would leave the
        // expected places without their root.
        QVERIFY(m_root.isValid());
        const QString root = m_root.path();
        // Takes s by value because replace changes the string in place. "@/build/help" becomes the
        // root followed by "/build/help", and an empty text stays empty.
        auto at = [&](QString s) { return s.replace('@', root); };

        const QString program = programFolder(folder, mark);
        QVERIFY(!program.isEmpty());
        const FilePlaces places = FilePlacesRule::decide(at(program), at(dataDir), at(userData));
        QCOMPARE(places.portable, portable);
        QCOMPARE(places.dataFolder, at(data));
        QCOMPARE(places.reportsFolder, at(reports));
        QCOMPARE(places.helpFolder, at(help));
    }

    // For the run: RANCHLY_DATA_DIR from the environment, else the user's data folder, which
    // ends in the program's name (~/.local/share/Ranchly on Linux).
    void forThisRunReadsEnvironmentAndUserFolder()
    {
        const QString installed = programFolder("run/usr/bin", "");
        // The variable has to be gone before the first call, or it would win over the user's data
        // folder.
        qunsetenv("RANCHLY_DATA_DIR");
        const FilePlaces user = FilePlacesRule::forProgramFolder(installed);
        QCOMPARE(user.dataFolder,
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QVERIFY2(user.dataFolder.endsWith("/Ranchly"), qPrintable(user.dataFolder));

        // The program folder is the same as above, so only the variable can change the answer.
        // herds/east is not created; the path is taken as given.
        qputenv("RANCHLY_DATA_DIR", m_root.filePath("herds/east").toUtf8());
        QCOMPARE(FilePlacesRule::forProgramFolder(installed).dataFolder,
                 m_root.filePath("herds/east"));
        // Cleared again so that later slots start from the state main set up.
        qunsetenv("RANCHLY_DATA_DIR");
    }

    // The program-wide values follow the program folder; a data folder set by hand stays.
    void appContextFollowsProgramFolder()
    {
        AppContext& context = AppContext::instance();
        const QString build = programFolder("ctx/build", FilePlacesRule::portableMarker);
        const QString installed = programFolder("ctx/usr/bin", "");
        context.setProgramFolder(build);
        QVERIFY(context.places().portable);
        QCOMPARE(context.dataFolder(), build);
        QCOMPARE(context.helpFolder(), build + "/help");
        // A second call on the same object must replace what the first one derived, the portable
        // flag included.
        context.setProgramFolder(installed);
        QVERIFY(!context.places().portable);
        QCOMPARE(context.reportsFolder(), m_root.filePath("ctx/usr/share/ranchly/REPORTS"));
        QCOMPARE(context.helpFolder(), m_root.filePath("ctx/usr/share/ranchly/help"));
        // Set while the installed folder is in use; then the program folder moves to the portable
        // one, whose own data folder would be ctx/build. Getting "chosen" back shows that the
        // choice by hand outranks it.
        context.setDataFolder(m_root.filePath("chosen"));
        context.setProgramFolder(build);
        QCOMPARE(context.dataFolder(), m_root.filePath("chosen"));
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Must come before the tests, as QStandardPaths builds AppDataLocation from this name and a
    // slot checks that the path ends in it.
    QCoreApplication::setApplicationName(QStringLiteral("Ranchly"));
    // A value set in the shell that starts the test would otherwise reach the first slots.
    qunsetenv("RANCHLY_DATA_DIR");
    tst_fileplaces test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fileplaces.moc"
