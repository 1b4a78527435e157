/*
 * Shows the farm's contact details in a row of boxes that are locked until Edit is pressed. The
 * constructor builds the window, loads the record and fills the boxes; save gathers the texts by
 * box number and hands them to FarmInfo. setEditing switches the window between viewing and
 * editing, and the enabled Save button is also how reject knows which of the two is on. Box i,
 * Fields[i] and FarmInfo::fields()[i] belong together, so all three must keep the same order.
 */
#include "frmFarmConfig.h"

#include "db/appcontext.h"

#include "widgets/centre.h"
#include "widgets/focuscolour.h"
#include "widgets/limitedtext.h"
#include "widgets/messageservice.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// What differs from box to box: the label with its shortcut letter, and the most characters the
// box takes.
struct Field {
    const char* label;
    int limit;
};

// In box order, which is also the focus order.
const Field Fields[frmFarmConfig::BoxCount] = {
    {"&First Name", 50},
    {"&Last Name", 50},
    {"&Ranch or Farm Name", 50},
    {"A&ddress", 50},
    {"Address &2", 50},
    {"Cit&y", 50},
    {"Sta&te", 2},
    {"&Zip Code", 50},
    {"Tele&phone Number", 50},
    {"Fa&x Number", 50},
    {"&Other Info: (Premise ID, BQA #, etc..)", 50},
};

} // namespace

frmFarmConfig::frmFarmConfig(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFarmConfig"));
    setWindowTitle(QStringLiteral("Farm Configuration"));
    FocusColour::setBackground(this, Colours::Window);

    auto* heading = new QLabel(QStringLiteral("Contact Information:"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont hf = heading->font();
    hf.setPointSize(hf.pointSize() + 4);
    hf.setBold(true);
    heading->setFont(hf);
    auto* note =
        new QLabel(QStringLiteral("(This information is used only for the reports) "), this);
    note->setObjectName(QStringLiteral("lblNote"));

    QVector<QLabel*> labels;
    for (int i = 0; i < BoxCount; ++i) {
        auto* label = new QLabel(QString::fromLatin1(Fields[i].label), this);
        label->setObjectName(QStringLiteral("lblFarm%1").arg(i));
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtFarm%1").arg(i));
        // Each box gets its own limit from the table: 2 for the state, 50 for the others.
        LimitedText::install(box, Fields[i].limit);
        label->setBuddy(box);
        FocusColour::setBase(box, Colours::Window);
        FocusColour::readableWhenDisabled(box);
        FocusColour::install(box);
        // The filter lets the window see Enter before the box does.
        box->installEventFilter(this);
        labels << label;
        m_boxes << box;
    }
    // The state takes two letters, so its box is kept to about three wide ones plus room for the
    // frame.
    m_boxes[6]->setMaximumWidth(m_boxes[6]->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) +
                                16);

    // Ranch name first, then the owner's names side by side, the address
    // lines, city / state / zip on one line, and the numbers.
    auto* grid = new QGridLayout;
    // Each place takes two grid rows, the label above its box: row 4 puts labels in grid row 8 and
    // boxes in grid row 9.
    auto place = [&](int index, int row, int column, int span = 1) {
        grid->addWidget(labels[index], row * 2, column, 1, span);
        grid->addWidget(m_boxes[index], row * 2 + 1, column, 1, span);
    };
    place(2, 0, 0, 3);
    place(0, 1, 0, 1);
    place(1, 1, 1, 2);
    place(3, 2, 0, 3);
    place(4, 3, 0, 3);
    place(5, 4, 0);
    place(6, 4, 1);
    place(7, 4, 2);
    place(8, 5, 0, 3);
    place(9, 6, 0, 3);
    place(10, 7, 0, 3);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(2, 2);

    // The button is a child of the window, which therefore deletes it.
    auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    m_edit = button(QStringLiteral("cmdEdit"), QStringLiteral("&Edit"));
    m_save = button(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    m_close = button(QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    m_cancel = button(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    connect(m_edit, &QPushButton::clicked, this, &frmFarmConfig::edit);
    connect(m_save, &QPushButton::clicked, this, &frmFarmConfig::save);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &frmFarmConfig::cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_edit);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // Tab follows the box numbers, not the places in the grid: First Name comes before the ranch
    // name that stands above it.
    for (int i = 0; i + 1 < BoxCount; ++i)
        setTabOrder(m_boxes[i], m_boxes[i + 1]);
    setTabOrder(m_boxes.last(), m_edit);
    setTabOrder(m_edit, m_save);
    setTabOrder(m_save, m_close);
    setTabOrder(m_close, m_cancel);
    resize(520, 520);

    // Load step.
    QString error;
    // m_loaded must be set before setEditing(false), which reads it to decide whether Edit is
    // enabled. After a failed read Edit stays off, and with it the way to Save.
    m_loaded = FarmInfo::load(&m_record, &error);
    centreWindow(this);
    fillBoxes();
    setEditing(false);
    if (!m_loaded) {
        // Nothing read, so nothing may be saved over the stored row.
        MessageService::readFailed(error, this);
    }
}

void frmFarmConfig::fillBoxes()
{
    // A Null field shows as an empty box; a stored space stays a space.
    for (int i = 0; i < BoxCount; ++i) {
        m_boxes[i]->setText(m_record.values.value(i));
        m_boxes[i]->setCursorPosition(0); // a long value shows its beginning
    }
}

// Edit and Save are never enabled together, and Close and Cancel take turns being visible.
void frmFarmConfig::setEditing(bool editing)
{
    for (QLineEdit* box : m_boxes) {
        box->setEnabled(editing);
        // Gives the boxes the window's colour again when editing ends.
        if (!editing)
            FocusColour::setBase(box, Colours::Window);
    }
    m_edit->setEnabled(!editing && m_loaded);
    m_save->setEnabled(editing);
    m_close->setVisible(!editing);
    m_cancel->setVisible(editing);
}

// The boxes must be enabled first, because a disabled box cannot take the focus.
void frmFarmConfig::edit()
{
    setEditing(true);
    m_boxes[0]->setFocus();
}

void frmFarmConfig::save()
{
    // The row is made on the first save when the table has none.
    QStringList values;
    for (int i = 0; i < BoxCount; ++i) {
        const QString text = m_boxes[i]->text();
        // An empty box is stored as one space, so a state left empty is written as " " and reads
        // back as a space.
        values << (text.isEmpty() ? QStringLiteral(" ") : text);
    }
    QString error;
    // The record is passed by pointer so that a first save can put the new rowid into it; the next
    // save then updates that row instead of adding another.
    if (!FarmInfo::save(&m_record, values, &error)) {
        MessageService::inform(
            QStringLiteral("The farm information could not be saved: %1").arg(error),
            QStringLiteral("Ranchly - Farm Configuration"), MessageService::Warning, this);
        return; // still editing, nothing lost
    }
    MessageService::inform(QStringLiteral("Farm Configuration Saved"),
                           QStringLiteral("Ranchly - Farm Configuration"), MessageService::NoIcon,
                           this);
    setEditing(false);
    // Sent only after a successful save, so listeners can count on the new values being stored.
    emit AppContext::instance().notifier().farmChanged();
}

void frmFarmConfig::cancel()
{
    // The boxes keep what was typed; the stored row is untouched.
    setEditing(false);
}

// Escape comes here. While editing it only ends the edit and the window stays open; a second
// Escape closes it.
void frmFarmConfig::reject()
{
    if (m_save->isEnabled())
        cancel();
    else
        QDialog::reject();
}

bool frmFarmConfig::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // An object that is not a line edit casts to null, which is not in the list and gives -1.
        const int index = m_boxes.indexOf(qobject_cast<QLineEdit*>(watched));
        if (index >= 0 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Enter walks the boxes in their order, then on to Save.
            if (index + 1 < BoxCount)
                m_boxes[index + 1]->setFocus();
            else
                m_save->setFocus();
            // The key is used up here; passed on, Enter could press one of the dialog's buttons.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
