#include "notificationwindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/platform.h"

namespace {

const char *const throughShowDesktopProperty = "kestrinThroughShowDesktop";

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
                currentPlatform().prepareNotificationWindow(
                    std::uintptr_t(window->winId()), window->property(throughShowDesktopProperty).toBool());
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

void keepThroughShowDesktop(QWidget *window, bool keep)
{
    window->setProperty(throughShowDesktopProperty, keep);
}

namespace {

// Device pixels to the toolkit's coordinates. Under high-DPI scaling a
// screen keeps its origin and scales what lies beyond it.
QRect fromDevicePixels(const QRect &area)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        const QPoint origin = screen->geometry().topLeft();
        const QRect native(origin, screen->geometry().size() * ratio);
        if (ratio > 0 && native.contains(area.center()))
            return QRect(origin + (area.topLeft() - origin) / ratio, area.size() / ratio);
    }
    return area;
}

} // namespace

QRect notificationArea()
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (currentPlatform().primaryFreeArea(x, y, width, height) && width > 0 && height > 0)
        return fromDevicePixels(QRect(x, y, width, height));
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
