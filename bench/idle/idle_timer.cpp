// Does nothing but wake up every 10 ms, like the poll clock of the
// application, so the cost of an idle Qt event loop can be measured beside
// the real program.
#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTimer timer;
    unsigned long ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    return app.exec();
}
