#pragma once

#include <QWidget>

class QLabel;

// The splash window shown while the program starts: logo, ranch name, version.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_panel = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_farmName = nullptr;
    QLabel* m_version = nullptr;
};
