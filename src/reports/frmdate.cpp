/*
 * Collects the parameters one report needs, stores them through the Report functions and launches
 * the report. The selector is copied from AppContext once, at construction, and decides which
 * group of inputs is shown: a date range, an animal or a single day. View tests the same catalogue
 * questions in the same order, so it reads just the inputs that were made visible. For an animal,
 * the id list is filled by a background task while typing and the tag search already work, and all
 * of these meet in the text of cmbAnimalID. Every way of closing ends in closeDialog, which stops
 * the task and resets the shared selector.
 */
#include "frmdate.h"

#include "db/appcontext.h"
#include "db/database.h"
#include "db/dates.h"
#include "reportlauncher.h"
#include "reports/core/reportcatalog.h"
#include "reports/core/reportdata.h"
#include "widgets/centre.h"
#include "widgets/datepicker.h"
#include "widgets/focuscolour.h"
#include "widgets/messageservice.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>

// Builds the widgets for all kinds of report, hides them, then shows the group the selector asks
// for. The visibility chain near the end must agree with the one in View, or View would read a
// field the user never saw.
frmdate::frmdate(QWidget* parent) : QDialog(parent), m_fill(this)
{
    setObjectName(QStringLiteral("frmdate"));
    setWindowTitle(QStringLiteral("Report Parameters"));
    FocusColour::setBackground(this, Colours::Window);
    m_selector = AppContext::instance().reportSelector;

    lblDateFrom = new QLabel(QStringLiteral("Date &From:"), this);
    lblDateFrom->setObjectName(QStringLiteral("lblDateFrom"));
    dtpDateFrom = new DatePicker(this);
    dtpDateFrom->setObjectName(QStringLiteral("dtpDateFrom"));
    lblDateTo = new QLabel(QStringLiteral("Date &To:"), this);
    lblDateTo->setObjectName(QStringLiteral("lblDateTo"));
    dtpDateTo = new DatePicker(this);
    dtpDateTo->setObjectName(QStringLiteral("dtpDateTo"));
    lblDateFrom->setBuddy(dtpDateFrom);
    lblDateTo->setBuddy(dtpDateTo);
    // One day, for the report of animals in meat withdrawal.
    lblOnDate = new QLabel(QStringLiteral("In withdrawal &on:"), this);
    lblOnDate->setObjectName(QStringLiteral("lblOnDate"));
    dtpOnDate = new DatePicker(this);
    dtpOnDate->setObjectName(QStringLiteral("dtpOnDate"));
    lblOnDate->setBuddy(dtpOnDate);

    lblAnimal = new QLabel(QStringLiteral("Choose the &Animal ID"), this);
    lblAnimal->setObjectName(QStringLiteral("lblAnimal"));
    cmbAnimalID = new QComboBox(this);
    cmbAnimalID->setObjectName(QStringLiteral("cmbAnimalID"));
    cmbAnimalID->setEditable(true);
    // Without this, pressing Enter would add the typed id to the list as a new item.
    cmbAnimalID->setInsertPolicy(QComboBox::NoInsert);
    // Pasted text is held to digits as well as typed keys.
    cmbAnimalID->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    // Eighteen digits at most: 999,999,999,999,999,999 is below the 64-bit limit of about 9.22
    // quintillion, so toLongLong in View cannot overflow on a typed id.
    cmbAnimalID->lineEdit()->setMaxLength(18);
    // Keys typed into an editable combo box go to its line edit, so the filter is installed there
    // and not on the box.
    cmbAnimalID->lineEdit()->installEventFilter(this);
    lblAnimal->setBuddy(cmbAnimalID);
    // A herd's worth of ids: the box is not sized by its items, and the list
    // lays them out as one height.
    cmbAnimalID->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbAnimalID->setMinimumContentsLength(12);
    if (auto* view = qobject_cast<QListView*>(cmbAnimalID->view()))
        view->setUniformItemSizes(true);

    lblFindTag = new QLabel(QStringLiteral("Find by ta&g:"), this);
    lblFindTag->setObjectName(QStringLiteral("lblFindTag"));
    txtFindTag = new QLineEdit(this);
    txtFindTag->setObjectName(QStringLiteral("txtFindTag"));
    txtFindTag->setMaxLength(50);
    lblFindTag->setBuddy(txtFindTag);
    cmdFindTag = new QPushButton(QStringLiteral("Fin&d"), this);
    cmdFindTag->setObjectName(QStringLiteral("cmdFindTag"));
    lblFound = new QLabel(this);
    lblFound->setObjectName(QStringLiteral("lblFound"));
    lblFound->setWordWrap(true);
    // The label repeats the tag the user typed; as plain text, a tag with angle brackets shows as
    // written and is not read as markup.
    lblFound->setTextFormat(Qt::PlainText);
    lblFound->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for what a find says about several animals, so nothing is cut.
    lblFound->setMinimumSize(lblFound->fontMetrics().averageCharWidth() * 56,
                             lblFound->fontMetrics().lineSpacing() * 4);

    cmdView = new QPushButton(QStringLiteral("&View"), this);
    cmdView->setObjectName(QStringLiteral("cmdView"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // A dialog presses an auto-default button on Enter. With that off, Enter in the tag box runs
    // findTag alone and does not also start the report or close the window.
    for (QPushButton* b : {cmdView, cmdCancel, cmdClose, cmdFindTag})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(lblDateFrom, 0, 0);
    grid->addWidget(dtpDateFrom, 0, 1);
    grid->addWidget(lblDateTo, 1, 0);
    grid->addWidget(dtpDateTo, 1, 1);
    grid->addWidget(lblAnimal, 2, 0);
    grid->addWidget(cmbAnimalID, 2, 1);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(txtFindTag, 1);
    findRow->addWidget(cmdFindTag);
    grid->addWidget(lblFindTag, 3, 0);
    grid->addLayout(findRow, 3, 1);
    grid->addWidget(lblFound, 4, 0, 1, 2);
    grid->addWidget(lblOnDate, 5, 0);
    grid->addWidget(dtpOnDate, 5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdView);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(cmdView, &QPushButton::clicked, this, &frmdate::View);
    connect(cmdCancel, &QPushButton::clicked, this, &frmdate::closeDialog);
    connect(cmdClose, &QPushButton::clicked, this, &frmdate::closeDialog);
    connect(cmdFindTag, &QPushButton::clicked, this, &frmdate::findTag);
    connect(txtFindTag, &QLineEdit::returnPressed, this, &frmdate::findTag);
    setTabOrder(cmbAnimalID, txtFindTag);
    setTabOrder(txtFindTag, cmdFindTag);
    setTabOrder(cmdFindTag, cmdView);

    // Load step.
    const QDate today = Clock::today();
    // The range starts as the year to date: opened on 14 May, it offers 1 January to 14 May.
    dtpDateFrom->setDate(QDate(today.year(), 1, 1));
    dtpDateTo->setDate(today);
    dtpOnDate->setDate(today);
    for (QWidget* w : std::initializer_list<QWidget*>{
             lblDateFrom, dtpDateFrom, lblDateTo, dtpDateTo, lblAnimal, cmbAnimalID, lblFindTag,
             txtFindTag, cmdFindTag, lblFound, lblOnDate, dtpOnDate})
        w->setVisible(false);
    // Close takes the place of Cancel once View has been pressed; until then only Cancel shows.
    cmdClose->setVisible(false);
    if (ReportCatalog::asksDateRange(m_selector)) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{lblDateFrom, dtpDateFrom, lblDateTo, dtpDateTo})
            w->setVisible(true);
    } else if (ReportCatalog::asksAnimal(m_selector)) {
        for (QWidget* w : std::initializer_list<QWidget*>{lblAnimal, cmbAnimalID, lblFindTag,
                                                          txtFindTag, cmdFindTag, lblFound})
            w->setVisible(true);
        fillAnimals();
    } else if (ReportCatalog::asksOneDate(m_selector)) {
        lblOnDate->setVisible(true);
        dtpOnDate->setVisible(true);
    }
    // Hidden widgets take no room in a layout, so the size is fitted after the group is chosen,
    // and centring comes last because it depends on that size.
    adjustSize();
    centreWindow(this);
}

// Starts the background read of the ids and returns at once; animalsRead receives the outcome. The
// text set here is compared word for word there, so the two literals must stay the same.
void frmdate::fillAnimals()
{
    // A large herd's list is read off the window's thread; an id can be typed
    // or found by tag meanwhile.
    lblFound->setText(QStringLiteral("Reading the animals' ids ..."));
    struct Read {
        QStringList ids;
        QString error;
    };
    // The first function runs on the worker, so it captures nothing, touches no widget and opens
    // its own connection: a Qt database connection may be used only by the thread that made it.
    // The second hands the result to the dialog's widgets. A failed opening travels the same way,
    // as an error with an empty list.
    m_fill.start(
        [](TaskRun& run) {
            Read out;
            const ReadConnection reader = run.openReader();
            if (!reader.isOpen())
                out.error = reader.error();
            else
                out.ids = Report::animalIds(reader.db(), &out.error);
            return out;
        },
        [this](Read read) { animalsRead(read.ids, read.error); });
}

void frmdate::animalsRead(const QStringList& ids, const QString& error)
{
    // Cleared only if the reading notice still stands; a tag found in the meantime has put its own
    // answer here, and that must stay.
    if (lblFound->text() == QLatin1String("Reading the animals' ids ..."))
        lblFound->clear();
    // After a failed read the box keeps its text and View still accepts an id typed by hand.
    if (!error.isEmpty()) {
        MessageService::readFailed(error, this);
        return;
    }
    // What was typed meanwhile stays in the box.
    const QString typed = cmbAnimalID->currentText();
    // A plain string model holds a large herd's ids cheaply.
    auto* model = new QStringListModel(ids, cmbAnimalID);
    // Setting a model with rows makes the first one current and puts its id in the box. Index -1
    // undoes that, and the saved text goes back last, since clearing the index also clears the
    // text. Otherwise the user could view an animal nobody chose.
    cmbAnimalID->setModel(model);
    cmbAnimalID->setCurrentIndex(-1);
    cmbAnimalID->setEditText(typed);
}

// Looks the tag up at once on the window's own connection, without waiting for the id list, and
// puts one animal's id into the box. The box is left alone when the tag is blank, unknown or the
// read fails.
void frmdate::findTag()
{
    const QString tag = txtFindTag->text().trimmed();
    if (tag.isEmpty()) {
        lblFound->setText(QStringLiteral("Type a tag to find its animal."));
        txtFindTag->setFocus();
        return;
    }
    QString error;
    const QList<Report::TaggedAnimal> found =
        Report::animalsWithTag(Database::connection(), tag, &error);
    if (!error.isEmpty()) {
        MessageService::readFailed(error, this);
        return;
    }
    if (found.isEmpty()) {
        lblFound->setText(QStringLiteral("No animal has the tag %1.").arg(tag));
        return;
    }
    // Gives, for example, "12 (active)", or "12 (cow, active)" when the type is known. Type and
    // status go in through one arg call, so a percent sign in the type is not taken for a
    // placeholder.
    auto describe = [](const Report::TaggedAnimal& a) {
        return a.type.isEmpty() ? QStringLiteral("%1 (%2)").arg(a.id).arg(a.status)
                                : QStringLiteral("%1 (%2, %3)").arg(a.id).arg(a.type, a.status);
    };
    // Of several, an active one is likely meant; the others are named.
    const auto active = std::find_if(found.cbegin(), found.cend(), [](const auto& a) {
        return a.status == QLatin1String("active");
    });
    // Falls back to the first match when none is active. The list is known not to be empty here,
    // and the reference stays valid because found outlives it.
    const Report::TaggedAnimal& chosen = active != found.cend() ? *active : found.first();
    cmbAnimalID->setEditText(QString::number(chosen.id));
    if (found.size() == 1) {
        lblFound->setText(QStringLiteral("Tag %1 is animal %2.").arg(chosen.tag, describe(chosen)));
        return;
    }
    // Names at most six so that the label stays readable: nine matches give six descriptions and
    // "and 3 more". The chosen animal may be among those not named, which is why the message
    // states its id separately.
    QStringList named;
    for (const Report::TaggedAnimal& a : found.mid(0, 6))
        named << describe(a);
    if (found.size() > 6)
        named << QStringLiteral("and %1 more").arg(found.size() - 6);
    lblFound->setText(QStringLiteral("%1 animals have the tag %2: %3. Animal %4 is chosen; "
                                     "type another id to view it.")
                          .arg(found.size())
                          .arg(found.first().tag, named.join(QStringLiteral(", ")))
                          .arg(chosen.id));
}

// Swallows printable keys other than digits before the line edit sees them: "5" passes, "a" and a
// space do not. Arrow keys carry no text and Ctrl+V carries a control character, so both pass, and
// pasted text is then left to the validator.
bool frmdate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cmbAnimalID->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool digit =
            text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
        const bool allowed = digit || key->key() == Qt::Key_Backspace ||
                             key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Movement and editing keys that type nothing pass as well.
        if (!allowed && !text.isEmpty() && text[0].isPrint())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Checks the visible inputs, writes them, and only then launches the report. Each failed check or
// write returns early, so a report never runs on parameters left from an earlier run. The dialog
// stays open and keeps its own selector, so View can be pressed again with other values.
void frmdate::View()
{
    cmdCancel->setVisible(false);
    cmdClose->setVisible(true);
    const ReportCatalog::Entry* entry = ReportCatalog::forSelector(m_selector);
    if (!entry)
        return;
    QString error;
    if (ReportCatalog::asksDateRange(m_selector)) {
        // The second date is not checked if the first is refused, so the user deals with one at a
        // time.
        if (!dtpDateFrom->confirmDate(QStringLiteral("Date From"),
                                      QStringLiteral("Date Not Correct")) ||
            !dtpDateTo->confirmDate(QStringLiteral("Date To"), QStringLiteral("Date Not Correct")))
            return;
        const QDate from = dtpDateFrom->date();
        const QDate to = dtpDateTo->date();
        // Only some reports insist on the order; for the others the dates are written as entered.
        // Equal dates pass, giving a range of one day.
        if (ReportCatalog::checksDateOrder(m_selector) && from > to) {
            MessageService::inform(QStringLiteral("(Date To) can't be greater than (Date From)."),
                                   QStringLiteral("Date Not Correct"), MessageService::Critical,
                                   this);
            dtpDateFrom->setFocus();
            return;
        }
        if (!Report::writeDateRange(from, to, Database::connection(), &error)) {
            MessageService::inform(
                QStringLiteral("The dates could not be saved for the report: %1").arg(error),
                QStringLiteral("Ranchly"), MessageService::Critical, this);
            return;
        }
    } else if (ReportCatalog::asksOneDate(m_selector)) {
        if (!dtpOnDate->confirmDate(QStringLiteral("day"), QStringLiteral("Date Not Correct")))
            return;
        const QDate on = dtpOnDate->date();
        // A single day is stored as a range with the same date at both ends, so it needs no
        // storage of its own.
        if (!Report::writeDateRange(on, on, Database::connection(), &error)) {
            MessageService::inform(
                QStringLiteral("The dates could not be saved for the report: %1").arg(error),
                QStringLiteral("Ranchly"), MessageService::Critical, this);
            return;
        }
    } else if (ReportCatalog::asksAnimal(m_selector)) {
        const QString id = cmbAnimalID->currentText().trimmed();
        // Nothing was chosen, so the button swap made at the top is undone and the dialog looks as
        // it did before View.
        if (id.isEmpty()) {
            cmdCancel->setVisible(true);
            cmdClose->setVisible(false);
            return;
        }
        if (!Report::writeAnimal(id.toLongLong(), Database::connection(), &error)) {
            MessageService::inform(
                QStringLiteral("The animal could not be saved for the report: %1").arg(error),
                QStringLiteral("Ranchly"), MessageService::Critical, this);
            return;
        }
    }
    ReportLauncher::run(entry->file, entry->title, this);
}

// Cancels a read still under way so that its result is no longer awaited, and sets the shared
// selector to 0 so the finished choice does not linger. The base class's reject is named outright:
// a plain reject() would reach the override below, which calls back here without end.
void frmdate::closeDialog()
{
    m_fill.cancel();
    AppContext::instance().reportSelector = 0;
    QDialog::reject();
}

// Escape and the title bar's close button arrive here in a QDialog, so they get the same clean-up
// as the Cancel and Close buttons.
void frmdate::reject()
{
    closeDialog();
}
