#pragma once

#include <QWidget>

class QTextBrowser;

// The program's own help viewer for the HTML pages shipped with the program
// (AppContext::helpFolder()).
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // Shows the help window (one for the run) without blocking; false when
    // the help pages are missing, after telling the user.
    static bool showContents(QWidget* parent = nullptr);
    static QString helpFolder();
    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser = nullptr;
};
