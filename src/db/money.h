#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

// An exact currency amount in ten-thousandths of a dollar, the four-decimal
// form the herd database stores. Never goes through binary floating point.
class Money {
public:
    constexpr Money() = default;
    static constexpr qint64 UnitsPerDollar = 10000;

    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    static constexpr Money fromCents(qint64 cents) { return Money(cents * 100); }
    static constexpr Money fromDollars(qint64 dollars) { return Money(dollars * UnitsPerDollar); }

    // Reads what the number boxes accept ("1,234.50", ".5", "12.", "$1,234.50",
    // "-3", "(3.00)"). Digits past the fourth decimal round half away from zero.
    // Returns nothing for empty or malformed text and says why in *error.
    static std::optional<Money> parse(const QString& text, QString* error = nullptr);

    // A stored value: an integer of units, or Null (which gives nothing).
    static std::optional<Money> fromStored(const QVariant& value);
    QVariant toStored() const { return QVariant(m_units); }

    qint64 units() const { return m_units; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    Money roundedToCents() const;
    // This amount shared out in n equal parts, each rounded to cents.
    Money dividedBy(qint64 n) const;

    // Formats with a display pattern such as "$#,##0.00;($#,##0.00)" or " #,##0.00".
    QString format(const QString& pattern) const;
    // Plain decimal text with the given number of decimals, no grouping ("1234.50").
    QString toPlainString(int decimals = 2) const;

    // Arithmetic that refuses to overflow: nothing when the result would not
    // fit (beyond about 922 trillion dollars either way).
    std::optional<Money> plus(Money o) const;
    std::optional<Money> minus(Money o) const;
    std::optional<Money> times(qint64 n) const;
    std::optional<Money> negated() const;
    auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

// Display patterns used by the windows.
namespace MoneyFormat {
inline const QString Entry = QStringLiteral("$#,##0.00;($#,##0.00)");
inline const QString Event = QStringLiteral("$ ##0.00");
} // namespace MoneyFormat
