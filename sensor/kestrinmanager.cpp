#include "kestrinmanager.h"

#include "app/mainwindow.h"

KestrinManager::KestrinManager(MainWindow *window)
    : QWidget(nullptr)
    , mainWindow(window)
{
}

void KestrinManager::pollUSB()
{
}

void KestrinManager::CheckAttachDev()
{
}

void KestrinManager::CheckDetachDev()
{
}
