#include <QApplication>

#include "app/logging.h"
#include "app/look.h"
#include "app/mainwindow.h"
#include "app/platformchoice.h"
#include "sensor/kestrinmanager.h"

int main(int argc, char *argv[])
{
    installMessagePattern();
    applyPlatformChoice();
    QApplication a(argc, argv);
    applyLook();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setQuitLockEnabled(true);

    MainWindow w;
    w.show();
    new KestrinManager(&w);  // lives until the process ends

    return a.exec();
}
