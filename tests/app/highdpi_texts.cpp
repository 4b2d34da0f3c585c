// Every text of the panel fits its widget at the scale the test runs with:
// registered once at 1x and once at 2x (QT_SCALE_FACTOR), with the
// program's high-DPI attributes and its look, as the program starts.

#include <QApplication>
#include <QtTest>

#include "app/highdpi.h"
#include "app/look.h"
#include "app/mainwindow.h"
#include "support/textfit.h"

class HighDpiTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scaleAsAsked();
    void everyTextFits();
    void cleanupTestCase();

private:
    MainWindow *window = nullptr;
};

void HighDpiTest::initTestCase()
{
    applyLook();
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void HighDpiTest::scaleAsAsked()
{
    const qreal wanted = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
        ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
    QCOMPARE(window->devicePixelRatioF(), wanted);
    // The layout is in the toolkit's pixels: the same panel at every scale.
    QCOMPARE(window->size(), QSize(548, 493));
}

void HighDpiTest::everyTextFits()
{
    const QStringList cut = textfit::cutTexts(window);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void HighDpiTest::cleanupTestCase()
{
    delete window;
}

int main(int argc, char *argv[])
{
    enableHighDpiScaling();
    QApplication app(argc, argv);
    HighDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "highdpi_texts.moc"
