/*
 * Paints a fixed set of named pictures and the application icon with QPainter, without reading any
 * image file. Each picture has a function that draws at fixed pixel coordinates; paint gives it a
 * transparent image of the matching size and a painter with no pen. Large lettering is turned into
 * outlines and scaled to fit a box, so its final size comes from the box and not from the font.
 * The helpers put back the pen and brush they change, and the picture functions rely on that
 * between steps. Fonts need a running QGuiApplication, and the letter shapes depend on DejaVu Sans
 * being installed.
 */
#include "artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <functional>

namespace artwork {

namespace {

const QColor accent(42, 130, 218);   // the panel's highlight blue
const QColor panelText(240, 242, 245);

// A transparent w x h image painted by draw, antialiased.
QImage paint(int w, int h, const std::function<void(QPainter &)> &draw)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill whatever the drawing does not
    // cover would be garbage.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // QPainter starts with a thin black pen. Shapes drawn without setting a pen, such as the
    // emblem's disc and the badge's gloss, would otherwise get an outline.
    p.setPen(Qt::NoPen);
    draw(p);
    return img;
}

QFont face(bool bold, qreal letterSpacing = 0, bool condensed = false)
{
    QFont f(condensed ? QStringLiteral("DejaVu Sans Condensed") : QStringLiteral("DejaVu Sans"));
    // The size is only a working size, since fittedText scales the outlines. Letter spacing is
    // measured at this size and shrinks along: a spacing of 22 becomes 5.5 pixels when the text is
    // scaled by 0.25.
    f.setPixelSize(200);
    f.setBold(bold);
    f.setKerning(true);
    // Hinting would bend the outlines to the pixel grid of the working size, which means nothing
    // after scaling.
    f.setHintingPreference(QFont::PreferNoHinting);
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

// The outline of a text, scaled (keeping its proportions) to fit box and
// centred in it. The fitted bounds are returned through bounds.
QPainterPath fittedText(const QString &text, const QFont &font, const QRectF &box,
                        QRectF *bounds = nullptr)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    // These are the bounds of the drawn letters, not the font's line height, so the visible shape
    // is what gets fitted and centred. The text must have visible letters, because width and
    // height are divisors below.
    const QRectF b = path.boundingRect();
    // The tighter direction decides. An outline of 1000 x 150 in a box of 500 x 138 gives 0.5 and
    // 0.92, so it is scaled by 0.5 to 500 x 75.
    const qreal s = std::min(box.width() / b.width(), box.height() / b.height());
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(s, s);
    // The transform added last acts on the points first: the outline's centre goes to the origin,
    // is scaled there, and then moves to the centre of the box.
    t.translate(-b.center().x(), -b.center().y());
    const QPainterPath fitted = t.map(path);
    if (bounds)
        *bounds = fitted.boundingRect();
    return fitted;
}

// A name in bold light capitals fitted to box, with an optional drop
// shadow; returns the bounds of the letters.
QRectF wordMark(QPainter &p, const QString &name, qreal letterSpacing, const QRectF &box,
                qreal drop = 0, int shadowAlpha = 0)
{
    QRectF bounds;
    const QPainterPath path = fittedText(name, face(true, letterSpacing), box, &bounds);
    // The shadow is filled first so that the letters cover it. It is not part of the returned
    // bounds, from which callers place the accent bar.
    if (drop != 0)
        p.fillPath(path.translated(0, drop), QColor(0, 0, 0, shadowAlpha));
    p.fillPath(path, panelText);
    return bounds;
}

// The accent-blue bar under a word mark.
void accentBar(QPainter &p, const QRectF &bar)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    // A corner radius of half the height makes the ends semicircles.
    p.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    p.restore();
}

// A convex polygon with rounded corners of the given radius: the polygon
// grown by radius in every direction.
void roundedPolygon(QPainter &p, const QPolygonF &poly, qreal radius, const QBrush &brush)
{
    p.save();
    // A pen is centred on the edge, so half of its width, which is radius, lies outside the
    // polygon. Callers therefore move their corner points inwards by radius to get a given outer
    // size.
    p.setPen(QPen(brush, 2 * radius, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(brush);
    p.drawPolygon(poly);
    p.restore();
}

// An exclamation mark: a bar narrowing downwards and a round dot.
void exclamation(QPainter &p, qreal cx, qreal top, qreal barHeight, qreal topWidth,
                 qreal dotRadius, const QBrush &brush)
{
    // The corner points are inset by the rounding, which roundedPolygon adds back. For a top width
    // of 40 the rounding is 8.8 and the half widths are 11.2 and 4.8, so the bar ends up about 40
    // wide at the top and 27 at the bottom.
    const qreal round = topWidth * 0.22;
    const qreal wTop = topWidth / 2 - round;
    const qreal wBottom = topWidth * 0.34 - round;
    const QPolygonF bar({QPointF(cx - wTop, top + round), QPointF(cx + wTop, top + round),
                         QPointF(cx + wBottom, top + barHeight - round),
                         QPointF(cx - wBottom, top + barHeight - round)});
    roundedPolygon(p, bar, round, brush);
    p.save();
    p.setBrush(brush);
    // The dot's centre lies 1.9 radii below the bar, leaving a gap of 0.9 radius. The whole mark
    // is barHeight plus 2.9 radii high.
    p.drawEllipse(QPointF(cx, top + barHeight + dotRadius * 1.9), dotRadius, dotRadius);
    p.restore();
}

// A rounded band with a drop shadow, a vertical gradient, a border and a
// word in white, as on the alert card and the red alert emblem.
struct Band
{
    // labelBand's callers fill this structure by position, so the order of the fields matters: the
    // closing 5, 70, 3 of the alert card are band drop, shadow alpha and text drop.
    QRectF rect;
    qreal radius;
    QColor top;
    QColor bottom;
    QPen border;
    QColor textShadow;
    qreal bandDrop;
    int bandShadowAlpha;
    qreal textDrop;
};

// Paints from back to front: band shadow, band with border, word shadow, word. The padding sets
// the size of the word: a band of 572 x 170 with padding 60 and 34 leaves it a box of 452 x 102.
void labelBand(QPainter &p, const Band &b, const QString &word, qreal letterSpacing,
               qreal padX, qreal padY)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, b.bandShadowAlpha));
    p.drawRoundedRect(b.rect.translated(0, b.bandDrop), b.radius, b.radius);
    QLinearGradient fill(0, b.rect.top(), 0, b.rect.bottom());
    fill.setColorAt(0, b.top);
    fill.setColorAt(1, b.bottom);
    p.setBrush(fill);
    p.setPen(b.border);
    p.drawRoundedRect(b.rect, b.radius, b.radius);
    const QPainterPath text = fittedText(word, face(true, letterSpacing),
                                         b.rect.adjusted(padX, padY, -padX, -padY));
    p.fillPath(text.translated(0, b.textDrop), b.textShadow);
    p.fillPath(text, Qt::white);
    p.restore();
}

// A glossy red disc lit from the upper left, with a dark rim.
void redDisc(QPainter &p, const QPointF &centre, qreal radius, qreal rim)
{
    p.save();
    // The light's centre is about 0.36 radius away from the disc's, so the far lower right lies
    // 1.36 radii from it. That is past the gradient's 1.3, and the darkest red is reached just
    // inside the rim there.
    QRadialGradient red(centre + QPointF(-0.2 * radius, -0.3 * radius), 1.3 * radius);
    red.setColorAt(0, QColor(255, 104, 90));
    red.setColorAt(0.52, QColor(221, 35, 33));
    red.setColorAt(1, QColor(136, 12, 12));
    p.setBrush(red);
    p.setPen(QPen(QColor(105, 7, 7), rim));
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

// The eye itself, drawn in a 400 x 220 box centred on centre.
void eye(QPainter &p, const QPointF &centre, qreal scale, bool heavyOutline)
{
    p.save();
    p.translate(centre);
    p.scale(scale, scale);

    QPainterPath almond;
    almond.moveTo(-200, 0);
    // A cubic curve with both control points at height 150 rises to three quarters of it, so the
    // lids reach 112.5 above and below the centre.
    almond.cubicTo(-120, -150, 120, -150, 200, 0);
    almond.cubicTo(120, 150, -120, 150, -200, 0);

    QLinearGradient white(0, -110, 0, 110);
    white.setColorAt(0, QColor(250, 252, 255));
    white.setColorAt(1, QColor(196, 208, 220));
    p.fillPath(almond, white);

    p.save();
    // The clip keeps the lid's shadow, a plain rectangle as wide as the eye, inside the almond. It
    // is undone before the outline is drawn, which would otherwise lose its outer half.
    p.setClipPath(almond);
    QRadialGradient iris(QPointF(-14, -18), 96);
    iris.setColorAt(0.0, QColor(132, 196, 255));
    iris.setColorAt(0.55, accent);
    iris.setColorAt(1.0, QColor(18, 62, 120));
    p.setBrush(iris);
    p.setPen(QPen(QColor(10, 38, 74), 5));
    p.drawEllipse(QPointF(0, 0), 84, 84);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(6, 10, 16));
    p.drawEllipse(QPointF(0, 0), 38, 38);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(QPointF(26, -26), 15, 15);
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(QPointF(-22, 24), 7, 7);
    // The shadow of the upper lid.
    QLinearGradient lid(0, -110, 0, -40);
    lid.setColorAt(0, QColor(0, 0, 0, 90));
    // Fades to nothing at -40, where the filled rectangle ends, so its lower edge does not show.
    lid.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(-200, -120, 400, 80), lid);
    p.restore();

    p.setBrush(Qt::NoBrush);
    // The pen is scaled with the painter: the heavy outline of 16 becomes about 19.5 at the scale
    // of 1.22 used without the name.
    p.setPen(QPen(accent, heavyOutline ? 16 : 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(almond);
    p.restore();
}

// The round emblem: a dark disc with the accent ring and the eye, in a
// 600 x 600 design space.
void eyeEmblem(QPainter &p, bool withName)
{
    const QPointF c(300, 300);
    QRadialGradient disc(QPointF(300, 230), 330);
    disc.setColorAt(0, QColor(44, 58, 76));
    disc.setColorAt(1, QColor(14, 19, 27));
    p.setBrush(disc);
    p.drawEllipse(c, 296, 296);

    p.setBrush(Qt::NoBrush);
    // Both rings stay inside the disc of radius 296: the thin one covers 280 to 292, the thick one
    // 268 to 294. The thick ring belongs to the nameless form, which appIcon shrinks to small
    // sizes.
    p.setPen(QPen(accent, withName ? 12 : 26));
    p.drawEllipse(c, withName ? 286 : 281, withName ? 286 : 281);
    if (withName) {
        p.setPen(QPen(QColor(255, 255, 255, 45), 2));
        p.drawEllipse(c, 270, 270);
    }
    p.setPen(Qt::NoPen);

    if (withName) {
        eye(p, QPointF(300, 238), 1.0, false);
        const QRectF text = wordMark(p, QStringLiteral("KESTRIN"), 22, QRectF(130, 392, 340, 62), 3, 110);
        // Placed from the bottom of the fitted letters, not of their box, so the gap stays 22 even
        // if the letters do not fill the box's height.
        accentBar(p, QRectF(250, text.bottom() + 22, 100, 7));
    } else {
        eye(p, c, 1.22, true);
    }
}

void talvoCard(QPainter &p)
{
    const QRectF card(3, 3, 678, 522);
    QLinearGradient grey(0, 0, 0, 528);
    grey.setColorAt(0, QColor(112, 116, 122));
    grey.setColorAt(1, QColor(66, 69, 74));
    p.setBrush(grey);
    p.setPen(QPen(QColor(40, 42, 45), 3));
    p.drawRoundedRect(card, 44, 44);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 60), 2));
    p.drawRoundedRect(card.adjusted(9, 9, -9, -9), 36, 36);
    p.setPen(Qt::NoPen);

    const QRectF text = wordMark(p, QStringLiteral("TALVO"), 30, QRectF(92, 62, 500, 138), 4, 90);
    // The letters end at 200 at the lowest, so the bar ends at 234 or above and stays clear of the
    // band that starts at 300.
    accentBar(p, QRectF(text.left(), text.bottom() + 24, text.width(), 10));

    labelBand(p, {QRectF(56, 300, 572, 170), 26, QColor(236, 74, 62), QColor(170, 24, 24),
                  QPen(QColor(255, 255, 255, 200), 4), QColor(90, 0, 0, 120), 5, 70, 3},
              QStringLiteral("ALERT"), 26, 60, 34);
}

void redBadge(QPainter &p)
{
    redDisc(p, QPointF(128, 128), 124, 4);
    // Gloss on the upper half.
    QLinearGradient gloss(0, 12, 0, 128);
    gloss.setColorAt(0, QColor(255, 255, 255, 95));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    p.drawEllipse(QRectF(44, 12, 168, 110));

    // The shadow is the same mark drawn 3 pixels lower. The opposite shift afterwards returns the
    // painter to its origin for the white one.
    p.translate(0, 3);
    exclamation(p, 128, 44, 118, 40, 19, QColor(90, 0, 0, 110));
    p.translate(0, -3);
    exclamation(p, 128, 44, 118, 40, 19, Qt::white);
}

void yellowTriangle(QPainter &p)
{
    const qreal radius = 44;
    const qreal border = 22;
    // The corners are inset by radius, so the grown triangle starts at y 4 and ends at y 488, with
    // 546 as its right limit.
    const QPolygonF tri({QPointF(275, 4 + radius), QPointF(546 - radius, 488 - radius),
                         QPointF(4 + radius, 488 - radius)});
    roundedPolygon(p, tri, radius, QColor(34, 30, 20));
    QLinearGradient yellow(0, 40, 0, 470);
    yellow.setColorAt(0, QColor(255, 222, 89));
    yellow.setColorAt(1, QColor(247, 176, 28));
    // The same polygon is grown by 22 instead of 44, which leaves a dark border 22 wide all round.
    roundedPolygon(p, tri, radius - border, yellow);
    exclamation(p, 275, 158, 196, 62, 29, QColor(34, 30, 20));
}

void redAlert(QPainter &p)
{
    const QPointF c(600, 440);

    // Alarm waves on both sides.
    p.setBrush(Qt::NoBrush);
    for (int side : {-1, 1}) {
        for (int i = 0; i < 2; ++i) {
            const qreal r = 470 + i * 80;
            p.setPen(QPen(QColor(214, 30, 30, 230 - i * 70), 30, Qt::SolidLine, Qt::RoundCap));
            const QRectF arc(c.x() - r, c.y() - r, 2 * r, 2 * r);
            // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. Each
            // arc spans 56 degrees: -28 to 28 on the right, 152 to 208 on the left.
            const int startDeg = side > 0 ? -28 : 152;
            p.drawArc(arc, startDeg * 16, 56 * 16);
        }
    }
    p.setPen(Qt::NoPen);

    redDisc(p, c, 416, 8);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 230), 18));
    p.drawEllipse(c, 376, 376);
    p.setPen(Qt::NoPen);

    exclamation(p, 600, 150, 330, 110, 48, QColor(90, 0, 0, 110));
    exclamation(p, 600, 142, 330, 110, 48, Qt::white);

    // Drawn last because it overlaps the disc, whose rim reaches down to 860. The exclamation mark
    // ends near 611, above the band's top at 680.
    labelBand(p, {QRectF(36, 680, 1128, 270), 44, QColor(200, 22, 22), QColor(120, 6, 6),
                  QPen(Qt::white, 12), QColor(70, 0, 0, 140), 8, 80, 5},
              QStringLiteral("RED ALERT"), 24, 80, 56);
}

void talvoWordMark(QPainter &p)
{
    // A small accent diamond, then the name.
    p.save();
    p.translate(18, 20);
    p.rotate(45);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(-10, -10, 20, 20), 3, 3);
    p.setBrush(QColor(53, 53, 53));
    p.drawRoundedRect(QRectF(-4, -4, 8, 8), 1.5, 1.5);
    // Undoes the shift and the 45 degree turn, which would otherwise tilt the name as well.
    p.restore();
    wordMark(p, QStringLiteral("TALVO"), 28, QRectF(42, 7, 143, 26));
}

void kestrinWordMark(QPainter &p)
{
    const QRectF text = wordMark(p, QStringLiteral("KESTRIN"), 26, QRectF(6, 6, 374, 56));
    // The bar has a fixed height here: the letters' box ends at 62, so at least 6 pixels remain
    // between them.
    accentBar(p, QRectF(text.left(), 68, text.width(), 7));
}

void controlCenter(QPainter &p)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(14);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    // This text is drawn at its real size of 14 pixels and not as a scaled outline, so hinting to
    // the pixel grid helps to keep it sharp.
    f.setHintingPreference(QFont::PreferFullHinting);
    p.setFont(f);
    // drawText takes its colour from the pen, and paint has switched the pen off.
    p.setPen(QColor(200, 214, 230));
    p.drawText(QRectF(0, 0, 128, 17), Qt::AlignCenter, QStringLiteral("Control Center"));
}

}  // namespace

// The sizes belong to the coordinates inside the drawing functions. Changing one here alone crops
// the picture or leaves an empty margin, as only appIcon scales its drawing. Every call paints all
// the pictures again.
QVector<Picture> embeddedPictures()
{
    return {
        {QStringLiteral("eye.png"), paint(600, 600, [](QPainter &p) { eyeEmblem(p, true); })},
        {QStringLiteral("talvo.png"), paint(684, 528, talvoCard)},
        {QStringLiteral("exredball.png"), paint(256, 256, redBadge)},
        {QStringLiteral("exyellow.png"), paint(550, 492, yellowTriangle)},
        {QStringLiteral("red_alert_tran.png"), paint(1200, 980, redAlert)},
        {QStringLiteral("bgfreelogo.png"), paint(189, 40, talvoWordMark)},
        {QStringLiteral("kestrinalone.png"), paint(386, 81, kestrinWordMark)},
        {QStringLiteral("cc2.png"), paint(128, 17, controlCenter)},
    };
}

QImage appIcon(int size)
{
    return paint(size, size, [size](QPainter &p) {
        // The divisor is a floating-point number on purpose of the scale: with integers every size
        // below 600 would give 0. A size of 48 gives 0.08, which makes the ring of 26 about 2
        // pixels wide.
        p.scale(size / 600.0, size / 600.0);
        eyeEmblem(p, false);
    });
}

}  // namespace artwork
