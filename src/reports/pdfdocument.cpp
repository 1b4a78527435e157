/*
 * Writes a PDF to a QIODevice page by page, so finished pages need not stay in memory. Drawing
 * calls append operators to m_content between beginPage() and endPage(), which compresses and
 * writes them; a foot can be added to an ended page later, when the page total is known. Object
 * numbers come from reserve(), and m_offsets records where each object begins. finish() comes
 * last, as the fonts, outline and cross-reference table it writes depend on everything drawn.
 * Faces are used unchecked, so isUsable() must hold before text is measured or drawn. A failed
 * write is remembered and reported by finish().
 */
#include "pdfdocument.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QIODevice>
#include <QRawFont>
#include <cmath>
#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

namespace {

// Hundredths of a point as PDF wants them: at most two decimals, no exponent.
void appendCents(QByteArray& out, qint64 n)
{
    // Digits are filled in from the end of the buffer, leaving out a zero last decimal: 1250 gives
    // 12.5, 300 gives 3 and -5 gives -0.05. The do loop runs at least once, so values below 1 keep
    // their leading 0.
    char buf[32];
    int i = sizeof buf;
    const bool negative = n < 0;
    if (negative)
        n = -n;
    const int cents = int(n % 100);
    n /= 100;
    if (cents) {
        if (cents % 10)
            buf[--i] = char('0' + cents % 10);
        buf[--i] = char('0' + cents / 10);
        buf[--i] = '.';
    }
    do {
        buf[--i] = char('0' + n % 10);
        n /= 10;
    } while (n);
    if (negative)
        buf[--i] = '-';
    out.append(buf + i, int(sizeof buf) - i);
}

void appendNumber(QByteArray& out, double v)
{
    appendCents(out, qRound64(v * 100));
}

QByteArray numbers(std::initializer_list<double> values)
{
    QByteArray out;
    for (double v : values) {
        appendNumber(out, v);
        out += ' ';
    }
    return out;
}

QByteArray colour(const QColor& c)
{
    return numbers({c.redF(), c.greenF(), c.blueF()});
}

// A text string of the document's own tables: UTF-16 with its mark, in hex.
QByteArray textString(const QString& text)
{
    // The letter A becomes feff0041 between the angle brackets. A character beyond 16 bits goes
    // out as its two surrogates.
    QByteArray utf16;
    utf16.reserve(2 + 2 * text.size());
    utf16 += '\xfe';
    utf16 += '\xff';
    for (QChar c : text) {
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xff);
    }
    return '<' + utf16.toHex() + '>';
}

// One zlib stream per page, through buffers kept between pages.
class Deflater {
public:
    Deflater() { m_ok = deflateInit(&m_z, 1) == Z_OK; }
    ~Deflater()
    {
        if (m_ok)
            deflateEnd(&m_z);
    }
    // The stream owns memory that deflateEnd() frees, so a copy would free it twice.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    const QByteArray& operator()(const QByteArray& data)
    {
        // Room for the worst case, so that a single deflate() call can finish the stream. An empty
        // result means failure, since even empty input packs to a few bytes. The reference
        // returned is to m_out and holds only until the next call.
        m_out.resize(int(deflateBound(&m_z, uLong(data.size()))));
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        m_z.avail_in = uInt(data.size());
        m_z.next_out = reinterpret_cast<Bytef*>(m_out.data());
        m_z.avail_out = uInt(m_out.size());
        const bool done = m_ok && deflate(&m_z, Z_FINISH) == Z_STREAM_END;
        m_out.resize(done ? int(m_z.total_out) : 0);
        deflateReset(&m_z);
        return m_out;
    }

private:
    z_stream m_z{};
    bool m_ok = false;
    QByteArray m_out;
};

quint16 be16(const QByteArray& t, int at)
{
    // Reading past the end gives 0, so a font without a maxp table seems to have no glyphs and
    // load() rejects it.
    return at + 1 < t.size() ? quint16((uchar(t[at]) << 8) | uchar(t[at + 1])) : 0;
}

} // namespace

// One of the four faces, read through Qt's font engine at one pixel an em
// unit, so advances come in the font's own units.
struct PdfDocument::FontFace {
    QRawFont raw;
    double units = 1000;
    bool slanted = false;        // italic asked for, the face found upright
    bool emboldened = false;     // bold asked for, the face found regular
    int object = 0;              // the font's object, once used
    QVector<char16_t> unicodeOf; // by glyph: the character shown with it (0: unused)
    std::array<quint16, 256> latinGlyph{};
    std::array<float, 256> latinAdvance{};
    QHash<char16_t, QPair<quint16, float>> others;

    bool load(const QFont& font)
    {
        raw = QRawFont::fromFont(font);
        if (!raw.isValid() || raw.unitsPerEm() <= 0)
            return false;
        units = raw.unitsPerEm();
        raw.setPixelSize(units);
        // Qt may hand back an upright or regular face when it finds no closer one. text() then
        // imitates the style by shearing or outlining.
        slanted = font.italic() && raw.style() == QFont::StyleNormal;
        emboldened = font.bold() && raw.weight() < QFont::DemiBold;
        const quint16 glyphs = be16(raw.fontTable("maxp"), 4);
        if (glyphs == 0)
            return false;
        // Sized before the lookups below, because lookUp() turns away glyph numbers outside this
        // table. That check is also what lets text() index it directly.
        unicodeOf.fill(0, glyphs);
        for (int c = 0; c < 256; ++c) {
            const auto g = lookUp(char16_t(c));
            latinGlyph[c] = g.first;
            latinAdvance[c] = g.second;
        }
        return true;
    }

    QPair<quint16, float> lookUp(char16_t c) const
    {
        const QString s(QChar{c});
        const QVector<quint32> ids = raw.glyphIndexesForString(s);
        if (ids.isEmpty() || ids[0] >= quint32(unicodeOf.size()))
            return {0, 0};
        const QVector<QPointF> adv = raw.advancesForGlyphIndexes(ids);
        return {quint16(ids[0]), float(adv.value(0).x())};
    }

    QPair<quint16, float> glyph(char16_t c)
    {
        if (c < 256)
            return {latinGlyph[c], latinAdvance[c]};
        // Characters from 256 up are looked up on first use and remembered, including those
        // without a glyph.
        auto known = others.constFind(c);
        if (known == others.constEnd())
            known = others.insert(c, lookUp(c));
        return *known;
    }
};

PdfDocument::PdfDocument(QIODevice* out, const QSizeF& page, const QString& title)
    : m_out(out), m_page(page), m_title(title)
{
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPixelSize(100);
    base.setHintingPreference(QFont::PreferNoHinting);
    base.setStyleStrategy(QFont::ForceOutline);
    for (int f = 0; f < 4; ++f) {
        QFont font = base;
        font.setBold(f == Bold || f == BoldItalic);
        font.setItalic(f == Italic || f == BoldItalic);
        auto face = std::make_unique<FontFace>();
        if (face->load(font))
            m_faces[f] = std::move(face);
    }
    // The entry for object 0 makes an object's number its index in m_offsets, with real objects
    // starting at 1.
    m_offsets.append(0);
    write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    // Reserved now because endPage() names both in each page, long before finish() can write them.
    m_pagesObject = reserve();
    m_resourcesObject = reserve();
}

PdfDocument::~PdfDocument() = default;

bool PdfDocument::isUsable() const
{
    for (const auto& face : m_faces)
        if (!face)
            return false;
    return true;
}

double PdfDocument::advance(Face face, double size, const QString& text) const
{
    FontFace& f = *m_faces[face];
    // Plain advances are summed without kerning, matching the string text() writes. Two glyphs of
    // 1000 and 1048 units in a face of 2048 units an em measure 10 at size 10.
    double units = 0;
    for (QChar c : text)
        units += f.glyph(c.unicode()).second;
    return units * size / f.units;
}

double PdfDocument::ascent(Face face, double size) const
{
    return m_faces[face]->raw.ascent() * size / m_faces[face]->units;
}

double PdfDocument::descent(Face face, double size) const
{
    return m_faces[face]->raw.descent() * size / m_faces[face]->units;
}

int PdfDocument::reserve()
{
    // -1 marks a number given out but not yet written; finish() uses it to find pages without a
    // foot.
    m_offsets.append(-1);
    return int(m_offsets.size()) - 1;
}

void PdfDocument::write(const QByteArray& bytes)
{
    if (m_failed)
        return;
    if (m_out->write(bytes) != bytes.size())
        m_failed = true;
    // Counted here rather than asked of the device, so offsets run from the document's own first
    // byte.
    m_written += bytes.size();
}

void PdfDocument::beginObject(int object)
{
    m_offsets[object] = m_written;
    write(QByteArray::number(object) + " 0 obj\n");
}

void PdfDocument::writeStream(int object, const QByteArray& data, const QByteArray& extra)
{
    static thread_local Deflater deflated;
    const QByteArray& packed = deflated(data);
    // m_failure is filled only when packing fails. A failed write leaves it empty, and finish()
    // then takes the device's message.
    if (packed.isEmpty() && !m_failed) {
        m_failed = true;
        m_failure = QStringLiteral("a page could not be compressed");
    }
    beginObject(object);
    // Length counts the packed bytes alone, not the line break before endstream. extra has to
    // bring its own leading space.
    write("<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode" + extra +
          " >>\nstream\n");
    write(packed);
    write("\nendstream\nendobj\n");
}

void PdfDocument::beginPage()
{
    resetState();
    m_content += "2 J\n"; // Qt's pens end in a square cap
}

void PdfDocument::resetState()
{
    m_content.resize(0); // keeping its room for the next page
    m_inText = false;
    // Invalid colours and -1 equal no real value, so the first use of each writes its operator.
    // Without this a page would rely on settings made on the page before, which PDF does not carry
    // over.
    m_fill = QColor();
    m_stroke = QColor();
    m_strokeWidth = -1;
    m_face = -1;
    m_size = -1;
}

void PdfDocument::setFill(const QColor& c)
{
    if (c == m_fill)
        return;
    m_fill = c;
    m_content += colour(c) + "rg\n";
}

void PdfDocument::setStroke(const QColor& c, double width)
{
    if (c != m_stroke) {
        m_stroke = c;
        m_content += colour(c) + "RG\n";
    }
    if (width != m_strokeWidth) {
        m_strokeWidth = width;
        appendNumber(m_content, width);
        m_content += " w\n";
    }
}

void PdfDocument::endText()
{
    // Path operators are not allowed inside a text object, so drawing closes it first. Font and
    // colours outlast it and stay remembered.
    if (m_inText)
        m_content += "ET\n";
    m_inText = false;
}

void PdfDocument::fillRect(const QRectF& r, const QColor& c)
{
    endText();
    setFill(c);
    // PDF measures upwards from the foot of the page and wants the lower corner: a rectangle with
    // top 10 and height 20 on a page 842 high starts at 842 - 30 = 812.
    m_content +=
        numbers({r.left(), m_page.height() - r.bottom(), r.width(), r.height()}) + "re f\n";
}

void PdfDocument::line(const QPointF& from, const QPointF& to, const QColor& c, double width)
{
    endText();
    setStroke(c, width);
    m_content += numbers({from.x(), m_page.height() - from.y()}) + "m " +
                 numbers({to.x(), m_page.height() - to.y()}) + "l S\n";
}

bool PdfDocument::text(double x, double baseline, Face face, double size, const QColor& c,
                       const QString& text)
{
    FontFace& f = *m_faces[face];
    // The first text in a face earns it an object number; finish() writes only the faces that have
    // one.
    if (!f.object)
        f.object = reserve();
    setFill(c);
    if (f.emboldened)
        setStroke(c, size * 0.03);
    if (int(face) != m_face || size != m_size) {
        m_face = face;
        m_size = size;
        m_content += "/F" + QByteArray::number(int(face)) + ' ';
        appendNumber(m_content, size);
        m_content += f.emboldened ? " Tf 2 Tr\n" : " Tf 0 Tr\n";
    }
    if (!m_inText) {
        m_content += "BT\n";
        m_inText = true;
        // BT puts the text position back to the origin, so the first text after it has to be
        // placed with Tm.
        m_lineKnown = false;
    }
    // Each text from where the one before began (Td): shorter than placing
    // each afresh (Tm), which a slanted face needs.
    const qint64 cx = qRound64(x * 100), cy = qRound64((m_page.height() - baseline) * 100);
    // Positions are kept in whole hundredths, so the steps add up without rounding drift. Going
    // from 72, 700 to 72, 685.5 writes the step 0 -14.5.
    if (m_lineKnown && !f.slanted) {
        appendCents(m_content, cx - m_lineX);
        m_content += ' ';
        appendCents(m_content, cy - m_lineY);
        m_content += " Td (";
    } else {
        m_content += f.slanted ? "1 0 0.2 1 " : "1 0 0 1 ";
        appendCents(m_content, cx);
        m_content += ' ';
        appendCents(m_content, cy);
        m_content += " Tm (";
    }
    // After slanted text the position counts as unknown: Td would move along the sheared axes and
    // leave the slant on for an upright face.
    m_lineKnown = !f.slanted;
    m_lineX = cx;
    m_lineY = cy;
    bool shown = true;
    for (QChar ch : text) {
        const quint16 g = f.glyph(ch.unicode()).first;
        // A character without a glyph makes the result false, though the rest is still drawn.
        // Control characters do not count.
        if (!g && ch.unicode() >= 0x20)
            shown = false;
        // The first character shown with a glyph is the one that copied text gives back for it.
        // The entry also marks the glyph to be kept in the subset.
        if (g && !f.unicodeOf[g])
            f.unicodeOf[g] = ch.unicode();
        // A glyph takes two bytes, the high one first, as Identity-H reads them. Either may happen
        // to be a character with a meaning inside a string: glyph 40 is the bytes 0 and 40, and 40
        // is an opening parenthesis, so it gets a backslash.
        for (const char b : {char(g >> 8), char(g & 0xff)}) {
            if (b == '(' || b == ')' || b == '\\')
                m_content += '\\';
            if (b == '\r')
                m_content += "\\r";
            else
                m_content += b;
        }
    }
    m_content += ")Tj\n";
    return shown;
}

void PdfDocument::endPage()
{
    endText();
    const int page = reserve();
    const int content = reserve();
    // The page object is written now and cannot be changed later, so it names a foot stream from
    // the start. That stream's offset stays -1 until endPageFoot() or finish() writes it.
    const int foot = reserve();
    m_pageObjects.append(page);
    m_footObjects.append(foot);
    beginObject(page);
    write("<< /Type /Page /Parent " + QByteArray::number(m_pagesObject) + " 0 R /MediaBox [0 0 " +
          numbers({m_page.width(), m_page.height()}) + "] /Resources " +
          QByteArray::number(m_resourcesObject) + " 0 R /Contents [" + QByteArray::number(content) +
          " 0 R " + QByteArray::number(foot) + " 0 R] >>\nendobj\n");
    writeStream(content, m_content);
    m_content.resize(0);
}

void PdfDocument::beginPageFoot(int page)
{
    // Call this only after that page's endPage() and while no other page is open, since it empties
    // the shared m_content. The foot follows the page's own content, so the line cap from
    // beginPage() still holds, while colours, width and font are written anew. Pages count from 0
    // here.
    resetState();
    m_foot = page;
}

void PdfDocument::endPageFoot()
{
    endText();
    writeStream(m_footObjects[m_foot], m_content);
    m_content.resize(0);
    m_foot = -1;
}

void PdfDocument::addBookmark(int level, const QString& title, int page)
{
    m_bookmarks.append({level, title, page});
}

void PdfDocument::writeFont(FontFace& f)
{
    // The face's own tables, cut down to the glyphs the pages use (keeping
    // their numbers, which the pages' strings give).
    hb_face_t* builder = hb_face_builder_create();
    for (const char* tag :
         {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post", "OS/2"}) {
        // Tables the font lacks are skipped. The blob copies the bytes because table lives for one
        // pass only, and the builder keeps its own reference, so ours is dropped.
        const QByteArray table = f.raw.fontTable(tag);
        if (table.isEmpty())
            continue;
        hb_blob_t* blob = hb_blob_create(table.constData(), unsigned(table.size()),
                                         HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
        hb_face_builder_add_table(builder, hb_tag_from_string(tag, 4), blob);
        hb_blob_destroy(blob);
    }
    hb_blob_t* whole = hb_face_reference_blob(builder);
    hb_face_destroy(builder);
    unsigned wholeLength = 0;
    const char* wholeData = hb_blob_get_data(whole, &wholeLength);
    const QByteArray complete(wholeData, int(wholeLength));
    hb_face_t* source = hb_face_create(whole, 0);
    hb_blob_destroy(whole);
    QByteArray file;
    if (hb_subset_input_t* input = hb_subset_input_create_or_fail()) {
        hb_set_t* glyphs = hb_subset_input_glyph_set(input);
        // Glyph 0, the one for missing characters, is not recorded in unicodeOf and has to be
        // added by hand.
        hb_set_add(glyphs, 0);
        for (int g = 0; g < f.unicodeOf.size(); ++g)
            if (f.unicodeOf[g])
                hb_set_add(glyphs, hb_codepoint_t(g));
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
        if (hb_face_t* subset = hb_subset_or_fail(source, input)) {
            hb_blob_t* blob = hb_face_reference_blob(subset);
            unsigned length = 0;
            const char* data = hb_blob_get_data(blob, &length);
            file = QByteArray(data, int(length));
            hb_blob_destroy(blob);
            hb_face_destroy(subset);
        }
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(source);
    if (file.isEmpty()) // the face whole rather than none
        file = complete;

    // A six-letter tag marks the font as a subset.
    const uint h = qHash(f.unicodeOf) ^ uint(f.object);
    QByteArray name;
    // Six base-26 digits, lowest first: 28 gives CBAAAA. The mask keeps v from being negative,
    // which would lead to characters outside A to Z.
    for (int i = 0, v = int(h & 0x7fffffff); i < 6; ++i, v /= 26)
        name += char('A' + v % 26);
    name += '+' + f.raw.familyName().remove(QLatin1Char(' ')).toLatin1();
    const QString style = f.raw.styleName().remove(QLatin1Char(' '));
    if (!style.isEmpty() && style != QLatin1String("Book") && style != QLatin1String("Regular"))
        name += '-' + style.toLatin1();

    const double k = 1000.0 / f.units;
    const QByteArray head = f.raw.fontTable("head");
    // be16() is unsigned, so the sign is restored before scaling to thousandths of an em: ff38 is
    // -200, which in a face of 2048 units gives -97.66.
    auto fword = [&](int at) { return double(qint16(be16(head, at))) * k; };
    // Numbered before any of them is written, because the font objects refer ahead to one another.
    const int cid = reserve(), descriptor = reserve(), fontFile = reserve(), toUnicode = reserve();

    beginObject(f.object);
    write("<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
          " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cid) +
          " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>\nendobj\n");

    QByteArray widths;
    QByteArray cmap;
    int mapped = 0;
    QByteArray chunk;
    // A bfchar block may hold at most 100 entries, so 250 glyphs go out as 100, 100 and 50. The
    // early return avoids an empty block when the last one was just filled or no glyph was used.
    auto flush = [&] {
        if (mapped == 0)
            return;
        cmap += QByteArray::number(mapped) + " beginbfchar\n" + chunk + "endbfchar\n";
        chunk.clear();
        mapped = 0;
    };
    for (int g = 0; g < f.unicodeOf.size(); ++g) {
        if (!f.unicodeOf[g])
            continue;
        // The same advance that advance() measures with, so viewer and layout agree: 1229 of 2048
        // units is written as 600.1.
        const auto glyph = f.glyph(f.unicodeOf[g]);
        widths += QByteArray::number(g) + " [";
        appendNumber(widths, glyph.second * k);
        widths += "] ";
        chunk += '<' + QByteArray::number(g, 16).rightJustified(4, '0') + "> <" +
                 QByteArray::number(uint(f.unicodeOf[g]), 16).rightJustified(4, '0') + ">\n";
        if (++mapped == 100)
            flush();
    }
    flush();

    beginObject(cid);
    write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
          " /FontDescriptor " +
          QByteArray::number(descriptor) + " 0 R /CIDToGIDMap /Identity /DW 1000 /W [" + widths +
          "] >>\nendobj\n");

    beginObject(descriptor);
    write("<< /Type /FontDescriptor /FontName /" + name + " /Flags " +
          QByteArray(f.raw.style() == QFont::StyleNormal && !f.slanted ? "32" : "96") +
          " /FontBBox [" + numbers({fword(36), fword(38), fword(40), fword(42)}) +
          "] /ItalicAngle " + QByteArray(f.raw.style() == QFont::StyleNormal ? "0" : "-11") +
          " /Ascent " + numbers({f.raw.ascent() * k}) + "/Descent " +
          numbers({-f.raw.descent() * k}) + "/CapHeight " + numbers({f.raw.capHeight() * k}) +
          "/StemV 80 /FontFile2 " + QByteArray::number(fontFile) + " 0 R >>\nendobj\n");

    // Length1 is the font's size before packing; writeStream() adds the packed size itself.
    writeStream(fontFile, file, " /Length1 " + QByteArray::number(file.size()));

    writeStream(toUnicode,
                "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
                    cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
}

void PdfDocument::writeBookmarks(int outlines)
{
    // Each bookmark's place in the tree: its parent (-1 the root) and siblings.
    const int n = int(m_bookmarks.size());
    // Indices into m_bookmarks, with -1 for none. The tree has two levels: a bookmark deeper than
    // 0 goes under the latest one of level 0, or under the root if none came yet. Levels 0, 1, 1,
    // 0 put entries 0 and 3 under the root and entries 1 and 2 under entry 0.
    QVector<int> object(n), parent(n, -1), prev(n, -1), next(n, -1), first(n, -1), last(n, -1),
        count(n, 0);
    int rootFirst = -1, rootLast = -1, rootCount = 0, lastTop = -1;
    for (int i = 0; i < n; ++i) {
        object[i] = reserve();
        if (m_bookmarks[i].level == 0)
            lastTop = i;
        const int p = m_bookmarks[i].level > 0 ? lastTop : -1;
        parent[i] = p;
        int& head = p < 0 ? rootFirst : first[p];
        int& tail = p < 0 ? rootLast : last[p];
        if (tail >= 0) {
            next[tail] = i;
            prev[i] = tail;
        } else {
            head = i;
        }
        tail = i;
        if (p < 0)
            ++rootCount;
        else
            ++count[p];
    }
    // The first bookmark always lands under the root, so rootFirst is set as long as the list is
    // not empty, which finish() checks along with there being a page. Only root entries are
    // counted, as the deeper ones start out hidden.
    beginObject(outlines);
    write("<< /Type /Outlines /First " + QByteArray::number(object[rootFirst]) + " 0 R /Last " +
          QByteArray::number(object[rootLast]) + " 0 R /Count " + QByteArray::number(rootCount) +
          " >>\nendobj\n");
    auto ref = [&](const char* key, int i) {
        return i < 0 ? QByteArray()
                     : " /" + QByteArray(key) + ' ' + QByteArray::number(object[i]) + " 0 R";
    };
    for (int i = 0; i < n; ++i) {
        const int page = qBound(0, m_bookmarks[i].page, int(m_pageObjects.size()) - 1);
        QByteArray item = "<< /Title " + textString(m_bookmarks[i].title) + " /Parent " +
                          QByteArray::number(parent[i] < 0 ? outlines : object[parent[i]]) +
                          " 0 R" + ref("Prev", prev[i]) + ref("Next", next[i]) +
                          ref("First", first[i]) + ref("Last", last[i]);
        if (count[i])
            item += " /Count -" + QByteArray::number(count[i]); // closed: sections first
        item += " /Dest [" + QByteArray::number(m_pageObjects[page]) +
                " 0 R /XYZ null null null] >>\nendobj\n";
        beginObject(object[i]);
        write(item);
    }
}

bool PdfDocument::finish(QString* error)
{
    // A page whose foot was never drawn still names its stream, so it gets an empty one.
    for (int foot : m_footObjects)
        if (m_offsets[foot] < 0)
            writeStream(foot, {});
    QByteArray fonts;
    for (int f = 0; f < 4; ++f)
        if (m_faces[f] && m_faces[f]->object) {
            // Has to wait until all text is drawn, feet included, since text() marks the glyphs
            // the subset and widths are made from.
            writeFont(*m_faces[f]);
            fonts += "/F" + QByteArray::number(f) + ' ' + QByteArray::number(m_faces[f]->object) +
                     " 0 R ";
        }
    beginObject(m_resourcesObject);
    write("<< /ProcSet [/PDF /Text] /Font << " + fonts + ">> >>\nendobj\n");

    QByteArray kids;
    for (int page : m_pageObjects)
        kids += QByteArray::number(page) + " 0 R ";
    beginObject(m_pagesObject);
    write("<< /Type /Pages /Kids [" + kids + "] /Count " +
          QByteArray::number(m_pageObjects.size()) + " >>\nendobj\n");

    int outlines = 0;
    if (!m_bookmarks.isEmpty() && !m_pageObjects.isEmpty()) {
        outlines = reserve();
        writeBookmarks(outlines);
    }
    const int info = reserve();
    beginObject(info);
    write("<< /Title " + textString(m_title) + " /Creator (Ranchly) /Producer (Ranchly)" +
          " /CreationDate (D:" +
          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
          "Z) >>\nendobj\n");
    const int catalog = reserve();
    beginObject(catalog);
    write("<< /Type /Catalog /Pages " + QByteArray::number(m_pagesObject) + " 0 R" +
          (outlines ? " /Outlines " + QByteArray::number(outlines) + " 0 R /PageMode /UseOutlines"
                    : QByteArray()) +
          " >>\nendobj\n");

    // Taken before the table is written, as startxref must say where it begins. An object reserved
    // after this point would be missing from the table.
    const qint64 xref = m_written;
    QByteArray table =
        "xref\n0 " + QByteArray::number(m_offsets.size()) + "\n0000000000 65535 f \n";
    // An entry is exactly 20 bytes long, line ending included, because readers work out an
    // object's entry from its number alone.
    for (int i = 1; i < m_offsets.size(); ++i)
        table += QByteArray::number(qMax<qint64>(m_offsets[i], 0)).rightJustified(10, '0') +
                 " 00000 n \n";
    write(table);
    write("trailer\n<< /Size " + QByteArray::number(m_offsets.size()) + " /Root " +
          QByteArray::number(catalog) + " 0 R /Info " + QByteArray::number(info) +
          " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    // Write and packing failures surface only here, so the result has to be checked. error must
    // not be null when that happens, and bytes already written stay on the device.
    if (m_failed) {
        *error = m_failure.isEmpty() ? m_out->errorString() : m_failure;
        return false;
    }
    return true;
}
