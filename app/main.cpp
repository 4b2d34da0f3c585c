#include <QApplication>

#include "app/commandline.h"
#include "app/logging.h"
#include "app/look.h"
#include "app/mainwindow.h"
#include "sensor/kestrinmanager.h"

int main(int argc, char *argv[])
{
    installMessagePattern();
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (commandLine.answered)
        return commandLine.exitCode;

    QApplication a(argc, argv);
    applyLook();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setQuitLockEnabled(true);

    MainWindow w;
    w.show();
    new KestrinManager(&w);  // lives until the process ends

    return a.exec();
}
