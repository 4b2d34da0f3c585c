#include "settingskeeper.h"

#include <QFile>
#include <QVariantMap>

#include "app/logging.h"

namespace {

const char *const storeOrganisation = "Talvo";
const char *const storeApplication = "Kestrin Application";

// A settings file with lines that do not parse leaves its QSettings in a
// lasting FormatError state, which would hide every later write error, and
// the first save would drop whatever could not be parsed. So before the
// keeper opens the store, such a file is copied aside unchanged and then
// rewritten from the values that could be read. Returns the organisation
// name, for the keeper's base.
QString repairedStore()
{
    const QString organisation = QString::fromLatin1(storeOrganisation);
    QSettings probe(organisation, QString::fromLatin1(storeApplication));
    probe.setFallbacksEnabled(false); // only the user's own file
    const QStringList keys = probe.allKeys(); // parses every section
    if (probe.status() != QSettings::FormatError)
        return organisation;

    const QString file = probe.fileName();
    const QString copy = file + QLatin1String(SettingsKeeper::damagedSuffix);
    qCDebug(lcPanel).noquote() << "settings file damaged:" << file;
    QFile::remove(copy);
    if (!QFile::copy(file, copy)) {
        // Without a copy the file is left exactly as it is.
        qCDebug(lcPanel).noquote() << "damaged settings copy fail:" << copy;
        return organisation;
    }
    qCDebug(lcPanel).noquote() << "damaged settings kept in:" << copy;

    QVariantMap readable;
    for (const QString &key : keys) {
        if (!key.isEmpty())
            readable.insert(key, probe.value(key));
    }
    QFile::remove(file);
    for (auto it = readable.cbegin(); it != readable.cend(); ++it)
        probe.setValue(it.key(), it.value());
    probe.sync();
    return organisation;
}

} // namespace

const char *const SettingsKeeper::damagedSuffix = ".damaged";

SettingsKeeper::SettingsKeeper()
    : QSettings(repairedStore(), QString::fromLatin1(storeApplication))
{
}

void SettingsKeeper::readValues(int mode)
{
    const bool written = contains(QStringLiteral("alertEnabled"));
    if (mode == 2 && written) {
        alertEnabled = value(QStringLiteral("alertEnabled")).toBool();
        popupEnabled = value(QStringLiteral("popupEnabled")).toBool();
        soundEnabled = value(QStringLiteral("soundEnabled")).toBool();
        windowSwitchEnabled = value(QStringLiteral("windowSwitchEnabled")).toBool();
        popupOpacity = value(QStringLiteral("popupOpacity")).toInt();
        popupSize = value(QStringLiteral("popupSize")).toInt();
        userPopupLocation = value(QStringLiteral("userPopupLocation")).toInt();
        popupDisplayTime = value(QStringLiteral("popupDisplayTime")).toInt();
        userPopupImage = value(QStringLiteral("userPopupImage")).toInt();
        alertHoldWindow = value(QStringLiteral("alertHoldWindow")).toInt();
        kestrinSensitivity = value(QStringLiteral("kestrinSensitivity")).toInt();
        kestrinTrigLevel = value(QStringLiteral("kestrinTrigLevel")).toInt();
        return;
    }

    // A store written before keeps its indicator and popup values; only the
    // detection values return to their defaults.
    if (!written) {
        alertEnabled = true;
        soundEnabled = false;
        popupEnabled = true;
        windowSwitchEnabled = false;
        userPopupLocation = 1;
        popupOpacity = 60;
        popupSize = 20;
        popupDisplayTime = 3;
        userPopupImage = 0;
    }
    kestrinSensitivity = 25;
    kestrinTrigLevel = 50;
    alertHoldWindow = 10;
}

int SettingsKeeper::writeValues()
{
    if (!isWritable()) {
        qCDebug(lcPanel) << "writecheck fail";
        return 1;
    }

    const QSettings::Status before = status();
    setValue(QStringLiteral("alertEnabled"), QVariant(alertEnabled));
    setValue(QStringLiteral("popupEnabled"), QVariant(popupEnabled));
    setValue(QStringLiteral("soundEnabled"), QVariant(soundEnabled));
    setValue(QStringLiteral("windowSwitchEnabled"), QVariant(windowSwitchEnabled));
    setValue(QStringLiteral("popupOpacity"), QVariant(uint(popupOpacity)));
    setValue(QStringLiteral("popupSize"), QVariant(uint(popupSize)));
    setValue(QStringLiteral("userPopupLocation"), QVariant(int(userPopupLocation)));
    setValue(QStringLiteral("popupDisplayTime"), QVariant(uint(popupDisplayTime)));
    setValue(QStringLiteral("userPopupImage"), QVariant(uint(userPopupImage)));
    setValue(QStringLiteral("alertHoldWindow"), QVariant(uint(alertHoldWindow)));
    setValue(QStringLiteral("kestrinSensitivity"), QVariant(uint(kestrinSensitivity)));
    setValue(QStringLiteral("kestrinTrigLevel"), QVariant(uint(kestrinTrigLevel)));

    // The process may end at any moment without returning to the event
    // loop, so the values are written out now and the outcome checked. The
    // keeper's own status keeps the first error it ever met, which would
    // mark every later save as failed too; a fresh view of the same store
    // alone, without the system-wide fallbacks (its open file is shared),
    // writes the pending values and tells the outcome of this save.
    // A store that writes at each setValue (a registry) reports in the
    // keeper's status instead, as long as it held no earlier error.
    QSettings flush(fileName(), format());
    flush.sync();
    QSettings::Status outcome = flush.status();
    if (outcome == QSettings::NoError && before == QSettings::NoError)
        outcome = status();
    if (outcome != QSettings::NoError) {
        qCDebug(lcPanel) << "settings sync fail:" << outcome;
        return 1;
    }
    return 0;
}
