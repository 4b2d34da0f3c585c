#include "settingskeeper.h"

SettingsKeeper::SettingsKeeper()
    : QSettings(QStringLiteral("Talvo"), QStringLiteral("Kestrin Application"))
{
}

void SettingsKeeper::readValues(int)
{
}

int SettingsKeeper::writeValues()
{
    return 1;
}
