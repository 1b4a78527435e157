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
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStringListModel>
#include <QVBoxLayout>

frmdate::frmdate(QWidget* parent) : QDialog(parent)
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

    lblAnimal = new QLabel(QStringLiteral("Choose the &Animal ID"), this);
    lblAnimal->setObjectName(QStringLiteral("lblAnimal"));
    cmbAnimalID = new QComboBox(this);
    cmbAnimalID->setObjectName(QStringLiteral("cmbAnimalID"));
    cmbAnimalID->setEditable(true);
    cmbAnimalID->setInsertPolicy(QComboBox::NoInsert);
    // Pasted text is held to digits as well as typed keys.
    cmbAnimalID->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    cmbAnimalID->lineEdit()->setMaxLength(18);
    cmbAnimalID->lineEdit()->installEventFilter(this);
    lblAnimal->setBuddy(cmbAnimalID);

    cmdView = new QPushButton(QStringLiteral("&View"), this);
    cmdView->setObjectName(QStringLiteral("cmdView"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton* b : {cmdView, cmdCancel, cmdClose})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(lblDateFrom, 0, 0);
    grid->addWidget(dtpDateFrom, 0, 1);
    grid->addWidget(lblDateTo, 1, 0);
    grid->addWidget(dtpDateTo, 1, 1);
    grid->addWidget(lblAnimal, 2, 0);
    grid->addWidget(cmbAnimalID, 2, 1);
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

    // Load step.
    const QDate today = Clock::today();
    dtpDateFrom->setDate(QDate(today.year(), 1, 1));
    dtpDateTo->setDate(today);
    for (QWidget* w : std::initializer_list<QWidget*>{lblDateFrom, dtpDateFrom, lblDateTo,
                                                      dtpDateTo, lblAnimal, cmbAnimalID})
        w->setVisible(false);
    cmdClose->setVisible(false);
    if (ReportCatalog::asksDateRange(m_selector)) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{lblDateFrom, dtpDateFrom, lblDateTo, dtpDateTo})
            w->setVisible(true);
    } else if (ReportCatalog::asksAnimal(m_selector)) {
        lblAnimal->setVisible(true);
        cmbAnimalID->setVisible(true);
        fillAnimals();
    }
    adjustSize();
    centreWindow(this);
}

void frmdate::fillAnimals()
{
    QString error;
    const QStringList ids = Report::animalIds(Database::connection(), &error);
    if (!error.isEmpty()) {
        MessageService::readFailed(error, this);
        return;
    }
    // A plain string model holds a large herd's ids cheaply.
    auto* model = new QStringListModel(ids, cmbAnimalID);
    cmbAnimalID->setModel(model);
    cmbAnimalID->setCurrentIndex(-1);
    cmbAnimalID->setEditText(QString());
}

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

void frmdate::View()
{
    cmdCancel->setVisible(false);
    cmdClose->setVisible(true);
    const ReportCatalog::Entry* entry = ReportCatalog::forSelector(m_selector);
    if (!entry)
        return;
    QString error;
    if (ReportCatalog::asksDateRange(m_selector)) {
        if (!dtpDateFrom->confirmDate(QStringLiteral("Date From"),
                                      QStringLiteral("Date Not Correct")) ||
            !dtpDateTo->confirmDate(QStringLiteral("Date To"), QStringLiteral("Date Not Correct")))
            return;
        const QDate from = dtpDateFrom->date();
        const QDate to = dtpDateTo->date();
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
    } else if (ReportCatalog::asksAnimal(m_selector)) {
        const QString id = cmbAnimalID->currentText().trimmed();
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

void frmdate::closeDialog()
{
    AppContext::instance().reportSelector = 0;
    QDialog::reject();
}

void frmdate::reject()
{
    closeDialog();
}
