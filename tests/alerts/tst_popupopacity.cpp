#include <QtTest>

#include <QPainter>

#include "alerts/popupopacity.h"
#include "panel/testwindow.h"
#include "platform/fake/fakeplatform.h"
#include "support/quickexit.h"
#include "support/windowinside.h"

// The popup's opacity in an X11 session (the window opacity, an opaque
// window) and in a Wayland session (a translucent window whose picture is
// drawn with alpha, the window opacity left at 1).
class PopupOpacityTest : public QObject
{
    Q_OBJECT

    FakePlatform platform;
    std::unique_ptr<TestHome> home;

    // An opaque grey square with transparent corners, as a file of its own.
    QString cardPicture() const
    {
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(10, 10, 80, 80, QColor(200, 100, 50));
        painter.end();
        const QString path = home->root() + QStringLiteral("/card.png");
        if (!image.save(path, "PNG"))
            qFatal("cannot write the card picture");
        return path;
    }

    void session(const char *type)
    {
        qputenv("XDG_SESSION_TYPE", type);
        qunsetenv("WAYLAND_DISPLAY");
    }

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup()
    {
        home.reset();
        qunsetenv("XDG_SESSION_TYPE");
    }

    void x11SessionUsesTheWindowOpacity()
    {
        session("x11");
        TestWindow w = makeWindow();
        QVERIFY(!popupDrawsOpacity());
        inside(w).ui->OpacitySlider->setValue(40);
        QVERIFY(qAbs(inside(w).popup->windowOpacity() - 0.4) < 1.0 / 255);
        QVERIFY(!inside(w).popup->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(inside(w).popup->drawnOpacity, 1.0);
    }

    void waylandSessionDrawsThePictureWithAlpha_data()
    {
        QTest::addColumn<int>("value");
        QTest::newRow("10 %") << 10;
        QTest::newRow("60 %") << 60;
        QTest::newRow("100 %") << 100;
    }
    void waylandSessionDrawsThePictureWithAlpha()
    {
        QFETCH(int, value);
        session("wayland");
        TestWindow w = makeWindow();
        QVERIFY(popupDrawsOpacity());
        QPopupWidget *popup = inside(w).popup;
        popup->imageList[0] = cardPicture();
        inside(w).ui->ImageSelectMenu->setCurrentIndex(1);
        inside(w).ui->ImageSelectMenu->setCurrentIndex(0);
        inside(w).ui->OpacitySlider->setValue(value);

        QVERIFY(popup->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(popup->windowOpacity(), 1.0);
        QCOMPARE(popup->drawnOpacity, value / 100.0);
        // Still shaped by the picture, as on X11.
        QVERIFY(!popup->mask().isEmpty());
        QVERIFY(!popup->mask().contains(QPoint(1, 1)));

        const QImage drawn = popup->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QColor centre = drawn.pixelColor(drawn.rect().center());
        QVERIFY2(qAbs(centre.alpha() - value * 255 / 100) <= 2,
                 qPrintable(QStringLiteral("alpha %1 at opacity %2 %").arg(centre.alpha()).arg(value)));
        // The colour itself is the picture's (premultiplication undone).
        QVERIFY2(qAbs(centre.red() - 200) <= 4 && qAbs(centre.green() - 100) <= 4 && qAbs(centre.blue() - 50) <= 4,
                 qPrintable(centre.name()));
        // Its transparent corners stay transparent.
        QCOMPARE(drawn.pixelColor(1, 1).alpha(), 0);
    }
};

KESTRIN_TEST_MAIN_QUICK_EXIT(PopupOpacityTest)
#include "tst_popupopacity.moc"
