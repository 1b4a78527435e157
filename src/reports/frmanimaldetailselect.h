#pragma once

#include "reports/core/animalgrid.h"

#include <QDialog>
#include <memory>

class AnimalGridModel;
class AnimalGridReader;
class AnimalGridView;
class FilterHeader;
class GroupArea;
class QCheckBox;
class QLabel;
class QPrintPreviewDialog;
class QPushButton;
class QRadioButton;
class QTimer;
class QWidget;

// Animal Inquiry: every animal of one status in a grid that the user narrows
// by typing under the headings, sorts by clicking a heading, groups by
// dragging headings above them, prints and exports; a double click opens one
// animal's detail report.
class frmanimaldetailselect : public QDialog {
    Q_OBJECT
public:
    explicit frmanimaldetailselect(QWidget* parent = nullptr);
    ~frmanimaldetailselect() override;

    AnimalGridView* grid() const { return m_grid; }
    AnimalGridModel* model() const { return m_model; }
    FilterHeader* header() const;
    GroupArea* groupArea() const { return m_groupArea; }
    bool isReading() const;
    AnimalGrid::Status status() const { return m_status; }

    // The double click's work: writes the animal into AnimalIDLookup, then
    // asks for the Animal Detail Report through animalReportRequested.
    bool openAnimalReport(qint64 animalId);

    // The columns in the order shown (logical numbers).
    QList<int> shownColumns() const;

    static inline const QString ReportTitle = QStringLiteral("Animal Detail Report");

signals:
    // AnimalIDLookup holds the animal; the detail report is to run.
    void animalReportRequested(qint64 animalId);

private:
    void chooseStatus(AnimalGrid::Status status);
    void rowsRead(std::shared_ptr<const AnimalGrid::Rows> rows, const QString& error);
    void filterEdited(int column);
    void applyFilter();
    void clearFilter();
    void sortByHeading(int column);
    void groupingChanged(const QList<int>& columns);
    void movingToggled(bool on);
    void toggleAdvanced();
    void printGrid();
    void exportRows(bool html);
    void showHeadingStyles();

    AnimalGrid::Status m_status = AnimalGrid::Status::Active;
    AnimalGridReader* m_reader;
    AnimalGridModel* m_model;
    AnimalGridView* m_grid;
    GroupArea* m_groupArea;
    QRadioButton* m_option[4];
    QCheckBox* m_check2;
    QCheckBox* m_check1;
    QLabel* m_reading;
    QLabel* m_count;
    QWidget* m_exportPanel;
    QPushButton* m_command1;
    QPushButton* m_command2;
    QPushButton* m_command3;
    QPushButton* m_command4;
    QPushButton* m_cmdClose;
    QTimer* m_filterTimer;
    int m_filterColumn = -1;
};
