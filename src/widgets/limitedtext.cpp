#include "limitedtext.h"

#include "core/textlimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QValidator>

namespace {

class LimitValidator : public QValidator {
public:
    LimitValidator(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}
    State validate(QString& input, int& pos) const override
    {
        input = TextLimit::fit(input, m_limit, &pos);
        return Acceptable;
    }
    int limit() const { return m_limit; }

private:
    int m_limit;
};

} // namespace

namespace LimitedText {

void install(QLineEdit* box, int characters)
{
    box->setMaxLength(32767);
    box->setValidator(new LimitValidator(characters, box));
}

void install(QPlainTextEdit* box, int characters)
{
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, characters] {
        const QString text = box->toPlainText();
        int pos = box->textCursor().position();
        const QString fitted = TextLimit::fit(text, characters, &pos);
        if (fitted == text)
            return;
        const QSignalBlocker block(box);
        box->setPlainText(fitted);
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(pos);
        box->setTextCursor(cursor);
    });
}

int limitOf(const QLineEdit* box)
{
    const auto* v = dynamic_cast<const LimitValidator*>(box->validator());
    return v ? v->limit() : 0;
}

} // namespace LimitedText
