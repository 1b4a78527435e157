#pragma once

#include <QWidget>

class NavigationBar;
class QGroupBox;
class QLabel;
class ElidedLabel;
class QTreeWidget;

// The home screen: farm header, navigation bar and herd summary.
class frmRanchly : public QWidget {
    Q_OBJECT
public:
    explicit frmRanchly(QWidget* parent = nullptr);
    ~frmRanchly() override;

    // Rebuilds the herd summary and refreshes the farm header. A reload that
    // cannot read says so once and keeps what was shown, marked out of date.
    void frmReload();

    // Runs the action of a navigation key; keys match exactly.
    void navigate(const QString& key);

    // Sets up the summary list's columns; once, at load.
    void BuildListView();
    // Counts the herd anew and fills the summary list; false (and the user
    // told, the list as it was) when the herd cannot be read.
    bool MooSumm();
    // Whether what the screen shows is known to be out of date.
    bool isStale() const;

    // The column the list was last told to sort by (heading click).
    int sortKey() const { return m_sortKey; }

    NavigationBar* navigationBar() const { return m_nav; }
    QTreeWidget* summaryList() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool refreshHeader();
    void setStale(bool stale);
    void headingClicked(int column);
    void fitColumns();

    ElidedLabel* m_farmName = nullptr;
    ElidedLabel* m_city = nullptr;
    ElidedLabel* m_state = nullptr;
    NavigationBar* m_nav = nullptr;
    QGroupBox* m_frame = nullptr;
    QTreeWidget* m_list = nullptr;
    QLabel* m_stale = nullptr;
    int m_sortKey = 0;
};
