/*
 * Draws the navigation icons in code instead of loading image files. A key is looked up for its
 * glyph, colour and background; the background is painted first and the glyph on top. All
 * coordinates are in a 32 x 32 box that the painter scales to the wanted size, so one set of
 * numbers serves each pixmap in the icon.
 */
#include "navigationicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace {

// Names shapes only; colour and background come from Look. A new value needs its own case in
// drawGlyph, or the icon shows a bare background.
enum class Glyph {
    Plus,
    Minus,
    Move,
    Needle,
    Split,
    Pencil,
    Calendar,
    Lens,
    Bars,
    Line,
    Pie,
    Rows,
    Dollar,
    Cross,
    Tag,
    Star,
    Skull,
    Clock,
    Grid,
    Pin,
    House,
    Marker,
    Brand,
    Gear
};

struct Look {
    Glyph glyph;
    QColor colour;
    bool page; // drawn on a report page
};

// One colour for each navigation group, so items that belong together look alike.
const QColor Cattle(140, 70, 30);
const QColor CowCalf(40, 100, 150);
const QColor General(90, 60, 130);
const QColor Setup(70, 110, 60);

// The keys must be spelled exactly as in the navigation list. An unknown key is no error: it gets
// a grey star on the plain tile. The same glyph may serve several keys, told apart by colour or
// page, as Lens does.
Look lookFor(const QString& key)
{
    static const QHash<QString, Look> looks = {
        {"AddCatt", {Glyph::Plus, Cattle, false}},
        {"RemoveCatt", {Glyph::Minus, Cattle, false}},
        {"RelocateCatt", {Glyph::Move, Cattle, false}},
        {"WorkCattle", {Glyph::Needle, Cattle, false}},
        {"Wean", {Glyph::Split, Cattle, false}},
        {"EditViewCattle", {Glyph::Pencil, Cattle, false}},
        {"EditEvents", {Glyph::Calendar, Cattle, false}},
        {"AD", {Glyph::Lens, Cattle, false}},
        {"CowCalf", {Glyph::Rows, CowCalf, true}},
        {"CowPerformance", {Glyph::Line, CowCalf, true}},
        {"CalfHistory", {Glyph::Bars, CowCalf, true}},
        {"WeaningReport", {Glyph::Split, CowCalf, true}},
        {"CalfStats", {Glyph::Clock, CowCalf, true}},
        {"Field", {Glyph::Grid, CowCalf, true}},
        {"heifer", {Glyph::Star, CowCalf, true}},
        {"PastureOverview", {Glyph::Pie, General, true}},
        {"HerdDetail", {Glyph::Rows, General, true}},
        {"FarmFinancial", {Glyph::Dollar, General, true}},
        {"AnimalDetailRep", {Glyph::Tag, General, true}},
        {"SoldReport", {Glyph::Dollar, General, true}},
        {"DiedReport", {Glyph::Skull, General, true}},
        {"AnimalEventHistory", {Glyph::Pin, General, true}},
        {"EventsbyType", {Glyph::Calendar, General, true}},
        {"bqa", {Glyph::Cross, General, true}},
        {"Withdrawal", {Glyph::Clock, General, true}},
        {"HeadCount", {Glyph::Bars, General, true}},
        {"HerdCheck", {Glyph::Lens, General, true}},
        {"FarmConfiguration", {Glyph::House, Setup, false}},
        {"PastureConfiguration", {Glyph::Marker, Setup, false}},
        {"BreedConfig", {Glyph::Brand, Setup, false}},
        {"MedicalMiscConfig", {Glyph::Gear, Setup, false}},
        {"HerdCheckSetup", {Glyph::Lens, Setup, true}},
    };
    return looks.value(key, Look{Glyph::Star, Qt::gray, false});
}

// Draws a glyph in a 32 x 32 box.
void drawGlyph(QPainter& p, Glyph g, const QColor& c)
{
    QPen pen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (g) {
    case Glyph::Plus:
        p.drawLine(16, 7, 16, 25);
        p.drawLine(7, 16, 25, 16);
        break;
    case Glyph::Minus:
        p.drawLine(7, 16, 25, 16);
        break;
    case Glyph::Move:
        p.drawLine(6, 16, 25, 16);
        p.drawLine(19, 10, 25, 16);
        p.drawLine(19, 22, 25, 16);
        break;
    case Glyph::Needle:
        p.drawLine(8, 24, 20, 12);
        p.drawLine(17, 9, 23, 15);
        p.drawLine(20, 12, 25, 7);
        p.drawLine(8, 24, 5, 27);
        break;
    case Glyph::Split:
        p.drawLine(6, 16, 14, 16);
        p.drawLine(14, 16, 24, 8);
        p.drawLine(14, 16, 24, 24);
        break;
    case Glyph::Pencil:
        p.drawLine(8, 24, 22, 10);
        p.drawLine(20, 8, 24, 12);
        p.drawLine(8, 24, 7, 26);
        break;
    case Glyph::Calendar:
        p.drawRect(7, 9, 18, 16);
        p.drawLine(7, 14, 25, 14);
        p.drawLine(12, 6, 12, 10);
        p.drawLine(20, 6, 20, 10);
        break;
    case Glyph::Lens:
        // The circle reaches 7 from (14, 14). The handle starts at (19, 19), about 7.07 away, so
        // it touches the rim.
        p.drawEllipse(QPointF(14, 14), 7, 7);
        p.drawLine(19, 19, 26, 26);
        break;
    case Glyph::Bars:
        p.drawLine(10, 25, 10, 17);
        p.drawLine(16, 25, 16, 11);
        p.drawLine(22, 25, 22, 14);
        break;
    case Glyph::Line:
        p.drawPolyline(
            QPolygonF({QPointF(8, 24), QPointF(13, 17), QPointF(18, 20), QPointF(24, 10)}));
        break;
    case Glyph::Pie:
        // With centre (16, 17) and radius 8, the upright line ends exactly on the rim at y = 17 -
        // 8 = 9.
        p.drawEllipse(QPointF(16, 17), 8, 8);
        p.drawLine(16, 17, 16, 9);
        p.drawLine(16, 17, 23, 20);
        break;
    case Glyph::Rows:
        for (int y : {11, 16, 21, 26})
            p.drawLine(10, y, 22, y);
        break;
    case Glyph::Dollar: {
        QFont f = p.font();
        // A pixel size counts in box units here, so the sign grows with the icon like the lines
        // do.
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(4, 6, 24, 22), Qt::AlignCenter, QStringLiteral("$"));
        break;
    }
    case Glyph::Cross:
        // Uses a fixed red and a thicker pen, so the colour passed in has no effect on this glyph.
        p.setPen(QPen(QColor(200, 30, 30), 4));
        p.drawLine(16, 10, 16, 24);
        p.drawLine(9, 17, 23, 17);
        break;
    case Glyph::Tag:
        p.drawPolygon(QPolygonF(
            {QPointF(9, 10), QPointF(19, 10), QPointF(25, 17), QPointF(19, 24), QPointF(9, 24)}));
        // The round cap of the 3-wide pen turns this single point into a visible dot, the hole of
        // the tag.
        p.drawPoint(13, 17);
        break;
    case Glyph::Star: {
        QPolygonF star;
        // Ten corners, 36 degrees apart, alternate between radius 9 and radius 4. Corner 0 is at
        // -90 degrees, which is up because y grows downwards: (16, 17 - 9) = (16, 8). Corner 1 at
        // -54 degrees lies on the inner radius, near (18.4, 13.8).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 4.0 : 9.0;
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(16 + r * std::cos(a), 17 + r * std::sin(a));
        }
        pen.setWidth(2);
        p.setPen(pen);
        p.drawPolygon(star);
        break;
    }
    case Glyph::Skull:
        p.drawLine(16, 8, 16, 26);
        p.drawLine(10, 13, 22, 13);
        break;
    case Glyph::Clock:
        p.drawEllipse(QPointF(16, 17), 8, 8);
        p.drawLine(16, 17, 16, 12);
        p.drawLine(16, 17, 20, 19);
        break;
    case Glyph::Grid:
        // A thinner pen keeps the cells open; at width 3 the lines would nearly fill the gaps of 5
        // units.
        pen.setWidth(2);
        p.setPen(pen);
        p.drawRect(9, 10, 14, 15);
        p.drawLine(9, 15, 23, 15);
        p.drawLine(9, 20, 23, 20);
        p.drawLine(16, 10, 16, 25);
        break;
    case Glyph::Pin:
        p.drawEllipse(QPointF(16, 13), 5, 5);
        p.drawLine(16, 18, 16, 26);
        break;
    case Glyph::House:
        p.drawPolyline(QPolygonF({QPointF(5, 16), QPointF(16, 6), QPointF(27, 16)}));
        p.drawRect(9, 16, 14, 10);
        p.drawLine(16, 26, 16, 20);
        break;
    case Glyph::Marker: {
        QPainterPath path;
        // Starts at the tip, curves up the left side to the top at (16, 5) and comes back down the
        // right as its mirror image.
        path.moveTo(16, 27);
        path.cubicTo(4, 15, 8, 5, 16, 5);
        path.cubicTo(24, 5, 28, 15, 16, 27);
        p.drawPath(path);
        p.drawEllipse(QPointF(16, 13), 3, 3);
        break;
    }
    case Glyph::Brand:
        // A running brand: an R on a bar.
        p.drawLine(9, 25, 23, 25);
        p.drawLine(11, 21, 11, 7);
        // Qt counts arc angles in sixteenths of a degree, and a negative span runs clockwise. From
        // the top through 180 degrees this gives the right half of the ellipse, the bowl of the R,
        // ending at (13, 15) where the leg begins.
        p.drawArc(QRect(7, 7, 12, 8), 90 * 16, -180 * 16);
        p.drawLine(13, 15, 20, 21);
        break;
    case Glyph::Gear:
        pen.setWidth(2);
        p.setPen(pen);
        p.drawEllipse(QPointF(16, 16), 6, 6);
        // Eight teeth, 45 degrees apart, run from radius 7 to radius 11, just outside the ring of
        // radius 6. The first goes from (23, 16) to (27, 16).
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(16 + 7 * std::cos(a), 16 + 7 * std::sin(a)),
                       QPointF(16 + 11 * std::cos(a), 16 + 11 * std::sin(a)));
        }
        break;
    }
}

// Paints one square pixmap, background first and glyph over it.
QPixmap render(const Look& look, int size)
{
    QPixmap pm(size, size);
    // A new pixmap has undefined contents; clearing it leaves the corners around the sheet or tile
    // see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 48 the factor is 1.5, so a pen of width 3 comes out 4.5 pixels wide.
    p.scale(size / 32.0, size / 32.0);
    if (look.page) {
        // A sheet of paper with a folded corner.
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF(
            {QPointF(5, 2), QPointF(22, 2), QPointF(27, 7), QPointF(27, 30), QPointF(5, 30)}));
        p.drawLine(22, 2, 22, 7);
        p.drawLine(22, 7, 27, 7);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 246, 232));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
    }
    drawGlyph(p, look.glyph, look.colour);
    return pm;
}

} // namespace

// Draws the icon anew on each call; nothing is cached here.
QIcon navigationIcon(const QString& key)
{
    const Look look = lookFor(key);
    QIcon icon;
    // Each size is drawn separately rather than scaled from one picture, which keeps the lines
    // sharp. QIcon picks the pixmap that suits the size asked for.
    for (int size : {32, 48, 64})
        icon.addPixmap(render(look, size));
    return icon;
}
