/*
 * Runs a window that lists the rows of one lookup table and lets the user add, edit and delete
 * them. reload reads the rows into m_rows and the grid, rowChanged copies the current grid row
 * into the boxes, and save or remove writes to the database and reloads. setState decides which
 * controls work in each state, while m_mode remembers whether Save should add or change. After a
 * reload the order is setState, then showCurrentRow: the first looks at the grid's rows, and the
 * second puts back colours that losing the focus may have changed.
 */
#include "lookupeditor.h"

#include "db/dberror.h"
#include "widgets/centre.h"
#include "widgets/focuscolour.h"
#include "widgets/limitedtext.h"
#include "widgets/messageservice.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The colour of a box that has the focus.
const QColor EditFocus(192, 255, 255);
// The colour of a box that was left with text in it.
const QColor Filled(255, 192, 128);
const QString UpdateTitle = QStringLiteral("Database Update");
} // namespace

LookupEditor::LookupEditor(const LookupTable& table, const Texts& texts, QWidget* parent)
    : QDialog(parent), m_table(table), m_texts(texts)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.windowTitle);
    FocusColour::setBackground(this, Colours::Window);

    m_title = new QLabel(texts.title, this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    QFont tf = m_title->font();
    tf.setPointSize(tf.pointSize() + 4);
    tf.setBold(true);
    m_title->setFont(tf);
    m_title->setAlignment(Qt::AlignCenter);

    // The extra label alone decides whether the third column and its box exist; m_extra stays null
    // without it, and the other methods test for that.
    const bool withExtra = !texts.extraLabel.isEmpty();
    m_grid = new QTableWidget(0, withExtra ? 3 : 2, this);
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    m_grid->setAccessibleName(texts.windowTitle);
    m_grid->setHorizontalHeaderLabels(
        withExtra ? QStringList{texts.nameHeader, texts.descHeader, texts.extraHeader}
                  : QStringList{texts.nameHeader, texts.descHeader});
    // Cells are not edited in place; changes go through the boxes and Save.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_grid->setColumnWidth(0, 200);
    if (withExtra) {
        // The description takes the room; the number keeps to its heading's width.
        m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    } else {
        m_grid->horizontalHeader()->setStretchLastSection(true);
    }
    m_grid->setWordWrap(false);
    FocusColour::setBase(m_grid, Colours::ListPanel);
    // Also follows the arrow keys, not just clicks, since it reacts to the current cell.
    connect(m_grid, &QTableWidget::currentCellChanged, this, &LookupEditor::rowChanged);

    auto* nameLabel = new QLabel(texts.nameLabel, this);
    nameLabel->setObjectName(QStringLiteral("lblName"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtName"));
    LimitedText::install(m_name, 30);
    nameLabel->setBuddy(m_name);

    auto* descLabel = new QLabel(texts.descLabel, this);
    descLabel->setObjectName(QStringLiteral("lblDescription"));
    // One of m_descText and m_descLine is made, and m_desc points to it. Code that needs the text
    // goes through descText and setDescText; the rest can use m_desc.
    if (texts.multiLineDesc) {
        m_descText = new QPlainTextEdit(this);
        m_descText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab leaves the box instead of being typed into the text.
        m_descText->setTabChangesFocus(true);
        // Room for four lines of text plus the frame.
        m_descText->setFixedHeight(m_descText->fontMetrics().lineSpacing() * 4 + 12);
        // A plain text box has no length limit of its own.
        LimitedText::install(m_descText, m_texts.descLimit);
        m_desc = m_descText;
    } else {
        m_descLine = new QLineEdit(this);
        LimitedText::install(m_descLine, texts.descLimit);
        m_desc = m_descLine;
    }
    m_desc->setObjectName(QStringLiteral("txtDescription"));
    FocusColour::readableWhenDisabled(m_name);
    FocusColour::readableWhenDisabled(m_desc);
    descLabel->setBuddy(m_desc);
    // eventFilter colours these boxes on focus changes and handles Enter in them.
    for (QWidget* box : {static_cast<QWidget*>(m_name), m_desc})
        box->installEventFilter(this);
    QLabel* extraLabel = nullptr;
    if (withExtra) {
        extraLabel = new QLabel(texts.extraLabel, this);
        extraLabel->setObjectName(QStringLiteral("lblExtra"));
        m_extra = new QLineEdit(this);
        m_extra->setObjectName(texts.extraObjectName);
        // Digits only, typed or pasted: a box that holds nothing else needs no message.
        m_extra->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(texts.extraDigits)), m_extra));
        m_extra->setMaxLength(texts.extraDigits);
        // Wide enough for four digits more than the limit: with a limit of 3 that is seven zeros
        // plus 16 pixels.
        m_extra->setMaximumWidth(m_extra->fontMetrics().horizontalAdvance(QLatin1Char('0')) *
                                     (texts.extraDigits + 4) +
                                 16);
        FocusColour::readableWhenDisabled(m_extra);
        extraLabel->setBuddy(m_extra);
        m_extra->installEventFilter(this);
    }

    auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    m_add = button(QStringLiteral("cmdAdd"), QStringLiteral("&Add"));
    m_edit = button(QStringLiteral("cmdEdit"), QStringLiteral("&Edit"));
    m_delete = button(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"));
    m_save = button(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    m_close = button(QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    m_cancel = button(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    connect(m_add, &QPushButton::clicked, this, &LookupEditor::add);
    connect(m_edit, &QPushButton::clicked, this, &LookupEditor::edit);
    connect(m_delete, &QPushButton::clicked, this, &LookupEditor::remove);
    connect(m_save, &QPushButton::clicked, this, &LookupEditor::save);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &LookupEditor::cancel);

    auto* boxes = new QGridLayout;
    boxes->addWidget(nameLabel, 0, 0);
    boxes->addWidget(m_name, 0, 1);
    boxes->addWidget(descLabel, 1, 0, Qt::AlignTop);
    boxes->addWidget(m_desc, 1, 1);
    if (m_extra) {
        boxes->addWidget(extraLabel, 2, 0);
        boxes->addWidget(m_extra, 2, 1, Qt::AlignLeft);
    }
    boxes->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_add, m_edit, m_delete, m_save})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_grid, 1);
    layout->addLayout(boxes);
    layout->addLayout(buttons);

    // Tab runs from the grid through the boxes to Add; the extra box is linked in only when it
    // exists.
    setTabOrder(m_grid, m_name);
    setTabOrder(m_name, m_desc);
    if (m_extra) {
        setTabOrder(m_desc, m_extra);
        setTabOrder(m_extra, m_add);
    } else {
        setTabOrder(m_desc, m_add);
    }
    resize(620, 460);

    // Load step.
    const bool loaded = reload(0);
    centreWindow(this);
    setState(State::Browse);
    showCurrentRow();
    // Must follow setState, which has just enabled Add. A failed read also leaves the grid empty,
    // so Edit and Delete are off and only Close remains.
    if (!loaded)
        m_add->setEnabled(false); // a list that could not be read is not added to
}

// Reads the list again and makes row current the chosen one, or the last row if the list has
// become shorter. It does not fill the boxes; callers follow it with showCurrentRow.
bool LookupEditor::reload(int current)
{
    const LookupList list = Lookups::list(m_table);
    m_rows = list.rows;
    // With four rows left, a wish for row 4 becomes row 3; an empty list gives -1.
    m_current = m_rows.isEmpty() ? -1 : std::min(current, int(m_rows.size()) - 1);
    fillGrid();
    if (!list.ok)
        MessageService::readFailed(list.error, this);
    return list.ok;
}

void LookupEditor::fillGrid()
{
    // Without the block, resizing the grid or setting its current cell could call rowChanged in
    // the middle of the fill, when m_current must still hold the wanted row and items may be
    // missing.
    const QSignalBlocker block(m_grid);
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem(m_rows[r].name));
        m_grid->setItem(r, 1, new QTableWidgetItem(m_rows[r].description));
        if (m_extra) {
            // A null extra shows as an empty cell, so it can be told from a stored 0, which shows
            // as "0".
            auto* extra = new QTableWidgetItem(m_rows[r].extra.isNull()
                                                   ? QString()
                                                   : QString::number(m_rows[r].extra.toLongLong()));
            extra->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, 2, extra);
        }
    }
    if (m_current >= 0)
        m_grid->setCurrentCell(m_current, 0);
}

// Called by the grid when the current cell changes, and directly by showCurrentRow. The texts come
// from the grid's cells, so the boxes show what the list shows.
void LookupEditor::rowChanged()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    m_current = row;
    m_name->setText(m_grid->item(row, 0)->text());
    setDescText(m_grid->item(row, 1)->text());
    if (m_extra)
        m_extra->setText(m_grid->item(row, 2)->text());
}

// Fills the boxes and clears the focus colours. Disabling a box that has the focus makes it lose
// it, and eventFilter may then paint it as filled, so this has to run after setState.
void LookupEditor::showCurrentRow()
{
    rowChanged();
    colourBox(m_name, Colours::Window);
    colourBox(m_desc, Colours::Window);
    if (m_extra)
        colourBox(m_extra, Colours::Window);
}

QString LookupEditor::descText() const
{
    return m_descText ? m_descText->toPlainText() : m_descLine->text();
}

void LookupEditor::setDescText(const QString& text)
{
    if (m_descText)
        m_descText->setPlainText(text);
    else
        m_descLine->setText(text);
}

// An empty box gives a null of integer type, which is stored as Null and not as 0; "007" gives 7.
QVariant LookupEditor::extraValue() const
{
    if (!m_extra || m_extra->text().isEmpty())
        return QVariant(QMetaType(QMetaType::LongLong));
    return m_extra->text().toLongLong();
}

void LookupEditor::colourBox(QWidget* box, const QColor& colour)
{
    FocusColour::setBase(box, colour);
}

// While adding or editing, the grid is disabled so that the current row cannot change under the
// text being typed. AskingDelete is neither browsing nor editing, so the boxes and the action
// buttons are all off.
void LookupEditor::setState(State state)
{
    const bool browse = state == State::Browse;
    const bool editing = state == State::Adding || state == State::Editing;
    // Taken from the grid, so the grid must be filled before this is called.
    const bool hasRow = m_grid->rowCount() > 0 && m_grid->currentRow() >= 0;
    m_grid->setEnabled(browse);
    m_name->setEnabled(editing);
    m_desc->setEnabled(editing);
    if (m_extra)
        m_extra->setEnabled(editing);
    m_add->setEnabled(browse);
    // Nothing to edit or delete in an empty list.
    m_edit->setEnabled(browse && hasRow);
    m_delete->setEnabled(browse && hasRow);
    m_save->setEnabled(editing);
    m_close->setVisible(browse);
    m_cancel->setVisible(!browse);
}

// m_current keeps pointing to the row shown before, so cancel can bring that row back.
void LookupEditor::add()
{
    // The boxes must be enabled before the focus can go to the name.
    setState(State::Adding);
    m_name->clear();
    setDescText(QString());
    if (m_extra)
        m_extra->clear();
    m_name->setFocus();
    // save compares this text to choose between adding and changing; an empty mode tells reject
    // that nothing is being edited.
    m_mode = QStringLiteral("Add");
}

void LookupEditor::edit()
{
    setState(State::Editing);
    m_name->setFocus();
    m_mode = QStringLiteral("Edit");
}

// The row's texts are copied from the grid again, which replaces what was typed.
void LookupEditor::cancel()
{
    m_mode.clear();
    setState(State::Browse);
    showCurrentRow();
}

void LookupEditor::reject()
{
    // Escape while adding or editing cancels the edit; otherwise it closes.
    if (!m_mode.isEmpty())
        cancel();
    else
        QDialog::reject();
}

// Both texts must be there before anything is written; the first empty box gets a message and the
// focus, and the window stays in its mode. Only emptiness is tested, so a single space passes.
void LookupEditor::save()
{
    if (m_name->text().isEmpty()) {
        MessageService::inform(m_texts.emptyName, QStringLiteral("Ranchly"), MessageService::NoIcon,
                               this);
        m_name->setFocus();
        return;
    }
    if (descText().isEmpty()) {
        MessageService::inform(m_texts.emptyDesc, QStringLiteral("Ranchly"), MessageService::NoIcon,
                               this);
        m_desc->setFocus();
        return;
    }
    QString error;
    const bool adding = m_mode == QLatin1String("Add");
    // Without a current row there is no id to change, so the text is added as a new row; this also
    // keeps m_rows from being read at -1.
    const bool saved =
        adding || m_current < 0
            ? Lookups::add(m_table, m_name->text(), descText(), nullptr, &error, extraValue())
            : Lookups::change(m_table, m_rows[m_current].id, m_name->text(), descText(), &error,
                              extraValue());
    if (!saved) {
        MessageService::inform(
            DbError::failedText(QStringLiteral("The record could not be saved"), error),
            UpdateTitle, MessageService::Warning, this);
        return; // the typed text stays for another try
    }
    MessageService::inform(QStringLiteral("Record Updated"), UpdateTitle, MessageService::NoIcon,
                           this);
    // Reads the list again because a new name may change the order. The first row becomes the
    // current one, wherever the saved row now stands.
    reload(0);
    m_mode.clear();
    setState(State::Browse);
    showCurrentRow();
}

void LookupEditor::remove()
{
    // Turns the other controls off while the question is open.
    setState(State::AskingDelete);
    if (MessageService::askYesNo(m_texts.deleteQuestion, UpdateTitle, MessageService::Question,
                                 this)) {
        // m_rows and the grid have the same order, so the grid's row number finds the id.
        const QVariant id = m_current >= 0 ? QVariant(m_rows[m_current].id) : QVariant();
        QString error;
        // The check comes before the delete because Lookups::remove does not ask whether the row
        // is in use.
        switch (checkInUse(m_table, id, &error)) {
        case InUse::Yes:
            MessageService::inform(m_texts.inUse, UpdateTitle, MessageService::NoIcon, this);
            break;
        case InUse::No:
            if (Lookups::remove(m_table, id.toLongLong(), &error))
                MessageService::inform(m_texts.deleted, m_texts.deletedTitle,
                                       MessageService::NoIcon, this);
            else
                MessageService::inform(
                    DbError::failedText(QStringLiteral("The record could not be deleted"), error),
                    UpdateTitle, MessageService::Warning, this);
            break;
        case InUse::Failed:
            // Without an answer to "in use?" nothing is deleted.
            MessageService::inform(
                DbError::failedText(QStringLiteral("The record could not be deleted"), error),
                UpdateTitle, MessageService::Warning, this);
            break;
        }
        // Runs after each outcome once the user has said yes. The row number is kept: deleting row
        // 1 of three selects the row that moved up into its place, and deleting the last one
        // selects the new last.
        reload(m_current);
    }
    setState(State::Browse);
    showCurrentRow();
}

bool LookupEditor::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QWidget*>(watched);
    // m_extra is null in windows without the extra box, so box is tested too; otherwise two nulls
    // would match.
    if (box && box == m_extra) {
        if (event->type() == QEvent::FocusIn)
            colourBox(box, EditFocus);
        else if (event->type() == QEvent::FocusOut)
            colourBox(box, m_extra->text().isEmpty() ? Colours::Window : Filled);
        // Focus events are passed on, so the box still does its own work; here the filter only
        // changes the colour.
        return QDialog::eventFilter(watched, event);
    }
    if (box != m_name && box != m_desc)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        colourBox(box, EditFocus);
        break;
    case QEvent::FocusOut: {
        // The name is read from its own box, but the description goes through descText because its
        // box can be of either kind.
        const bool empty = box == m_name ? m_name->text().isEmpty() : descText().isEmpty();
        colourBox(box, empty ? Colours::Window : Filled);
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            break;
        if (box == m_name) {
            m_desc->setFocus();
            return true;
        }
        // Moves the focus to Save without saving; a second Enter then presses the button.
        if (m_texts.enterInDescToSave) {
            m_save->setFocus();
            return true;
        }
        // A one-line description box takes Enter without effect; the
        // several-line box starts a new line.
        return m_descLine != nullptr;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void LookupEditor::keyPressEvent(QKeyEvent* event)
{
    // No button is the window's default: Enter on the grid or a box presses
    // nothing. A button with the focus still takes Enter itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepted here and not passed to QDialog, whose own handling of Enter would look for a
        // default button to press.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
