#pragma once

#include <QHeaderView>
#include <QList>

class QLineEdit;

// Column headings with a filter cell under each one, the three heading
// styles, and (while moving is allowed) dragging a heading out upwards to
// group by its column.
class FilterHeader : public QHeaderView {
    Q_OBJECT
public:
    enum Style { Reset, Ascending, Descending };

    explicit FilterHeader(QWidget* parent = nullptr);

    // Makes one filter cell per section of the model; call after setModel.
    void buildFilterCells();
    QLineEdit* filterCell(int logical) const { return m_cells.value(logical); }
    QStringList filterTexts() const;
    // Empties every cell without announcing each change.
    void clearFilterTexts();

    Style style(int logical) const { return m_styles.value(logical, Reset); }
    void setStyle(int logical, Style style);

    // Headings can be dragged to reorder and into the grouping area.
    void setMovingAllowed(bool allowed);

    QSize sizeHint() const override;

    static const char* const ColumnMimeType;

signals:
    void filterTextEdited(int logical);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void placeCells();
    int cellHeight() const;

    QList<QLineEdit*> m_cells;
    QList<Style> m_styles;
    int m_pressed = -1;
    QPoint m_pressPos;
};
