/*
 * Builds the main window under the applied look, and checks its title and that it has child
 * widgets.
 */
#include <QtTest>

#include "app/look.h"
#include "app/mainwindow.h"

class SmokeTest : public QObject
{
    Q_OBJECT

private slots:
    void windowBuilds()
    {
        applyLook();
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Talvo Kestrin Control Panel"));
        QCOMPARE(w.findChildren<QWidget *>().isEmpty(), false);
    }
};

QTEST_MAIN(SmokeTest)
#include "tst_smoke.moc"
