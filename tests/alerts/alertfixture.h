#pragma once

// A main window on the fake platform with the alert outputs recorded and
// the hook library replaced by recording functions, for the alert tests.

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QCoreApplication>
#include <QStringList>
#include <QTimerEvent>

#include <memory>
#include <string>
#include <vector>

#include "alerts/alertoutputs.h"
#include "alerts/qpopupwidget.h"
#include "app/mainwindow.h"
#include "panel/settingskeeper.h"
#include "panel/ui_mainwindow.h"
#include "platform/fake/fakeplatform.h"
#include "support/windowinside.h"

struct AlertRecord
{
    // What the window looked like when the chime was started.
    struct Sound
    {
        bool popupVisible;
        // A count taken as the chime starts, which reveals order: 0 here with one key event at the
        // end means the chime came before the key switch.
        std::size_t keyEvents;
        int trayMessages;
    };
    struct TrayMessage
    {
        QString title;
        QString message;
        int milliseconds;
    };
    struct HookCall
    {
        std::string function;
        std::string moduleName;
    };

    std::vector<Sound> sounds;
    std::vector<TrayMessage> trayMessages;
    std::vector<HookCall> hookCalls;
    QStringList alertLines;
    bool trayShowsMessages = true;
    bool popupOverFullScreen = false;
};

inline AlertRecord *alertRecord = nullptr;
inline MainWindow *alertWindow = nullptr;
inline FakePlatform *alertPlatform = nullptr;

inline void recordAlertLine(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // The category must match exactly, and lines from elsewhere are dropped, not passed on to the
    // previous handler.
    if (alertRecord && context.category && QByteArray(context.category) == "kestrin.alerts")
        alertRecord->alertLines << message;
}

class AlertFixture
{
public:
    AlertFixture()
    {
        alertRecord = &record;
        alertPlatform = &platform;
        window = std::make_unique<MainWindow>();
        alertWindow = window.get();
        saved = alertOutputs;
        alertOutputs.playSound = [](QSound *) {
            alertRecord->sounds.push_back({inside(alertWindow).popup->isVisible(),
                                           alertPlatform->keyEvents.size(),
                                           int(alertRecord->trayMessages.size())});
        };
        alertOutputs.trayShowsMessages = [] { return alertRecord->trayShowsMessages; };
        alertOutputs.popupOverFullScreen = [] { return alertRecord->popupOverFullScreen; };
        alertOutputs.showTrayMessage = [](QSystemTrayIcon *, const QString &title,
                                          const QString &message, int ms) {
            alertRecord->trayMessages.push_back({title, message, ms});
        };
        previousHandler = qInstallMessageHandler(recordAlertLine);

        inside(w()).settingsKeeper->alertEnabled = true;
        inside(w()).settingsKeeper->popupDisplayTime = 3;
        tick(true, false, false);
    }

    ~AlertFixture()
    {
        qInstallMessageHandler(previousHandler);
        alertOutputs = saved;
        inside(window).popup->close();
        inside(window).popupTimer.stop();
        alertWindow = nullptr;
        alertRecord = nullptr;
        alertPlatform = nullptr;
    }

    MainWindow &w() { return *window; }

    void tick(bool popupBox, bool soundBox, bool switchBox)
    {
        inside(w()).ui->PopupBox->setChecked(popupBox);
        inside(w()).ui->SoundBox->setChecked(soundBox);
        inside(w()).ui->WindowSwitchBox->setChecked(switchBox);
    }

    // The overlay hook library, loaded: its functions record each call.
    void loadHookLibrary(bool withHook = true, bool withUnhook = true)
    {
        inside(w()).inDllMessage = [](const char *) { alertRecord->hookCalls.push_back({"InDllMessage", ""}); };
        inside(w()).hookIntoProcess = withHook ? +[](const char *name) {
            alertRecord->hookCalls.push_back({"HookIntoProcess", name});
        } : HookLibFunction(nullptr);
        inside(w()).unhookFromProcess = withUnhook ? +[](const char *name) {
            alertRecord->hookCalls.push_back({"UnhookFromProcess", name});
        } : HookLibFunction(nullptr);
    }

    // The popup timer's expiry, delivered as the event loop would.
    void expirePopupTimer()
    {
        QTimerEvent event(inside(w()).popupTimer.timerId());
        QCoreApplication::sendEvent(&w(), &event);
    }

    // The interval the popup timer runs with, or -1 when it is stopped.
    int popupTimerInterval()
    {
        if (!inside(w()).popupTimer.isActive())
            return -1;
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(&w());
        for (const auto &timer : timers) {
            if (timer.timerId == inside(w()).popupTimer.timerId())
                return timer.interval;
        }
        return -1;
    }

    // Declared before window, so both outlive it when members are destroyed in reverse order.
    FakePlatform platform;
    AlertRecord record;

private:
    std::unique_ptr<MainWindow> window;
    AlertOutputs saved{};
    QtMessageHandler previousHandler = nullptr;
};
