#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Copies the herd database to a file the user chooses.
class frmBackup : public QDialog {
    Q_OBJECT
public:
    explicit frmBackup(QWidget* parent = nullptr);

    // The database this window backs up.
    static QString databasePath();

signals:
    // A backup was saved: the user is to start the program again, so whoever
    // shows the home screen closes it.
    void restartNeeded();

protected:
    void reject() override;

private:
    void browse();
    void save();

    QLabel* m_size = nullptr;
    QLabel* m_target = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
