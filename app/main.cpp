#include <QApplication>

#include "alerts/notray.h"
#include "app/commandline.h"
#include "app/highdpi.h"
#include "app/look.h"
#include "app/mainwindow.h"
#include "app/sensorlink.h"
#include "app/singleinstance.h"
#include "app/stopsignals.h"
#include "base/logging.h"
#include "base/platformchoice.h"

namespace {

int run(int argc, char *argv[])
{
    installMessagePattern();
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (commandLine.answered)
        return commandLine.exitCode;
    applyLogVerbosity(commandLine.verbose);

    applyPlatformChoice();
    enableHighDpiScaling();
    // The widgets are drawn by the raster engine only: nothing here draws
    // with OpenGL, and a window able to would make the X11 platform load
    // the system's OpenGL (on most machines Mesa's software renderer with
    // LLVM) the first time the panel shows, doubling the memory for the
    // rest of the run. The translucent, shaped popup looks the same.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    const bool qtEventLoop = chooseQtEventLoop();
    QApplication a(argc, argv);
    restoreEventLoopChoice(qtEventLoop);
    SingleInstance instance;
    if (!instance.claim(10000, commandLine.hidden ? SingleInstance::KeepHidden : SingleInstance::ShowPanel))
        return instance.exitCode();  // the running copy shows its panel
    applyLook();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setQuitLockEnabled(true);

    MainWindow w;
    quitOnStopSignals(&w);
    if (commandLine.hidden)
        w.startHidden();
    else
        w.show();
    instance.raiseOnRequest(&w);
    announceMissingTray(&w);
    makeSensorLink(&w);  // lives until the process ends

    return a.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const int code = run(argc, argv);
    // Everything is down by now: a stop by signal ends the process by it.
    endByStopSignal();
    return code;
}
