#pragma once

#include <QMainWindow>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class frmAbout;
class frmRanchly;

// The main window: a multiple-document frame around the home screen, with
// the File and Help menus.
class mdimain : public QMainWindow {
    Q_OBJECT
public:
    explicit mdimain(QWidget* parent = nullptr);

    // Puts the home screen into the frame, maximised and without title bar.
    void showHome(frmRanchly* home);
    // Closes the home screen and leaves the frame empty (after backup or restore).
    void closeHome();
    QMdiArea* mdiArea() const { return m_area; }

    // Shows the window for the first time: at its usual size where that fits
    // the screen's available area, maximised where it does not.
    void showFirst();
    static bool fitsIn(const QSize& frame, const QRect& available);

    // Opens the About box, or brings the open one forward.
    void showAbout();
    void openBackup();
    void openRestore();
    void openImportAnimals();
    void openImportWeights();
    void openConnectServer();
    // Closes every window and opens the herd named (a server's connection
    // string, or "" for the herd file), remembered for the next start. Where it
    // cannot be opened, the user is told and the herd that was open comes back.
    // False when a window would not close or the herd was not opened.
    bool switchHerd(const QString& connection);
    // The title bar names a server herd; a herd file keeps the plain frame.
    void showHerdInTitle();

private:
    QMdiArea* m_area = nullptr;
    QPointer<frmAbout> m_about;
    QMdiSubWindow* m_homeWindow = nullptr;
};
