#pragma once

#include "db/herdplace.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

// File > Connect to Server: where the herd lives. Connect names a herd on a
// PostgreSQL server (its parts; no password, which libpq's ~/.pgpass or the
// question at connecting provides); Use Herd File goes back to the file.
class frmConnectServer : public QDialog {
    Q_OBJECT
public:
    explicit frmConnectServer(QWidget* parent = nullptr);

    // After Connect: the connection string chosen. After Use Herd File: "".
    QString chosen() const { return m_chosen; }

private:
    void connectServer();

    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_database;
    QLineEdit* m_user;
    QCheckBox* m_requireTls;
    QString m_chosen;
};
