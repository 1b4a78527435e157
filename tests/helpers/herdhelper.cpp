// A second program on a test herd, for what one process cannot show alone:
//   herdhelper <data folder> open    opens the herd as the program does and prints the outcome
//   herdhelper <data folder> crash   starts a batch, says "midway" and waits to be killed
//   herdhelper <data folder> crash-journal   the same with the rollback journal of
//                                            earlier versions instead of the log
#include "db/database.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString mode = QString::fromLatin1(argv[2]);
    const Database::Result r = Database::open(folder);
    if (mode == QLatin1String("open")) {
        std::printf("%s\n%s\n", r.ok ? (r.readOnly ? "read-only" : "ok") : "refused",
                    qPrintable(r.ok ? r.readOnlyMessage : r.message));
        return 0;
    }
    if (!r.ok || !mode.startsWith(QLatin1String("crash")))
        return 3;
    QSqlDatabase db = Database::connection();
    QSqlQuery q(db);
    if (mode == QLatin1String("crash-journal"))
        q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    // A tiny page cache makes SQLite write changed pages into the file before
    // the commit, as a long batch does.
    q.exec(QStringLiteral("PRAGMA cache_size=2"));
    QList<qint64> ids;
    q.exec(QStringLiteral("SELECT AnimalId FROM AnimalHeader ORDER BY AnimalId"));
    while (q.next())
        ids << q.value(0).toLongLong();
    db.transaction();
    QSqlQuery move(db);
    move.prepare(QStringLiteral("UPDATE AnimalHeader SET PastureId = PastureId + 1000, Description "
                                "= ? WHERE AnimalId = ?"));
    for (int i = 0; i < ids.size(); ++i) {
        move.addBindValue(QString(300, QLatin1Char('x')));
        move.addBindValue(ids[i]);
        if (!move.exec())
            return 4;
        if (i == ids.size() / 2) {
            std::printf("midway\n");
            std::fflush(stdout);
            for (;;)
                QThread::sleep(1);
        }
    }
    return 5;
}
