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
    // 0 when the values reached the store and the disk, 1 otherwise.
    int writeValues();
    // Why the last write failed (for the user), empty after a write that
    // succeeded.
    QString writeFailure() const { return failure; }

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

    // Suffix of the copy kept of a settings file that did not parse, and
    // of a settings path set aside unread (not a regular file, or larger
    // than maxStoreSize).
    static const char *const damagedSuffix;
    static constexpr qint64 maxStoreSize = 1024 * 1024;

private:
    QString failure;
};
