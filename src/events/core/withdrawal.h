#pragma once

#include "db/statements.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Meat withdrawal after treatments. An event type may carry a withdrawal in
// days; an event of such a type gives its animal a clear date, the event's
// date plus the days: the first day the animal may go to slaughter. On a day
// D an animal is in withdrawal when one of its events dated on or before D
// has a clear date after D; the latest such clear date is the one shown.
namespace Withdrawal {

// The most days the event type editor takes.
inline constexpr int MaxDays = 999;

// The clear date of one event: invalid when its type carries no withdrawal.
QDate clearDateOf(const QDate& eventDate, std::optional<int> days);

// The editor's text for the days: empty is none, else a whole number from 0
// to MaxDays. False with the reason for anything else.
bool parseDays(const QString& text, std::optional<int>* days, QString* error);

// One animal still in withdrawal on a day.
struct Animal {
    qint64 animalId = 0;
    QString tag;
    QDate clearDate;
};

// The animal's clear date on `on`: invalid when it is not in withdrawal that
// day. False with the engine's words when the read fails.
bool clearDate(qint64 animalId, const QDate& on, QDate* clear, QString* error = nullptr,
               QSqlDatabase db = QSqlDatabase());

// Those of the animals that are in withdrawal on `on`, in the order given.
bool inWithdrawal(const QList<qint64>& animalIds, const QDate& on, QList<Animal>* out,
                  QString* error = nullptr, QSqlDatabase db = QSqlDatabase());

// The active animals of a location that are in withdrawal on `on`, with
// their clear dates.
bool clearDatesAtLocation(qint64 pastureId, const QDate& on, QHash<qint64, QDate>* out,
                          QString* error = nullptr, QSqlDatabase db = QSqlDatabase());

// Rows of a location's checked list with one more value each: the animal's
// clear date on `on` as stored (ISO text), or Null when it is not in
// withdrawal. The animal's id is the row's value at keyColumn.
RowReader withClearDates(const RowReader& rows, int keyColumn, qint64 pastureId, const QDate& on);
void appendClearDates(QList<QVariantList>* rows, int keyColumn,
                      const QHash<qint64, QDate>& clearDates);

} // namespace Withdrawal
