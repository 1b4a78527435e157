/*
 * Walks the links of the shipped help pages breadth first from index.html, checking each page it
 * reads for a title and each local link for an existing target, and then requires that the walk
 * has met every page in the folder.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Every help page reaches the others only through links that exist, and every
// page can be reached from the contents page.
class tst_helppages : public QObject {
    Q_OBJECT
private slots:
    void linksResolveAndEveryPageIsListed()
    {
        const QDir help(RANCHLY_SOURCE_DIR "/help");
        const QStringList pages = help.entryList({"*.html"}, QDir::Files);
        QVERIFY(pages.contains("index.html"));
        // Group 1 is the file name without its anchor: "a.html#top" gives "a.html". A bare "#top"
        // does not match, as the group needs at least one character.
        static const QRegularExpression href(QStringLiteral("href=\"([^\"#]+)(#[^\"]*)?\""));
        QSet<QString> reached{"index.html"};
        QStringList todo{"index.html"};
        while (!todo.isEmpty()) {
            const QString page = todo.takeFirst();
            QFile f(help.filePath(page));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            QVERIFY2(html.contains("<title>"), qPrintable(page + " has no title"));
            for (auto it = href.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                if (target.contains(':'))
                    continue; // no outside links are followed
                QVERIFY2(pages.contains(target), qPrintable(page + " links to missing " + target));
                // A page is marked when it is queued, not when it is read, so pages that link to
                // each other cannot keep the loop going.
                if (!reached.contains(target)) {
                    reached.insert(target);
                    todo << target;
                }
            }
        }
        for (const QString& p : pages)
            QVERIFY2(reached.contains(p), qPrintable(p + " cannot be reached from the contents"));
    }
};

QTEST_GUILESS_MAIN(tst_helppages)
#include "tst_helppages.moc"
