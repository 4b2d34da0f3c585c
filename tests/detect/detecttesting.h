#pragma once

// Shared by the detector and link tests: a main window whose alerts show
// only in the hold count, its readouts as shown, and a recorder of chosen
// debug lines.

#include <QCheckBox>
#include <QLCDNumber>
#include <QStringList>
#include <QTabWidget>

#include <functional>
#include <memory>

#include "app/mainwindow.h"
#include "detect/liveview.h"
#include "panel/settingskeeper.h"
#include "panel/ui_mainwindow.h"
#include "support/windowinside.h"

// No indicator ticked, the master switch on and the detection values at
// the stored defaults (sensitivity 25, trigger level 50, hold window 10 s).
inline std::unique_ptr<MainWindow> makeQuietWindow()
{
    auto window = std::make_unique<MainWindow>();
    inside(window).ui->PopupBox->setChecked(false);
    inside(window).ui->SoundBox->setChecked(false);
    inside(window).ui->WindowSwitchBox->setChecked(false);
    inside(window).settingsKeeper->alertEnabled = true;
    inside(window).settingsKeeper->kestrinSensitivity = 25;
    inside(window).settingsKeeper->kestrinTrigLevel = 50;
    inside(window).settingsKeeper->alertHoldWindow = 10;
    inside(window).alertHoldCount = 0;
    return window;
}

// What a readout of the window shows once the window is shown. The
// windows of these tests never are, so what the ticks left aside is put in
// place first, as showing the window would.
inline uint shownValue(MainWindow &window, QLCDNumber *readout)
{
    inside(window).liveView->showHeldTicks();
    return uint(readout->intValue());
}

// Puts the live view out of sight as a user would: "hidden" hides the
// window, "minimised" minimises it, anything else brings the "Settings"
// page to the front.
inline void putLiveViewOutOfSight(MainWindow &window, const QString &how)
{
    if (how == "hidden")
        window.hide();
    else if (how == "minimised")
        window.showMinimized();
    else
        inside(window).ui->ControlTabs->setCurrentWidget(inside(window).ui->tab);
    QCoreApplication::processEvents();
}

// Keeps the debug lines that the filter accepts, for its lifetime.
class LineRecorder
{
public:
    using Filter = std::function<bool(const char *category, const QString &line)>;

    explicit LineRecorder(Filter filter) : filter(std::move(filter))
    {
        current() = this;
        previous = qInstallMessageHandler(record);
    }
    ~LineRecorder()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }

    // The lines kept so far; they are forgotten.
    QStringList take()
    {
        QStringList taken = lines;
        lines.clear();
        return taken;
    }

private:
    static LineRecorder *&current()
    {
        static LineRecorder *recorder = nullptr;
        return recorder;
    }
    static void record(QtMsgType, const QMessageLogContext &context, const QString &line)
    {
        LineRecorder *recorder = current();
        if (recorder && recorder->filter(context.category, line))
            recorder->lines << line;
    }

    Filter filter;
    QStringList lines;
    QtMessageHandler previous = nullptr;
};
