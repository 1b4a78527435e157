#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <array>
#include <memory>

class QIODevice;

// Writes a PDF of text, filled rectangles and lines straight to a file, page
// after page: report pages are tables of plain text, and Qt's PDF writer
// shapes, measures and compresses every cell through its text engine at
// several milliseconds a page. Text is set in the fonts Qt paints the report
// with (their files' own outlines, cut down to the glyphs used), so the pages
// look as the preview does and their text can be searched and copied.
//
// Coordinates are points with y running down from the page's top, as the
// report painter measures them.
class PdfDocument {
public:
    enum Face { Regular, Bold, Italic, BoldItalic };

    PdfDocument(QIODevice* out, const QSizeF& page, const QString& title);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // False when the report's font cannot be read for embedding.
    bool isUsable() const;

    // Width of `text` at `size` points, and the face's height above and below the baseline.
    double advance(Face face, double size, const QString& text) const;
    double ascent(Face face, double size) const;
    double descent(Face face, double size) const;

    void beginPage();
    void fillRect(const QRectF& rect, const QColor& colour);
    void line(const QPointF& from, const QPointF& to, const QColor& colour, double width);
    // Text with its baseline's left end at (x, baseline). False when the face
    // has no glyph for one of its characters (shown as the missing glyph).
    bool text(double x, double baseline, Face face, double size, const QColor& colour,
              const QString& text);
    void endPage();
    int pageCount() const { return int(m_pageObjects.size()); }
    // Drawing for a page already ended, kept in a stream of its own that is
    // drawn after the page's own (its number of pages, once they are known).
    void beginPageFoot(int page);
    void endPageFoot();

    // A bookmark: level 0 at the top, 1 under the last level 0 before it.
    void addBookmark(int level, const QString& title, int page);

    // Writes the fonts, bookmarks and the file's tables. False on a write failure.
    bool finish(QString* error);

private:
    struct FontFace;
    struct Bookmark {
        int level;
        QString title;
        int page;
    };

    int reserve();
    void beginObject(int object);
    void write(const QByteArray& bytes);
    void writeStream(int object, const QByteArray& data, const QByteArray& extra = {});
    void setFill(const QColor& colour);
    void setStroke(const QColor& colour, double width);
    void endText();
    void resetState();
    void writeFont(FontFace& face);
    void writeBookmarks(int outlines);

    QIODevice* m_out;
    QSizeF m_page;
    QString m_title;
    qint64 m_written = 0;
    bool m_failed = false;
    QString m_failure;         // what failed other than writing
    QVector<qint64> m_offsets; // by object number (0 unused)
    int m_pagesObject = 0;
    int m_resourcesObject = 0;
    QVector<int> m_pageObjects;
    QVector<int> m_footObjects; // each page's second stream
    int m_foot = -1;            // the page whose foot is being drawn
    std::array<std::unique_ptr<FontFace>, 4> m_faces;
    QVector<Bookmark> m_bookmarks;

    // The page being written.
    QByteArray m_content;
    QColor m_fill;
    QColor m_stroke;
    double m_strokeWidth = -1;
    int m_face = -1;
    double m_size = -1;
    bool m_inText = false;    // inside BT ... ET
    bool m_lineKnown = false; // where the last text began, in hundredths of a point
    qint64 m_lineX = 0;
    qint64 m_lineY = 0;
};
