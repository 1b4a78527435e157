#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// Every message box of the program goes through here, so tests can answer
// them and read them word for word.
class MessageService {
public:
    enum Icon { NoIcon, Information, Warning, Critical, Question };

    static QMessageBox::StandardButton show(const QString& text,
                                            const QString& title = QStringLiteral("Ranchly"),
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            Icon icon = NoIcon, QWidget* parent = nullptr);
    // OK box.
    static void inform(const QString& text, const QString& title = QStringLiteral("Ranchly"),
                       Icon icon = NoIcon, QWidget* parent = nullptr);
    // Yes/No question; true for Yes.
    static bool askYesNo(const QString& text, const QString& title = QStringLiteral("Ranchly"),
                         Icon icon = Question, QWidget* parent = nullptr);

    // A Yes/No question whose default button (Enter) is No: for a step that
    // is easy to regret. True for Yes.
    static bool askYesNoDefaultNo(const QString& text,
                                  const QString& title = QStringLiteral("Ranchly"),
                                  Icon icon = Warning, QWidget* parent = nullptr);

    // A Retry / Quit question; true for Retry. Recorded with the buttons Retry | Close.
    static bool askRetryQuit(const QString& text, const QString& title = QStringLiteral("Ranchly"),
                             Icon icon = Warning, QWidget* parent = nullptr);

    // A read of the herd file failed: says so with the engine's words and
    // what to do, so that a failed read never passes for an empty list; a
    // lock is told as a lock (DbError::readFailedText).
    static void readFailed(const QString& engineWords, QWidget* parent = nullptr);
    static QString readFailedText(const QString& engineWords);

    // Test side: while recording, no box is shown. Each message takes the next
    // queued answer, else the standing answer the test chose. Without
    // either, a box of OK (and Cancel) takes OK; a question (Yes / No,
    // Retry / Quit ...) takes its safe answer (Cancel, No, Close) and is
    // handed to the unanswered handler, with which the tests fail the test
    // that asked it.
    struct Shown {
        QString text;
        QString title;
        QMessageBox::StandardButtons buttons;
        Icon icon;
        // The button Enter presses; NoButton when the box's own choice stands.
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };
    static void startRecording();
    static void stopRecording();
    static bool isRecording();
    static void queueAnswer(QMessageBox::StandardButton answer);
    static QList<Shown> takeShown();
    static int pendingAnswers();
    static void setUnansweredHandler(std::function<void(const Shown&)> handler);
    // An answer the test chose for every question it does not queue one for
    // (NoButton: none). Cleared by startRecording.
    static void setStandingAnswer(QMessageBox::StandardButton answer);
};
