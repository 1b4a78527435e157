#pragma once

#include "db/backgroundtask.h"
#include "events/core/costsharing.h"
#include "events/core/eventlisting.h"

#include <QDialog>
#include <functional>
#include <memory>

class EventListModel;
class NumberBox;
class QCheckBox;
class QComboBox;
class DatePicker;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class WaitCursor;

// Edit Events: finds recorded events by date range and event type, and
// changes or deletes the ticked ones in one go. Listings of millions of rows
// are read and sorted off the window's thread; the list shows them as they
// are scrolled to.
class frmEditEvents : public QDialog {
    Q_OBJECT
public:
    explicit frmEditEvents(QWidget* parent = nullptr);
    ~frmEditEvents() override;

    // The listing of the options as they stand ("View").
    void View();
    bool isBusy() const
    {
        return m_listing.isRunning() || m_sorting.isRunning();
    } // reading or sorting
    EventListModel* listModel() const { return m_model; }
    QTableView* list() const { return m_list; }
    int checkedCount() const;
    bool panelsShown() const;
    bool listIsStale() const { return m_stale; }

    // A heading click: the direction flips at every click, the first one
    // sorting descending. While the events are read, the sort waits for them.
    void clickHeading(int column);

    // Tests only: runs on the reading thread once a listing's first rows were
    // handed over, so that a test can act while the rest is read.
    static void setReadPause(std::function<void()> pause);

signals:
    void listingShown(); // a View or a sort finished (tests, status)

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildWindow();
    void loadEventTypes();
    void leaveListing();
    void startListing(const EventListing::Request& request);
    void headRead(std::shared_ptr<const EventListing::Rows> rows);
    void listingRead(std::shared_ptr<const EventListing::Rows> rows, const QString& error);
    void sortNow(int column, Qt::SortOrder order);
    void sortFinished(int column, Qt::SortOrder order);
    // Stops a read or sort of this window's own; what it would have shown is dropped.
    void stopWork();
    void updateBusy();
    void showStatus();
    void setListLooks(bool listed);
    void rowTicked(int row, bool ticked);

    void Edit();
    void Save();
    void Delete();
    void endEditing(); // the second Close
    void AllEditValues(bool show);
    void AllEnableValues();
    void changeBoxToggled();
    void showCostBoxes(CostSharing::Mode mode);
    void choosePerAnimal();
    void chooseSplitCost();
    void clearCostOptions();
    void afterPass();

    QRadioButton* m_optNoDateRange;
    QRadioButton* m_optDateRange;
    DatePicker* m_dtPickFrom;
    DatePicker* m_dtPickTo;
    QLabel* m_lblFrom;
    QLabel* m_lblTo;
    QRadioButton* m_optAllEvents;
    QRadioButton* m_optSpecifiedEvent;
    QComboBox* m_dcEvent;
    QPushButton* m_cmdPrint;
    QTableView* m_list;
    EventListModel* m_model;
    QLabel* m_status;

    QFrame* m_panels;
    QCheckBox* m_chkChangeEvents;
    QCheckBox* m_chkChangeDate;
    QCheckBox* m_chkChangeCost;
    QCheckBox* m_chkChangeExp;
    QLabel* m_lblEvents;
    QComboBox* m_dcListEvents;
    QLabel* m_lblDate;
    DatePicker* m_dtDate;
    QLabel* m_lblCost;
    QLabel* m_lblApplyTo;
    NumberBox* m_txtCost;
    QRadioButton* m_optPerAnimal;
    QRadioButton* m_optSplitCost;
    QGroupBox* m_costFrame;
    QLineEdit* m_txtPerAnimal;
    QLineEdit* m_txtTotalCost;
    QLabel* m_lblExp;
    QPlainTextEdit* m_txtDescription;

    QPushButton* m_cmdEditEvent;
    QPushButton* m_cmdApply;
    QPushButton* m_cmdDelete;
    QPushButton* m_cmdClose;
    QPushButton* m_cmdCancel;

    bool m_stale = false;
    // The list shows only the first rows of a listing whose read was stopped.
    bool m_partial = false;
    BackgroundTask m_listing;
    BackgroundTask m_sorting;
    std::unique_ptr<WaitCursor> m_busyCursor;
    QString m_busyText;
    // A sort asked for that has not been shown yet (clicked while reading or sorting).
    bool m_sortAsked = false;
    int m_askedColumn = -1;
    Qt::SortOrder m_askedOrder = Qt::AscendingOrder;
};
