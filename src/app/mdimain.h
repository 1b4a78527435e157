#pragma once

#include <QMainWindow>

class QMdiArea;
class QMdiSubWindow;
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

private:
    void showAbout();
    void openBackup();
    void openRestore();

    QMdiArea* m_area = nullptr;
    QMdiSubWindow* m_homeWindow = nullptr;
};
