/*
 * Turns a cost text and a count of ticked animals into the amounts shown and the amount stored per
 * row. boxes() and rowCost() both parse through enteredAmount() and divide through share(), so the
 * split amount shown and the one stored agree. Nothing is kept between calls.
 */
#include "costsharing.h"

#include <limits>

namespace CostSharing {

std::optional<Money> enteredAmount(const QString& costText, QString* error)
{
    if (costText.trimmed().isEmpty())
        return Money();
    return Money::parse(costText, error);
}

Money share(Money total, qint64 count)
{
    if (count < 1)
        return Money();
    return total.dividedBy(count);
}

std::optional<Money> total(Money amount, qint64 count)
{
    qint64 units = 0;
    // The builtin returns true when the product does not fit in 64 bits, so units is used only
    // after this test.
    if (__builtin_mul_overflow(amount.units(), count, &units))
        return std::nullopt;
    // Rounding to cents moves at most 50 units; keep clear of the edge.
    if (units > std::numeric_limits<qint64>::max() - 100 ||
        units < std::numeric_limits<qint64>::min() + 100)
        return std::nullopt;
    return Money::fromUnits(units).roundedToCents();
}

Boxes boxes(Mode mode, const QString& costText, qint64 checkedCount)
{
    Boxes d;
    const std::optional<Money> amount = enteredAmount(costText);
    if (!amount) {
        d.action = Boxes::Empty;
        return d;
    }
    if (mode == Mode::PerAnimal) {
        const std::optional<Money> sum = total(*amount, checkedCount);
        if (!sum) {
            d.action = Boxes::Empty;
            return d;
        }
        // 12.50 for 4 animals shows 12.50 and 50.00, and perAnimalAmount holds the 50.00.
        d.action = Boxes::Show;
        d.perAnimal = amount->format(PerAnimalAmountFormat);
        d.totalCost = sum->format(PerAnimalTotalFormat);
        d.perAnimalAmount = *sum;
        return d;
    }
    if (*amount <= Money() || checkedCount < 1)
        return d; // Keep
    d.action = Boxes::Show;
    d.perAnimalAmount = share(*amount, checkedCount);
    d.perAnimal = d.perAnimalAmount.format(SplitShareFormat);
    d.totalCost = amount->format(SplitTotalFormat);
    return d;
}

RowCost rowCost(const QString& costText, Mode mode, qint64 checkedCount)
{
    RowCost out;
    // Tested first because enteredAmount() turns blank text into 0, and a cost of 0 is not the
    // same as no cost.
    if (costText.trimmed().isEmpty())
        return out;
    QString why;
    const std::optional<Money> amount = enteredAmount(costText, &why);
    if (!amount) {
        out.ok = false;
        out.error = why;
        return out;
    }
    out.cost = mode == Mode::SplitCost ? share(*amount, checkedCount) : *amount;
    return out;
}

} // namespace CostSharing
