#include "frmAllInfo.h"

#include "db/appcontext.h"
#include "db/dates.h"
#include "db/dberror.h"
#include "db/money.h"
#include "events/core/withdrawal.h"
#include "register/core/weighings.h"
#include "register/frmAddDam.h"
#include "register/frmAddSire.h"
#include "setup/core/lookups.h"
#include "widgets/centre.h"
#include "widgets/datebox.h"
#include "widgets/datepicker.h"
#include "widgets/enterchain.h"
#include "widgets/focuscolour.h"
#include "widgets/limitedtext.h"
#include "widgets/lookupcombo.h"
#include "widgets/messageservice.h"
#include "widgets/numberbox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString DetailTitle = QStringLiteral("Ranchly - Cattle Detail");
const QString DeleteTitle = QStringLiteral("Ranchly - Delete Animal");
constexpr int ShownWeighings = 5;

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

std::optional<double> weight(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

// Grey while read-only, the system's entry colour while editable.
void setEditableLook(QWidget* w, bool editable)
{
    FocusColour::setBase(w, editable ? QPalette().color(QPalette::Base) : Colours::ReadOnly);
}

void setEditableLook(DateBox* d, bool editable)
{
    setEditableLook(d->box(), editable);
    setEditableLook(d->picker(), editable);
}

QLabel* valueLabel(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(80);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QLineEdit* lineEdit(const QString& name, int maxLength, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    LimitedText::install(e, maxLength);
    return e;
}

} // namespace

frmAllInfo::frmAllInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAllInfo"));
    setWindowTitle(QStringLiteral("Cattle Detail"));
    // Left only through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildWindow();
    const bool listsRead = fillLists();
    setViewingLook();
    m_soldDate->setPickerDate(Clock::today());
    m_dateDied->setPickerDate(Clock::today());
    // A window whose type or breed list is missing would save them as 0.
    m_loaded = listsRead && detailcattle();
    if (m_loaded)
        MatchSireDam();
    adjustSize();
    centreWindow(this);
}

void frmAllInfo::buildWindow()
{
    FocusColour::setBackground(this, Colours::Window);
    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* title = new QLabel(QStringLiteral("Cattle Detail"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.6);
    tf.setBold(true);
    title->setFont(tf);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, QColor(119, 65, 49));
    title->setPalette(tp);
    outer->addWidget(title, 0, Qt::AlignHCenter);

    // Shown only while the animal is in meat withdrawal.
    m_lblWithdrawal = new QLabel(this);
    m_lblWithdrawal->setObjectName(QStringLiteral("lblWithdrawal"));
    QFont wf = m_lblWithdrawal->font();
    wf.setBold(true);
    m_lblWithdrawal->setFont(wf);
    QPalette wp = m_lblWithdrawal->palette();
    wp.setColor(QPalette::WindowText, QColor(150, 0, 0));
    m_lblWithdrawal->setPalette(wp);
    m_lblWithdrawal->hide();
    outer->addWidget(m_lblWithdrawal, 0, Qt::AlignHCenter);

    m_frmmain = new QFrame(this);
    m_frmmain->setObjectName(QStringLiteral("frmmain"));
    m_frmmain->setFrameShape(QFrame::NoFrame);
    FocusColour::setBackground(m_frmmain, Colours::ListPanel);
    {
        // Viewing disables the fields, but the facts must stay readable.
        QPalette p = m_frmmain->palette();
        for (auto role : {QPalette::Text, QPalette::WindowText})
            p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
        m_frmmain->setPalette(p);
    }
    outer->addWidget(m_frmmain);
    auto* main = new QVBoxLayout(m_frmmain);

    auto* grid = new QGridLayout;
    main->addLayout(grid);
    int row = 0;
    auto addField = [&](const QString& caption, QWidget* field, int r, int c, int span = 1) {
        auto* label = new QLabel(caption, m_frmmain);
        QWidget* buddy = field;
        if (auto* d = qobject_cast<DateBox*>(field))
            buddy = d->box();
        label->setBuddy(buddy);
        grid->addWidget(label, r, c * 2, Qt::AlignRight);
        grid->addWidget(field, r, c * 2 + 1, 1, span * 2 - 1);
    };

    m_txtPasture = lineEdit(QStringLiteral("txtPasture"), 255, m_frmmain);
    m_txtPasture->setReadOnly(true);
    m_txtType = new QComboBox(m_frmmain);
    m_txtType->setObjectName(QStringLiteral("txtType"));
    m_txtBreed = new QComboBox(m_frmmain);
    m_txtBreed->setObjectName(QStringLiteral("txtBreed"));
    for (QComboBox* c : {m_txtType, m_txtBreed}) {
        QPalette p = c->palette();
        p.setColor(QPalette::Disabled, QPalette::ButtonText,
                   p.color(QPalette::Active, QPalette::ButtonText));
        c->setPalette(p);
    }
    addField(QStringLiteral("&Location"), m_txtPasture, row, 0);
    addField(QStringLiteral("T&ype"), m_txtType, row, 1);
    addField(QStringLiteral("&Breed"), m_txtBreed, row, 2);
    ++row;

    m_txtTag = lineEdit(QStringLiteral("txtTag"), 6, m_frmmain);
    m_txtEID = lineEdit(QStringLiteral("txtEID"), 15, m_frmmain);
    addField(QStringLiteral("&Tag"), m_txtTag, row, 0);
    addField(QStringLiteral("E&ID or Unique ID #"), m_txtEID, row, 1);
    ++row;

    m_dob = new DateBox(QStringLiteral("txtDOB"), QStringLiteral("dtpDOB"),
                        QStringLiteral("cmdClearDOB"), m_frmmain);
    m_dob->clearButton()->setToolTip(QStringLiteral("Clear Born Date"));
    m_txtBW = new NumberBox(QStringLiteral("txtBW"), QStringLiteral("#,##0"), 10, m_frmmain);
    m_txtGrade = lineEdit(QStringLiteral("txtGrade"), 5, m_frmmain);
    addField(QStringLiteral("Date of Birt&h"), m_dob, row, 0);
    addField(QStringLiteral("Birth &Weight"), m_txtBW, row, 1);
    addField(QStringLiteral("&Grade"), m_txtGrade, row, 2);
    ++row;

    m_txtColor = lineEdit(QStringLiteral("txtColor"), 50, m_frmmain);
    m_txtPP = new NumberBox(QStringLiteral("txtPP"), MoneyFormat::Entry, 15, m_frmmain);
    m_purchaseDate =
        new DateBox(QStringLiteral("txtPurchaseDate"), QStringLiteral("dtPurchaseDate"),
                    QStringLiteral("cmdClearPurchaseDate"), m_frmmain);
    m_purchaseDate->clearButton()->setToolTip(QStringLiteral("Clear Purchase Date"));
    addField(QStringLiteral("C&olor"), m_txtColor, row, 0);
    addField(QStringLiteral("&Purchase Price"), m_txtPP, row, 1);
    addField(QStringLiteral("P&urchase Date"), m_purchaseDate, row, 2);
    ++row;

    m_weaningDate = new DateBox(QStringLiteral("txtWeaningDate"), QStringLiteral("dtpWeaningDate"),
                                QStringLiteral("cmdWeaningDate"), m_frmmain);
    m_meWeaningWeight =
        new NumberBox(QStringLiteral("meWeaningWeight"), QStringLiteral("#,##0"), 10, m_frmmain);
    addField(QStringLiteral("Weani&ng Date"), m_weaningDate, row, 0);
    addField(QStringLiteral("We&aning Weight"), m_meWeaningWeight, row, 1);
    ++row;

    m_txtUserField1 = lineEdit(QStringLiteral("txtUserField1"), 255, m_frmmain);
    m_txtUserField2 = lineEdit(QStringLiteral("txtUserField2"), 255, m_frmmain);
    addField(QStringLiteral("User Field &1"), m_txtUserField1, row, 0);
    addField(QStringLiteral("User Field &2"), m_txtUserField2, row, 1, 2);
    ++row;

    m_txtDescription = new QTextEdit(m_frmmain);
    m_txtDescription->setObjectName(QStringLiteral("txtDescription"));
    m_txtDescription->setAcceptRichText(false);
    m_txtDescription->setTabChangesFocus(true);
    m_txtDescription->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtDescription->setLineWrapMode(QTextEdit::NoWrap);
    m_txtDescription->setFixedHeight(80);
    addField(QStringLiteral("Desc&ription"), m_txtDescription, row, 0, 3);
    ++row;

    // Loaded and written back, never shown.
    m_meyearlingweight =
        new NumberBox(QStringLiteral("meyearlingweight"), QStringLiteral("#,##0"), 10, m_frmmain);
    m_meyearlingweight->hide();

    // Parents and status side by side under the fields.
    auto* blocks = new QHBoxLayout;
    main->addLayout(blocks);
    auto parentBlock = [&](const QString& caption, const QString& frameName,
                           const QString& buttonCaption, const QString& buttonName,
                           const QString& tagName, const QString& descName, const QString& idName,
                           const QString& idCaption, QPushButton** button, QLabel** tag,
                           QLabel** desc, QLabel** id) {
        auto* box = new QGroupBox(caption, this);
        box->setObjectName(frameName);
        auto* g = new QGridLayout(box);
        *button = new QPushButton(buttonCaption, box);
        (*button)->setObjectName(buttonName);
        (*button)->setAutoDefault(false);
        *tag = valueLabel(tagName, box);
        *desc = valueLabel(descName, box);
        (*desc)->setWordWrap(true);
        (*desc)->setMinimumWidth(160);
        (*desc)->setMinimumHeight(40);
        (*desc)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        *id = valueLabel(idName, box);
        g->addWidget(*button, 0, 0, 1, 2);
        // The captions keep their width however long a description runs.
        auto captionLabel = [box](const QString& text) {
            auto* label = new QLabel(text, box);
            label->setMinimumWidth(label->sizeHint().width());
            label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            return label;
        };
        g->addWidget(captionLabel(QStringLiteral("Tag")), 1, 0);
        g->addWidget(*tag, 1, 1);
        g->addWidget(captionLabel(QStringLiteral("Description")), 2, 0, Qt::AlignTop);
        g->addWidget(*desc, 2, 1);
        g->addWidget(captionLabel(idCaption), 3, 0);
        g->addWidget(*id, 3, 1);
        g->setColumnStretch(1, 1);
        blocks->addWidget(box);
        return box;
    };
    m_fraSire = parentBlock(QStringLiteral("Current Sire"), QStringLiteral("fraSire"),
                            QStringLiteral(" Change Sire"), QStringLiteral("cmdChangeSire"),
                            QStringLiteral("txtSireTag"), QStringLiteral("txtSireDescription"),
                            QStringLiteral("txtSireId"), QStringLiteral("ID #"), &m_cmdChangeSire,
                            &m_txtSireTag, &m_txtSireDescription, &m_txtSireId);
    m_fraDam = parentBlock(QStringLiteral("Current Dam"), QStringLiteral("fraDam"),
                           QStringLiteral("Change Dam"), QStringLiteral("cmdChangeDam"),
                           QStringLiteral("txtDamTag"), QStringLiteral("txtDamDescription"),
                           QStringLiteral("txtDamid"), QStringLiteral("Id #"), &m_cmdChangeDam,
                           &m_txtDamTag, &m_txtDamDescription, &m_txtDamid);
    m_txtSireTag->setAccessibleName(QStringLiteral("Sire Tag"));
    m_txtSireDescription->setAccessibleName(QStringLiteral("Sire Description"));
    m_txtSireId->setAccessibleName(QStringLiteral("Sire ID #"));
    m_txtDamTag->setAccessibleName(QStringLiteral("Dam Tag"));
    m_txtDamDescription->setAccessibleName(QStringLiteral("Dam Description"));
    m_txtDamid->setAccessibleName(QStringLiteral("Dam Id #"));

    m_fraStatus = new QGroupBox(QStringLiteral("Animal Status"), m_frmmain);
    m_fraStatus->setObjectName(QStringLiteral("fraStatus"));
    auto* sg = new QGridLayout(m_fraStatus);
    m_optSold = new QRadioButton(QStringLiteral(" Sold"), m_fraStatus);
    m_optSold->setObjectName(QStringLiteral("optSold"));
    m_optDied = new QRadioButton(QStringLiteral("Died"), m_fraStatus);
    m_optDied->setObjectName(QStringLiteral("optDied"));
    m_optResurrect = new QRadioButton(QStringLiteral("Return to Active Status"), m_fraStatus);
    m_optResurrect->setObjectName(QStringLiteral("optResurrect"));
    m_statusGroup = new QButtonGroup(this);
    m_statusGroup->addButton(m_optSold);
    m_statusGroup->addButton(m_optDied);
    m_statusGroup->addButton(m_optResurrect);
    m_soldDate = new DateBox(QStringLiteral("txtSoldDate"), QStringLiteral("dtSoldDate"),
                             QStringLiteral("cmdSoldDateClear"), m_fraStatus);
    m_txtSoldPrice =
        new NumberBox(QStringLiteral("txtSoldPrice"), MoneyFormat::Entry, 15, m_fraStatus);
    m_dateDied = new DateBox(QStringLiteral("txtDateDied"), QStringLiteral("dtDateDied"), QString(),
                             m_fraStatus);
    auto* sellDateLabel = new QLabel(QStringLiteral("Sell Date"), m_fraStatus);
    sellDateLabel->setBuddy(m_soldDate->box());
    auto* sellPriceLabel = new QLabel(QStringLiteral("Sell Price"), m_fraStatus);
    sellPriceLabel->setBuddy(m_txtSoldPrice);
    auto* diedLabel = new QLabel(QStringLiteral("Date Died"), m_fraStatus);
    diedLabel->setBuddy(m_dateDied->box());
    sg->addWidget(m_optSold, 0, 0, 1, 2);
    sg->addWidget(sellDateLabel, 1, 0);
    // The date boxes start where the price box does, with or without a CLR.
    sg->addWidget(m_soldDate, 1, 1, Qt::AlignLeft);
    sg->addWidget(sellPriceLabel, 2, 0);
    sg->addWidget(m_txtSoldPrice, 2, 1);
    sg->addWidget(m_optDied, 3, 0, 1, 2);
    sg->addWidget(diedLabel, 4, 0);
    sg->addWidget(m_dateDied, 4, 1, Qt::AlignLeft);
    sg->addWidget(m_optResurrect, 5, 0, 1, 2);
    blocks->addWidget(m_fraStatus);

    // The last weighings, outside the fields so that they read the same in
    // both looks; weighings come from Import Weights, never from this window.
    auto* weighings = new QGroupBox(QStringLiteral("Weighings"), this);
    weighings->setObjectName(QStringLiteral("fraWeighings"));
    auto* wl = new QVBoxLayout(weighings);
    m_lblWeighings = new QLabel(weighings);
    m_lblWeighings->setObjectName(QStringLiteral("lblWeighings"));
    m_tblWeighings = new QTableWidget(0, 4, weighings);
    m_tblWeighings->setObjectName(QStringLiteral("tblWeighings"));
    m_tblWeighings->setAccessibleName(QStringLiteral("Weighings"));
    m_tblWeighings->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Weight"),
                                               QStringLiteral("Gain a Day"),
                                               QStringLiteral("From")});
    m_tblWeighings->verticalHeader()->setVisible(false);
    m_tblWeighings->horizontalHeader()->setStretchLastSection(true);
    m_tblWeighings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblWeighings->setFocusPolicy(Qt::NoFocus);
    m_tblWeighings->setFixedHeight(
        m_tblWeighings->horizontalHeader()->sizeHint().height() +
        ShownWeighings * m_tblWeighings->verticalHeader()->defaultSectionSize() + 4);
    wl->addWidget(m_lblWeighings);
    wl->addWidget(m_tblWeighings);
    outer->addWidget(weighings);

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    auto button = [&](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch();
    m_cmdEdit = button(QStringLiteral("&Edit"), QStringLiteral("cmdEdit"));
    m_cmdSave = button(QStringLiteral("&Save"), QStringLiteral("cmdSave"));
    m_cmdDelete = button(QStringLiteral("&Delete"), QStringLiteral("cmdDelete"));
    m_cmdClose = button(QStringLiteral("&Close"), QStringLiteral("cmdClose"));
    m_cmdCancel = button(QStringLiteral("&Cancel"), QStringLiteral("cmdCancel"));
    buttons->addStretch();

    // Dates open on the date they show; CLR moves on as each field's neighbours expect.
    for (DateBox* d : {m_dob, m_purchaseDate, m_weaningDate, m_soldDate, m_dateDied})
        d->setOpening(DateBox::Opening::BoxDate);
    m_dob->setNextFocus(m_txtBW);
    m_purchaseDate->setNextFocus(m_txtUserField1);
    m_weaningDate->setNextFocus(m_meWeaningWeight);
    m_soldDate->setNextFocus(m_txtSoldPrice);
    EnterChain::link(m_txtTag, m_dob->box());
    EnterChain::link(m_txtBW, m_txtGrade);
    EnterChain::link(m_txtGrade, m_txtPP);
    EnterChain::link(m_txtPP, m_txtColor);

    for (QWidget* w : std::initializer_list<QWidget*>{
             m_txtType, m_txtBreed, m_txtTag, m_txtEID, m_txtBW, m_txtGrade, m_txtColor, m_txtPP,
             m_meWeaningWeight, m_txtUserField1, m_txtUserField2, m_txtDescription, m_txtSoldPrice})
        FocusColour::install(w);
    for (DateBox* d : {m_dob, m_purchaseDate, m_weaningDate, m_soldDate, m_dateDied})
        d->setFocusColoured(true);

    connect(m_cmdEdit, &QPushButton::clicked, this, &frmAllInfo::edit);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmAllInfo::save);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmAllInfo::cancel);
    connect(m_cmdDelete, &QPushButton::clicked, this, &frmAllInfo::deleteAnimal);
    connect(m_cmdClose, &QPushButton::clicked, this, &frmAllInfo::closeWindow);
    connect(m_cmdChangeSire, &QPushButton::clicked, this, &frmAllInfo::changeSire);
    connect(m_cmdChangeDam, &QPushButton::clicked, this, &frmAllInfo::changeDam);
    // Each option acts only when it becomes the chosen one.
    connect(m_optSold, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            soldChosen();
    });
    connect(m_optDied, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            diedChosen();
    });
    connect(m_optResurrect, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            activeChosen();
    });
}

bool frmAllInfo::fillLists()
{
    return fillLookupCombo(m_txtType, Lookups::types()) &&
           fillLookupCombo(m_txtBreed, Lookups::breedsInEntryOrder());
}

void frmAllInfo::setViewingLook()
{
    m_frmmain->setEnabled(false);
    m_fraSire->setEnabled(false);
    m_fraDam->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_txtPasture, m_txtType, m_txtBreed, m_txtTag, m_txtEID, m_txtBW, m_txtGrade,
             m_txtColor, m_txtPP, m_meWeaningWeight, m_txtUserField1, m_txtUserField2,
             m_txtDescription, m_txtSoldPrice})
        setEditableLook(w, false);
    for (DateBox* d : {m_dob, m_purchaseDate, m_weaningDate, m_soldDate, m_dateDied})
        setEditableLook(d, false);
    for (QRadioButton* o : {m_optSold, m_optDied, m_optResurrect})
        o->setEnabled(false);
    m_soldDate->setEnabled(false);
    m_dateDied->setEnabled(false);
    m_txtSoldPrice->setEnabled(false);
    m_cmdChangeSire->setEnabled(false);
    m_cmdChangeDam->setEnabled(false);
    m_cmdEdit->setEnabled(true);
    m_cmdDelete->setEnabled(true);
    m_cmdSave->setEnabled(false);
    m_cmdClose->show();
    m_cmdCancel->hide();
}

bool frmAllInfo::detailcattle()
{
    const qint64 id = AppContext::instance().selectedAnimalId;
    QString error;
    const AnimalDetail::Outcome outcome = AnimalDetail::load(id, &m_record, &error);
    if (outcome == AnimalDetail::Outcome::Missing) {
        MessageService::show(
            QStringLiteral("This animal cannot be shown: it is no longer in the herd, or its "
                           "type, breed or location is missing."),
            DetailTitle, QMessageBox::Ok, MessageService::Warning, this);
        return false;
    }
    if (outcome == AnimalDetail::Outcome::Failed) {
        MessageService::readFailed(error, this);
        return false;
    }
    const AnimalDetail::Record& r = m_record;
    m_txtPasture->setText(r.pastureName);
    TypeChange();
    BreedChange();
    m_txtTag->setText(text(r.tag));
    m_txtEID->setText(text(r.genealogyCode));
    m_dob->setBoxDate(DateForm::fromStored(r.dob));
    m_txtBW->setNumber(weight(r.birthWeight));
    m_txtGrade->setText(text(r.grade));
    m_txtColor->setText(text(r.color));
    m_txtPP->setValue(Money::fromStored(r.purchasePrice));
    m_purchaseDate->setBoxDate(DateForm::fromStored(r.dateAcquired));
    m_weaningDate->setBoxDate(DateForm::fromStored(r.weaningDate));
    m_meWeaningWeight->setNumber(weight(r.weaningWeight));
    m_meyearlingweight->setNumber(weight(r.yearlingWeight));
    m_txtUserField1->setText(text(r.user1));
    m_txtUserField2->setText(text(r.user2));
    m_txtDescription->setPlainText(text(r.description));

    // Status: Died wins over Sold; each choice acts as a user's click would.
    m_soldDate->setBoxDate(DateForm::fromStored(r.soldDate));
    m_txtSoldPrice->setValue(Money::fromStored(r.sellPrice));
    m_dateDied->setBoxDate(DateForm::fromStored(r.dateDied));
    if (r.sold)
        m_optSold->setChecked(true);
    if (r.died)
        m_optDied->setChecked(true);
    m_soldDate->setEnabled(false);
    m_txtSoldPrice->setEnabled(false);
    setEditableLook(m_soldDate, false);
    setEditableLook(m_txtSoldPrice, false);

    m_txtSireId->setText(text(r.sireId));
    m_txtDamid->setText(text(r.damId));
    showWithdrawal();
    // A value longer than its box shows its beginning, not its end.
    for (QLineEdit* box : m_frmmain->findChildren<QLineEdit*>())
        box->setCursorPosition(0);
    showWeighings();
    return true;
}

void frmAllInfo::showWeighings()
{
    QList<Weighings::Entry> entries;
    QString error;
    m_tblWeighings->setRowCount(0);
    if (!Weighings::latest(m_record.animalId, ShownWeighings, &entries, &error)) {
        m_lblWeighings->setText(QStringLiteral("The weighings cannot be read: %1").arg(error));
        return;
    }
    m_lblWeighings->setText(entries.isEmpty()
                                ? QStringLiteral("No weighings recorded.")
                                : QStringLiteral("The last weighings, latest first:"));
    m_tblWeighings->setRowCount(int(entries.size()));
    const QLocale locale;
    for (int i = 0; i < entries.size(); ++i) {
        const Weighings::Entry& e = entries[i];
        auto cell = [&](int column, const QString& text, Qt::Alignment align) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(align | Qt::AlignVCenter);
            m_tblWeighings->setItem(i, column, item);
        };
        cell(0, DateForm::display(e.date), Qt::AlignLeft);
        cell(1, locale.toString(e.weight, 'f', e.weight == std::floor(e.weight) ? 0 : 1),
             Qt::AlignRight);
        cell(2, e.dailyGain ? locale.toString(*e.dailyGain, 'f', 2) : QString(), Qt::AlignRight);
        cell(3, e.source, Qt::AlignLeft);
    }
    m_tblWeighings->resizeColumnsToContents();
}

void frmAllInfo::showWithdrawal()
{
    QDate clear;
    QString error;
    if (!Withdrawal::clearDate(m_record.animalId, Clock::today(), &clear, &error))
        MessageService::readFailed(error, this);
    m_lblWithdrawal->setText(
        clear.isValid() ? QStringLiteral("In withdrawal until %1").arg(DateForm::display(clear))
                        : QString());
    m_lblWithdrawal->setVisible(clear.isValid());
}

void frmAllInfo::MatchSireDam()
{
    const AnimalDetail::ParentLabels sire = AnimalDetail::parentLabels(m_txtSireId->text());
    m_txtSireTag->setText(sire.tag);
    m_txtSireDescription->setText(sire.description);
    const AnimalDetail::ParentLabels dam = AnimalDetail::parentLabels(m_txtDamid->text());
    m_txtDamTag->setText(dam.tag);
    m_txtDamDescription->setText(dam.description);
    // Once for both: the second read fails for the same reason as the first.
    const QString error = !sire.error.isEmpty() ? sire.error : dam.error;
    if (!error.isEmpty())
        MessageService::readFailed(error, this);
}

void frmAllInfo::TypeChange()
{
    const int i = m_txtType->findData(m_record.typeCode);
    if (i >= 0)
        m_txtType->setCurrentIndex(i);
}

void frmAllInfo::BreedChange()
{
    const int i = m_txtBreed->findData(m_record.breed);
    if (i >= 0)
        m_txtBreed->setCurrentIndex(i);
}

void frmAllInfo::soldChosen()
{
    if (m_soldDate->clearButton())
        m_soldDate->clearButton()->setEnabled(true);
    m_soldDate->setEnabled(true);
    setEditableLook(m_soldDate, true);
    m_txtSoldPrice->setEnabled(true);
    setEditableLook(m_txtSoldPrice, true);
    m_dateDied->setEnabled(false);
    setEditableLook(m_dateDied, false);
}

void frmAllInfo::diedChosen()
{
    m_soldDate->clearButton()->setEnabled(false);
    m_soldDate->setEnabled(false);
    setEditableLook(m_soldDate, false);
    m_txtSoldPrice->setEnabled(false);
    setEditableLook(m_txtSoldPrice, false);
    m_dateDied->setEnabled(true);
    setEditableLook(m_dateDied, true);
}

void frmAllInfo::activeChosen()
{
    m_soldDate->clearButton()->setEnabled(false);
    m_soldDate->setEnabled(false);
    setEditableLook(m_soldDate, false);
    m_txtSoldPrice->setEnabled(false);
    setEditableLook(m_txtSoldPrice, false);
    m_dateDied->setEnabled(false);
    setEditableLook(m_dateDied, false);
}

void frmAllInfo::prepareStatusForEdit()
{
    // An active animal's status is changed with Remove Cattle, not here.
    if (m_record.sold) {
        m_fraStatus->setEnabled(true);
        m_soldDate->setEnabled(true);
        setEditableLook(m_soldDate, true);
        m_txtSoldPrice->setEnabled(true);
        setEditableLook(m_txtSoldPrice, true);
    }
    if (m_record.died) {
        m_fraStatus->setEnabled(true);
        m_dateDied->setEnabled(true);
        setEditableLook(m_dateDied, true);
    }
    if (m_record.sold || m_record.died)
        for (QRadioButton* o : {m_optSold, m_optDied, m_optResurrect})
            o->setEnabled(true);
}

void frmAllInfo::ChangeColorWht()
{
    // The location is changed with Relocate Cattle only.
    m_txtPasture->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_txtType, m_txtBreed, m_txtTag, m_txtDescription, m_txtBW, m_txtGrade, m_txtPP,
             m_txtColor, m_txtUserField1, m_txtUserField2, m_meWeaningWeight, m_meyearlingweight,
             m_txtEID})
        setEditableLook(w, true);
    for (DateBox* d : {m_dob, m_purchaseDate, m_weaningDate})
        setEditableLook(d, true);
    m_cmdChangeSire->setEnabled(true);
    m_cmdChangeDam->setEnabled(true);
    TypeChange();
    BreedChange();
}

void frmAllInfo::edit()
{
    m_editing = true;
    m_cmdSave->setEnabled(true);
    m_cmdEdit->setEnabled(false);
    m_cmdDelete->setEnabled(false);
    m_cmdClose->hide();
    m_cmdCancel->show();
    m_frmmain->setEnabled(true);
    m_fraSire->setEnabled(true);
    m_fraDam->setEnabled(true);
    prepareStatusForEdit();
    ChangeColorWht();
    m_txtType->setFocus(Qt::OtherFocusReason);
}

AnimalDetail::Edits frmAllInfo::collectEdits() const
{
    auto date = [](const DateBox* d) {
        return AnimalDetail::DateEntry{d->isPickerShown(), d->picker()->date(), d->box()->text()};
    };
    AnimalDetail::Edits e;
    e.typeId = m_txtType->currentData().toLongLong();
    e.breedId = m_txtBreed->currentData().toLongLong();
    e.tag = m_txtTag->text();
    e.weaningDate = date(m_weaningDate);
    e.purchaseDate = date(m_purchaseDate);
    e.dob = date(m_dob);
    e.birthWeight = m_txtBW->typedText();
    e.weaningWeight = m_meWeaningWeight->typedText();
    e.yearlingWeight = m_meyearlingweight->typedText();
    e.grade = m_txtGrade->text();
    e.purchasePrice = m_txtPP->typedText();
    e.description = m_txtDescription->toPlainText();
    e.color = m_txtColor->text();
    e.user1 = m_txtUserField1->text();
    e.user2 = m_txtUserField2->text();
    e.eid = m_txtEID->text();
    if (m_optResurrect->isChecked())
        e.status = AnimalDetail::Status::ReturnToActive;
    else if (m_optSold->isChecked())
        e.status = AnimalDetail::Status::Sold;
    else if (m_optDied->isChecked())
        e.status = AnimalDetail::Status::Died;
    e.sellPrice = m_txtSoldPrice->typedText();
    e.soldDate = date(m_soldDate);
    e.dateDied = date(m_dateDied);
    e.sireId = m_txtSireId->text();
    e.damId = m_txtDamid->text();
    return e;
}

void frmAllInfo::save()
{
    // A date typed wrong is refused before anything is written.
    const struct {
        DateBox* box;
        const char* caption;
        bool counts;
    } dates[] = {{m_dob, "Date of Birth", true},
                 {m_purchaseDate, "Purchase Date", true},
                 {m_weaningDate, "Weaning Date", true},
                 {m_soldDate, "Sell Date", m_optSold->isChecked()},
                 {m_dateDied, "Date Died", m_optDied->isChecked()}};
    for (const auto& d : dates)
        if (d.counts && !d.box->confirmDate(QString::fromLatin1(d.caption), DetailTitle))
            return;
    QString error;
    switch (AnimalDetail::save(&m_record, collectEdits(), &error)) {
    case AnimalDetail::Outcome::Done:
        // This seat's home screen hears of it when its list closes; other seats at once.
        emit AppContext::instance().notifier().herdSavedHere();
        closeWindow();
        return;
    case AnimalDetail::Outcome::Changed:
        MessageService::show(error, DetailTitle, QMessageBox::Ok, MessageService::Warning, this);
        showStoredForEdit();
        return;
    case AnimalDetail::Outcome::Missing:
        MessageService::show(
            QStringLiteral("This animal is no longer in the herd, so the changes were not saved."),
            DetailTitle, QMessageBox::Ok, MessageService::Warning, this);
        closeWindow();
        return;
    case AnimalDetail::Outcome::Failed:
        // Nothing was written; the entries stay for the user to correct or cancel.
        MessageService::show(
            DbError::failedText(QStringLiteral("The changes were not saved"), error), DetailTitle,
            QMessageBox::Ok, MessageService::Warning, this);
        return;
    }
}

// The animal as stored now, still open for editing: the user makes the
// changes again over what the other seat saved.
void frmAllInfo::showStoredForEdit()
{
    // No status chosen but the stored one.
    m_statusGroup->setExclusive(false);
    for (QRadioButton* o : {m_optSold, m_optDied, m_optResurrect})
        o->setChecked(false);
    m_statusGroup->setExclusive(true);
    setViewingLook();
    if (!detailcattle()) { // gone meanwhile, or unreadable: already told
        closeWindow();
        return;
    }
    MatchSireDam();
    edit();
}

void frmAllInfo::cancel()
{
    m_editing = false;
    closeWindow();
}

void frmAllInfo::deleteAnimal()
{
    m_cmdClose->hide();
    m_cmdCancel->show();
    QString error;
    switch (AnimalDetail::find(m_record.animalId, &error)) {
    case AnimalDetail::Outcome::Done:
    case AnimalDetail::Outcome::Changed: // a save's answer only
        break;
    case AnimalDetail::Outcome::Missing:
        MessageService::show(QStringLiteral("No Record to Delete"), DeleteTitle, QMessageBox::Ok,
                             MessageService::NoIcon, this);
        return;
    case AnimalDetail::Outcome::Failed:
        MessageService::readFailed(error, this);
        return;
    }
    if (!MessageService::askYesNo(QStringLiteral("Are you sure you want to delete this Animal?"),
                                  DeleteTitle, MessageService::Question, this))
        return;
    switch (AnimalDetail::remove(m_record.animalId, &error)) {
    case AnimalDetail::Outcome::Done:
        emit AppContext::instance().notifier().herdSavedHere();
        MessageService::show(QStringLiteral("Animal Deleted"),
                             QStringLiteral("Ranchly - Deleted Animal"), QMessageBox::Ok,
                             MessageService::NoIcon, this);
        closeWindow();
        return;
    case AnimalDetail::Outcome::Missing:
        MessageService::show(QStringLiteral("No Record to Delete"), DeleteTitle, QMessageBox::Ok,
                             MessageService::NoIcon, this);
        return;
    case AnimalDetail::Outcome::Failed:
    case AnimalDetail::Outcome::Changed: // a save's answer only
        MessageService::show(
            DbError::failedText(QStringLiteral("The animal was not deleted"), error), DeleteTitle,
            QMessageBox::Ok, MessageService::Warning, this);
        return;
    }
}

void frmAllInfo::closeWindow()
{
    emit reloadList();
    done(QDialog::Accepted);
}

// Escape behaves as the visible Close or Cancel: the list still reloads.
void frmAllInfo::reject()
{
    closeWindow();
}

void frmAllInfo::changeSire()
{
    const ParentChoice c = frmAddSire::choose(this);
    m_txtSireId->setText(c.id.isNull() ? QString() : c.id.toString());
    m_txtSireTag->setText(c.tag);
    m_txtSireDescription->setText(c.description);
}

void frmAllInfo::changeDam()
{
    const ParentChoice c = frmAddDam::choose(this);
    m_txtDamid->setText(c.id.isNull() ? QString() : c.id.toString());
    m_txtDamTag->setText(c.tag);
    m_txtDamDescription->setText(c.description);
}
