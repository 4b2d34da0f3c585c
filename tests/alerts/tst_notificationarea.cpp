#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include "alertfixture.h"
#include "support/windowinside.h"

// The popup goes to the free area of the primary monitor as the platform
// knows it (RandR monitors that share one X screen), else the toolkit's.
class NotificationAreaTest : public QObject
{
    Q_OBJECT

private slots:
    void platformAreaDecides();
    void toolkitAreaWithoutOne();
};

void NotificationAreaTest::platformAreaDecides()
{
    AlertFixture f;
    f.platform.freeArea = {200, 10, 500, 400};
    f.w().setupPopup();
    QCOMPARE(inside(f.w()).popup->screenArea, QRect(200, 10, 500, 400));
    // Bottom right (the default place), inside that area.
    const QRect placed = inside(f.w()).popup->frameGeometry();
    QVERIFY2(QRect(200, 10, 500, 400).contains(placed), qPrintable(QString("popup at %1,%2 %3x%4")
        .arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
    QCOMPARE(placed.bottomRight(), QPoint(699, 409));
}

void NotificationAreaTest::toolkitAreaWithoutOne()
{
    AlertFixture f;
    f.w().setupPopup();
    QCOMPARE(inside(f.w()).popup->screenArea, QGuiApplication::primaryScreen()->availableGeometry());
}

QTEST_MAIN(NotificationAreaTest)
#include "tst_notificationarea.moc"
