#pragma once

#include <QLabel>

// A one-line label that never asks for more width than it is given: text
// that does not fit ends in "…" and the whole text shows as a tooltip.
// text() stays the whole text, and so does what a screen reader hears.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    // The text as shown.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();
};
