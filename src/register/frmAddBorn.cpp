/*
 * Builds the dialog that takes a new animal, checks the entries and stores them through
 * AnimalRegister::add. The constructor lays out the widgets, fills the three lists and clears the
 * parents held in AppContext. The sire and dam pickers supply the texts for the labels, while save
 * takes the parent ids from AppContext, so labels and shared ids have to be cleared together.
 * After a save the window stays open with its fields emptied for the next animal; closeWindow ends
 * it and announces the changed herd.
 */
#include "frmAddBorn.h"

#include "db/appcontext.h"
#include "db/dates.h"
#include "db/dberror.h"
#include "frmAddDam.h"
#include "frmAddSire.h"
#include "register/core/animalregister.h"
#include "setup/core/lookups.h"
#include "widgets/centre.h"
#include "widgets/datebox.h"
#include "widgets/datepicker.h"
#include "widgets/elidedlabel.h"
#include "widgets/enterchain.h"
#include "widgets/focuscolour.h"
#include "widgets/limitedtext.h"
#include "widgets/lookupcombo.h"
#include "widgets/messageservice.h"
#include "widgets/numberbox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    // "&" marks the Alt key that reaches the field.
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QLineEdit* textBox(const QString& name, int maxLength, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // A length of 0 or less installs no limit.
    if (maxLength > 0)
        LimitedText::install(box, maxLength);
    return box;
}

QComboBox* dropDown(const QString& name, QWidget* parent)
{
    // Not editable: only an entry of the list can become the choice.
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    combo->setMinimumContentsLength(14);
    return combo;
}

// A long description is cut short with a tooltip, so that it never squeezes
// the Tag column beside it.
QLabel* parentLabel(const QString& name, QWidget* parent, bool elide = false)
{
    QLabel* label = elide ? new ElidedLabel(parent) : new QLabel(parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // A label does not paint its Window colour by itself; without this the read-only colour set
    // below would not show.
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, Colours::ReadOnly);
    label->setPalette(p);
    // Keeps an empty label as tall as a filled one, so the layout does not jump when a parent is
    // chosen.
    label->setMinimumHeight(label->fontMetrics().height() + 6);
    return label;
}

} // namespace

// CustomizeWindowHint with only the title hint leaves the title bar without its usual buttons, so
// the window is left through its own Close button.
frmAddBorn::frmAddBorn(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmAddBorn"));
    setWindowTitle(QStringLiteral("Add Cattle"));
    FocusColour::setBackground(this, Colours::Window);
    buildWindow();
    // Has to follow buildWindow, since the lists go into the combo boxes made there.
    m_loaded = loadLists();

    // Opening: pickers at today, no parents chosen yet.
    m_bornDate->setPickerDate(Clock::today());
    m_purchaseDate->setPickerDate(Clock::today());
    // AppContext is shared and outlives this window. A parent left there by an earlier choice
    // would otherwise be stored with the first animal, although the labels here are empty.
    AppContext::instance().chosenSire.clear();
    AppContext::instance().chosenDam.clear();

    // The size is settled first, because centring depends on it.
    adjustSize();
    centreWindow(this);
}

void frmAddBorn::buildWindow()
{
    auto* outer = new QVBoxLayout(this);
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* title = new QLabel(QStringLiteral("Add Cattle"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.6);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    outer->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    outer->addLayout(grid);
    int row = 0;
    // Places a caption in row r and its field in the row below, which is why row grows by 2 after
    // each band. The buddy is the widget the caption's Alt key reaches; the date fields name their
    // inner text box, as the field itself is a compound widget. A span above 1 stretches caption
    // and field over several columns.
    auto addField = [&](int r, int col, const QString& caption, QWidget* field,
                        QWidget* buddy = nullptr, int span = 1) {
        grid->addWidget(fieldLabel(caption, buddy ? buddy : field, this), r, col, 1, span);
        grid->addWidget(field, r + 1, col, 1, span);
    };

    m_breed = dropDown(QStringLiteral("dcBreed"), this);
    m_type = dropDown(QStringLiteral("dcType"), this);
    m_pasture = dropDown(QStringLiteral("dcPasture"), this);
    addField(row, 0, QStringLiteral("&Breed "), m_breed);
    addField(row, 1, QStringLiteral("&Type of Animal"), m_type);
    addField(row, 2, QStringLiteral("L&ocation"), m_pasture);
    row += 2;

    m_tag = textBox(QStringLiteral("txtTag"), 5, this);
    m_eid = textBox(QStringLiteral("txtEID"), 15, this);
    addField(row, 0, QStringLiteral("Brand or Ear Ta&g # "), m_tag);
    addField(row, 1, QStringLiteral("&EID or Unique ID #"), m_eid);
    row += 2;

    // Weight and price use NumberBox, which save later asks whether the text is a number.
    m_weight = new NumberBox(QStringLiteral("txtWeight"), QStringLiteral("#,##0"), 8, this);
    m_bornDate = new DateBox(QStringLiteral("txtBornDate"), QStringLiteral("dtpickborn"),
                             QStringLiteral("cmdClearBornDate"), this);
    m_bornDate->clearButton()->setToolTip(QStringLiteral("Clear Born Date"));
    m_bornDate->setCaption(QStringLiteral("Date of Birth"));
    m_price = new NumberBox(QStringLiteral("txtPurPrice"), MoneyFormat::Entry, 15, this);
    m_purchaseDate =
        new DateBox(QStringLiteral("txtPurchaseDate"), QStringLiteral("dtpPurchaseDate"),
                    QStringLiteral("cmdClearPurchaseDate"), this);
    m_purchaseDate->clearButton()->setToolTip(QStringLiteral("Clear Purchase Date"));
    m_purchaseDate->setCaption(QStringLiteral("Purchase Date"));
    addField(row, 0, QStringLiteral("Birth &Weight"), m_weight);
    addField(row, 1, QStringLiteral("Date of Bi&rth"), m_bornDate, m_bornDate->box());
    addField(row, 2, QStringLiteral("&Purchase Price"), m_price);
    addField(row, 3, QStringLiteral("P&urchase Date"), m_purchaseDate, m_purchaseDate->box());
    row += 2;

    m_color = textBox(QStringLiteral("txtColor"), 50, this);
    m_grade = textBox(QStringLiteral("txtGrade"), 5, this);
    m_user1 = textBox(QStringLiteral("txtUser1"), 255, this);
    m_user2 = textBox(QStringLiteral("txtUser2"), 255, this);
    addField(row, 0, QStringLiteral("&Color"), m_color);
    addField(row, 1, QStringLiteral("Gr&ade"), m_grade);
    addField(row, 2, QStringLiteral("User Field &1"), m_user1);
    addField(row, 3, QStringLiteral("User Field &2"), m_user2);
    row += 2;

    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("txtDescription"));
    m_description->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_description->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next field instead of being typed into the text.
    m_description->setTabChangesFocus(true);
    // The height follows the font: four lines of text plus a fixed margin.
    m_description->setFixedHeight(m_description->fontMetrics().height() * 4 + 24);
    addField(row, 0, QStringLiteral("&Description"), m_description, nullptr, 4);
    row += 2;

    // Sire and dam blocks.
    auto parentBlock = [this](const QString& caption, const QString& buttonName,
                              const QString& tagName, const QString& descName, QPushButton*& button,
                              QLabel*& tag, QLabel*& desc) {
        // Serves both parents. The button and the two labels are handed back through the reference
        // parameters, which the two calls below bind to the members for sire and dam.
        auto* box = new QGroupBox(this);
        auto* g = new QGridLayout(box);
        button = new QPushButton(caption, box);
        button->setObjectName(buttonName);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field
        // could then open the picker.
        button->setAutoDefault(false);
        tag = parentLabel(tagName, box);
        desc = parentLabel(descName, box, true);
        // The widths are measured with the letter M in the current font, so the columns hold their
        // place while the labels are empty.
        tag->setMinimumWidth(tag->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")));
        desc->setMinimumWidth(desc->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);
        auto* tagHeading = new QLabel(QStringLiteral("Tag #"), box);
        auto* descHeading = new QLabel(QStringLiteral("Description"), box);
        tagHeading->setBuddy(button);
        // Both blocks carry the same headings, so the caption goes into the accessible name to let
        // a screen reader tell the sire's tag from the dam's.
        tag->setAccessibleName(caption + QStringLiteral(" Tag #"));
        desc->setAccessibleName(caption + QStringLiteral(" Description"));
        g->addWidget(button, 0, 0, 1, 2, Qt::AlignLeft);
        g->addWidget(tagHeading, 1, 0);
        g->addWidget(descHeading, 1, 1);
        g->addWidget(tag, 2, 0);
        g->addWidget(desc, 2, 1);
        g->setColumnStretch(1, 1);
        return box;
    };
    auto* parents = new QHBoxLayout;
    parents->addWidget(parentBlock(QStringLiteral("Select Sire"), QStringLiteral("cmdChangeSire"),
                                   QStringLiteral("lblSireTagid"),
                                   QStringLiteral("lblSireDescription"), m_changeSire, m_sireTag,
                                   m_sireDescription));
    parents->addWidget(parentBlock(
        QStringLiteral("Select Dam"), QStringLiteral("cmdChangeDam"), QStringLiteral("lblDamTagid"),
        QStringLiteral("lblDamDescription"), m_changeDam, m_damTag, m_damDescription));
    outer->addLayout(parents);

    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_save->setObjectName(QStringLiteral("ssSave"));
    m_close = new QPushButton(QStringLiteral("C&lose"), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton* b : {m_save, m_close}) {
        // Enter moves along the chain; it never presses a button by default.
        b->setAutoDefault(false);
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMM")));
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addSpacing(24);
    buttons->addWidget(m_close);
    buttons->addStretch();
    outer->addLayout(buttons);

    // Focus colours: not on the EID, the price or the purchase-date picker.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_breed, m_type, m_pasture, m_tag, m_weight, m_color,
                                         m_grade, m_description, m_user1, m_user2})
        FocusColour::install(w);
    // The birth date is not in the list above: DateBox has its own switch for the colours.
    m_bornDate->setFocusColoured(true);

    // Enter chain. The weight box keeps Enter; the description takes it as a new line.
    EnterChain::chain({m_breed, m_type, m_pasture, m_tag, m_weight});
    EnterChain::chain({m_color, m_grade, m_description});
    // This chain ends at the breed list, where the first one starts, so Enter leads from the last
    // user field back to the top.
    EnterChain::chain({m_user1, m_user2, m_breed});
    EnterChain::link(m_price, m_purchaseDate->box());
    m_bornDate->setNextFocus(m_color);           // Enter in the picker and CLR
    m_purchaseDate->setNextFocus(m_description); // CLR

    connect(m_changeSire, &QPushButton::clicked, this, &frmAddBorn::selectSire);
    connect(m_changeDam, &QPushButton::clicked, this, &frmAddBorn::selectDam);
    connect(m_save, &QPushButton::clicked, this, &frmAddBorn::save);
    connect(m_close, &QPushButton::clicked, this, &frmAddBorn::closeWindow);
}

// Stops at the first list that fails, so the ones after it stay unfilled; true means that all
// three were filled.
bool frmAddBorn::loadLists()
{
    // Saving from a window whose lists did not load would store a wrong animal.
    return fillLookupCombo(m_breed, Lookups::breeds()) &&
           fillLookupCombo(m_type, Lookups::types()) &&
           fillLookupCombo(m_pasture, Lookups::locations());
}

void frmAddBorn::selectSire()
{
    // Only the texts are used here. The id that gets stored is read from AppContext::chosenSire in
    // save, so changing these labels alone does not change the parent.
    const ParentChoice sire = frmAddSire::choose(this);
    m_sireTag->setText(sire.tag);
    m_sireDescription->setText(sire.description);
}

void frmAddBorn::selectDam()
{
    // The same split as for the sire: the texts go to the labels, and save takes the id from
    // AppContext::chosenDam.
    const ParentChoice dam = frmAddDam::choose(this);
    m_damTag->setText(dam.tag);
    m_damDescription->setText(dam.description);
}

// On a text that is no number it shows the box's own reason, puts the focus in that box and
// returns false, which makes save stop.
bool frmAddBorn::checkNumber(NumberBox* box, const QString& caption)
{
    QString why;
    if (box->isValid(&why))
        return true;
    MessageService::inform(QStringLiteral("The %1 must be a number: %2.").arg(caption, why),
                           QStringLiteral("Ranchly - %1").arg(caption), MessageService::Warning,
                           this);
    box->setFocus();
    return false;
}

// The checks come first, and the first one that fails ends the save with nothing stored and the
// entries still in place. Then the entries are copied into a NewAnimal and inserted. Only after
// the insert succeeds are the other windows told and the form emptied.
void frmAddBorn::save()
{
    // The index is -1 while nothing is chosen, and also when the list is empty, so an animal
    // cannot be stored without a breed. Type and location are checked in the same way.
    if (m_breed->currentIndex() < 0) {
        MessageService::inform(QStringLiteral("You Must Pick a Breed."),
                               QStringLiteral("Ranchly - Breed"), MessageService::NoIcon, this);
        m_breed->setFocus();
        return;
    }
    if (m_type->currentIndex() < 0) {
        MessageService::inform(QStringLiteral("You Must Pick a Type."),
                               QStringLiteral("Ranchly - Type"), MessageService::NoIcon, this);
        m_type->setFocus();
        return;
    }
    if (m_pasture->currentIndex() < 0) {
        MessageService::inform(QStringLiteral("You Must Pick a Location"),
                               QStringLiteral("Ranchly - Location"), MessageService::NoIcon, this);
        m_pasture->setFocus();
        return;
    }
    // Text that is not a number would otherwise be stored as nothing, silently.
    if (!checkNumber(m_weight, QStringLiteral("Birth Weight")) ||
        !checkNumber(m_price, QStringLiteral("Purchase Price")))
        return;
    // A date typed wrong is never stored as another date.
    if (!m_bornDate->confirmDate(QStringLiteral("Date of Birth"),
                                 QStringLiteral("Ranchly - Date of Birth")) ||
        !m_purchaseDate->confirmDate(QStringLiteral("Purchase Date"),
                                     QStringLiteral("Ranchly - Purchase Date")))
        return;

    AnimalRegister::NewAnimal animal;
    // The entry's data holds the id to store; its text is only for the user.
    animal.breed = m_breed->currentData().toLongLong();
    animal.typeCode = m_type->currentData().toLongLong();
    animal.pastureId = m_pasture->currentData().toLongLong();
    animal.tag = m_tag->text();
    animal.birthWeight = m_weight->number();
    // The pickers were set to today when the window opened. Without this test, a date field the
    // user never touched would store today's date.
    if (m_bornDate->isPickerShown())
        animal.dob = m_bornDate->date();
    if (m_purchaseDate->isPickerShown())
        animal.dateAcquired = m_purchaseDate->date();
    animal.purchasePrice = m_price->value();
    animal.color = m_color->text();
    animal.grade = m_grade->text();
    animal.description = m_description->toPlainText();
    animal.user1 = m_user1->text();
    animal.user2 = m_user2->text();
    animal.eid = m_eid->text();
    // The parent ids come from the shared context, not from the labels. Without a chosen id the
    // field stays 0, which add leaves out of the INSERT.
    const AppContext& app = AppContext::instance();
    if (app.chosenSire.hasId())
        animal.sireId = app.chosenSire.id.toLongLong();
    if (app.chosenDam.hasId())
        animal.damId = app.chosenDam.id.toLongLong();
    QString error;
    if (!AnimalRegister::add(animal, nullptr, &error)) {
        // Saying "Saved Animal" here would report a lost animal as stored.
        MessageService::inform(
            DbError::failedText(QStringLiteral("The animal was not saved"), error),
            QStringLiteral("Ranchly - Add Cattle"), MessageService::Critical, this);
        // Returns before the form is cleared, so the entries and the chosen parents remain for
        // another try.
        return;
    }
    // The home screen counts it when the window closes; other seats at once.
    emit AppContext::instance().notifier().herdSavedHere();

    MessageService::inform(QStringLiteral("Saved Animal"), QStringLiteral("Animal Saved"),
                           MessageService::NoIcon, this);
    ClearForm();
    // ClearForm empties only the labels. If the shared ids stayed, the next animal would be stored
    // with parents the window no longer shows.
    AppContext::instance().chosenSire.clear();
    AppContext::instance().chosenDam.clear();
}

// Breed, type and location are left as chosen, so several animals of one kind can be entered in a
// row without picking them again. The parents held in AppContext are not touched here; the caller
// clears them.
void frmAddBorn::ClearForm()
{
    m_weight->clear();
    m_bornDate->clear();
    m_color->clear();
    m_grade->clear();
    m_user1->clear();
    m_user2->clear();
    m_price->clear();
    m_purchaseDate->clear();
    m_description->clear();
    m_sireTag->clear();
    m_sireDescription->clear();
    m_damTag->clear();
    m_damDescription->clear();
    m_tag->clear();
    m_eid->clear();
}

void frmAddBorn::closeWindow()
{
    // Closes the dialog before the signal goes out, so whatever listens to herdChanged runs with
    // the window already hidden. The signal is sent whether or not an animal was saved.
    done(QDialog::Accepted);
    emit AppContext::instance().notifier().herdChanged();
}

// QDialog calls this for Escape and also from its close event, so the empty body keeps the window
// open in both cases. closeWindow is not affected, because it goes through done instead.
void frmAddBorn::reject()
{
    // Escape does not leave the window; Close does.
}
