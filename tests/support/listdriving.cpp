/*
 * Drives list widgets as a user would and reads back what they show as plain strings that a test
 * can compare.
 */
#include "listdriving.h"

#include "widgets/checkedcattlelist.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QtTest>

void clickTick(CheckedCattleList* list, int row)
{
    QStyleOptionViewItem opt;
    opt.initFrom(list);
    // The rectangle is in viewport coordinates, so the click goes to the viewport and the row must
    // be scrolled into view.
    opt.rect = list->visualRect(list->model()->index(row, 0));
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

QStringList columnTexts(const CheckedCattleList* list, int column)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->text(r, column);
    return out;
}

QStringList titledTexts(const QList<MessageService::Shown>& shown)
{
    QStringList out;
    for (const auto& m : shown)
        out << m.title + QStringLiteral(": ") + m.text;
    return out;
}

QString summaryTotal(const QWidget& home, const QString& location)
{
    const auto* list = home.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    // A missing list also ends in "none". The match is exact, including case, and the first
    // matching row wins.
    for (int i = 0; list && i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == location)
            return list->topLevelItem(i)->text(6);
    return QStringLiteral("none");
}
