/*
 * Checks that the resources compiled into the program load and still have the properties its
 * windows and sound rely on. The picture tests are data-driven: each _data method fills a table,
 * and its partner runs once per row, reading pixels back at chosen points or averaging them. The
 * chime tests parse the WAV bytes directly through a small helper, with offsets that assume a
 * 44-byte header, so each checks the file's length before it reads a field or a sample. The font
 * is tested both as registered with Qt and as a face read from its own bytes. Replacing a resource
 * usually means updating the sizes, points or counts written here.
 */
#include <QtTest>

#include <QBitmap>
#include <QFontDatabase>
#include <QImage>
#include <QPixmap>
#include <QRawFont>

#include "base/constants.h"

// The embedded pictures, the chime and the font, as the program reads them.
class ResourcesTest : public QObject
{
    Q_OBJECT

private slots:
    void pictureLoads_data();
    void pictureLoads();
    void shapeFollowsAlpha_data();
    void shapeFollowsAlpha();
    void wordMarkReadsOnPanel_data();
    void wordMarkReadsOnPanel();
    void chimeFormat();
    void chimeStartsAndEndsSilent();
    void fontRegistersFamily();
};

void ResourcesTest::pictureLoads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("eye") << appIconPath << QSize(600, 600);
    QTest::newRow("talvo") << QStringLiteral(":/images/talvo.png") << QSize(684, 528);
    QTest::newRow("exredball") << QStringLiteral(":/images/exredball.png") << QSize(256, 256);
    QTest::newRow("exyellow") << QStringLiteral(":/images/exyellow.png") << QSize(550, 492);
    QTest::newRow("red_alert_tran") << QStringLiteral(":/images/red_alert_tran.png") << QSize(1200, 980);
    QTest::newRow("bgfreelogo") << QStringLiteral(":/images/bgfreelogo.png") << QSize(189, 40);
    QTest::newRow("kestrinalone") << QStringLiteral(":/images/kestrinalone.png") << QSize(386, 81);
    QTest::newRow("cc2") << QStringLiteral(":/images/cc2.png") << QSize(128, 17);
}

void ResourcesTest::pictureLoads()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QPixmap pixmap(path);
    // A missing or undecodable file gives a null pixmap rather than an error, so this check comes
    // first and names the path.
    QVERIFY2(!pixmap.isNull(), qPrintable(path));
    QCOMPARE(pixmap.size(), size);
    QVERIFY(pixmap.hasAlphaChannel());
}

// The popup takes its window shape from the picture's alpha channel: what
// lies outside the emblem must be cut away, the emblem itself kept.
void ResourcesTest::shapeFollowsAlpha_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVector<QPoint>>("outside");
    QTest::addColumn<QVector<QPoint>>("inside");

    // Gives the four extreme pixels plus two points three pixels in from the top corners. For 256
    // by 256 these are (0,0), (255,0), (0,255), (255,255), (3,3) and (252,3).
    auto corners = [](int w, int h) {
        return QVector<QPoint>{{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {3, 3}, {w - 4, 3}};
    };
    // The extra points bracket the circle of radius 128 around (128,128): (36,36) is 92 off on
    // both axes, about 130 from the centre and so outside, while (60,60) is about 96 away and
    // inside.
    QTest::newRow("round badge")
        << QStringLiteral(":/images/exredball.png") << corners(256, 256) + QVector<QPoint>{{36, 36}, {220, 220}}
        << QVector<QPoint>{{128, 128}, {128, 8}, {8, 128}, {128, 248}, {60, 60}};
    // The same reasoning at radius 300: (80,80) lies about 311 from the centre (300,300), while
    // the four points near the edges lie 290 from it.
    QTest::newRow("eye emblem")
        << appIconPath << corners(600, 600) + QVector<QPoint>{{80, 80}, {520, 520}}
        << QVector<QPoint>{{300, 300}, {300, 10}, {10, 300}, {590, 300}, {300, 590}};
    // Only the tip and the two lower corners of the triangle are solid.
    QTest::newRow("triangle")
        << QStringLiteral(":/images/exyellow.png")
        << corners(550, 492) + QVector<QPoint>{{100, 100}, {450, 100}, {60, 250}, {490, 250}}
        << QVector<QPoint>{{275, 300}, {275, 12}, {30, 470}, {520, 470}, {275, 485}};
    QTest::newRow("card") << QStringLiteral(":/images/talvo.png") << corners(684, 528)
                          << QVector<QPoint>{{342, 264}, {20, 264}, {342, 6}, {40, 40}, {644, 488}};
}

void ResourcesTest::shapeFollowsAlpha()
{
    QFETCH(QString, path);
    QFETCH(QVector<QPoint>, outside);
    QFETCH(QVector<QPoint>, inside);

    const QPixmap pixmap(path);
    // ARGB32 is not premultiplied and has a fixed layout, so alpha can be read the same way for
    // each picture.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // At one bit per pixel, pixelIndex() yields 0 or 1, which is all the comparison below needs.
    const QImage mask = pixmap.mask().toImage().convertToFormat(QImage::Format_Mono);
    QCOMPARE(mask.size(), pixmap.size());
    // Which index means "kept" is taken from a point known to be inside instead of being assumed.
    // Every row therefore needs at least one inside point, and a mask of a single value fails at
    // the first outside point.
    const int maskOn = mask.pixelIndex(inside.first());
    for (const QPoint &pt : outside) {
        // Alpha must be exactly 0 here and exactly 255 for the inside points, so a new point has
        // to keep clear of the blended edge.
        QVERIFY2(qAlpha(image.pixel(pt)) == 0, qPrintable(QStringLiteral("outside %1,%2").arg(pt.x()).arg(pt.y())));
        QVERIFY2(mask.pixelIndex(pt) != maskOn, qPrintable(QStringLiteral("mask at %1,%2").arg(pt.x()).arg(pt.y())));
    }
    for (const QPoint &pt : inside) {
        QVERIFY2(qAlpha(image.pixel(pt)) == 255, qPrintable(QStringLiteral("inside %1,%2").arg(pt.x()).arg(pt.y())));
        QCOMPARE(mask.pixelIndex(pt), maskOn);
    }
}

// The word marks sit on the panel's dark grey (53, 53, 53): their ink must
// be light, and the background around it transparent. Ink is what covers
// at least half of a pixel.
void ResourcesTest::wordMarkReadsOnPanel_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("bgfreelogo") << QStringLiteral(":/images/bgfreelogo.png");
    QTest::newRow("kestrinalone") << QStringLiteral(":/images/kestrinalone.png");
    QTest::newRow("cc2") << QStringLiteral(":/images/cc2.png");
}

void ResourcesTest::wordMarkReadsOnPanel()
{
    QFETCH(QString, path);
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!image.isNull());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);

    qint64 ink = 0;
    double lightness = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            if (qAlpha(px) >= 128) {
                ++ink;
                // QColor built from a QRgb ignores alpha, so this sums the lightness of the ink's
                // own colour, not of its blend with the panel.
                lightness += QColor(px).lightness();
            }
        }
    }
    // More than a twenty-fifth of the picture must be ink: for the 128 by 17 picture, 2176 / 25 =
    // 87, so at least 88 pixels. Passing also means ink is above zero, which the division below
    // needs.
    QVERIFY2(ink > image.width() * image.height() / 25, "hardly any solid ink");
    const double mean = lightness / ink;
    // The panel's grey has lightness 53, so the mean must exceed 133.
    QVERIFY2(mean > 53 + 80, qPrintable(QStringLiteral("mean lightness %1").arg(mean)));
}

namespace {

// Reads little-endian fields at byte offsets whatever the host's byte order. Nothing here checks
// bounds, so callers verify the size first.
struct Wav
{
    QByteArray bytes;
    quint16 u16(int at) const { return qFromLittleEndian<quint16>(bytes.constData() + at); }
    quint32 u32(int at) const { return qFromLittleEndian<quint32>(bytes.constData() + at); }
    // Each mono 16-bit frame takes two bytes after the header: frame 14993 starts at byte 30030,
    // the last two of 30032.
    qint16 sample(int frame) const { return qFromLittleEndian<qint16>(bytes.constData() + 44 + 2 * frame); }
};

// A file that cannot be opened gives empty bytes, which the callers' size checks turn into a test
// failure.
Wav loadChime()
{
    QFile f(alertSoundPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return {f.readAll()};
}

}  // namespace

void ResourcesTest::chimeFormat()
{
    const Wav wav = loadChime();
    QVERIFY(wav.bytes.size() > 44);
    QCOMPARE(wav.bytes.left(4), QByteArray("RIFF"));
    // The RIFF size leaves out the eight bytes of the tag and the size field itself.
    QCOMPARE(wav.u32(4), quint32(wav.bytes.size() - 8));
    QCOMPARE(wav.bytes.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(wav.u32(16), 16u);            // plain PCM format chunk
    QCOMPARE(wav.u16(20), quint16(1));     // PCM
    QCOMPARE(wav.u16(22), quint16(1));     // mono
    QCOMPARE(wav.u32(24), 22050u);         // frames per second
    QCOMPARE(wav.u32(28), 44100u);         // bytes per second
    QCOMPARE(wav.u16(32), quint16(2));     // bytes per frame
    QCOMPARE(wav.u16(34), quint16(16));    // bits per sample
    QCOMPARE(wav.bytes.mid(36, 4), QByteArray("data"));
    const quint32 dataSize = wav.u32(40);
    // The samples must run to the end of the file, with no further chunk after them.
    QCOMPARE(dataSize, quint32(wav.bytes.size() - 44));
    QCOMPARE(dataSize / 2, 14994u);        // 0.68 s at 22050 Hz
}

// A chime that starts or stops away from zero clicks audibly; one that
// reaches full scale is clipped.
void ResourcesTest::chimeStartsAndEndsSilent()
{
    const Wav wav = loadChime();
    QVERIFY(wav.bytes.size() == 44 + 2 * 14994);
    QVERIFY(qAbs(wav.sample(0)) < 200);
    QVERIFY(qAbs(wav.sample(14993)) < 200);
    // Samples are widened to int before qAbs, so -32768 counts as 32768 and fails the clipping
    // limit below.
    int peak = 0;
    for (int i = 0; i < 14994; ++i)
        peak = qMax(peak, qAbs(int(wav.sample(i))));
    QVERIFY2(peak > 16000, "chime too quiet");
    QVERIFY2(peak < 32767, "chime clipped");
}

void ResourcesTest::fontRegistersFamily()
{
    QVERIFY(QFile::exists(QStringLiteral(":/fonts/micross.ttf")));
    // Returns -1 when the font cannot be loaded.
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/micross.ttf"));
    QVERIFY(id >= 0);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    QVERIFY(!families.isEmpty());
    QVERIFY(!families.first().isEmpty());

    // A regular face: upright and of normal weight.
    QFile file(QStringLiteral(":/fonts/micross.ttf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Built from the file's bytes, so style and weight are those of this face and not of whatever
    // a family lookup would match.
    const QRawFont raw(file.readAll(), 12);
    QVERIFY(raw.isValid());
    QCOMPARE(raw.style(), QFont::StyleNormal);
    QCOMPARE(raw.weight(), int(QFont::Normal));
}

QTEST_MAIN(ResourcesTest)
#include "tst_resources.moc"
