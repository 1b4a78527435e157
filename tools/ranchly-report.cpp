// Renders a report without a window, through the same engine as the preview:
//   ranchly-report <data folder> <report file> [--from DATE --to DATE | --animal ID]
//                  (--pdf FILE | --csv FILE)
// In place of the data folder, a PostgreSQL connection string names a server herd.
// Exit codes: 0 done, 1 wrong arguments, 2 herd database, 3 report file,
// 4 the report could not be run or written.
#include "db/database.h"
#include "db/dates.h"
#include "db/serverherd.h"
#include "reports/core/reportcsv.h"
#include "reports/core/reportdata.h"
#include "reports/core/reportfiles.h"
#include "reports/reportpainter.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

namespace {

// Prints the reason above the usage text and returns 1, so a caller can end main with `return
// usage(...)`.
int usage(const QString& why)
{
    std::fprintf(stderr,
                 "ranchly-report: %s\n"
                 "usage: ranchly-report <data folder | server> <report file> "
                 "[--from DATE --to DATE | --animal ID] (--pdf FILE | --csv FILE)\n"
                 "DATE is YYYY-MM-DD or MM/DD/YYYY.\n",
                 qPrintable(why));
    return 1;
}

// The counterpart of usage for errors after the arguments have passed: the caller picks the exit
// code, and the usage text is left out.
int fail(int code, const QString& why)
{
    std::fprintf(stderr, "ranchly-report: %s\n", qPrintable(why));
    return code;
}

// Tries the ISO form first, so 2024-03-05 is settled there, while 03/05/2024 fails it and goes on
// to DateForm. The result can still be invalid; main tests for that.
QDate parseDate(const QString& text)
{
    QDate d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid())
        d = DateForm::fromDisplay(text);
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QGuiApplication, whose constructor loads the platform plugin. Offscreen
    // needs no display; a platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString pdf, csv, from, to, animal;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        // Takes the next argument as the option's value and moves the loop's own index past it, so
        // the value is not read again as an option or a positional. Returns false when the option
        // is the last argument.
        auto value = [&](QString* into) {
            if (i + 1 >= args.size())
                return false;
            *into = args[++i];
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--pdf"))
            ok = value(&pdf);
        else if (a == QLatin1String("--csv"))
            ok = value(&csv);
        else if (a == QLatin1String("--from"))
            ok = value(&from);
        else if (a == QLatin1String("--to"))
            ok = value(&to);
        else if (a == QLatin1String("--animal"))
            ok = value(&animal);
        else if (a.startsWith(QLatin1String("--")))
            return usage(QStringLiteral("unknown option %1").arg(a));
        else
            positional << a;
        if (!ok)
            return usage(QStringLiteral("%1 needs a value").arg(a));
    }
    if (positional.size() != 2)
        return usage(QStringLiteral("give the data folder and the report file"));
    // The two sides are equal when both files are given or neither is, so one test refuses both
    // cases.
    if (pdf.isEmpty() == csv.isEmpty())
        return usage(QStringLiteral("give one of --pdf FILE and --csv FILE"));
    if (from.isEmpty() != to.isEmpty())
        return usage(QStringLiteral("give both --from and --to"));
    if (!from.isEmpty() && !animal.isEmpty())
        return usage(QStringLiteral("give a date range or an animal, not both"));
    // Without a range both texts are empty and these dates go unused, so their validity is checked
    // only when --from was given.
    const QDate dateFrom = parseDate(from), dateTo = parseDate(to);
    if (!from.isEmpty() && (!dateFrom.isValid() || !dateTo.isValid()))
        return usage(QStringLiteral("dates are YYYY-MM-DD or MM/DD/YYYY"));
    bool idOk = animal.isEmpty();
    const qint64 animalId = animal.toLongLong(&idOk);
    // 12 passes; 0, -3 and 12a are refused.
    if (!animal.isEmpty() && (!idOk || animalId <= 0))
        return usage(QStringLiteral("the animal id is a whole number above 0"));

    const QString dataFolder = positional[0];
    // Either branch leaves the herd open as the connection that Database::connection() hands out
    // below.
    if (ServerHerd::isConnectionString(dataFolder)) {
        const Database::Result opened = Database::openServer(dataFolder);
        if (!opened.ok)
            return fail(2, opened.message);
    } else {
        const QString dbPath = Database::pathFor(dataFolder);
        if (!QFileInfo::exists(dbPath))
            return fail(2, QStringLiteral("there is no herd database at %1")
                               .arg(QDir::toNativeSeparators(dbPath)));
        const Database::Result opened = Database::open(dataFolder);
        if (!opened.ok)
            return fail(2, opened.message);
    }

    // A report file named by a path that exists is taken as it is; else it
    // is looked for in the program's report folder, as the windows do.
    QString reportPath = positional[1];
    if (!QFileInfo::exists(reportPath))
        reportPath = ReportFiles::find(QCoreApplication::applicationDirPath(),
                                       QStringLiteral("REPORTS/") + positional[1]);
    // Loaded before any parameter is written, so a report file that is refused leaves the herd's
    // stored range and animal as they were.
    const Report::Loaded loaded = Report::load(reportPath);
    if (!loaded.ok)
        return fail(3, loaded.error);
    const Report::Definition& def = loaded.definition;

    QString error;
    // Stored through the main connection first, because the report reads its parameters back from
    // the herd below. With neither a range nor an animal given, nothing is stored and the report
    // runs on what is already there.
    if (!from.isEmpty() &&
        !Report::writeDateRange(dateFrom, dateTo, Database::connection(), &error))
        return fail(4, error);
    if (!animal.isEmpty() && !Report::writeAnimal(animalId, Database::connection(), &error))
        return fail(4, error);

    // Failures while writing the output set this code instead of returning, so that
    // Database::close() is still reached.
    int code = 0;
    {
        // The inner block ends the report's connection, and the data and pages built on it, before
        // the herd is closed.
        Report::Connection connection;
        if (!connection.isOpen())
            return fail(2, connection.error());
        Report::Parameters params;
        if (!Report::readParameters(connection.db(), &params, &error))
            return fail(4, error);
        Report::Data data(def, connection.db(), params);
        const QString name = QFileInfo(reportPath).fileName();
        // Exactly one of the two names is set by now, so the else branch is the CSV case.
        if (!pdf.isEmpty()) {
            const ReportPaint::Geometry g = ReportPaint::geometryFor(def);
            Report::Pages pages(data, ReportPaint::pageSizeFor(def, g));
            const ReportPaint::Heading heading =
                ReportPaint::headingFor(def, params, Report::farmHeading(connection.db()));
            if (!ReportPaint::writePdf(pdf, pages, g, heading, def, {}, &error))
                code = fail(
                    4, QStringLiteral("The report %1 could not be written: %2").arg(name, error));
            else
                std::printf("%s: %d pages\n", qPrintable(pdf), pages.pageCount());
        } else {
            // One report can give several CSV files; the names collected here are printed one to a
            // line, and only on success.
            QStringList written;
            if (!ReportCsv::writeAll(data, csv, {}, &error, nullptr, &written))
                code = fail(
                    4, QStringLiteral("The report %1 could not be written: %2").arg(name, error));
            else
                for (const QString& f : written)
                    std::printf("%s\n", qPrintable(f));
        }
    }
    Database::close();
    return code;
}
