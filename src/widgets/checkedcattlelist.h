#pragma once

#include "db/statements.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>
#include <QVariant>
#include <memory>
#include <vector>

class QAbstractButton;

// One column of a checked list: its heading and how its values are shown
// and ordered.
struct ListColumn {
    enum Kind {
        Text,   // as stored; ordered without case, digit runs as numbers
        Date,   // ISO storage shown "MM/dd/yyyy"; ordered by date
        Number, // plain decimal form; ordered by value
        Amount, // money units shown with `format`; ordered by value
    };
    QString heading;
    Kind kind = Text;
    int width = 0;       // pixels; 0 = the list's default width
    QString format = {}; // display pattern of an Amount column
    // A marker column: a row whose cell here is not empty is tinted, and
    // every cell of it tells this text (%1 = the cell's text) as its tooltip
    // and to a screen reader.
    QString marker = {};
};

// The rows of a checked list, held compactly (each column's texts in one
// UTF-8 block) so that a list of millions of events stays small. Rows keep
// their tick and their key through any sort; `displayRow` numbers are 0-based
// positions in the order shown.
class CheckedListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CheckedListModel(QObject* parent = nullptr);

    void setColumns(const QList<ListColumn>& columns);
    const QList<ListColumn>& columns() const { return m_columns; }
    // The colour of a row that a marker column marks.
    static QColor markedRowColour();
    void setKeyColumn(int column) { m_keyColumn = column; }
    int keyColumn() const { return m_keyColumn; }

    // Filling: clear() (the list empties at once), then appendRow() per
    // record, then finishFill() shows them all; each resets the model within
    // the one call.
    void clear();
    void appendRow(const QVariantList& values); // stored values, one per column
    void finishFill();

    // The rows as they stand, with their ticks and order, and the way to end
    // a fill begun with clear() by putting them back instead.
    struct Saved;
    Saved rowsNow() const;
    void putBack(Saved&& saved);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QString text(int displayRow, int column) const;
    qint64 key(int displayRow) const;
    int findKey(qint64 key) const; // display row, or -1
    bool isTicked(int displayRow) const;
    void setTicked(int displayRow, bool ticked); // no tickChanged signal
    void setAllTicked(bool ticked);
    QList<int> tickedRows() const;

    // The row shown bold, red (and selected by the view); -1 for none.
    int markedRow() const;
    void setMarkedKey(qint64 key);

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

signals:
    void tickChanged(int displayRow, bool ticked); // by the user
    void reordered();

private:
    int storageRow(int displayRow) const { return m_order[size_t(displayRow)]; }
    QByteArrayView cell(int storageRow, int column) const;
    void sortRows();
    // The marker text of a stored row; empty when no marker column marks it.
    QString markerText(int storageRow) const;

public:
    struct Block {
        QByteArray text;
        std::vector<quint32> ends; // end of each row's text in `text`
    };
    struct Saved {
        std::vector<Block> blocks;
        std::vector<qint64> keys;
        std::vector<quint8> ticks;
        std::vector<int> order;
    };

private:
    QList<ListColumn> m_columns;
    std::vector<Block> m_blocks;
    std::vector<qint64> m_keys;
    std::vector<quint8> m_ticks;
    std::vector<int> m_order; // display row -> stored row
    // Rows appended but not yet shown (between clear() and finishFill()).
    struct Fill {
        std::vector<Block> blocks;
        std::vector<qint64> keys;
    };
    std::unique_ptr<Fill> m_fill;
    int m_keyColumn = -1;
    int m_markerColumn = -1;
    qint64 m_markedKey = -999;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sorted = false;
};

// The checked cattle list: report view with grid lines, a check box in front
// of every row, compact rows, and a sort on each heading click that reverses
// the direction at every click (a fresh list counts as ascending, so the
// first click sorts descending). Rows are numbered 0-based here.
class CheckedCattleList : public QTableView {
    Q_OBJECT
public:
    static constexpr qint64 NoAnimal = -999;

    explicit CheckedCattleList(const QString& objectName, QWidget* parent = nullptr);

    // Builds the columns (removes rows and any old columns). The key column is
    // the one headed "AnimalID", "Animal ID" or "Id" unless set otherwise.
    // A sort chosen before stays in force while its column exists.
    void setColumns(const QList<ListColumn>& columns);
    void setKeyColumn(int column);
    // A column width given in twips (1/1440 inch), as lists describe them.
    int twips(int value) const;

    // Removes all rows (and ticks) and adds one row per record the core
    // function's reader hands over, in that order (values in column order).
    // The current sort stays in force. Returns the row count, or -1 when the
    // read fails (lastError()): the list is then left empty.
    int fill(const RowReader& reader);
    // fill(), and when the read fails, the user is told with the engine's
    // words (an empty list would pass for an empty herd). False then.
    bool fillOrReport(const RowReader& reader);
    // The same for a list read again to be current (the same listing): when
    // the read fails, the rows shown before stay, with their ticks.
    bool refillOrReport(const RowReader& reader);
    // The same from rows read before.
    int fillRows(const QList<QVariantList>& rows);
    void clearRows();
    QString lastError() const { return m_error; }

    // While filling, a row whose key equals this one is shown bold red and
    // selected (NoAnimal for none).
    void setMarkedKey(qint64 key);
    int markedRow() const { return m_model->markedRow(); }

    int rowCount() const { return m_model->rowCount(); }
    QString text(int row, int column) const { return m_model->text(row, column); }
    qint64 key(int row) const { return m_model->key(row); }
    int findKey(qint64 key) const { return m_model->findKey(key); }

    bool isTicked(int row) const { return m_model->isTicked(row); }
    void setTicked(int row, bool ticked) { m_model->setTicked(row, ticked); }
    void tickAll() { m_model->setAllTicked(true); }
    void clearTicks() { m_model->setAllTicked(false); }
    // Ticked rows and their keys, in the order shown.
    QList<int> tickedRows() const { return m_model->tickedRows(); }
    QList<qint64> tickedKeys() const;
    int firstTickedRow() const;

    // A heading click: reverses the direction and sorts by that column.
    void clickHeading(int column);
    int sortColumn() const { return m_model->sortColumn(); }
    Qt::SortOrder sortOrder() const { return m_model->sortOrder(); }

    // 0-based index of the first visible row, and how many whole rows fit.
    int ListTopIndex() const;
    int ListRowsPerPage() const;
    // Brings row n (1-based) into view as the lists always have; returns the
    // new top row, 1-based.
    int ScrollRowIntoView(int n);
    // Makes a row (0-based) visible with the least scrolling.
    void makeRowVisible(int row);

    CheckedListModel* listModel() const { return m_model; }

signals:
    // The user ticked or cleared a row's box.
    void tickChanged(int row, bool ticked);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void afterFill();
    void selectMarkedRow();
    // The columns at their given widths, narrowed together where they would
    // not fit the list; the last one takes any room left.
    void fitColumns();

    CheckedListModel* m_model;
    QString m_error;
    bool m_keyColumnSet = false;
    QList<int> m_givenWidths;
    bool m_fitting = false;
    bool m_userSized = false; // a column the user has sized stays as it is
};

// The "Select All Animals" toggle shared by the lists with that button.
namespace SelectAll {
inline const QString SelectCaption = QStringLiteral("Select All Animals");
inline const QString DeselectCaption = QStringLiteral("Deselect All Animals");

// A click on the button: ticks every row and returns true when it read
// "Select All Animals" (the caller then does its extras for ticking all);
// else clears every row and returns false.
bool toggle(CheckedCattleList* list, QAbstractButton* button);
} // namespace SelectAll

// After a refill because the location changed: "Deselect All Animals" goes
// back to "Select All Animals"; any other caption stays.
void ResetSelectAllButton(QAbstractButton* button);
