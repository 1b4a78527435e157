// ranchly-copy <from> <to> [--replace]
// Copies a whole herd between a file and a PostgreSQL server, either way.
// Each side is a data folder (its herd is <folder>/databases/Ranchly.mdb) or
// a libpq connection string, such as
//   postgresql://rancher@/herd?host=/run/postgresql
//   "host=office dbname=herd user=rancher"
// The password comes from ~/.pgpass or a service file, never from Ranchly.
// The copy is written in one transaction and checked against its source
// (rows, empty fields, sums) before it is kept. A herd file in the target
// folder is kept beside the new one as Ranchly.mdb.before-restore-<time>; a
// server database that holds a herd is only replaced with --replace.
//
// Exit codes: 0 copied; 1 wrong arguments; 2 the source was refused (no herd,
// not a Ranchly herd, cannot be reached or read); 3 the target was not
// written (nothing of the copy is left there).
#include "maintenance/core/herdcopy.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    HerdCopy::Options options;
    options.replaceServerHerd = args.removeAll(QStringLiteral("--replace")) > 0;
    if (args.size() != 2 || args[0].startsWith(QLatin1String("--")) ||
        args[1].startsWith(QLatin1String("--")) || args[0].isEmpty() || args[1].isEmpty()) {
        print(stderr, QStringLiteral("usage: ranchly-copy <from> <to> [--replace]\n"
                                     "  each side a data folder or a PostgreSQL connection "
                                     "string (postgresql://user@host/database)"));
        return 1;
    }
    int lastPercent = -10;
    auto progress = [&](qint64 done, qint64 total) {
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        if (percent / 10 != lastPercent / 10) {
            std::fprintf(stderr, "%d%%\n", percent);
            lastPercent = percent;
        }
        return true;
    };
    const HerdCopy::Outcome out = HerdCopy::copy(args[0], args[1], options, progress);
    if (!out.ok) {
        print(stderr, out.error);
        return out.failure == HerdCopy::Outcome::Failure::Source ? 2 : 3;
    }
    print(stdout, QStringLiteral("Copied the herd:"));
    print(stdout, HerdCopy::summary(out));
    if (!out.keptCopy.isEmpty())
        print(stdout,
              QStringLiteral("The herd file it replaced was kept as %1.").arg(out.keptCopy));
    return 0;
}
