#pragma once

#include "widgets/messageservice.h"

#include <QList>
#include <QStringList>

class CheckedCattleList;
class QWidget;

// Clicks the check box of a list row as the user does.
void clickTick(CheckedCattleList* list, int row);

// The texts of one column, top to bottom.
QStringList columnTexts(const CheckedCattleList* list, int column);

// Messages as "title: text", for comparing a whole exchange at once.
QStringList titledTexts(const QList<MessageService::Shown>& shown);

// The head count ("Total") of a location in the home screen's herd summary,
// or "none" when the location has no row.
QString summaryTotal(const QWidget& home, const QString& location);
