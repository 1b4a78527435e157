/*
 * Takes a scale file through two runs, first checking it and then recording it. Both start from
 * the mapping read from the window's controls: check() has it turned into a plan that showPlan()
 * sums up, and write() reads it afresh and asks before anything is recorded. The matching and
 * storing are left to WeightImport; the code here supplies the fields, starts the runs and words
 * the results.
 */
#include "frmImportWeights.h"

#include "db/appcontext.h"
#include "db/database.h"
#include "db/dates.h"
#include "maintenance/core/herdwriter.h"
#include "widgets/messageservice.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

using ImportValues::counted;

QString number(qsizetype n)
{
    return QLocale().toString(qint64(n));
}

} // namespace

frmImportWeights::frmImportWeights(QWidget* parent)
    : CsvImportWindow(QStringLiteral("frmImportWeights"), QStringLiteral("Import Weights"), parent)
{
    // Called here and not from the base constructor: virtual calls made while the base is under
    // construction would not reach the overrides below.
    buildWindow();
}

QStringList frmImportWeights::fieldCaptions() const
{
    QStringList captions{WeightImport::caption(WeightImport::Field::None)};
    for (const WeightImport::Field f : WeightImport::fields())
        captions << WeightImport::caption(f);
    return captions;
}

// The base window handles fields as plain ints, which are WeightImport::Field values cast. The
// cast back has no range check, so the number passed in must be one of those values.
bool frmImportWeights::isDateField(int field) const
{
    return WeightImport::Field(field) == WeightImport::Field::Date;
}

bool frmImportWeights::isNumberField(int field) const
{
    return WeightImport::Field(field) == WeightImport::Field::Weight;
}

int frmImportWeights::fieldForHeading(const QString& heading) const
{
    return int(WeightImport::fieldForHeading(heading));
}

void frmImportWeights::addChoices(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    m_dateForAll = new QDateEdit(Clock::today(), this);
    m_dateForAll->setObjectName(QStringLiteral("dtpDateForAll"));
    m_dateForAll->setDisplayFormat(DateForm::DisplayFormat);
    m_dateForAll->setCalendarPopup(true);
    m_dateForAll->setMaximumDate(Clock::today());
    auto* label = new QLabel(QStringLiteral("Date &weighed, where no column gives it:"), this);
    label->setBuddy(m_dateForAll);
    row->addWidget(label);
    row->addWidget(m_dateForAll);
    row->addStretch(1);
    layout->addLayout(row);
    // This date is part of mapping(), so changing it outdates a finished check. Connecting last
    // keeps the set-up above from setting it off.
    connect(m_dateForAll, &QDateEdit::dateChanged, this, [this] { invalidate(); });
}

WeightImport::Mapping frmImportWeights::mapping() const
{
    WeightImport::Mapping m;
    for (const WeightImport::Field f : WeightImport::fields())
        m.column[size_t(f)] = columnOfField(int(f));
    // The date form is read from the column that holds the dates, so it is set just when there is
    // one; a negative number means no column was chosen. dateForAll is filled in either way.
    if (const int c = m.columnOf(WeightImport::Field::Date); c >= 0)
        m.dateForm = dateFormOfColumn(c);
    m.decimal = decimalMark();
    m.dateForAll = m_dateForAll->date();
    m.source = fileName();
    return m;
}

void frmImportWeights::check()
{
    const WeightImport::Mapping m = mapping();
    // Tag or EID is enough, but the weight is a must. With tag -1, EID 2 and weight 4 the check
    // goes ahead; with weight -1 it stops here, whatever the other two are.
    if ((m.columnOf(WeightImport::Field::Tag) < 0 && m.columnOf(WeightImport::Field::Eid) < 0) ||
        m.columnOf(WeightImport::Field::Weight) < 0) {
        inform(QStringLiteral("Choose the column that holds the tag or the EID of each animal, "
                              "and the one that holds the weight."),
               true);
        return;
    }
    // Read once, so a check that runs past midnight holds its lines against a single day.
    const QDate today = Clock::today();
    struct Checked {
        bool ok = false;
        QString error;
        WeightImport::Plan plan;
    };
    // The job works from captured values and reads no control, and it opens its own reader through
    // the TaskRun. Its Checked goes to the second function, which shows it.
    run(
        QStringLiteral("Checking every line ..."), false,
        [t = table(), m, today](TaskRun& r, const std::atomic<bool>&) {
            Checked c;
            ReadConnection reader = r.openReader(ReadConnection::Api::Engine);
            if (!reader.isOpen()) {
                c.error = reader.error();
                return c;
            }
            c.ok = WeightImport::check(HerdAccess::of(reader), *t, m, today, &c.plan, &c.error,
                                       r.cancelFlag(),
                                       [&r](qint64 d, qint64 n) { r.setProgress(d, n); });
            return c;
        },
        [this](Checked c) {
            if (!c.ok) {
                MessageService::readFailed(c.error, this);
                return;
            }
            showPlan(c.plan);
        });
}

void frmImportWeights::showPlan(const WeightImport::Plan& plan)
{
    // With 40 lines and 37 good the second wording is used, and 40 - 37 = 3 is the count of
    // problems. With 40 of 40 good it is the first.
    const QString summary =
        plan.goodLines == plan.lines
            ? QStringLiteral("%1 can be brought in: weighings of %2.")
                  .arg(plan.lines == 1
                           ? QStringLiteral("The 1 line")
                           : QStringLiteral("All %1").arg(counted(plan.lines, "line", "lines")),
                       counted(plan.animals, "animal", "animals"))
            : QStringLiteral("%1: %2 can be brought in, %3 problems (listed below).")
                  .arg(counted(plan.lines, "line", "lines"), number(plan.goodLines),
                       ImportValues::countedHas(plan.lines - plan.goodLines));
    showProblems(plan.problems, summary, plan.goodLines, plan.lines);
}

void frmImportWeights::write(bool goodRowsOnly)
{
    const WeightImport::Mapping m = mapping();
    const QDate today = Clock::today();
    const QString path = Database::currentPath();
    // The values go in through a single arg() call, so a file name that itself contains %1 is put
    // in as it stands.
    if (!MessageService::askYesNo(
            goodRowsOnly
                ? QStringLiteral("Record the %1 of %2 that passed the check, and leave out the "
                                 "%3 with problems?")
                      .arg(counted(checkedGood(), "weighing", "weighings"), m.source,
                           counted(checkedAll() - checkedGood(), "line", "lines"))
                : QStringLiteral("Record the %1 of %2?")
                      .arg(counted(checkedAll(), "weighing", "weighings"), m.source),
            messageTitle(), MessageService::Question, this))
        return;
    run(
        QStringLiteral("Recording the weighings ..."), true,
        [t = table(), m, today, path, goodRowsOnly](TaskRun& r, const std::atomic<bool>& stop) {
            return WeightImport::write(path, *t, m, today, goodRowsOnly, &stop,
                                       [&r](qint64 d, qint64 n) { r.setProgress(d, n); });
        },
        [this](WeightImport::Written w) {
            // Cancelled and refused have their own messages, so they are tested, and left by
            // return, before the general error.
            if (w.cancelled) {
                inform(QStringLiteral("The import was cancelled. Nothing was written."));
                return;
            }
            if (w.refused) {
                showPlan(w.plan);
                inform(QStringLiteral("The herd or the file changed since the check, and lines "
                                      "now have problems. Nothing was written."),
                       true);
                return;
            }
            if (!w.ok) {
                inform(QStringLiteral("Nothing was written: %1").arg(w.error), true);
                return;
            }
            // Reached when the weighings are recorded: the old check is invalidated before the
            // herd's change is announced.
            invalidate();
            emit AppContext::instance().notifier().herdChanged();
            inform(QStringLiteral("Recorded %1 of %2.")
                       .arg(counted(w.weighings, "weighing", "weighings"),
                            counted(w.plan.animals, "animal", "animals")));
        });
}
