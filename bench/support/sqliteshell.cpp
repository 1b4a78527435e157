/*
 * Feeds one statement several times to a single sqlite3 session and reduces the shell's own timer
 * lines to a fastest and a mean time, leaving process start out of the figures.
 */
#include "sqliteshell.h"

#include <QProcess>
#include <QRegularExpression>

ShellTiming timeInSqliteShell(const QString& databaseFile, const QString& sql, int repeats)
{
    QString script = QStringLiteral(".timer on\n.output /dev/null\n");
    QString statement = sql.trimmed();
    // Without the semicolon the shell would read the repeated lines as one unfinished statement.
    if (!statement.endsWith(QLatin1Char(';')))
        statement += QLatin1Char(';');
    for (int i = 0; i < repeats; ++i)
        script += statement + QLatin1Char('\n');

    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), databaseFile});
    if (!shell.waitForStarted())
        return {};
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);

    // "Run Time: real 0.015 user 0.006910 sys 0.000000", one line per statement.
    static const QRegularExpression line(QStringLiteral("Run Time: real ([0-9.]+)"));
    ShellTiming t;
    double sum = 0;
    int n = 0;
    auto it = line.globalMatch(QString::fromUtf8(shell.readAllStandardOutput()));
    while (it.hasNext()) {
        // The shell reports seconds: "real 0.015" becomes 15 ms. With no matching line both fields
        // stay -1.
        const double ms = it.next().captured(1).toDouble() * 1000.0;
        sum += ms;
        ++n;
        if (t.bestMs < 0 || ms < t.bestMs)
            t.bestMs = ms;
    }
    if (n > 0)
        t.meanMs = sum / n;
    return t;
}
