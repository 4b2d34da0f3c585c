#pragma once

#include <QWidget>

class MainWindow;

// Keeps the sensor link alive: polls it every 10 ms and follows USB
// arrivals and removals.
class KestrinManager : public QWidget
{
    Q_OBJECT

public:
    explicit KestrinManager(MainWindow *window);

private slots:
    void pollUSB();
    void CheckAttachDev();
    void CheckDetachDev();

private:
    MainWindow *mainWindow = nullptr;
};
