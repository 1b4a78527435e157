#include "herdlistparts.h"

#include "widgets/focuscolour.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace HerdListParts {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("lblHeading"));
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 1.8);
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void setUpChoiceBox(QComboBox* box)
{
    box->setEditable(false);
    box->setMinimumContentsLength(24);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FocusColour::install(box);
}

QList<ListColumn> cattleColumns(const CheckedCattleList* list)
{
    return {{QStringLiteral("Tag")},
            {QStringLiteral("Type")},
            {QStringLiteral("Breed")},
            {QStringLiteral("Description"), ListColumn::Text, list->twips(2400)},
            {QStringLiteral("Color")},
            {QStringLiteral("AnimalID"), ListColumn::Number}};
}

ListColumn withdrawalColumn()
{
    ListColumn c{QStringLiteral("Withdrawal Until"), ListColumn::Date};
    c.marker = QStringLiteral("In withdrawal until %1");
    return c;
}

QWidget* listPanel(CheckedCattleList* list, QPushButton* selectAll, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    FocusColour::setBackground(panel, Colours::ListPanel);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(list, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(selectAll);
    row->addStretch(1);
    layout->addLayout(row);
    selectAll->setAutoDefault(false);
    return panel;
}

void tabChain(std::initializer_list<QWidget*> controls)
{
    QWidget* previous = nullptr;
    for (QWidget* w : controls) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace HerdListParts
