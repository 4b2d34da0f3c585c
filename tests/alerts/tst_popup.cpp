#include <QtTest>

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "support/quickexit.h"
#include "alerts/popupgeometry.h"
#include "panel/testwindow.h"
#include "platform/fake/fakeplatform.h"
#include "support/windowinside.h"

// Test data columns carry their values by meta type, so the button column of anyButtonHides_data()
// relies on this declaration.
Q_DECLARE_METATYPE(Qt::MouseButton)

// The popup as the panel's controls shape it, on the offscreen platform
// (fixed screen, no window manager): its state, not its look on a desktop.
class PopupTest : public QObject
{
    Q_OBJECT

    FakePlatform platform;
    // Declared before the window, so it is destroyed after it even when cleanup() has not run.
    std::unique_ptr<TestHome> home;
    TestWindow w;

    QPopupWidget *popup() const { return inside(w).popup; }
    Ui_MainWindow *ui() const { return inside(w).ui; }

    // Takes the toolkit's screen area, not popup()->screenArea, so a popup set up for another area
    // fails here. Only the proportions of the picture count: QSize(1, 1) serves for one that did
    // not load.
    QSize expectedSize(QSize picture, int value) const
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        return popupSize(area.width(), area.height(), aspectRatio(picture.width(), picture.height()),
                         aspectRatio(area.width(), area.height()), value);
    }

    // A round picture on a transparent square, as a file of its own.
    QString roundPicture() const
    {
        QImage image(256, 256, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so the transparent ground has to be laid before the
        // disc is drawn.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // A pen would add an outline that reaches past the image's edge; without one the disc just
        // fills the square and leaves the corners transparent.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        painter.drawEllipse(image.rect());
        painter.end();
        const QString path = home->root() + QStringLiteral("/round.png");
        // QVERIFY returns without a value and so cannot stand in a function that returns a string;
        // qFatal ends the run instead.
        if (!image.save(path, "PNG"))
            qFatal("cannot write the round picture");
        return path;
    }

    // Calls the slot by name, so indexes that the menu has no entry for, such as 7 and -1, can be
    // passed too. invokeMethod() returns false when no such slot matches. A failed QVERIFY leaves
    // only this helper; the calling test runs on, though it counts as failed.
    void selectPicture(int index)
    {
        QVERIFY(QMetaObject::invokeMethod(w.get(), "setPopupImage", Q_ARG(int, index)));
    }
    void selectLocation(int index)
    {
        QVERIFY(QMetaObject::invokeMethod(w.get(), "setPopupLocation", Q_ARG(int, index)));
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        w = makeWindow();
    }
    void cleanup()
    {
        // The window goes first, so it never outlives its home.
        w.reset();
        home.reset();
    }

    void setUpForTheScreenAndTheDefaults()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(popup()->screenArea, area);
        QCOMPARE(popup()->screenWidth, area.width());
        QCOMPARE(popup()->screenHeight, area.height());
        // Compared as one whole value, so a flag too many fails just as a missing one does.
        QCOMPARE(popup()->windowFlags(), Qt::WindowFlags(0x4081F));
        QVERIFY(popup()->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(popup()->isHidden());
        // 0.6 is exactly 153 of 255 steps, so this value needs no tolerance, unlike those in
        // opacity().
        QCOMPARE(popup()->windowOpacity(), 0.6);
        // First picture, 20 % of the free height, bottom right.
        QCOMPARE(popup()->imagePath, QStringLiteral(":/images/talvo.png"));
        QCOMPARE(popup()->size(), expectedSize(QSize(684, 528), 20));
        // Checks the share of the height without popupSize(), so an error that the popup and
        // expectedSize() have in common would still show.
        QCOMPARE(popup()->height(), area.height() / 5);
        QCOMPARE(popup()->frameGeometry().bottomRight(), area.bottomRight());
    }

    // The sizes are the pixel dimensions of the bundled pictures, so replacing a picture means
    // changing its row. Indexes outside 0 to 4 fall back to the first picture.
    void picture_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("pictureSize");
        QTest::newRow("0") << 0 << ":/images/talvo.png" << QSize(684, 528);
        QTest::newRow("1") << 1 << ":/images/eye.png" << QSize(600, 600);
        QTest::newRow("2") << 2 << ":/images/exredball.png" << QSize(256, 256);
        QTest::newRow("3") << 3 << ":/images/exyellow.png" << QSize(550, 492);
        QTest::newRow("4") << 4 << ":/images/red_alert_tran.png" << QSize(1200, 980);
        QTest::newRow("7 as 0") << 7 << ":/images/talvo.png" << QSize(684, 528);
        QTest::newRow("-1 as 0") << -1 << ":/images/talvo.png" << QSize(684, 528);
    }

    void picture()
    {
        QFETCH(int, index);
        QFETCH(QString, path);
        QFETCH(QSize, pictureSize);
        // Size and place are moved away from their defaults (20, bottom right) before the picture
        // changes, so the checks below prove that the change keeps both settings and does not fall
        // back to the defaults.
        ui()->SizeSlider->setValue(35);
        ui()->PopupLocationSelectMenu->setCurrentIndex(0);
        selectPicture(index);

        QCOMPARE(popup()->imagePath, path);
        QCOMPARE(popup()->styleSheet(), "border-image: url(" + path + ") 0 0 0 0 stretch stretch");
        QVERIFY(popup()->pixmap);
        QCOMPARE(popup()->pixmap->size(), pictureSize);
        // For example 684 x 528 gives about 1.295.
        QCOMPARE(popup()->imageAspect, float(pictureSize.width()) / float(pictureSize.height()));
        // Re-sized to the new proportions and placed again.
        QCOMPARE(popup()->size(), expectedSize(pictureSize, 35));
        QCOMPARE(popup()->frameGeometry().bottomLeft(), popup()->screenArea.bottomLeft());
        // The popup's sides are whole pixels, so a picture scaled in its own proportions may fall
        // a pixel short of one of them. It must never be larger than the popup.
        const QSize scaled = popup()->scaledPixmap.size();
        QVERIFY(scaled.width() <= popup()->width() && scaled.height() <= popup()->height());
        QVERIFY(scaled.width() >= popup()->width() - 1 && scaled.height() >= popup()->height() - 1);
        // The preview shows the full-size picture (the label scales it).
        QCOMPARE(ui()->PopupPreviewLabel->pixmap(Qt::ReturnByValue).size(), pictureSize);
    }

    // Unlike picture(), this goes through the menu and so also covers the connection from the menu
    // to the popup.
    void pictureMenuDrivesThePopup()
    {
        ui()->ImageSelectMenu->setCurrentIndex(1);
        QCOMPARE(popup()->imagePath, QStringLiteral(":/images/eye.png"));
        QCOMPARE(popup()->size(), expectedSize(QSize(600, 600), 20));
        QCOMPARE(popup()->frameGeometry().bottomRight(), popup()->screenArea.bottomRight());
    }

    void location_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("corner");
        QTest::newRow("0 bottom left") << 0 << "bottomLeft";
        QTest::newRow("1 bottom right") << 1 << "bottomRight";
        QTest::newRow("2 center") << 2 << "center";
        QTest::newRow("3 top left") << 3 << "topLeft";
        QTest::newRow("4 top right") << 4 << "topRight";
        QTest::newRow("9 as bottom right") << 9 << "bottomRight";
        QTest::newRow("-1 as bottom right") << -1 << "bottomRight";
    }

    void location()
    {
        QFETCH(int, index);
        QFETCH(QString, corner);
        // A square picture at 30 % leaves the popup smaller than the area, so the five places stay
        // distinct.
        ui()->ImageSelectMenu->setCurrentIndex(1);
        ui()->SizeSlider->setValue(30);
        selectLocation(index);

        const QRect area = popup()->screenArea;
        const QRect r = popup()->frameGeometry();
        // Opposite edges are compared directly: QRect's right and bottom are the last pixels
        // inside on both sides, so no offset is needed. A name other than the four corners ends in
        // the centre check.
        if (corner == "bottomLeft")
            QCOMPARE(r.bottomLeft(), area.bottomLeft());
        else if (corner == "bottomRight")
            QCOMPARE(r.bottomRight(), area.bottomRight());
        else if (corner == "topLeft")
            QCOMPARE(r.topLeft(), area.topLeft());
        else if (corner == "topRight")
            QCOMPARE(r.topRight(), area.topRight());
        else
            QCOMPARE(r.center(), area.center());
    }

    // A popup held at the top right has to move left as it grows, so each resize must be followed
    // by a new placement. Otherwise the top left would stay put and the right edge would leave the
    // screen area.
    void sizeKeepsTheCorner()
    {
        ui()->PopupLocationSelectMenu->setCurrentIndex(4);
        QCOMPARE(popup()->frameGeometry().topRight(), popup()->screenArea.topRight());
        ui()->SizeSlider->setValue(50);
        QCOMPARE(popup()->height(), popup()->screenHeight / 2);
        QCOMPARE(popup()->frameGeometry().topRight(), popup()->screenArea.topRight());
        ui()->SizeSlider->setValue(100);
        QCOMPARE(popup()->height(), popup()->screenHeight);
        QCOMPARE(popup()->frameGeometry().topRight(), popup()->screenArea.topRight());
    }

    // No row equals the starting opacity of 0.6, so a slider without effect fails them all.
    void opacity_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("opacity");
        QTest::newRow("10") << 10 << 0.1;
        QTest::newRow("35") << 35 << 0.35;
        QTest::newRow("100") << 100 << 1.0;
    }

    // At 10 the exact step would be 25.5; kept as 25 or 26 it reads back about 0.002 off, within
    // the tolerance of about 0.004.
    void opacity()
    {
        QFETCH(int, value);
        QFETCH(double, opacity);
        ui()->OpacitySlider->setValue(value);
        // The window keeps its opacity in steps of 1/255.
        QVERIFY2(qAbs(popup()->windowOpacity() - opacity) < 1.0 / 255,
                 qPrintable(QString::number(popup()->windowOpacity())));
    }

    void roundPictureGivesARoundWindow_data()
    {
        QTest::addColumn<bool>("drawn");
        QTest::newRow("the red ball") << false;
        QTest::newRow("a drawn disc") << true;
    }

    void roundPictureGivesARoundWindow()
    {
        QFETCH(bool, drawn);
        // The path is swapped before the menu selects entry 2, since the selection is what loads
        // the picture.
        if (drawn)
            popup()->imageList[2] = roundPicture();
        ui()->ImageSelectMenu->setCurrentIndex(2);
        // A copy, which keeps the old shape for the comparison after the resize. An empty mask
        // would mean an unshaped window, hence the check before the others.
        const QRegion mask = popup()->mask();
        QVERIFY(!mask.isEmpty());
        const QRect r = popup()->rect();
        QVERIFY(r.contains(mask.boundingRect()));
        QVERIFY(mask.contains(r.center()));
        // These corners are pixels inside the window, so a plain rectangular mask would contain
        // them and fail.
        for (const QPoint &corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            QVERIFY2(!mask.contains(corner), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        // The shape follows a change of size.
        ui()->SizeSlider->setValue(60);
        QVERIFY(popup()->mask().boundingRect().width() > mask.boundingRect().width());
    }

    void anyButtonHides_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
        QTest::newRow("back") << Qt::BackButton;
        QTest::newRow("forward") << Qt::ForwardButton;
        QTest::newRow("extra 5") << Qt::ExtraButton5;
    }

    void anyButtonHides()
    {
        QFETCH(Qt::MouseButton, button);
        // The popup starts hidden, so it must be seen visible first or the last check would prove
        // nothing. The press alone has to hide it; no release is sent.
        popup()->show();
        QVERIFY(popup()->isVisible());
        QTest::mousePress(popup(), button, Qt::NoModifier, popup()->rect().center());
        QVERIFY(popup()->isHidden());
    }

    // A picture that cannot be loaded leaves a plain square popup without a
    // shape and an empty preview; the next good picture restores everything.
    void pictureThatFailsToLoad()
    {
        // Must exist before the selection, which is when the failure is logged. Comparing the
        // whole list also proves that it is logged just once.
        LogCapture log;
        popup()->imageList[3] = QStringLiteral(":/images/missing.png");
        ui()->ImageSelectMenu->setCurrentIndex(3);
        QCOMPARE(log.lines("kestrin.alerts"), QStringList{"popup image load fail: :/images/missing.png"});
        QCOMPARE(popup()->imagePath, QStringLiteral(":/images/missing.png"));
        QCOMPARE(popup()->imageAspect, 1.0f);
        QCOMPARE(popup()->size(), expectedSize(QSize(1, 1), 20));
        QVERIFY(popup()->scaledPixmap.isNull());
        // An empty mask leaves the full rectangle visible.
        QVERIFY(popup()->mask().isEmpty());
        QVERIFY(ui()->PopupPreviewLabel->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(popup()->frameGeometry().bottomRight(), popup()->screenArea.bottomRight());
        // Resizing and painting must both cope with the null picture: the size still follows the
        // slider, and grab() draws the popup without one.
        ui()->SizeSlider->setValue(40);
        QCOMPARE(popup()->size(), expectedSize(QSize(1, 1), 40));
        popup()->show();
        QVERIFY(!popup()->grab().isNull());
        popup()->hide();

        popup()->imageList[2] = roundPicture();
        ui()->ImageSelectMenu->setCurrentIndex(2);
        QCOMPARE(popup()->pixmap->size(), QSize(256, 256));
        QVERIFY(!popup()->mask().isEmpty());
        QCOMPARE(ui()->PopupPreviewLabel->pixmap(Qt::ReturnByValue).size(), QSize(256, 256));
    }
};

KESTRIN_TEST_MAIN_QUICK_EXIT(PopupTest)
#include "tst_popup.moc"
