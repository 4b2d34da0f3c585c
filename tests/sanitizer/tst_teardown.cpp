#include <QtTest>

#include <QPointer>
#include <QPushButton>
#include <QSound>

#include "app/sensorlink.h"
#include "alerts/alertoutputs.h"
#include "alerts/qpopupwidget.h"
#include "app/mainwindow.h"
#include "detect/dataprocessor.h"
#include "panel/settingskeeper.h"
#include "panel/ui_mainwindow.h"
#include "platform/fake/fakeplatform.h"
#include "sensor/kestrinmanager.h"
#include "sensor/sensordevice.h"
#include "support/fakehidapi.h"
#include "support/windowinside.h"

// The end of a run as the program has it: End Program returns from the
// event loop and the main window goes, with its popup, sound and settings
// keeper, while the sensor link lives on. In the sanitizer build this shows
// that nothing is used after it is freed and nothing is left behind.
class TeardownTest : public QObject
{
    Q_OBJECT

private slots:
    void endProgram_data()
    {
        QTest::addColumn<bool>("alertShowing");
        QTest::newRow("idle") << false;
        QTest::newRow("popup alert showing") << true;
    }

    void endProgram()
    {
        QFETCH(bool, alertShowing);
        FakePlatform platform;
        fakehid::reset();
        alertOutputs.playSound = [](QSound *) {};
        QGuiApplication::setQuitOnLastWindowClosed(false);

        auto *window = new MainWindow;
        window->show();
        const SensorLink link = makeSensorLink(window);
        KestrinManager *manager = link.manager;
        QVERIFY(fakehid::openHandles() == 1);
        if (alertShowing) {
            inside(window).ui->PopupBox->setChecked(true);
            inside(window).ui->SoundBox->setChecked(true);
            window->raiseAlert(true);
            QVERIFY(inside(window).popup->isVisible());
            QVERIFY(inside(window).popupTimer.isActive());
        }

        QTimer::singleShot(50, inside(window).ui->EndProgramButton, &QPushButton::click);
        QCOMPARE(QCoreApplication::exec(), 0);

        const QPointer<QWidget> popup = inside(window).popup;
        delete window;
        QVERIFY(popup.isNull());

        // The sensor link outlives the window; freed here only for the leak
        // check. Its device is still open, as the program leaves it.
        QCOMPARE(fakehid::openHandles(), 1);
        DataProcessor *processor = link.processor;
        SensorDevice *device = manager->device;
        delete manager;
        delete processor;
        delete device;
        QCOMPARE(fakehid::openHandles(), 0);
    }
};

QTEST_MAIN(TeardownTest)
#include "tst_teardown.moc"
