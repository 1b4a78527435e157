/*
 * Builds comma-separated lines as UTF-8 bytes, writes them to a device and commits the finished
 * file. row passes its fields to appendField, which asks looksLikeFormula whether an apostrophe is
 * needed and then quotes; quoteField takes the same path with the guard off. Nothing is kept
 * between calls, so the caller owns the line buffer and calls writeAll before commit.
 */
#include "csvwriter.h"

#include <QIODevice>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

namespace Csv {

namespace {

// At least one digit is required, so "-" and "+." fail, as do "-1e5" and "-1.2.3".
bool isPlainNumber(QByteArrayView s)
{
    qsizetype i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

} // namespace

bool looksLikeFormula(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return false;
    switch (utf8.front()) {
    case '=':
    case '@':
    case '\t':
    case '\r':
        return true;
    case '+':
    case '-':
        return !isPlainNumber(utf8);
    default:
        return false;
    }
}

QString guardFormula(const QString& text)
{
    return looksLikeFormula(text.toUtf8()) ? QLatin1Char('\'') + text : text;
}

void appendField(QByteArray& line, QByteArrayView utf8, bool guard)
{
    // Judged on the raw field, before quoting, so that the apostrophe lands inside the quotes:
    // =A,B becomes "'=A,B".
    const bool guarded = guard && looksLikeFormula(utf8);
    bool quote = false;
    for (const char c : utf8) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        if (guarded)
            line.append('\'');
        line.append(utf8);
        return;
    }
    line.append('"');
    if (guarded)
        line.append('\'');
    for (const char c : utf8) {
        if (c == '"')
            line.append('"');
        line.append(c);
    }
    line.append('"');
}

QString quoteField(const QString& field)
{
    QByteArray out;
    appendField(out, field.toUtf8(), false);
    return QString::fromUtf8(out);
}

QByteArray row(const QStringList& fields, bool guard)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            line.append(',');
        appendField(line, fields[i].toUtf8(), guard);
    }
    line.append("\r\n");
    return line;
}

bool writeAll(QIODevice* out, QByteArrayView bytes, QString* error)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = out->write(bytes.data() + done, bytes.size() - done);
        // Zero counts as a failure too; otherwise the loop might never end.
        if (n <= 0) {
            if (error)
                *error = out->errorString();
            return false;
        }
        done += n;
    }
    return true;
}

bool commit(QSaveFile* file, QString* error)
{
    // Cleared first so that a value left by an earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    if (file->commit())
        return true;
    // Qt keeps no words for a failure while the file is synced and renamed.
    if (error)
        *error = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file->errorString();
    return false;
}

} // namespace Csv
