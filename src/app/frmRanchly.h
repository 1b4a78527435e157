#pragma once

#include <QWidget>

// The home screen: farm header, navigation bar and herd summary.
class frmRanchly : public QWidget {
    Q_OBJECT
public:
    explicit frmRanchly(QWidget* parent = nullptr);
    ~frmRanchly() override;

    // The one home screen of the run, or nullptr when it is closed.
    static frmRanchly* instance();

    // Rebuilds the herd summary and refreshes the farm header.
    void frmReload();

    // Runs the action of a navigation key; keys match exactly.
    void navigate(const QString& key);
};
