#include <QtTest>

#include <QAction>
#include <QMenu>
#include <QSettings>

#include "alertfixture.h"
#include "alerts/alerthistory.h"
#include "alerts/alertpause.h"
#include "app/autostart.h"
#include "app/constants.h"

// The tray menu's daily-use entries on a real main window: a pause holds
// alerts back without touching the master switch, the tray says so, the
// history keeps what went out, and the start-at-login entry follows the
// autostart file.
class TrayEntriesTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QFile::remove(AlertHistory::defaultFilePath());
        QFile::remove(autostartFilePath());
    }

    void menuTexts()
    {
        AlertFixture f;
        QCOMPARE(f.w().pauseMenu->title(), QStringLiteral("Pause alerts"));
        QStringList lengths;
        for (QAction *a : f.w().pauseMenu->actions())
            lengths << a->text();
        QCOMPARE(lengths, (QStringList{"15 minutes", "1 hour", "Until resumed"}));
        QCOMPARE(f.w().resumeAction->text(), QStringLiteral("Resume alerts"));
        QVERIFY(!f.w().resumeAction->isVisible());
        QCOMPARE(f.w().startAtLoginAction->text(), QStringLiteral("Start at login"));
        QVERIFY(f.w().startAtLoginAction->isCheckable());
        QCOMPARE(f.w().recentMenu->title(), QStringLiteral("Recent alerts"));
        QCOMPARE(recentTexts(f), QStringList{"No alerts in the last 7 days"});
    }

    void pauseHoldsAlertsBack_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("status");
        QTest::newRow("15 minutes") << 0 << "Alerts paused: 15 min left";
        QTest::newRow("1 hour") << 1 << "Alerts paused: 60 min left";
        QTest::newRow("until resumed") << 2 << "Alerts paused until resumed";
    }
    void pauseHoldsAlertsBack()
    {
        QFETCH(int, entry);
        QFETCH(QString, status);
        AlertFixture f;
        f.tick(true, true, true);
        // A stored master switch, so the store can be checked afterwards.
        f.w().settingsKeeper->alertEnabled = true;
        QCOMPARE(f.w().settingsKeeper->writeValues(), 0);
        f.w().settingsKeeper->sync();
        const QImage eye = QIcon(appIconPath).pixmap(32, 32).toImage();

        f.w().pauseMenu->actions().at(entry)->trigger();
        QVERIFY(f.w().alertPause->isPaused());
        QVERIFY(f.w().resumeAction->isVisible());
        QCOMPARE(f.w().trayIcon->toolTip(), appTitle + QLatin1Char('\n') + status);
        QVERIFY(f.w().trayIcon->icon().pixmap(32, 32).toImage() != eye);

        f.w().raiseAlert(false);
        QVERIFY(!f.w().popup->isVisible());
        QVERIFY(f.record.sounds.empty());
        QVERIFY(f.platform.keyEvents.empty());
        QCOMPARE(f.w().alertHoldCount, 0);
        QCOMPARE(recentTexts(f), QStringList{"No alerts in the last 7 days"});

        // The master switch, in the record, on the panel and in the store.
        QVERIFY(f.w().settingsKeeper->alertEnabled);
        QVERIFY(f.w().ui->ActiveBox->isChecked());
        QSettings stored(QStringLiteral("Talvo"), QStringLiteral("Kestrin Application"));
        QCOMPARE(stored.value(QStringLiteral("alertEnabled")), QVariant(true));

        f.w().resumeAction->trigger();
        QVERIFY(!f.w().alertPause->isPaused());
        QVERIFY(!f.w().resumeAction->isVisible());
        QCOMPARE(f.w().trayIcon->icon().pixmap(32, 32).toImage(), eye);
        QCOMPARE(f.w().trayIcon->toolTip(), appTitle);

        f.w().raiseAlert(false);
        QVERIFY(f.w().popup->isVisible());
        QCOMPARE(f.record.sounds.size(), std::size_t(1));
        QCOMPARE(f.w().alertHoldCount, 1);
        QCOMPARE(recentTexts(f).size(), 1);
    }

    // Each alert that went out is kept with what went out for it; the test
    // button and alerts held back by the master switch are not alerts of
    // anyone coming by.
    void historyKeepsAlerts()
    {
        {
            AlertFixture f;
            struct Boxes { bool popup, sound, windowSwitch; };
            const QVector<Boxes> alerts = {{true, false, false}, {false, true, true}, {false, false, false}};
            for (const Boxes &b : alerts) {
                f.tick(b.popup, b.sound, b.windowSwitch);
                f.w().raiseAlert(false);
            }
            f.w().ui->TestButton01->click();
            f.w().settingsKeeper->alertEnabled = false;
            f.w().raiseAlert(false);

            const QString now = recentAlertText(QDateTime::currentDateTimeUtc());
            QCOMPARE(recentTexts(f), (QStringList{now, now, now}));
            QStringList tips;
            for (QAction *a : f.w().recentMenu->actions())
                tips << a->toolTip();
            QCOMPARE(tips, (QStringList{"nothing ticked", "sound, switch", "popup"}));
            QCOMPARE(f.w().trayIcon->toolTip(), appTitle + QStringLiteral("\nLast alert: ") + now);
        }
        // A later run reads them back.
        AlertHistory history;
        QVERIFY(history.load());
        QCOMPARE(history.recent(10).size(), 3);
        QVERIFY(history.recent(10).last().popup);
    }

    void recentListsTen()
    {
        AlertFixture f;
        for (int i = 0; i < 12; ++i)
            f.w().raiseAlert(false);
        QCOMPARE(recentTexts(f).size(), 10);
    }

    // The check entry writes and removes the autostart file, and shows
    // whether it is there, also after a change by hand.
    void startAtLoginRoundTrip()
    {
        AlertFixture f;
        QAction *entry = f.w().startAtLoginAction;
        QVERIFY(!entry->isChecked());

        entry->trigger();
        QVERIFY(entry->isChecked());
        QVERIFY(autostartEnabled());
        QFile file(autostartFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(" --hidden\n"));
        file.close();

        entry->trigger();
        QVERIFY(!entry->isChecked());
        QVERIFY(!QFile::exists(autostartFilePath()));

        QVERIFY(setAutostartEnabled(true, QCoreApplication::applicationFilePath()));
        emit f.w().trayIconMenu->aboutToShow();
        QVERIFY(entry->isChecked());
        QVERIFY(QFile::remove(autostartFilePath()));
        emit f.w().trayIconMenu->aboutToShow();
        QVERIFY(!entry->isChecked());

        // A folder that cannot be written: the entry stays unticked.
        const QString folder = QFileInfo(autostartFilePath()).path();
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        entry->trigger();
        QVERIFY(!entry->isChecked());
        QVERIFY(blocker.remove());
    }

private:
    static QStringList recentTexts(AlertFixture &f)
    {
        QStringList texts;
        for (QAction *a : f.w().recentMenu->actions())
            texts << a->text();
        return texts;
    }
};

QTEST_MAIN(TrayEntriesTest)
#include "tst_trayentries.moc"
