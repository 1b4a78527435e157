/*
 * Builds the dialog in which ticking one row picks a parent, and hands the result back through a
 * ParentChoice held by reference. A subclass starts from the constructor, fills the list and ends
 * with finishLoad, which records the outcome and places the window. From then on a tick accepts
 * the dialog, while reject leaves an empty choice.
 */
#include "parentpicker.h"

#include "widgets/centre.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/focuscolour.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ParentPicker::ParentPicker(const QString& objectName, const QString& listName, ParentChoice& choice,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_choice(choice)
{
    setObjectName(objectName);
    FocusColour::setBackground(this, Colours::Window);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("fraList"));
    panel->setFrameShape(QFrame::StyledPanel);
    FocusColour::setBackground(panel, Colours::ListPanel);
    auto* panelLayout = new QVBoxLayout(panel);
    m_list = new CheckedCattleList(listName, panel);
    m_list->setAccessibleName(windowTitle());
    panelLayout->addWidget(m_list);
    m_extras = new QVBoxLayout;
    panelLayout->addLayout(m_extras);
    layout->addWidget(panel);

    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Otherwise Enter pressed in the list could press this button, as dialogs do with auto-default
    // buttons.
    m_cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &ParentPicker::reject);
    connect(m_list, &CheckedCattleList::tickChanged, this, &ParentPicker::rowTicked);
}

void ParentPicker::finishLoad(bool loaded)
{
    m_loaded = loaded;
    // The size is settled before centring, since the centred position depends on it.
    adjustSize();
    centreWindow(this);
}

void ParentPicker::rowTicked(int row, bool ticked)
{
    // Unticking a row leaves the choice as it was and the dialog open.
    if (!ticked)
        return;
    // Columns: "Tag", "Id", "Description", ...
    m_choice.tag = m_list->text(row, 0);
    m_choice.id = m_list->key(row);
    m_choice.description = m_list->text(row, 2);
    accept();
}

void ParentPicker::reject()
{
    // Escape also arrives here, so it empties the choice just as the button does.
    m_choice.clear();
    QDialog::reject();
}
