/*
 * Brings animals from a CSV file into the herd, on top of the base window that reads the file and
 * matches its columns to fields. mapping() gathers the user's choices into one value, which
 * check() and write() each hand to a background job. A check's plan goes to showPlan(), which
 * lists the problems and the new breed and location names. Ticks on those names feed the next
 * mapping(), and changing a tick or a for-every-row box calls invalidate(), so that the rows are
 * checked again before they are written.
 */
#include "frmImportAnimals.h"

#include "db/appcontext.h"
#include "db/database.h"
#include "db/dates.h"
#include "maintenance/core/herdwriter.h"
#include "setup/core/lookups.h"
#include "widgets/lookupcombo.h"
#include "widgets/messageservice.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QVBoxLayout>

namespace {

using ImportValues::counted;

// Each item of the new names list keeps its bare name under Qt::UserRole and, one role higher,
// whether it is a location; the visible text also holds a row count and is never read back.
enum NewValueRole { IsLocation = Qt::UserRole + 1 };

QString number(qsizetype n)
{
    return QLocale().toString(qint64(n));
}

} // namespace

// buildWindow() has to come first, as m_resultsLayout is null until the window is built. It is
// called here and not by the base constructor, where virtual calls would not yet reach this
// class's overrides.
frmImportAnimals::frmImportAnimals(QWidget* parent)
    : CsvImportWindow(QStringLiteral("frmImportAnimals"), QStringLiteral("Import Animals"), parent)
{
    buildWindow();
    m_newValues = new QListWidget(this);
    m_newValues->setObjectName(QStringLiteral("lstNewValues"));
    m_newValues->setAccessibleName(QStringLiteral("New breeds and locations"));
    m_newValues->setMaximumHeight(70);
    auto* caption = new QLabel(
        QStringLiteral("&New breeds and locations (ticked ones are added to the lists; check "
                       "again after changing):"),
        this);
    caption->setBuddy(m_newValues);
    m_resultsLayout->addWidget(caption);
    m_resultsLayout->addWidget(m_newValues);
    connect(m_newValues, &QListWidget::itemChanged, this, [this] { invalidate(); });
}

// A caption's position must equal the integer value of its Field, because the other overrides cast
// between the two. That needs fields() to follow the enum's order and to leave out None, which is
// put in front here.
QStringList frmImportAnimals::fieldCaptions() const
{
    QStringList captions;
    captions << AnimalImport::info(AnimalImport::Field::None).caption;
    for (const AnimalImport::Field f : AnimalImport::fields())
        captions << AnimalImport::info(f).caption;
    return captions;
}

bool frmImportAnimals::isDateField(int field) const
{
    // Field 0 is the "(not brought in)" choice, so it is never a date.
    return field > 0 &&
           AnimalImport::info(AnimalImport::Field(field)).kind == AnimalImport::Kind::Date;
}

bool frmImportAnimals::isNumberField(int field) const
{
    const AnimalImport::Kind k = AnimalImport::info(AnimalImport::Field(field)).kind;
    return field > 0 && (k == AnimalImport::Kind::Weight || k == AnimalImport::Kind::Money);
}

int frmImportAnimals::fieldForHeading(const QString& heading) const
{
    return int(AnimalImport::fieldForHeading(heading));
}

void frmImportAnimals::addChoices(QVBoxLayout* layout)
{
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("For every row, where no column gives it:"), this), 0,
                    0, 1, 6);
    // Each box takes two grid columns: for col 2 the label sits in column 4 and the box in 5, and
    // column 6 takes the spare width. The blank first entry carries id 0, which choicesComplete()
    // reads as nothing chosen. If the list can't be read the box is still made, as mapping() uses
    // all three. activated comes only from the user's own choice, not from filling the box.
    auto add = [&](int col, const QString& name, const QString& caption, const LookupList& list) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(name);
        combo->addItem(QString(), QVariant(qint64(0)));
        for (const LookupRow& row : list.rows)
            combo->addItem(row.name, row.id);
        if (!list.ok)
            MessageService::readFailed(list.error, this);
        auto* label = new QLabel(caption, this);
        label->setBuddy(combo);
        grid->addWidget(label, 1, col * 2);
        grid->addWidget(combo, 1, col * 2 + 1);
        connect(combo, &QComboBox::activated, this, [this] { invalidate(); });
        return combo;
    };
    m_breedForAll =
        add(0, QStringLiteral("cmbBreedForAll"), QStringLiteral("B&reed"), Lookups::breeds());
    m_typeForAll = add(1, QStringLiteral("cmbTypeForAll"), QStringLiteral("&Type of Animal"),
                       Lookups::types());
    m_locationForAll = add(2, QStringLiteral("cmbLocationForAll"), QStringLiteral("L&ocation"),
                           Lookups::locations());
    grid->setColumnStretch(6, 1);
    layout->addLayout(grid);
}

void frmImportAnimals::fileRead()
{
    // showPlan() carries ticks over from whatever is listed, so names left from an earlier file
    // would pass their ticks on to the new one.
    m_newValues->clear();
}

// Reads the widgets into a plain value, so the background jobs never touch them. A field without a
// column gets -1 and keeps the default date form.
AnimalImport::Mapping frmImportAnimals::mapping() const
{
    AnimalImport::Mapping m;
    for (const AnimalImport::Field f : AnimalImport::fields()) {
        const int c = columnOfField(int(f));
        m.column[size_t(f)] = c;
        if (c >= 0)
            m.dateForm[size_t(f)] = dateFormOfColumn(c);
    }
    m.decimal = decimalMark();
    m.breedForAll = m_breedForAll->currentData().toLongLong();
    m.typeForAll = m_typeForAll->currentData().toLongLong();
    m.locationForAll = m_locationForAll->currentData().toLongLong();
    for (int i = 0; i < m_newValues->count(); ++i) {
        const QListWidgetItem* item = m_newValues->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        // Folded, as showPlan() folds its keys, so that spellings that fold alike count as one
        // name.
        const QString key = ImportValues::fold(item->data(Qt::UserRole).toString());
        (item->data(IsLocation).toBool() ? m.acceptedLocations : m.acceptedBreeds).insert(key);
    }
    return m;
}

// Breed, type and location must each come from a column or from a value for every row. With no
// breed column and breedForAll 0 it asks for a breed and stops; later gaps show at the next try. A
// mapped column is enough here, whatever its cells hold.
bool frmImportAnimals::choicesComplete()
{
    const AnimalImport::Mapping m = mapping();
    const struct {
        AnimalImport::Field field;
        qint64 forAll;
        const char* what;
    } needed[] = {{AnimalImport::Field::Breed, m.breedForAll, "a breed"},
                  {AnimalImport::Field::Type, m.typeForAll, "a type of animal"},
                  {AnimalImport::Field::Location, m.locationForAll, "a location"}};
    for (const auto& n : needed) {
        if (m.columnOf(n.field) < 0 && n.forAll == 0) {
            inform(QStringLiteral("Choose the column that holds %1, or %1 for every row.")
                       .arg(QLatin1String(n.what)),
                   true);
            return false;
        }
    }
    return true;
}

void frmImportAnimals::check()
{
    if (!choicesComplete())
        return;
    const AnimalImport::Mapping m = mapping();
    const QDate today = Clock::today();
    struct Checked {
        bool ok = false;
        QString error;
        AnimalImport::Plan plan;
    };
    // The job holds its own share of the table and copies of the mapping and date, so all rows are
    // judged by the same choices and the same day. It opens its own read connection on the worker
    // side and stops through r.cancelFlag(), leaving the second argument unused. The second lambda
    // shows the result in the window.
    run(
        QStringLiteral("Checking every row ..."), false,
        [t = table(), m, today](TaskRun& r, const std::atomic<bool>&) {
            Checked c;
            ReadConnection reader = r.openReader(ReadConnection::Api::Engine);
            if (!reader.isOpen()) {
                c.error = reader.error();
                return c;
            }
            c.ok = AnimalImport::check(HerdAccess::of(reader), *t, m, today, &c.plan, &c.error,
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

void frmImportAnimals::showPlan(const AnimalImport::Plan& plan)
{
    // The ticks stay as the user left them, whatever the rows now count; new
    // names come unticked.
    auto key = [](bool location, const QString& name) {
        return QString(location ? QLatin1Char('L') : QLatin1Char('B')) + ImportValues::fold(name);
    };
    // Collected before clear() deletes the items. The L or B in front of the key keeps a breed and
    // a location of the same name from sharing a tick.
    QSet<QString> ticked;
    for (int i = 0; i < m_newValues->count(); ++i) {
        const QListWidgetItem* item = m_newValues->item(i);
        if (item->checkState() == Qt::Checked)
            ticked << key(item->data(IsLocation).toBool(), item->data(Qt::UserRole).toString());
    }
    // Setting an item's data or tick emits itemChanged, which would call invalidate() while the
    // check's own result is being shown.
    const QSignalBlocker quiet(m_newValues);
    m_newValues->clear();
    auto list = [&](const QList<AnimalImport::NewValue>& values, bool location) {
        for (const AnimalImport::NewValue& v : values) {
            auto* item = new QListWidgetItem(
                QStringLiteral("%1: %2 (%3)")
                    .arg(location ? QStringLiteral("Location") : QStringLiteral("Breed"), v.name,
                         counted(v.rows, "row", "rows")),
                m_newValues);
            item->setData(Qt::UserRole, v.name);
            item->setData(IsLocation, location);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(ticked.contains(key(location, v.name)) ? Qt::Checked
                                                                       : Qt::Unchecked);
        }
    };
    list(plan.newBreeds, false);
    list(plan.newLocations, true);
    // The last form counts rows, not entries in plan.problems: with 10 rows of which 7 are good,
    // the problem count is 10 - 7 = 3.
    const QString summary =
        plan.goodRows == plan.rows
            ? (plan.rows == 1 ? QStringLiteral("The 1 row can be brought in.")
                              : QStringLiteral("All %1 can be brought in.")
                                    .arg(counted(plan.rows, "row", "rows")))
            : QStringLiteral("%1: %2 can be brought in, %3 problems (listed below).")
                  .arg(counted(plan.rows, "row", "rows"), number(plan.goodRows),
                       ImportValues::countedHas(plan.rows - plan.goodRows));
    showProblems(plan.problems, summary, plan.goodRows, plan.rows);
}

void frmImportAnimals::write(bool goodRowsOnly)
{
    const AnimalImport::Mapping m = mapping();
    const QString file = fileName();
    const QDate today = Clock::today();
    const QString path = Database::currentPath();
    // The counts come from the last check: with 10 rows checked and 7 good, the first question
    // offers 7 animals and leaves out 3 rows.
    if (!MessageService::askYesNo(
            goodRowsOnly
                ? QStringLiteral("Bring the %1 of %2 that passed the check into the herd, and "
                                 "leave out the %3 with problems?")
                      .arg(counted(checkedGood(), "animal", "animals"), file,
                           counted(checkedAll() - checkedGood(), "row", "rows"))
                : QStringLiteral("Bring the %1 of %2 into the herd?")
                      .arg(counted(checkedAll(), "animal", "animals"), file),
            messageTitle(), MessageService::Question, this))
        return;
    // Unlike the check, this job gets the database's path instead of a reader, and it stops
    // through the flag the base passes in.
    run(
        QStringLiteral("Bringing the animals in ..."), true,
        [t = table(), m, today, path, goodRowsOnly](TaskRun& r, const std::atomic<bool>& stop) {
            return AnimalImport::write(path, *t, m, today, goodRowsOnly, &stop,
                                       [&r](qint64 d, qint64 n) { r.setProgress(d, n); });
        },
        [this](AnimalImport::Written w) {
            // Cancelled and refused are tested ahead of ok, so each gets its own message and not
            // the general error.
            if (w.cancelled) {
                inform(QStringLiteral("The import was cancelled. Nothing was written."));
                return;
            }
            if (w.refused) {
                // A refused write brings a plan of its own, shown first so that the problems
                // listed are the current ones when the message appears.
                showPlan(w.plan);
                inform(QStringLiteral("The herd or the file changed since the check, and rows "
                                      "now have problems. Nothing was written."),
                       true);
                return;
            }
            if (!w.ok) {
                inform(QStringLiteral("Nothing was written: %1").arg(w.error), true);
                return;
            }
            QString text =
                QStringLiteral("Brought in %1.").arg(counted(w.animals, "animal", "animals"));
            if (!w.addedBreeds.isEmpty())
                text += QStringLiteral("\nBreeds added: %1.")
                            .arg(w.addedBreeds.join(QStringLiteral(", ")));
            if (!w.addedLocations.isEmpty())
                text += QStringLiteral("\nLocations added: %1.")
                            .arg(w.addedLocations.join(QStringLiteral(", ")));
            // The rows are in the herd now, so the check that allowed them must not let them be
            // written a second time. The new names are cleared as they belonged to that check, and
            // herdChanged() goes out before the closing message.
            invalidate();
            m_newValues->clear();
            emit AppContext::instance().notifier().herdChanged();
            inform(text);
        });
}
