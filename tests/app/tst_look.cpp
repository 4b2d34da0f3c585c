// The application look: Fusion style, the dark palette over Fusion's own,
// and the 12-pixel application font (with its fallback).

#include <QtTest>

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QtMath>

#include "app/look.h"

// Test table columns accept only types known to Qt's metatype system, and the palette tables below
// have a column of roles.
Q_DECLARE_METATYPE(QPalette::ColorGroup)
Q_DECLARE_METATYPE(QPalette::ColorRole)

class LookTest : public QObject
{
    Q_OBJECT

    QPalette fusionPalette;

private slots:
    // Runs first, while the application font is still the platform's.
    void fontFallsBackWithoutEmbeddedFace()
    {
        // Read before applyLook() changes the application font; afterwards the platform's own
        // family could no longer be asked for this way.
        const QString defaultFamily = QApplication::font().family();
        // Unregisters the compiled-in fonts, so the :/fonts path leads nowhere while applyLook()
        // runs.
        Q_CLEANUP_RESOURCE(fonts);
        applyLook();
        // Put back before the comparisons: a failing QCOMPARE leaves the function at once, and the
        // later font test would then miss the face.
        Q_INIT_RESOURCE(fonts);
        QCOMPARE(QApplication::font().family(), defaultFamily);
        // The size must hold in the fallback too, not only with the embedded face.
        QCOMPARE(QApplication::font().pixelSize(), 12);
        // Only meaningful while the embedded face is another family.
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/micross.ttf"));
        QVERIFY(QFontDatabase::applicationFontFamilies(id).value(0) != defaultFamily);
    }

    void applyOverFusion()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Taken between setting the style and applying the look, as the baseline for
        // untouchedRolesKeepFusion(). That test relies on this one having run earlier; QtTest runs
        // the slots in the order they are declared.
        fusionPalette = QApplication::palette();
        applyLook();
        // The style factory names its styles by their key in lower case.
        QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
    }

    void paletteBrushes_data()
    {
        QTest::addColumn<QPalette::ColorRole>("role");
        QTest::addColumn<QColor>("enabled");
        QTest::addColumn<QColor>("disabled");
        const QColor white(255, 255, 255), grey(128, 128, 128), dark(53, 53, 53);
        QTest::newRow("Window") << QPalette::Window << dark << dark;
        QTest::newRow("WindowText") << QPalette::WindowText << white << grey;
        QTest::newRow("Base") << QPalette::Base << QColor(25, 25, 25) << QColor(25, 25, 25);
        QTest::newRow("AlternateBase") << QPalette::AlternateBase << dark << dark;
        QTest::newRow("ToolTipBase") << QPalette::ToolTipBase << QColor(25, 25, 25) << QColor(25, 25, 25);
        QTest::newRow("ToolTipText") << QPalette::ToolTipText << white << white;
        QTest::newRow("Text") << QPalette::Text << white << white;
        QTest::newRow("Button") << QPalette::Button << dark << dark;
        QTest::newRow("ButtonText") << QPalette::ButtonText << white << grey;
        QTest::newRow("BrightText") << QPalette::BrightText << QColor(255, 0, 0) << QColor(255, 0, 0);
        QTest::newRow("Highlight") << QPalette::Highlight << QColor(42, 130, 218) << QColor(42, 130, 218);
        QTest::newRow("HighlightedText") << QPalette::HighlightedText << QColor(0, 0, 0) << QColor(0, 0, 0);
    }

    void paletteBrushes()
    {
        QFETCH(QPalette::ColorRole, role);
        QFETCH(QColor, enabled);
        QFETCH(QColor, disabled);
        const QPalette palette = QApplication::palette();
        // The "enabled" column stands for both Active and Inactive, so a window that loses the
        // focus must not change its colours.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QBrush brush = palette.brush(group, role);
            // The colour of a patterned or textured brush would not tell what is really painted.
            QCOMPARE(brush.style(), Qt::SolidPattern);
            QCOMPARE(brush.color(), group == QPalette::Disabled ? disabled : enabled);
            QCOMPARE(brush.color().alpha(), 255);
        }
    }

    void untouchedRolesKeepFusion_data()
    {
        QTest::addColumn<QPalette::ColorRole>("role");
        QTest::newRow("Light") << QPalette::Light;
        QTest::newRow("Midlight") << QPalette::Midlight;
        QTest::newRow("Mid") << QPalette::Mid;
        QTest::newRow("Dark") << QPalette::Dark;
        QTest::newRow("Shadow") << QPalette::Shadow;
        QTest::newRow("Link") << QPalette::Link;
        QTest::newRow("LinkVisited") << QPalette::LinkVisited;
        QTest::newRow("PlaceholderText") << QPalette::PlaceholderText;
    }

    void untouchedRolesKeepFusion()
    {
        QFETCH(QPalette::ColorRole, role);
        const QPalette palette = QApplication::palette();
        // Whole brushes are compared, so a change of pattern would show as well as a change of
        // colour.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(palette.brush(group, role), fusionPalette.brush(group, role));
    }

    // A tool tip as it is drawn: its text must stand out from its base,
    // and the box is dark like the panel, not a white box on it, on the
    // widgets' tips, the value tips and the tray icon's alike (all are Qt's
    // tip label).
    void toolTipsCanBeRead()
    {
        QCOMPARE(QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase), QColor(25, 25, 25));
        QPushButton button(QStringLiteral("button"));
        button.resize(200, 40);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QToolTip::showText(button.mapToGlobal(QPoint(10, 10)), QStringLiteral("Talvo Kestrin Control"), &button);
        QWidget *tip = nullptr;
        QTRY_VERIFY((tip = [] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->inherits("QTipLabel") && w->isVisible())
                    return w;
            }
            return static_cast<QWidget *>(nullptr);
        }()));
        const QImage image = tip->grab().toImage();
        const QColor base = tip->palette().color(tip->backgroundRole());
        const QColor text = tip->palette().color(tip->foregroundRole());
        // WCAG contrast of the two colours: 4.5 is the least for text.
        auto luminance = [](const QColor &c) {
            auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : qPow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const qreal lighter = qMax(luminance(base), luminance(text)), darker = qMin(luminance(base), luminance(text));
        QVERIFY2((lighter + 0.05) / (darker + 0.05) >= 4.5,
                 qPrintable(QStringLiteral("text %1 on base %2").arg(text.name(), base.name())));
        // And the drawn tip holds pixels of the text colour, not only base.
        int textPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (qAbs(qGray(pixel.rgb()) - qGray(base.rgb())) > 128)
                    ++textPixels;
            }
        }
        QVERIFY2(textPixels > 50, qPrintable(QString::number(textPixels)));
        // Mostly the dark base, seen as it is drawn.
        int darkPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                darkPixels += qGray(image.pixel(x, y)) < 64;
        }
        QVERIFY2(darkPixels > image.width() * image.height() / 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(darkPixels).arg(image.width() * image.height())));
        QToolTip::hideText();
    }

    void disabledWidgetsShowGreyText()
    {
        QPushButton button;
        QLabel label;
        QCOMPARE(button.palette().color(QPalette::Active, QPalette::ButtonText), QColor(255, 255, 255));
        button.setEnabled(false);
        label.setEnabled(false);
        // No group is named here: a widget's palette takes the group from its state, so disabling
        // alone switches the answer to grey. The button asks for ButtonText and the label for
        // WindowText.
        QCOMPARE(button.palette().color(button.foregroundRole()), QColor(128, 128, 128));
        QCOMPARE(label.palette().color(label.foregroundRole()), QColor(128, 128, 128));
    }

    void fontIsEmbeddedFaceAtTwelvePixels()
    {
        // Registered again only to learn the family name under which the font database knows the
        // file.
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/micross.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // The list is empty when the font could not be loaded, and first() must not be called on
        // an empty list.
        QVERIFY(!families.isEmpty());
        const QFont font = QApplication::font();
        QCOMPARE(font.family(), families.first());
        QCOMPARE(font.pixelSize(), 12);
        // Qt reports -1 points for a font whose size was set in pixels.
        QCOMPARE(font.pointSize(), -1);
        QCOMPARE(font.weight(), int(QFont::Normal));
        QCOMPARE(font.italic(), false);
        // A new button takes the same font, so no font of the platform's for buttons gets in
        // between.
        QCOMPARE(QPushButton().font(), font);
    }
};

QTEST_MAIN(LookTest)
#include "tst_look.moc"
