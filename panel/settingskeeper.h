#pragma once

#include <QSettings>

#include <array>

// The persistent store of the twelve settings and, in its fields, the
// working copy that the detector and the alert dispatch read directly.
class SettingsKeeper : public QSettings
{
public:
    SettingsKeeper();

    // StoredValues (2) reads the store, a key that is missing or does not
    // read taking its default; any other mode gives defaults.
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

    // One of the twelve settings: its key, how it is stored, its default,
    // its record field, and the panel widget that shows it. The table below
    // is in the store's order, the order of every load, save and copy.
    struct Setting {
        enum Type { Bool, Int, UInt };
        const char *key;
        Type type;
        int defaultValue;
        // Reset by every defaults request; the others only on a store that
        // was never written.
        bool alwaysReset;
        // The record field: a flag for Bool, a number otherwise.
        bool SettingsKeeper::*flag;
        qint32 SettingsKeeper::*number;
        // The widget's object name and the property that the panel sets
        // and reads ("checked", "value", "currentIndex").
        const char *widget;
        const char *property;
        // The step at which the panel takes the record into this widget.
        int panelStep;

        // The field's value as a bool or an int, and as the store keeps it.
        QVariant recordValue(const SettingsKeeper &keeper) const;
        QVariant storeValue(const SettingsKeeper &keeper) const;
        // Puts a value read from the store or a widget into the field.
        void setField(SettingsKeeper &keeper, const QVariant &value) const;
        // Puts a stored value into the field when it reads as this
        // setting's type ("true"/"false"/"1"/"0", a whole number); false,
        // leaving the field alone, for a missing or unreadable one.
        bool readField(SettingsKeeper &keeper, const QVariant &stored) const;
    };
    static const std::array<Setting, 12> settings;

private:
    QString failure;
};
