/*
 * Checks a report's SQL by scanning its words, without a full parse, and finds the lines its text
 * occupies in the JSON file. checkStatement first reduces the statement to tokens with an offset
 * and a parenthesis depth, then judges those, so quoted text and comments are not taken for
 * keywords. statementLines walks the JSON bytes separately with a stack of open containers. The
 * two functions share no state.
 */
#include "reportsql.h"

#include <QStringList>

namespace Report {

namespace {

struct Token {
    QString word; // upper case; empty for punctuation
    QChar mark;   // ';' for a statement end, else null
    int offset = 0;
    int depth = 0; // parentheses around it
};

bool isWordChar(QChar c)
{
    // Digits, _ and $ belong to a word, so limit_kg is one word and is not taken for LIMIT.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The words and statement ends of a statement, outside quotes and comments.
QVector<Token> tokens(const QString& sql)
{
    QVector<Token> out;
    const int n = int(sql.size());
    int depth = 0;
    int i = 0;
    auto skipTo = [&](QChar close, int from) {
        // Quotes close at the first closing mark not doubled ('' inside a string).
        int j = from;
        while (j < n) {
            if (sql[j] == close) {
                // For 'it''s' the scan steps over the doubled mark and returns the index after the
                // last one. A ] ends a bracketed name at once. An unclosed quote runs to the end
                // of the text.
                if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int end = int(sql.indexOf(QLatin1Char('\n'), i));
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // A quoted item leaves a token with no word: a column named "limit" is not mistaken
            // for the keyword, yet quoted text after a semicolon is still noticed.
            out.append({QString(), QChar(), i, depth});
            i = skipTo(c, i + 1);
        } else if (c == QLatin1Char('[')) {
            out.append({QString(), QChar(), i, depth});
            i = skipTo(QLatin1Char(']'), i + 1);
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            // A surplus ) leaves the depth at 0, so the words after it are still checked.
            depth = qMax(0, depth - 1);
            ++i;
        } else if (c == QLatin1Char(';')) {
            out.append({QString(), c, i, depth});
            ++i;
        } else if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            out.append({sql.mid(i, j - i).toUpper(), QChar(), i, depth});
            i = j;
        } else {
            out.append({QString(), QChar(), i, depth});
            ++i;
        }
    }
    return out;
}

} // namespace

StatementFault checkStatement(const QString& sql)
{
    const QVector<Token> t = tokens(sql);
    if (t.isEmpty())
        return {0, QStringLiteral("\"sql\" is empty")};
    if (t.first().word != QLatin1String("SELECT") && t.first().word != QLatin1String("WITH"))
        return {t.first().offset, QStringLiteral("\"sql\" must be a SELECT statement")};
    static const QStringList statements = {"SELECT", "VALUES", "INSERT",
                                           "UPDATE", "DELETE", "REPLACE"};
    bool mainFound = t.first().word == QLatin1String("SELECT");
    for (int k = 0; k < t.size(); ++k) {
        const Token& tok = t[k];
        // Semicolons at the end are allowed, however many. In SELECT 1; SELECT 2 the fault's
        // offset is 10, where the second SELECT starts.
        if (tok.mark == QLatin1Char(';')) {
            for (int m = k + 1; m < t.size(); ++m)
                if (t[m].mark != QLatin1Char(';'))
                    return {t[m].offset,
                            QStringLiteral("a second statement follows the first (\"sql\" holds "
                                           "one SELECT statement)")};
            break;
        }
        // Words inside parentheses are passed over, so a subquery may have a LIMIT of its own.
        if (tok.depth != 0)
            continue;
        // After WITH and its tables in parentheses, the statement that uses them.
        if (!mainFound && statements.contains(tok.word)) {
            // In WITH t AS (SELECT 1) DELETE FROM t the inner SELECT is at depth 1 and is skipped,
            // so DELETE decides and is refused. Once the main statement is found, a later call to
            // replace() is not tested against the list.
            mainFound = true;
            if (tok.word != QLatin1String("SELECT") && tok.word != QLatin1String("VALUES"))
                return {tok.offset,
                        QStringLiteral("\"sql\" must be a SELECT statement, not %1").arg(tok.word)};
        }
        if (tok.word == QLatin1String("LIMIT") || tok.word == QLatin1String("OFFSET"))
            return {tok.offset,
                    QStringLiteral("the statement has its own %1: a report prints every row "
                                   "of its statement and pages them itself")
                        .arg(tok.word)};
    }
    if (!mainFound)
        return {t.first().offset, QStringLiteral("\"sql\" must be a SELECT statement")};
    return {};
}

QVector<QVector<int>> statementLines(const QByteArray& json)
{
    // A small walk over the JSON text that knows where it is: the root object,
    // its "sections" list, a section object, and the value of its "sql" key.
    struct Level {
        char kind;   // '{' or '['
        QString key; // the key whose value this container is
    };
    QVector<Level> stack;
    QVector<QVector<int>> out;
    QString pendingKey;
    QString lastString;
    int line = 1;
    const int n = int(json.size());
    auto inSection = [&] {
        return stack.size() == 3 && stack[0].kind == '{' && stack[1].kind == '[' &&
               stack[1].key == QLatin1String("sections") && stack[2].kind == '{';
    };
    auto inSql = [&] {
        // From the bottom the stack holds the root object, the "sections" list, the section object
        // and the "sql" list.
        return stack.size() == 4 && stack[1].key == QLatin1String("sections") &&
               stack[3].kind == '[' && stack[3].key == QLatin1String("sql");
    };
    for (int i = 0; i < n; ++i) {
        const char c = json[i];
        if (c == '\n') {
            ++line;
        } else if (c == '"') {
            const int startLine = line;
            QByteArray text;
            int j = i + 1;
            for (; j < n && json[j] != '"'; ++j) {
                // The character after a backslash is taken without a test, so an escaped quote
                // does not end the string.
                if (json[j] == '\\' && j + 1 < n) {
                    text += json[j];
                    ++j;
                }
                text += json[j];
            }
            i = j;
            lastString = QString::fromUtf8(text);
            // A key if a colon follows.
            int k = i + 1;
            // This look ahead leaves i at the closing quote, so the main loop still passes and
            // counts the newlines skipped here.
            while (k < n &&
                   (json[k] == ' ' || json[k] == '\t' || json[k] == '\r' || json[k] == '\n'))
                ++k;
            if (k < n && json[k] == ':') {
                pendingKey = lastString;
                continue;
            }
            // A plain string gives the section one line, that of its opening quote; in a list each
            // string adds its own.
            if (inSection() && pendingKey == QLatin1String("sql"))
                out.last() = {startLine};
            else if (inSql())
                out.last().append(startLine);
            pendingKey.clear();
        } else if (c == '{' || c == '[') {
            // The list is added when the section opens, before it is known to have "sql", which
            // keeps the result in step with the sections.
            if (stack.size() == 2 && c == '{' && stack[1].key == QLatin1String("sections"))
                out.append(QVector<int>());
            stack.append({c, pendingKey});
            pendingKey.clear();
        } else if (c == '}' || c == ']') {
            if (!stack.isEmpty())
                stack.removeLast();
        } else if (c == ',') {
            // A number, true or null does not clear the key, so the comma does.
            pendingKey.clear();
        }
    }
    return out;
}

} // namespace Report
