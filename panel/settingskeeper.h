#pragma once

#include <QSettings>

#include <array>
#include <cstddef>
#include <type_traits>

// The twelve settings, in the store's order, the order of every load, save
// and copy. Each row: how the store keeps the value (Bool, Int, UInt), its
// name, which is both the record field and the store key, its default,
// whether every defaults request resets it (the others only on a store that
// was never written), the member of Ui_MainWindow that shows it on the
// panel, and the step at which the panel takes the record into that widget.
// The fields, the table and the panel's order all come from this list.
#define KESTRIN_SETTINGS(X)                                           \
    X(Bool, alertEnabled, true, false, ActiveBox, 0)                  \
    X(Bool, popupEnabled, true, false, PopupBox, 1)                   \
    X(Bool, soundEnabled, false, false, SoundBox, 2)                  \
    X(Bool, windowSwitchEnabled, false, false, WindowSwitchBox, 3)    \
    X(UInt, popupOpacity, 60, false, OpacitySlider, 4)                \
    X(UInt, popupSize, 20, false, SizeSlider, 5)                      \
    X(Int, userPopupLocation, 1, false, PopupLocationSelectMenu, 6)   \
    X(UInt, popupDisplayTime, 3, false, PopupTimeSpinBox, 8)          \
    X(UInt, userPopupImage, 0, false, ImageSelectMenu, 7)             \
    X(UInt, alertHoldWindow, 10, true, HoldTimeSpinBox, 9)            \
    X(UInt, kestrinSensitivity, 25, true, SensitivityDial, 10)        \
    X(UInt, kestrinTrigLevel, 50, true, TrigLevelSlider, 11)

class Ui_MainWindow;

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

    // Suffix of the copy kept of a settings file that did not parse, and
    // of a settings path set aside unread (not a regular file, or larger
    // than maxStoreSize).
    static const char *const damagedSuffix;
    static constexpr qint64 maxStoreSize = 1024 * 1024;

    // One row of KESTRIN_SETTINGS.
    struct Setting {
        enum Type { Bool, Int, UInt };
        // The record field's type: a flag for Bool, a number otherwise.
        template <Type type>
        using Field = std::conditional_t<type == Bool, bool, qint32>;
        // The panel widget's value (a check box's state as 0 or 1), read
        // from and set on the panel.
        using ShownValue = int (*)(const Ui_MainWindow &ui);
        using Show = void (*)(const Ui_MainWindow &ui, int value);

        const char *key;
        Type type;
        int defaultValue;
        bool alwaysReset;
        bool SettingsKeeper::*flag;
        qint32 SettingsKeeper::*number;
        ShownValue shownValue;
        Show show;
        int panelStep;

        // The field's value as a bool or an int, and as the store keeps it.
        QVariant recordValue(const SettingsKeeper &keeper) const;
        QVariant storeValue(const SettingsKeeper &keeper) const;
        // Puts a value read from the store into the field.
        void setField(SettingsKeeper &keeper, const QVariant &value) const;
        // Puts a stored value into the field when it reads as this
        // setting's type ("true"/"false"/"1"/"0", a whole number); false,
        // leaving the field alone, for a missing or unreadable one.
        bool readField(SettingsKeeper &keeper, const QVariant &stored) const;
        // Takes the field into the panel widget, and the widget's value
        // into the field.
        void showOn(const Ui_MainWindow &ui, const SettingsKeeper &keeper) const;
        void takeFrom(const Ui_MainWindow &ui, SettingsKeeper &keeper) const;
    };

    // The record: one field per row, named as the row and typed by it
    // (bool alertEnabled, ..., qint32 kestrinTrigLevel), false or 0 until
    // readValues.
#define KESTRIN_SETTING_FIELD(type, name, ...) Setting::Field<Setting::type> name = {};
    KESTRIN_SETTINGS(KESTRIN_SETTING_FIELD)
#undef KESTRIN_SETTING_FIELD

#define KESTRIN_SETTING_COUNT(...) +1
    static constexpr std::size_t settingCount = 0 KESTRIN_SETTINGS(KESTRIN_SETTING_COUNT);
#undef KESTRIN_SETTING_COUNT
    static const std::array<Setting, settingCount> settings;
    // The rows in the order the panel takes them in (by panelStep).
    static const std::array<const Setting *, settingCount> panelOrder;

private:
    QString failure;
};
