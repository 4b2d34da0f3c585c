#include <QtTest>

#include <climits>

#include "alerts/popupgeometry.h"

// Inputs the fuzzers found that once broke the program, replayed with the
// results they must give now.
class FuzzFindingsTest : public QObject
{
    Q_OBJECT

private slots:
    // A popup as wide as the sizing can make it (an absurd size percentage
    // saturates the width at the int limit) placed in a free area left of
    // the origin: the placement overflowed int inside QRect's moves. The
    // corner is now clamped to int; ordinary placements are unchanged.
    void hugePopupPlacement_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("expected");

        const QRect left(-947914704, 8355888, 500, 0);
        QTest::newRow("found: bottom right") << left << INT_MAX << 0 << -1392574462 << QPoint(INT_MIN, 8355888);
        QTest::newRow("found: bottom left") << left << INT_MAX << 0 << 0 << QPoint(-947914704, 8355888);
        QTest::newRow("found: center") << left << INT_MAX << 0 << 2 << QPoint(-2021656277, 8355887);
        QTest::newRow("found: top right") << left << INT_MAX << 0 << 4 << QPoint(INT_MIN, 8355888);
        const QRect far(1 << 30, 1 << 30, 1920, 1040);
        QTest::newRow("far out, tall") << far << 10 << INT_MAX << 1 << QPoint(1073743734, -1073740783);
        QTest::newRow("far out, top left") << far << INT_MAX << INT_MAX << 3 << QPoint(1 << 30, 1 << 30);
        // Not a fault, found as one: left of and above the origin QRect's
        // centre truncates toward zero, so a popup as tall as the area
        // reaches one pixel below it.
        const QRect offOrigin(-1000, -1000, 2560, 1400);
        QTest::newRow("center off the origin") << offOrigin << 1400 << 1400 << 2 << QPoint(-420, -999);
        const QRect desktop(0, 0, 1920, 1040);
        QTest::newRow("desktop bottom right") << desktop << 269 << 208 << 1 << QPoint(1651, 832);
        QTest::newRow("desktop center") << desktop << 269 << 208 << 2 << QPoint(825, 416);
    }
    void hugePopupPlacement()
    {
        QFETCH(QRect, area);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, index);
        QFETCH(QPoint, expected);
        QCOMPARE(popupTopLeft(area, w, h, index), expected);
    }
};

QTEST_MAIN(FuzzFindingsTest)
#include "tst_fuzzfindings.moc"
