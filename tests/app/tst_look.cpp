// The application look: Fusion style, the dark palette over Fusion's own,
// and the 12-pixel application font (with its fallback).

#include <QtTest>

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include "app/look.h"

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
        const QString defaultFamily = QApplication::font().family();
        Q_CLEANUP_RESOURCE(fonts);
        applyLook();
        Q_INIT_RESOURCE(fonts);
        QCOMPARE(QApplication::font().family(), defaultFamily);
        QCOMPARE(QApplication::font().pixelSize(), 12);
        // Only meaningful while the embedded face is another family.
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/micross.ttf"));
        QVERIFY(QFontDatabase::applicationFontFamilies(id).value(0) != defaultFamily);
    }

    void applyOverFusion()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        fusionPalette = QApplication::palette();
        applyLook();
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
        QTest::newRow("ToolTipBase") << QPalette::ToolTipBase << white << white;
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
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QBrush brush = palette.brush(group, role);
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
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(palette.brush(group, role), fusionPalette.brush(group, role));
    }

    void disabledWidgetsShowGreyText()
    {
        QPushButton button;
        QLabel label;
        QCOMPARE(button.palette().color(QPalette::Active, QPalette::ButtonText), QColor(255, 255, 255));
        button.setEnabled(false);
        label.setEnabled(false);
        QCOMPARE(button.palette().color(button.foregroundRole()), QColor(128, 128, 128));
        QCOMPARE(label.palette().color(label.foregroundRole()), QColor(128, 128, 128));
    }

    void fontIsEmbeddedFaceAtTwelvePixels()
    {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/micross.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        QVERIFY(!families.isEmpty());
        const QFont font = QApplication::font();
        QCOMPARE(font.family(), families.first());
        QCOMPARE(font.pixelSize(), 12);
        QCOMPARE(font.pointSize(), -1);
        QCOMPARE(font.weight(), int(QFont::Normal));
        QCOMPARE(font.italic(), false);
        QCOMPARE(QPushButton().font(), font);
    }
};

QTEST_MAIN(LookTest)
#include "tst_look.moc"
