// The cow/calf reports on a cow-calf sample herd: the first page and the whole
// report written to a PDF, each beside the sqlite3 shell running the
// statements the report's data needs (its providers' and its own) on the same
// file (see support/reportbench.h). The herd must come from ranchly-sample
// (spring seasons, weights).
#include "benchsupport.h"
#include "reportbench.h"

int main(int argc, char** argv)
{
    const QVector<ReportCase> cases = {
        {"CowCalf", "CowCalf.rpt", {}, {}},
        {"CowPerformance", "cowperformance.rpt", {}, {}},
        {"Weaning", "Weaning Report.rpt", {}, {}},
        {"CalvingSeason", "CalvingSeason.rpt", {}, {}},
        {"FieldReport", "Field Report.rpt", {}, {}},
        {"HeiferReplacement", "Heifer Replacement.rpt", {}, {}},
    };
    if (!registerReportBenchmarks(cases))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
