#include "notificationwindow.h"

#include <QEvent>
#include <QWidget>

#include "platform/platform.h"

namespace {

// A widget's show event comes after its native window is made and before
// that window is mapped: the moment to set what the window manager reads
// at the map.
class ReadyBeforeShow : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            if (window->isWindow())
                currentPlatform().prepareNotificationWindow(std::uintptr_t(window->winId()));
        }
        return false;
    }
};

} // namespace

void makeNotificationWindow(QWidget *window)
{
    static ReadyBeforeShow filter;
    window->installEventFilter(&filter);
}
