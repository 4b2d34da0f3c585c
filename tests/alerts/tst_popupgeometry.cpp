/*
 * Checks the arithmetic behind the popup on plain numbers, with no window or screen involved.
 * Picture and screen sizes first become aspect ratios through aspectRatio(), then popupSize()
 * turns these and a percentage into a size, and popupTopLeft() puts a size into an area by place
 * index. Each table of rows feeds the test function of the same name, and the expected values are
 * worked out by hand, not by the code under test.
 */
#include <QtTest>

#include "alerts/popupgeometry.h"

class PopupGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void size_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("value");
        QTest::addColumn<QSize>("expected");

        const QSize talvo(684, 528), eye(600, 600), redBall(256, 256), yellow(550, 492), redAlert(1200, 980);
        const QSize hd(1920, 1040), laptop(1366, 728), wide(2560, 1400);
        // The height is the given share of the screen's, 1040 * 20 / 100 = 208; the width is that
        // times the aspect, 208 * 684 / 528 = 269.45, cut to 269.
        QTest::newRow("1920x1040 20% talvo") << hd << talvo << 20 << QSize(269, 208);
        QTest::newRow("1920x1040 20% eye") << hd << eye << 20 << QSize(208, 208);
        QTest::newRow("1920x1040 20% red ball") << hd << redBall << 20 << QSize(208, 208);
        QTest::newRow("1920x1040 20% yellow") << hd << yellow << 20 << QSize(232, 208);
        QTest::newRow("1920x1040 20% red alert") << hd << redAlert << 20 << QSize(254, 208);
        QTest::newRow("1920x1040 100% talvo") << hd << talvo << 100 << QSize(1347, 1040);
        QTest::newRow("1366x728 20% eye") << laptop << eye << 20 << QSize(145, 145);
        // The width comes from the uncut height: 145.6 * 684 / 528 = 188.6 gives 188, while
        // starting from 145 would give 187.
        QTest::newRow("1366x728 20% talvo") << laptop << talvo << 20 << QSize(188, 145);
        // Single precision in the fixed order loses a pixel of width here.
        QTest::newRow("2560x1400 12% eye") << wide << eye << 12 << QSize(167, 168);
        // A picture that did not load counts as square.
        QTest::newRow("picture 0x0") << hd << QSize(0, 0) << 20 << QSize(208, 208);
        // A height of zero would make the ratio infinite, so it has to be caught before the
        // division.
        QTest::newRow("picture 300x0") << hd << QSize(300, 0) << 20 << QSize(208, 208);
        QTest::newRow("no screen") << QSize(0, 0) << talvo << 20 << QSize(0, 0);
    }

    void size()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, picture);
        QFETCH(int, value);
        QFETCH(QSize, expected);
        // The ratios stay float, as popupSize() takes them; in double the 2560x1400 row could come
        // out a pixel wider.
        const float imageAspect = aspectRatio(picture.width(), picture.height());
        const float screenAspect = aspectRatio(screen.width(), screen.height());
        QCOMPARE(popupSize(screen.width(), screen.height(), imageAspect, screenAspect, value), expected);
    }

    // Converting an infinite or NaN float to int is undefined in C++, and a negative share would
    // give negative sides. No exact size is promised for such input, only that neither side is
    // negative.
    void sizeNeverUndefined_data()
    {
        QTest::addColumn<float>("imageAspect");
        QTest::addColumn<float>("screenAspect");
        QTest::addColumn<int>("value");
        QTest::newRow("screen aspect 0") << 1.0f << 0.0f << 20;
        QTest::newRow("aspect NaN") << std::numeric_limits<float>::quiet_NaN() << 1.0f << 20;
        QTest::newRow("negative size") << 1.0f << 1.0f << -20;
    }

    void sizeNeverUndefined()
    {
        QFETCH(float, imageAspect);
        QFETCH(float, screenAspect);
        QFETCH(int, value);
        const QSize s = popupSize(1920, 1040, imageAspect, screenAspect, value);
        QVERIFY(s.width() >= 0);
        QVERIFY(s.height() >= 0);
    }

    void place_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("popup");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("expected");

        const QRect hd(0, 0, 1920, 1040);
        const QSize talvo(269, 208);
        // The far edge is origin plus length, 1040 - 208 = 832; counting from QRect::bottom(),
        // which is 1039, would land a pixel too high.
        QTest::newRow("bottom left") << hd << talvo << 0 << QPoint(0, 832);
        QTest::newRow("bottom right") << hd << talvo << 1 << QPoint(1651, 832);
        // Half of an odd remainder is cut: (1920 - 269) / 2 = 825.5 gives 825.
        QTest::newRow("center") << hd << talvo << 2 << QPoint(825, 416);
        QTest::newRow("top left") << hd << talvo << 3 << QPoint(0, 0);
        QTest::newRow("top right") << hd << talvo << 4 << QPoint(1651, 0);
        QTest::newRow("index 9 as bottom right") << hd << talvo << 9 << QPoint(1651, 832);
        QTest::newRow("index -1 as bottom right") << hd << talvo << -1 << QPoint(1651, 832);
        QTest::newRow("center, even size") << hd << QSize(208, 208) << 2 << QPoint(856, 416);

        // A free area that does not start at the origin (a panel on the
        // left and at the top).
        const QRect shifted(100, 50, 1820, 1030);
        QTest::newRow("shifted bottom left") << shifted << talvo << 0 << QPoint(100, 872);
        QTest::newRow("shifted bottom right") << shifted << talvo << 1 << QPoint(1651, 872);
        // The origin is added after halving the free space: 100 + (1820 - 269) / 2 gives 875, and
        // 50 + (1030 - 208) / 2 gives 461.
        QTest::newRow("shifted center") << shifted << talvo << 2 << QPoint(875, 461);
        QTest::newRow("shifted top left") << shifted << talvo << 3 << QPoint(100, 50);
        QTest::newRow("shifted top right") << shifted << talvo << 4 << QPoint(1651, 50);
    }

    // Takes width and height apart from the area, so a size that popupSize() never produces can be
    // placed as well.
    void place()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, popup);
        QFETCH(int, index);
        QFETCH(QPoint, expected);
        QCOMPARE(popupTopLeft(area, popup.width(), popup.height(), index), expected);
    }
};

QTEST_MAIN(PopupGeometryTest)
#include "tst_popupgeometry.moc"
