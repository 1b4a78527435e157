#pragma once

#include "db/money.h"

#include <QLineEdit>
#include <optional>

// A number entry box. Takes only the digits and "." as typed characters (other
// characters are dropped; moving, selecting, deleting and Ctrl+A work as usual); shows its value
// with a display format such as "#,##0" or "$#,##0.00;($#,##0.00)" while it does not have the
// focus, and the text as typed while it has.
//
// The typed text may still be malformed ("1.2.3"): value() then gives
// nothing and says why, so a window can refuse it at Save.
class NumberBox : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberBox(const QString& objectName, const QString& displayFormat, int maxLength,
                       QWidget* parent = nullptr);

    QString displayFormat() const { return m_format; }
    // Most characters the user may type (the display form may be longer).
    int maxTypedLength() const { return m_maxLength; }

    // The text as typed, without the display format.
    QString typedText() const { return m_typed; }
    bool isEmpty() const { return m_typed.trimmed().isEmpty(); }
    // True when empty or a well-formed amount.
    bool isValid(QString* error = nullptr) const;

    // The amount, or nothing when empty or malformed (*error says which text is wrong).
    std::optional<Money> value(QString* error = nullptr) const;
    // The same as a plain number (weights).
    std::optional<double> number(QString* error = nullptr) const;

    // Shows a value (nothing = empty box).
    void setValue(const std::optional<Money>& value);
    void setNumber(const std::optional<double>& value);
    void clear();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setTyped(const QString& text);
    void show(const QString& text); // shows text without taking it as typed
    void showDisplayForm();

    QString m_format;
    int m_maxLength;
    QString m_typed;
    bool m_showing = false;
};
