/*
 * Drives the settings panel through its widgets and checks the three places where the twelve
 * settings live: the widgets, the SettingsKeeper record in memory and the store on disk. Edits go
 * from the widgets to the record and the disk at Apply or OK, while Cancel brings the widgets back
 * to the record. The helpers turn widgets and record into maps with the store's own keys and
 * spelling, so one expected map can be held against all three places. Tests that need an earlier
 * run first write a store, through a panel of their own or as raw text, and then open the window
 * under test.
 */
#include <QtTest>

#include <QImageReader>
#include <QMessageBox>
#include <QStandardPaths>

#include "support/quickexit.h"
#include "platform/fake/fakeplatform.h"
#include "fullstore.h"
#include "testwindow.h"
#include "support/windowinside.h"

namespace {

// The twelve values of a non-default record, set on the panel's widgets.
void changeEverything(Ui_MainWindow *ui)
{
    // The click toggles, so it gives "off" only on a panel whose master switch is still on. It
    // also disables the three indicator boxes, on which click() would then do nothing; that is why
    // they are set with setChecked().
    ui->ActiveBox->click();
    ui->PopupBox->setChecked(false);
    ui->SoundBox->setChecked(true);
    ui->WindowSwitchBox->setChecked(true);
    ui->OpacitySlider->setValue(35);
    ui->SizeSlider->setValue(40);
    ui->PopupLocationSelectMenu->setCurrentIndex(3);
    ui->ImageSelectMenu->setCurrentIndex(2);
    ui->PopupTimeSpinBox->setValue(7);
    ui->HoldTimeSpinBox->setValue(20);
    ui->SensitivityDial->setValue(70);
    ui->TrigLevelSlider->setValue(80);
}

// What changeEverything() leaves behind, as text; the two must be changed together. Each value
// differs from its entry in the defaults map, so a setting that is lost on the way and falls back
// to its default shows up.
const QMap<QString, QString> everythingChanged = {
    {"alertEnabled", "false"}, {"popupEnabled", "false"}, {"soundEnabled", "true"},
    {"windowSwitchEnabled", "true"}, {"popupOpacity", "35"}, {"popupSize", "40"},
    {"userPopupLocation", "3"}, {"userPopupImage", "2"}, {"popupDisplayTime", "7"},
    {"alertHoldWindow", "20"}, {"kestrinSensitivity", "70"}, {"kestrinTrigLevel", "80"}};

// The panel's twelve values as "key=value" entries, named after their keys.
QMap<QString, QString> panelValues(const Ui_MainWindow *ui)
{
    // Booleans are spelled as the store spells them, so the result can be compared with
    // storeEntries() without converting anything.
    auto b = [](const QAbstractButton *box) { return box->isChecked() ? QStringLiteral("true") : QStringLiteral("false"); };
    auto n = [](int v) { return QString::number(v); };
    return {{"alertEnabled", b(ui->ActiveBox)}, {"popupEnabled", b(ui->PopupBox)},
            {"soundEnabled", b(ui->SoundBox)}, {"windowSwitchEnabled", b(ui->WindowSwitchBox)},
            {"popupOpacity", n(ui->OpacitySlider->value())}, {"popupSize", n(ui->SizeSlider->value())},
            {"userPopupLocation", n(ui->PopupLocationSelectMenu->currentIndex())},
            {"userPopupImage", n(ui->ImageSelectMenu->currentIndex())},
            {"popupDisplayTime", n(ui->PopupTimeSpinBox->value())},
            {"alertHoldWindow", n(ui->HoldTimeSpinBox->value())},
            {"kestrinSensitivity", n(ui->SensitivityDial->value())},
            {"kestrinTrigLevel", n(ui->TrigLevelSlider->value())}};
}

// Same keys and text form as panelValues(), but taken from the record. The two can rightly differ:
// an edit not yet applied is in the widgets only, and a stored value beyond a widget's range is
// limited in the widget and not in the record.
QMap<QString, QString> recordValues(const SettingsKeeper *k)
{
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    auto n = [](int v) { return QString::number(v); };
    return {{"alertEnabled", b(k->alertEnabled)}, {"popupEnabled", b(k->popupEnabled)},
            {"soundEnabled", b(k->soundEnabled)}, {"windowSwitchEnabled", b(k->windowSwitchEnabled)},
            {"popupOpacity", n(k->popupOpacity)}, {"popupSize", n(k->popupSize)},
            {"userPopupLocation", n(k->userPopupLocation)}, {"userPopupImage", n(k->userPopupImage)},
            {"popupDisplayTime", n(k->popupDisplayTime)}, {"alertHoldWindow", n(k->alertHoldWindow)},
            {"kestrinSensitivity", n(k->kestrinSensitivity)}, {"kestrinTrigLevel", n(k->kestrinTrigLevel)}};
}

// What the panel shows and the record holds when there is no store. Tests with a partial store
// copy this map and change the few keys they wrote.
const QMap<QString, QString> defaults = {
    {"alertEnabled", "true"}, {"popupEnabled", "true"}, {"soundEnabled", "false"},
    {"windowSwitchEnabled", "false"}, {"popupOpacity", "60"}, {"popupSize", "20"},
    {"userPopupLocation", "1"}, {"userPopupImage", "0"}, {"popupDisplayTime", "3"},
    {"alertHoldWindow", "10"}, {"kestrinSensitivity", "25"}, {"kestrinTrigLevel", "50"}};

} // namespace

// QtTest calls init() and cleanup() around each test function, and around each data row of it, so
// no store is carried over from one row to the next.
class PanelBehaviourTest : public QObject
{
    Q_OBJECT

    FakePlatform platform;
    // The folders of the current test. The windows are locals of the test functions, so they are
    // destroyed before cleanup() takes the home away, also when a check fails and returns early.
    std::unique_ptr<TestHome> home;

    // Each of the two tab pages has its own Apply button and both must agree. With one enabled and
    // the other not, this and applyDisabled() are both false, so a test for either state fails;
    // neither may be replaced by the negation of the other.
    static bool applyEnabled(const MainWindow &w)
    {
        return inside(w).ui->ApplyButton->isEnabled() && inside(w).ui->ApplyButton_2->isEnabled();
    }
    static bool applyDisabled(const MainWindow &w)
    {
        return !inside(w).ui->ApplyButton->isEnabled() && !inside(w).ui->ApplyButton_2->isEnabled();
    }
    // OK and Cancel put the window away: hidden, or minimised without a tray.
    static bool putAway(const MainWindow &w) { return w.isHidden() || w.isMinimized(); }

    // A store written once by the panel itself with the given changes.
    void writeStoreThroughPanel(void (*change)(Ui_MainWindow *))
    {
        // The window is gone when this returns, so the window a test opens next starts from the
        // store like a new run. The change is a plain function pointer, hence the lambdas given to
        // it cannot capture anything.
        TestWindow w = makeWindow();
        change(inside(w).ui);
        inside(w).ui->OkButton->click();
    }

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    // Drops the old home before init() builds the next; the assignment in init() alone would
    // construct the new one while the old one still exists.
    void cleanup() { home.reset(); }

    void firstRunShowsDefaultsAndWritesNothing()
    {
        TestWindow w = makeWindow();
        QCOMPARE(panelValues(inside(w).ui), defaults);
        QCOMPARE(recordValues(inside(w).settingsKeeper), defaults);
        QVERIFY(applyDisabled(*w));
        // Neither the store nor the exported picture may appear just because the panel was opened;
        // both are made by a save.
        QVERIFY(!QFile::exists(home->storeFile()));
        QVERIFY(!QFile::exists(home->imageFile()));
    }

    void applyKeepsEverythingForTheNextRun()
    {
        {
            // The block ends this window's life before the second one is made, so the second can
            // know the values from the store only.
            TestWindow w = makeWindow();
            w->show();
            changeEverything(inside(w).ui);
            QVERIFY(applyEnabled(*w));
            inside(w).ui->ApplyButton->click();
            QVERIFY(applyDisabled(*w));
            QVERIFY(w->isVisible() && !w->isMinimized()); // Apply leaves the window shown
            QCOMPARE(recordValues(inside(w).settingsKeeper), everythingChanged);
            // On disk at once: the process may end without another chance.
            QCOMPARE(home->storeEntries(), everythingChanged);
        }
        TestWindow again = makeWindow();
        QCOMPARE(panelValues(inside(again).ui), everythingChanged);
        QCOMPARE(recordValues(inside(again).settingsKeeper), everythingChanged);
        QVERIFY(applyDisabled(*again));
        QCOMPARE(inside(again).popup->imagePath, QStringLiteral(":/images/exredball.png"));
        // The size is a percentage of the screen height, in whole pixels: on a screen 1080 high,
        // 1080 * 40 / 100 is 432. Multiplying first matters, as 40 / 100 in integers would be 0.
        QCOMPARE(inside(again).popup->height(), inside(again).popup->screenHeight * 40 / 100);
    }

    void saveExportsThePopupPicture()
    {
        // Capturing starts before the window is made, so the exact list below also shows that
        // opening the panel logs nothing in this category.
        LogCapture log;
        TestWindow w = makeWindow();
        // A fresh account: not even the data location exists yet.
        QDir(home->data()).removeRecursively();
        inside(w).ui->SizeSlider->setValue(30);
        inside(w).ui->ApplyButton_2->click();
        QCOMPARE(log.lines("kestrin.panel"),
                 QStringList({"path:  " + home->imageFile(), "image file opened!", "QPixmap saved"}));
        // The reader finds the format from the file itself. The size is compared with the popup's
        // scaled pixmap, so it is the picture at the chosen size that must be exported, here after
        // a change to 30 percent.
        QImageReader reader(home->imageFile());
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), inside(w).popup->scaledPixmap.size());

        // Every save writes it again, also without any change.
        QVERIFY(QFile::remove(home->imageFile()));
        // Nothing has been changed since the last save and the picture was just removed, so its
        // return can only come from this click.
        inside(w).ui->OkButton->click();
        QVERIFY(QFile::exists(home->imageFile()));
        QVERIFY(putAway(*w));
    }

    void unwritableExportStillSavesTheSettings()
    {
        // A file where the export folder should be.
        QFile blocker(home->data() + QStringLiteral("/Talvo"));
        // Opening for writing creates the empty file. As long as it has the folder's name, the
        // folder cannot be created and the export has nowhere to go.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        LogCapture log;
        TestWindow w = makeWindow();
        inside(w).ui->SensitivityDial->setValue(77);
        inside(w).ui->ApplyButton->click();
        QCOMPARE(log.lines("kestrin.panel"),
                 QStringList({"path:  " + home->imageFile(), "image file open fail", "QPixmap save FAIL"}));
        // The picture and the settings are saved independently: the failed export neither stops
        // the store from being written nor keeps Apply enabled.
        QCOMPARE(home->storeEntries().value("kestrinSensitivity"), QStringLiteral("77"));
        QCOMPARE(inside(w).settingsKeeper->kestrinSensitivity, 77);
        QVERIFY(applyDisabled(*w));
    }

    void unwritableStoreKeepsValuesInEffect_data()
    {
        StoreLock::addRows();
    }

    void unwritableStoreKeepsValuesInEffect()
    {
        QFETCH(int, kind);
        QFETCH(QString, line);
        // 40 is neither the default of 50 nor the 90 tried below, so each possible outcome can be
        // told apart: old store kept, new value saved, or defaults written.
        writeStoreThroughPanel([](Ui_MainWindow *ui) { ui->TrigLevelSlider->setValue(40); });
        const QByteArray before = home->readStore();

        LogCapture log;
        TestWindow w = makeWindow();
        inside(w).ui->TrigLevelSlider->setValue(90);
        inside(w).ui->SensitivityDial->setValue(12);
        {
            // The store is locked for the click only. The window has read it before, and the
            // checks after the block read it again with the lock gone.
            StoreLock lock(*home, StoreLock::Kind(kind));
            inside(w).ui->ApplyButton->click();
        }
        const QStringList lines = log.lines("kestrin.panel");
        // Looked up in the list instead of compared with all of it, because the lines of the
        // picture export are captured too; only the last line has a fixed place.
        QVERIFY2(lines.contains(line), qPrintable(lines.join('|')));
        QCOMPARE(lines.last(), QStringLiteral("Settings save fail"));
        // The failure is a warning, so it shows with debug output off; the
        // steps of the save that went well stay debug.
        const QStringList warnings = log.warnings("kestrin.panel");
        QVERIFY2(warnings.contains(line) && warnings.contains(QStringLiteral("Settings save fail")),
                 qPrintable(warnings.join('|')));
        QVERIFY2(!warnings.contains(QStringLiteral("QPixmap saved")), qPrintable(warnings.join('|')));
        // A failed save still counts for the running program: the record has the new values and
        // Apply is disabled, while the bytes on disk are those from before.
        QCOMPARE(inside(w).settingsKeeper->kestrinTrigLevel, 90);
        QCOMPARE(inside(w).settingsKeeper->kestrinSensitivity, 12);
        QVERIFY(applyDisabled(*w));
        QCOMPARE(home->readStore(), before);
    }

    // OK on a store that cannot be saved keeps the panel shown with a
    // message naming the file and the reason; the store keeps its old
    // values, the record the new ones; an OK that saves then puts it away.
    void okOnAFailingStoreSaysSo_data()
    {
        // The reasons are the C library's English texts for the errors expected from a refused
        // write and from a full disk; the message is searched for them word for word.
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only") << QStringLiteral("read-only") << QStringLiteral("Permission denied");
        QTest::newRow("write fails") << QStringLiteral("folder") << QStringLiteral("Permission denied");
        QTest::newRow("disk full") << QStringLiteral("full") << QStringLiteral("No space left on device");
    }

    void okOnAFailingStoreSaysSo()
    {
        QFETCH(QString, store);
        QFETCH(QString, reason);
        if (store == QLatin1String("full") && !FullStore::unavailable().isEmpty())
            QSKIP(qPrintable(FullStore::unavailable()));
        writeStoreThroughPanel([](Ui_MainWindow *ui) { ui->TrigLevelSlider->setValue(40); });
        const QByteArray before = home->readStore();

        TestWindow w = makeWindow();
        w->show();
        // Changed while the store is still in order, so that only the OK below meets the failure.
        inside(w).ui->TrigLevelSlider->setValue(90);
        {
            LogCapture quiet;
            // Both are declared outside the branches so that the one that is made lasts until the
            // block ends. They are destroyed before the log capture, which is declared first.
            std::unique_ptr<FullStore> full;
            std::unique_ptr<StoreLock> lock;
            if (store == QLatin1String("full")) {
                full = std::make_unique<FullStore>(*home);
                if (!full->isMounted())
                    QSKIP("no tmpfs can be mounted here");
            } else {
                lock = std::make_unique<StoreLock>(*home, store == QLatin1String("read-only")
                                                              ? StoreLock::FileAndFolder
                                                              : StoreLock::FolderOnly);
            }
            // The second click comes while the first message is still open. It also needs click()
            // to return with the message showing: a box run by exec() would hold the test here.
            for (int attempt = 1; attempt <= 2; ++attempt) {
                inside(w).ui->OkButton->click();
                QVERIFY(w->isVisible() && !putAway(*w));
                const QList<QMessageBox *> boxes = w->findChildren<QMessageBox *>();
                QCOMPARE(boxes.size(), 1); // a second failure updates the one message
                QVERIFY(boxes.first()->isVisible());
                const QString text = boxes.first()->text();
                QVERIFY2(text.contains(home->storeFile()) && text.contains(reason), qPrintable(text));
            }
            QCOMPARE(inside(w).settingsKeeper->kestrinTrigLevel, 90);
        }
        // Compared only after the block, when the lock or the full file system has been released.
        QCOMPARE(home->readStore(), before);
        // No file of the check is left beside the store.
        QCOMPARE(QDir(home->storeFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(home->storeFile()).fileName()});

        // The message is closed first, as a user would do, and then the same OK that failed twice
        // is expected to save the 90 still waiting in the panel.
        w->findChild<QMessageBox *>()->accept();
        inside(w).ui->OkButton->click();
        QVERIFY(putAway(*w));
        QCOMPARE(home->storeEntries().value("kestrinTrigLevel"), QStringLiteral("90"));
    }

    void changesEnableApplyAndTakeTheFocus_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("page");
        // These are object names, which findChild() needs to match exactly. The list has all
        // twelve settings, and with two pages each it makes 24 rows.
        const char *widgets[] = {"OpacitySlider", "SizeSlider", "PopupLocationSelectMenu", "ImageSelectMenu",
                                 "PopupTimeSpinBox", "HoldTimeSpinBox", "SensitivityDial", "TrigLevelSlider",
                                 "ActiveBox", "PopupBox", "SoundBox", "WindowSwitchBox"};
        for (const char *name : widgets) {
            for (int page : {0, 1})
                QTest::addRow("%s on page %d", name, page) << QString::fromLatin1(name) << page;
        }
    }

    void changesEnableApplyAndTakeTheFocus()
    {
        QFETCH(QString, widget);
        QFETCH(int, page);
        TestWindow w = makeWindow();
        w->show();
        // focusWidget() gives null while none of the program's windows is active, so the focus
        // check at the end would mean nothing without this wait. The wait ends as soon as the
        // window is active; 30 seconds is the limit for a slow desktop.
        QVERIFY(QTest::qWaitForWindowActive(w.get(), 30000));
        inside(w).ui->ControlTabs->setCurrentIndex(page);
        // Parks the focus away from the Apply buttons, so that finding it there later must be the
        // work of the change.
        inside(w).ui->OkButton->setFocus();
        QVERIFY(applyDisabled(*w));

        QObject *o = w->findChild<QObject *>(widget);
        QVERIFY(o);
        // The change has to be a real one, as setting the same value emits no signal: index 4 is
        // neither list's default, a tick is inverted, and numbers move by 7, for example 60 to 67.
        // QAbstractSlider covers the sliders and the dial; whatever is left is taken to be a spin
        // box.
        if (auto *box = qobject_cast<QComboBox *>(o))
            box->setCurrentIndex(4);
        else if (auto *tick = qobject_cast<QCheckBox *>(o))
            tick->click();
        else if (auto *range = qobject_cast<QAbstractSlider *>(o))
            range->setValue(range->value() + 7);
        else
            qobject_cast<QSpinBox *>(o)->setValue(qobject_cast<QSpinBox *>(o)->value() + 7);

        QVERIFY(applyEnabled(*w));
        // The button on the page in front takes the focus, even when the changed widget belongs to
        // the other page.
        QCOMPARE(QApplication::focusWidget(), page == 0 ? inside(w).ui->ApplyButton : inside(w).ui->ApplyButton_2);
    }

    // A tick takes effect at once and is stored by the next save only.
    void indicatorBoxesStoreNothingByThemselves()
    {
        TestWindow w = makeWindow();
        inside(w).ui->SoundBox->click();
        inside(w).ui->PopupBox->click();
        inside(w).ui->WindowSwitchBox->click();
        QVERIFY(applyEnabled(*w));
        QVERIFY(inside(w).ui->SoundBox->isChecked());
        // There is no store before the first save, so its absence shows that none of the three
        // clicks wrote anything.
        QVERIFY(!QFile::exists(home->storeFile()));
        inside(w).ui->ApplyButton->click();
        QCOMPARE(home->storeEntries().value("soundEnabled"), QStringLiteral("true"));
        QVERIFY(applyDisabled(*w));
    }

    void detectionValuesCountOnlyAfterApply()
    {
        TestWindow w = makeWindow();
        inside(w).ui->SensitivityDial->setValue(90);
        inside(w).ui->TrigLevelSlider->setValue(15);
        inside(w).ui->HoldTimeSpinBox->setValue(100);
        inside(w).ui->PopupTimeSpinBox->setValue(60);
        // The widgets already show 90, 15, 100 and 60, but the record still has the defaults until
        // Apply copies the widgets into it.
        QCOMPARE(inside(w).settingsKeeper->kestrinSensitivity, 25);
        QCOMPARE(inside(w).settingsKeeper->kestrinTrigLevel, 50);
        QCOMPARE(inside(w).settingsKeeper->alertHoldWindow, 10);
        QCOMPARE(inside(w).settingsKeeper->popupDisplayTime, 3);
        inside(w).ui->ApplyButton_2->click();
        QCOMPARE(inside(w).settingsKeeper->kestrinSensitivity, 90);
        QCOMPARE(inside(w).settingsKeeper->kestrinTrigLevel, 15);
        QCOMPARE(inside(w).settingsKeeper->alertHoldWindow, 100);
        QCOMPARE(inside(w).settingsKeeper->popupDisplayTime, 60);
    }

    void restoreDefaultsAfterAWrittenStore()
    {
        writeStoreThroughPanel([](Ui_MainWindow *ui) {
            ui->SensitivityDial->setValue(70);
            ui->TrigLevelSlider->setValue(80);
            ui->HoldTimeSpinBox->setValue(20);
            ui->OpacitySlider->setValue(80);
            ui->SoundBox->setChecked(true);
        });
        const QByteArray stored = home->readStore();

        TestWindow w = makeWindow();
        w->show();
        inside(w).ui->ControlTabs->setCurrentIndex(1);
        // Gives opacity three distinct candidates: 30 in the widget, 80 in the store and 60 as the
        // default. The 80 expected below shows that the button takes this setting from the store
        // and resets only the three detection values.
        inside(w).ui->OpacitySlider->setValue(30); // not applied
        inside(w).ui->DefaultsButton->click();

        QCOMPARE(inside(w).ui->SensitivityDial->value(), 25);
        QCOMPARE(inside(w).ui->TrigLevelSlider->value(), 50);
        QCOMPARE(inside(w).ui->HoldTimeSpinBox->value(), 10);
        QCOMPARE(inside(w).ui->OpacitySlider->value(), 80);
        QVERIFY(qAbs(inside(w).popup->windowOpacity() - 0.8) < 1.0 / 255);
        QVERIFY(inside(w).ui->SoundBox->isChecked());
        QCOMPARE(inside(w).settingsKeeper->kestrinSensitivity, 25); // the detector has it at once
        // Apply is disabled although the record now differs from the store, with a sensitivity of
        // 25 against 70. The defaults are in effect but not yet saved.
        QVERIFY(applyDisabled(*w));
        QVERIFY(w->isVisible());
        QCOMPARE(home->readStore(), stored);

        // Cancel keeps the defaults in memory only; OK stores them.
        inside(w).ui->CancelButton->click();
        // Cancel returns to the record, which has held 25 since the defaults button; the 70 in the
        // store plays no part.
        QCOMPARE(inside(w).ui->SensitivityDial->value(), 25);
        QCOMPARE(home->readStore(), stored);
        // OK saves whether or not Apply is enabled, which is how the defaults reach the disk here.
        inside(w).ui->OkButton->click();
        QCOMPARE(home->storeEntries().value("kestrinSensitivity"), QStringLiteral("25"));
        QCOMPARE(home->storeEntries().value("popupOpacity"), QStringLiteral("80"));
    }

    void restoreDefaultsOnANewStore()
    {
        TestWindow w = makeWindow();
        inside(w).ui->OpacitySlider->setValue(90);
        inside(w).ui->SensitivityDial->setValue(90);
        inside(w).ui->DefaultsButton->click();
        // Without a written store there is nothing to go back to, so opacity returns from 90 to
        // the default 60 as well, unlike in the test above.
        QCOMPARE(panelValues(inside(w).ui), defaults);
        QVERIFY(!QFile::exists(home->storeFile()));
    }

    void cancelReturnsToTheRecord()
    {
        TestWindow w = makeWindow();
        w->show();
        inside(w).ui->OpacitySlider->setValue(30);
        // The popup follows the slider before any Apply. Qt keeps a window's opacity in steps of
        // 1/255, so 0.3 comes back as 76/255, about 0.298; the tolerance is one such step.
        QVERIFY(qAbs(inside(w).popup->windowOpacity() - 0.3) < 1.0 / 255);
        inside(w).ui->CancelButton->click();
        QCOMPARE(inside(w).ui->OpacitySlider->value(), 60);
        QVERIFY(qAbs(inside(w).popup->windowOpacity() - 0.6) < 1.0 / 255);
        QVERIFY(applyDisabled(*w));
        QVERIFY(putAway(*w));
        QVERIFY(!QFile::exists(home->storeFile()));
    }

    void cancelDoesNotUndoTheMasterSwitch()
    {
        TestWindow w = makeWindow();
        inside(w).ui->ActiveBox->click();
        // The master switch goes into the record at the click. Cancel copies the record to the
        // widgets, so it finds the switch already off there and leaves it off.
        QCOMPARE(inside(w).settingsKeeper->alertEnabled, false);
        inside(w).ui->CancelButton->click();
        QCOMPARE(inside(w).settingsKeeper->alertEnabled, false);
        QVERIFY(!inside(w).ui->ActiveBox->isChecked());
        QVERIFY(!QFile::exists(home->storeFile()));
    }

    void masterSwitch()
    {
        TestWindow w = makeWindow();
        Ui_MainWindow *ui = inside(w).ui;
        QCheckBox *indicators[] = {ui->PopupBox, ui->SoundBox, ui->WindowSwitchBox};
        // The switch starts on, so the first click turns it off and the second on again; the loop
        // value is the state expected after each click.
        for (bool on : {false, true}) {
            ui->ActiveBox->click();
            QCOMPARE(ui->ActiveBox->isChecked(), on);
            QCOMPARE(inside(w).settingsKeeper->alertEnabled, on);
            QCOMPARE(ui->AlertIndicators->title(), on ? QStringLiteral("Alert Indicators")
                                                      : QStringLiteral("Alert Indicators OFF"));
            for (QCheckBox *box : indicators) {
                QCOMPARE(box->isEnabled(), on);
                QCOMPARE(box->styleSheet(), on ? QStringLiteral("text-decoration: none;")
                                               : QStringLiteral("text-decoration: line-through;"));
            }
            // Holds after the second click too, when the switch is back where it started: Apply
            // reacts to a change and does not compare with the stored value.
            QVERIFY(applyEnabled(*w));
        }
        QVERIFY(!QFile::exists(home->storeFile()));
    }

    void storedMasterSwitchOff()
    {
        home->writeStore("[General]\nalertEnabled=false\npopupEnabled=true\n");
        TestWindow w = makeWindow();
        QVERIFY(!inside(w).ui->ActiveBox->isChecked());
        QCOMPARE(inside(w).settingsKeeper->alertEnabled, false);
        // Read from the store, the switch only unticks its box. The title, the enabled state and
        // the strike-through change with a click, so here they are as the window starts.
        QCOMPARE(inside(w).ui->AlertIndicators->title(), QStringLiteral("Alert Indicators"));
        for (QCheckBox *box : {inside(w).ui->PopupBox, inside(w).ui->SoundBox, inside(w).ui->WindowSwitchBox}) {
            QVERIFY(box->isEnabled());
            QCOMPARE(box->styleSheet(), QString());
        }
    }

    void storedValuesOutsideTheWidgetsRanges()
    {
        home->writeStore("[General]\nalertEnabled=true\npopupOpacity=5\nkestrinTrigLevel=500\n");
        TestWindow w = makeWindow();
        // The widgets limit what they are given, 5 to 10 and 500 to 100, and the popup follows the
        // slider at 0.1. The record keeps the numbers as they were read.
        QCOMPARE(inside(w).ui->OpacitySlider->value(), 10);
        QVERIFY(qAbs(inside(w).popup->windowOpacity() - 0.1) < 1.0 / 255);
        QCOMPARE(inside(w).settingsKeeper->popupOpacity, 5);
        QCOMPARE(inside(w).ui->TrigLevelSlider->value(), 100);
        QCOMPARE(inside(w).settingsKeeper->kestrinTrigLevel, 500);
        // Limiting a value while the store is loaded must not look like an edit by the user.
        QVERIFY(applyDisabled(*w));
        // A save takes the values from the widgets, so OK without any edit replaces the stored 5
        // and 500 by 10 and 100.
        inside(w).ui->OkButton->click();
        QCOMPARE(home->storeEntries().value("popupOpacity"), QStringLiteral("10"));
        QCOMPARE(home->storeEntries().value("kestrinTrigLevel"), QStringLiteral("100"));
    }

    // A store written by hand, with a few keys: those are used, every other
    // setting is its default, and the popup comes up as it does by default.
    void handWrittenStore()
    {
        home->writeStore("[General]\nsoundEnabled=true\nkestrinSensitivity=67\nkestrinTrigLevel=45\n");
        TestWindow w = makeWindow();
        QMap<QString, QString> expected = defaults;
        expected["soundEnabled"] = "true";
        expected["kestrinSensitivity"] = "67";
        expected["kestrinTrigLevel"] = "45";
        QCOMPARE(panelValues(inside(w).ui), expected);
        QCOMPARE(recordValues(inside(w).settingsKeeper), expected);
        QCOMPARE(inside(w).popup->height(), inside(w).popup->screenHeight * 20 / 100);
        QVERIFY(qAbs(inside(w).popup->windowOpacity() - 0.6) < 1.0 / 255);
        // Bottom right is where the default location, index 1, puts the popup; the window frame
        // has to end exactly in the corner of the screen area.
        QCOMPARE(inside(w).popup->frameGeometry().bottomRight(), inside(w).popup->screenArea.bottomRight());
        QVERIFY(applyDisabled(*w));
    }

    void storedIndexesOutsideTheLists()
    {
        home->writeStore("[General]\nalertEnabled=true\nuserPopupLocation=9\nuserPopupImage=7\npopupSize=20\n");
        TestWindow w = makeWindow();
        // An index the list does not have leaves it with nothing selected. The popup still needs a
        // picture and a place, and uses talvo.png and the bottom right corner.
        QCOMPARE(inside(w).ui->PopupLocationSelectMenu->currentIndex(), -1);
        QCOMPARE(inside(w).ui->ImageSelectMenu->currentIndex(), -1);
        QCOMPARE(inside(w).popup->imagePath, QStringLiteral(":/images/talvo.png"));
        QCOMPARE(inside(w).popup->frameGeometry().bottomRight(), inside(w).popup->screenArea.bottomRight());
    }

    void damagedStoreOpensAndSavesCleanly()
    {
        // Two lines have no "=" and do not parse: the one in the middle and the key cut off at the
        // end. The settings around them can still be read.
        const QByteArray damaged("[General]\nalertEnabled=true\npopupOpacity=80\n%%%% no setting\npopupSize=33\nkestrinSens");
        home->writeStore(damaged);
        TestWindow w = makeWindow();
        QCOMPARE(inside(w).ui->OpacitySlider->value(), 80);
        QCOMPARE(inside(w).ui->SizeSlider->value(), 33);
        inside(w).ui->HoldTimeSpinBox->setValue(30);
        // Starts after the window was opened, so only the lines of the save are looked at, not
        // those about the damage.
        LogCapture log;
        inside(w).ui->ApplyButton->click();
        QVERIFY(!log.lines("kestrin.panel").contains("Settings save fail"));
        const QMap<QString, QString> entries = home->storeEntries();
        // Exactly the twelve settings: nothing of the two broken lines may get into the new store.
        // The old bytes live on in the copy checked below.
        QCOMPARE(entries.size(), 12);
        QCOMPARE(entries.value("popupOpacity"), QStringLiteral("80"));
        QCOMPARE(entries.value("popupSize"), QStringLiteral("33"));
        QCOMPARE(entries.value("alertHoldWindow"), QStringLiteral("30"));
        QFile kept(home->storeFile() + QLatin1String(SettingsKeeper::damagedSuffix));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
    }
};

KESTRIN_TEST_MAIN_QUICK_EXIT(PanelBehaviourTest)
#include "tst_panelbehaviour.moc"
