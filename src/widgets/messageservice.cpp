#include "messageservice.h"

#include "db/dberror.h"

#include <QAbstractButton>
#include <QApplication>
#include <QQueue>

namespace {
bool g_recording = false;
QQueue<QMessageBox::StandardButton> g_answers;
QList<MessageService::Shown> g_shown;
std::function<void(const MessageService::Shown&)> g_unanswered;
QMessageBox::StandardButton g_standing = QMessageBox::NoButton;
} // namespace

namespace {
QMessageBox::StandardButton
showBox(const QString& text, const QString& title, QMessageBox::StandardButtons buttons,
        MessageService::Icon icon, QWidget* parent, bool closeIsQuit,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
}

QMessageBox::StandardButton MessageService::show(const QString& text, const QString& title,
                                                 QMessageBox::StandardButtons buttons, Icon icon,
                                                 QWidget* parent)
{
    return showBox(text, title, buttons, icon, parent, false);
}

bool MessageService::askRetryQuit(const QString& text, const QString& title, Icon icon,
                                  QWidget* parent)
{
    return showBox(text, title, QMessageBox::Retry | QMessageBox::Close, icon, parent, true) ==
           QMessageBox::Retry;
}

namespace {
QMessageBox::StandardButton showBox(const QString& text, const QString& title,
                                    QMessageBox::StandardButtons buttons, MessageService::Icon icon,
                                    QWidget* parent, bool closeIsQuit,
                                    QMessageBox::StandardButton defaultButton)
{
    using MS = MessageService;
    if (g_recording) {
        g_shown.append({text, title, buttons, icon, defaultButton});
        if (!g_answers.isEmpty())
            return g_answers.dequeue();
        if (g_standing != QMessageBox::NoButton && (buttons & g_standing))
            return g_standing;
        // Where the tests ask for it, a question needs its answer queued:
        // none is never taken for Yes.
        const QMessageBox::StandardButtons plain = QMessageBox::Ok | QMessageBox::Cancel;
        if (g_unanswered && (buttons & ~plain)) {
            g_unanswered(g_shown.last());
            for (const QMessageBox::StandardButton safe :
                 {QMessageBox::Cancel, QMessageBox::No, QMessageBox::NoToAll, QMessageBox::Close,
                  QMessageBox::Abort})
                if (buttons & safe)
                    return safe;
            return QMessageBox::NoButton;
        }
        if (buttons & QMessageBox::Ok)
            return QMessageBox::Ok;
        return (buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::NoButton;
    }
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setText(text);
    box.setWindowTitle(title);
    box.setStandardButtons(buttons);
    if (closeIsQuit)
        box.button(QMessageBox::Close)->setText(QStringLiteral("&Quit"));
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    switch (icon) {
    case MS::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MS::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MS::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MS::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MS::NoIcon:
        break;
    }
    return QMessageBox::StandardButton(box.exec());
}
} // namespace

void MessageService::inform(const QString& text, const QString& title, Icon icon, QWidget* parent)
{
    show(text, title, QMessageBox::Ok, icon, parent);
}

QString MessageService::readFailedText(const QString& engineWords)
{
    return DbError::readFailedText(engineWords);
}

void MessageService::readFailed(const QString& engineWords, QWidget* parent)
{
    show(readFailedText(engineWords), QStringLiteral("Ranchly"), QMessageBox::Ok, Critical, parent);
}

bool MessageService::askYesNo(const QString& text, const QString& title, Icon icon, QWidget* parent)
{
    return show(text, title, QMessageBox::Yes | QMessageBox::No, icon, parent) == QMessageBox::Yes;
}

bool MessageService::askYesNoDefaultNo(const QString& text, const QString& title, Icon icon,
                                       QWidget* parent)
{
    return showBox(text, title, QMessageBox::Yes | QMessageBox::No, icon, parent, false,
                   QMessageBox::No) == QMessageBox::Yes;
}

void MessageService::startRecording()
{
    g_recording = true;
    g_answers.clear();
    g_standing = QMessageBox::NoButton;
    g_shown.clear();
}

void MessageService::stopRecording()
{
    g_recording = false;
}
bool MessageService::isRecording()
{
    return g_recording;
}
void MessageService::queueAnswer(QMessageBox::StandardButton answer)
{
    g_answers.enqueue(answer);
}

QList<MessageService::Shown> MessageService::takeShown()
{
    QList<Shown> out;
    out.swap(g_shown);
    return out;
}

void MessageService::setStandingAnswer(QMessageBox::StandardButton answer)
{
    g_standing = answer;
}

void MessageService::setUnansweredHandler(std::function<void(const Shown&)> handler)
{
    g_unanswered = std::move(handler);
}

int MessageService::pendingAnswers()
{
    return int(g_answers.size());
}
