// Does nothing but wake up every 10 ms, like the poll clock of the
// application, so the cost of an idle Qt event loop can be measured beside
// the real program. With --tray it also puts an icon (drawn, not decoded)
// in the system tray: the floor of a tray program's start.
#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTimer timer;
    unsigned long ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    QSystemTrayIcon tray;
    if (QCoreApplication::arguments().contains(QStringLiteral("--tray"))) {
        QPixmap dot(32, 32);
        dot.fill(Qt::darkCyan);
        tray.setIcon(QIcon(dot));
        tray.show();
    }
    return app.exec();
}
