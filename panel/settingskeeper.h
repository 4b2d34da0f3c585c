#pragma once

#include <QSettings>

// The persistent store of the twelve settings and, in its fields, the
// working copy that the detector and the alert dispatch read directly.
class SettingsKeeper : public QSettings
{
public:
    SettingsKeeper();

    // StoredValues (2) reads the store; any other mode gives defaults.
    void readValues(int mode);
    // 0 when the values reached the store, 1 otherwise.
    int writeValues();

    bool alertEnabled = false;
    bool soundEnabled = false;
    bool popupEnabled = false;
    bool windowSwitchEnabled = false;
    qint32 userPopupLocation = 0;
    qint32 popupOpacity = 0;
    qint32 popupSize = 0;
    qint32 userPopupImage = 0;
    qint32 kestrinSensitivity = 0;
    qint32 kestrinTrigLevel = 0;
    qint32 alertHoldWindow = 0;
    qint32 popupDisplayTime = 0;

    // Suffix of the copy kept of a settings file that did not parse.
    static const char *const damagedSuffix;
};
