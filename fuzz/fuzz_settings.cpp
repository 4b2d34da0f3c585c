// The settings load: any bytes as the user's settings file, read by a new
// SettingsKeeper (which sets a damaged file aside and repairs it) and
// taken into the panel by loadSettings(StoredValues), offscreen, in the one
// main window of the process.
//
// Checked: the load never crashes and leaves both Apply buttons disabled;
// a save right after it stores exactly what the panel shows, and a fresh
// keeper reads that back field by field.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDial>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <sys/time.h>

#include "app/mainwindow.h"
#include "fuzzsupport.h"
#include "panel/settingskeeper.h"
#include "panel/ui_mainwindow.h"
#include "platform/fake/fakeplatform.h"

namespace {

MainWindow *window = nullptr;
QString storeFile;
long generation = 0;

// QSettings keeps parsed files in a cache that it refreshes when a file's
// size or time stamp changes: every input gets a time stamp of its own.
void writeStore(const std::uint8_t *data, std::size_t size)
{
    QFile::remove(storeFile + QLatin1String(SettingsKeeper::damagedSuffix));
    QFile file(storeFile);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    file.close();
    ++generation;
    const struct timeval stamp[2] = {{1000000 + generation, 0}, {1000000 + generation, 0}};
    FUZZ_CHECK(utimes(QFile::encodeName(storeFile).constData(), stamp) == 0);
}

#define SAME_FIELD(a, b, field) FUZZ_CHECK((a).field == (b).field)

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceDebugLog();
    startFuzzApplication();
    new FakePlatform;
    window = new MainWindow;
    storeFile = window->settingsKeeper->fileName();
    QDir().mkpath(QFileInfo(storeFile).absolutePath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    writeStore(data, size);
    delete window->settingsKeeper;
    window->settingsKeeper = new SettingsKeeper;
    window->loadSettings(MainWindow::StoredValues);
    Ui_MainWindow &ui = *window->ui;
    FUZZ_CHECK(!ui.ApplyButton->isEnabled() && !ui.ApplyButton_2->isEnabled());

    FUZZ_CHECK(QMetaObject::invokeMethod(window, "saveSettings", Qt::DirectConnection));
    const SettingsKeeper &saved = *window->settingsKeeper;
    FUZZ_CHECK(saved.popupOpacity == ui.OpacitySlider->value());
    FUZZ_CHECK(saved.kestrinTrigLevel == ui.TrigLevelSlider->value());
    FUZZ_CHECK(saved.userPopupImage == ui.ImageSelectMenu->currentIndex());

    SettingsKeeper reread;
    reread.readValues(MainWindow::StoredValues);
    SAME_FIELD(saved, reread, alertEnabled);
    SAME_FIELD(saved, reread, soundEnabled);
    SAME_FIELD(saved, reread, popupEnabled);
    SAME_FIELD(saved, reread, windowSwitchEnabled);
    SAME_FIELD(saved, reread, userPopupLocation);
    SAME_FIELD(saved, reread, popupOpacity);
    SAME_FIELD(saved, reread, popupSize);
    // The picture index is stored unsigned: "no entry" (-1, from a stored
    // index outside the list) reads back as 0, which shows the same picture.
    FUZZ_CHECK(saved.userPopupImage == reread.userPopupImage
               || (saved.userPopupImage == -1 && reread.userPopupImage == 0));
    SAME_FIELD(saved, reread, kestrinSensitivity);
    SAME_FIELD(saved, reread, kestrinTrigLevel);
    SAME_FIELD(saved, reread, alertHoldWindow);
    SAME_FIELD(saved, reread, popupDisplayTime);
    // What the event loop would have delivered meanwhile (the panel's
    // widgets post events as they change); left queued, they would pile up.
    QCoreApplication::processEvents();
    return 0;
}
