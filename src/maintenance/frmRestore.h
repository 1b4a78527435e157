#pragma once

#include "maintenance/core/restorecandidate.h"

#include <QDialog>

class QLabel;
class QPushButton;

// Puts a backup (or a herd database of the older program) in place of the
// herd database, after checking it and keeping the database it replaces.
class frmRestore : public QDialog {
    Q_OBJECT
public:
    explicit frmRestore(QWidget* parent = nullptr);

signals:
    // The database is about to be replaced (or was): whoever shows the home
    // screen closes it, and the user is to start the program again.
    void restartNeeded();

protected:
    // Close, Escape or the close box: the home screen reloads.
    void reject() override;

private:
    void browse();
    void restoreBackup();
    // The prepared herd replaces the server herd, in one transaction there.
    void restoreIntoServer(const QString& chosen, const RestoreCandidate::Prepared& prepared,
                           bool legacy);

    QLabel* m_file = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_close = nullptr;
};
