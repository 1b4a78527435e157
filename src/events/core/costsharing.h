#pragma once

#include "db/money.h"

#include <QString>
#include <optional>

// How a cost entered for a piece of herd work is charged to the animals it
// was done to: the same amount to each ("Per Animal") or one total shared out
// among them ("Split Cost"). Work Cattle uses it when it adds event rows and
// Edit Events when it changes the cost of existing rows; both windows show
// the same two read-only boxes ("Per Animal", "Total Cost") and store the
// same amounts. No SQL here.
namespace CostSharing {

enum class Mode { PerAnimal, SplitCost };

// Display patterns of the two read-only boxes.
inline const QString PerAnimalAmountFormat = QStringLiteral(" #,##0.00"); // Per Animal box
inline const QString PerAnimalTotalFormat = QStringLiteral("  #,##0.00"); // Total Cost box
inline const QString SplitShareFormat = QStringLiteral("$  #,##0.00");    // Per Animal box
inline const QString SplitTotalFormat = QStringLiteral("$ #,##0.00");     // Total Cost box

// The amount in a cost box: the empty text gives 0; text that is not an
// amount (two points, letters, more than Money holds) gives nothing, and
// *error says why in words for the user.
std::optional<Money> enteredAmount(const QString& costText, QString* error = nullptr);

// The share of each animal: total / count rounded to cents, halves away from
// zero. The remainder is not handed out (100.00 among 3 gives 33.33 each).
// A count below 1 gives 0.
Money share(Money total, qint64 count);

// amount x count, rounded to cents; nothing when the product does not fit in Money.
std::optional<Money> total(Money amount, qint64 count);

// What the two boxes do when one of the options is chosen.
struct Boxes {
    enum Action {
        Show,  // show perAnimal and totalCost
        Keep,  // leave both boxes as they are (Split Cost with total <= 0 or nothing ticked)
        Empty, // empty both boxes (the cost text is not an amount)
    };
    Action action = Keep;
    QString perAnimal;     // the "Per Animal" box
    QString totalCost;     // the "Total Cost" box
    Money perAnimalAmount; // the window keeps it: the total (Per Animal) or the share (Split)
};

// The boxes for the chosen mode, the cost box's text and the ticked count.
// Per Animal: the amount (" #,##0.00") and amount x count ("  #,##0.00"),
// also when either is 0. Split Cost: the share ("$  #,##0.00") and the total
// ("$ #,##0.00"), only when the total is above 0 and a row is ticked.
Boxes boxes(Mode mode, const QString& costText, qint64 checkedCount);

// The cost each row of a batch carries, worked out afresh at Apply/Save from
// the cost box and the ticked count, whatever the boxes show.
struct RowCost {
    bool ok = true;            // false: the cost text is not an amount (nothing may be written)
    std::optional<Money> cost; // nothing: the rows get no cost at all (empty cost box)
    QString error;             // why, when !ok
};
// Empty text: no cost. Per Animal: the entered amount. Split Cost: the share
// of the ticked count (0 when nothing is ticked).
RowCost rowCost(const QString& costText, Mode mode, qint64 checkedCount);

} // namespace CostSharing
