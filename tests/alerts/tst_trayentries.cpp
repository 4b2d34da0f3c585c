#include <QtTest>

#include <QAction>
#include <QMenu>
#include <QSettings>

#include "alertfixture.h"
#include "alerts/alerthistory.h"
#include "alerts/alertpause.h"
#include "app/autostart.h"
#include "base/constants.h"
#include "support/windowinside.h"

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
        QCOMPARE(inside(f.w()).pauseMenu->title(), QStringLiteral("Pause alerts"));
        QStringList lengths;
        for (QAction *a : inside(f.w()).pauseMenu->actions())
            lengths << a->text();
        QCOMPARE(lengths, (QStringList{"15 minutes", "1 hour", "Until resumed"}));
        QCOMPARE(inside(f.w()).resumeAction->text(), QStringLiteral("Resume alerts"));
        QVERIFY(!inside(f.w()).resumeAction->isVisible());
        QCOMPARE(inside(f.w()).startAtLoginAction->text(), QStringLiteral("Start at login"));
        QVERIFY(inside(f.w()).startAtLoginAction->isCheckable());
        QCOMPARE(inside(f.w()).recentMenu->title(), QStringLiteral("Recent alerts"));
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
        inside(f.w()).settingsKeeper->alertEnabled = true;
        QCOMPARE(inside(f.w()).settingsKeeper->writeValues(), 0);
        inside(f.w()).settingsKeeper->sync();
        const QImage eye = QIcon(appIconPath).pixmap(32, 32).toImage();

        inside(f.w()).pauseMenu->actions().at(entry)->trigger();
        QVERIFY(inside(f.w()).alertPause->isPaused());
        QVERIFY(inside(f.w()).resumeAction->isVisible());
        QCOMPARE(inside(f.w()).trayIcon->toolTip(), appTitle + QLatin1Char('\n') + status);
        QVERIFY(inside(f.w()).trayIcon->icon().pixmap(32, 32).toImage() != eye);

        f.w().raiseAlert(false);
        QVERIFY(!inside(f.w()).popup->isVisible());
        QVERIFY(f.record.sounds.empty());
        QVERIFY(f.platform.keyEvents.empty());
        QCOMPARE(inside(f.w()).alertHoldCount, 0);
        QCOMPARE(recentTexts(f), QStringList{"No alerts in the last 7 days"});

        // The master switch, in the record, on the panel and in the store.
        QVERIFY(inside(f.w()).settingsKeeper->alertEnabled);
        QVERIFY(inside(f.w()).ui->ActiveBox->isChecked());
        QSettings stored(QStringLiteral("Talvo"), QStringLiteral("Kestrin Application"));
        QCOMPARE(stored.value(QStringLiteral("alertEnabled")), QVariant(true));

        inside(f.w()).resumeAction->trigger();
        QVERIFY(!inside(f.w()).alertPause->isPaused());
        QVERIFY(!inside(f.w()).resumeAction->isVisible());
        QCOMPARE(inside(f.w()).trayIcon->icon().pixmap(32, 32).toImage(), eye);
        QCOMPARE(inside(f.w()).trayIcon->toolTip(), appTitle);

        f.w().raiseAlert(false);
        QVERIFY(inside(f.w()).popup->isVisible());
        QCOMPARE(f.record.sounds.size(), std::size_t(1));
        QCOMPARE(inside(f.w()).alertHoldCount, 1);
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
            inside(f.w()).ui->TestButton01->click();
            inside(f.w()).settingsKeeper->alertEnabled = false;
            f.w().raiseAlert(false);

            // Each entry says when, to the second, and what went out, in
            // its own text.
            const QRegularExpression entry(QStringLiteral("^(Today|Yesterday) [0-2]\\d:[0-5]\\d:[0-5]\\d (.+)$"));
            QStringList outputs;
            for (const QString &text : recentTexts(f)) {
                const QRegularExpressionMatch match = entry.match(text);
                QVERIFY2(match.hasMatch(), qPrintable(text));
                outputs << match.captured(2);
            }
            QCOMPARE(outputs, (QStringList{"nothing ticked", "sound, switch", "popup"}));
            const QDateTime last = inside(f.w()).alertHistory->recent(1).constFirst().time;
            QCOMPARE(inside(f.w()).trayIcon->toolTip(), appTitle + QStringLiteral("\nLast alert: ") + recentAlertText(last));
        }
        // A later run reads them back.
        AlertHistory history;
        QVERIFY(history.load());
        QCOMPARE(history.recent(10).size(), 3);
        QVERIFY(history.recent(10).last().popup);
    }

    // An alert that comes while the tray menu is open leaves the open menu
    // as it is (only the tool tip follows); the entry is there once the
    // menu has closed, and whenever it is opened next.
    void menuRebuiltOnlyWhileClosed()
    {
        AlertFixture f;
        f.tick(false, true, false); // no popup, which would close the menu
        f.w().raiseAlert(false);
        inside(f.w()).alertHoldCount = 0;
        emit inside(f.w()).trayIconMenu->aboutToShow();
        const QList<QAction *> shown = inside(f.w()).recentMenu->actions();
        const QStringList texts = recentTexts(f);
        QCOMPARE(texts.size(), 1);

        f.w().raiseAlert(false);
        QCOMPARE(inside(f.w()).recentMenu->actions(), shown);
        QCOMPARE(recentTexts(f), texts);
        QCOMPARE(inside(f.w()).alertHistory->recent(10).size(), 2);

        emit inside(f.w()).trayIconMenu->aboutToHide();
        QCOMPARE(recentTexts(f).size(), 2);
        QCOMPARE(recentTexts(f).last(), texts.first());

        // A close that was never told: the next opening rebuilds all the same.
        emit inside(f.w()).trayIconMenu->aboutToShow();
        f.w().raiseAlert(false);
        emit inside(f.w()).trayIconMenu->aboutToShow();
        QCOMPARE(recentTexts(f).size(), 3);
    }

    // A history that cannot be written is told in the tool tip while it
    // lasts; the alerts are still listed.
    void historyNotWritten()
    {
        const QString folder = QFileInfo(AlertHistory::defaultFilePath()).path();
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        AlertFixture f;
        f.w().raiseAlert(false);
        QVERIFY2(inside(f.w()).trayIcon->toolTip().endsWith(QStringLiteral("\nAlert history not saved")),
                 qPrintable(inside(f.w()).trayIcon->toolTip()));
        QCOMPARE(recentTexts(f).size(), 1);

        QVERIFY(blocker.remove());
        inside(f.w()).alertHoldCount = 0;
        f.w().raiseAlert(false);
        QVERIFY(!inside(f.w()).trayIcon->toolTip().contains(QStringLiteral("not saved")));
        QCOMPARE(recentTexts(f).size(), 2);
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
        QAction *entry = inside(f.w()).startAtLoginAction;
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
        emit inside(f.w()).trayIconMenu->aboutToShow();
        QVERIFY(entry->isChecked());
        QVERIFY(QFile::remove(autostartFilePath()));
        emit inside(f.w()).trayIconMenu->aboutToShow();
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

    // An entry found at start that another copy wrote: shown unticked
    // while it starts that copy, put right where its program is gone.
    void startAtLoginEntryOfAnotherCopy_data()
    {
        QTest::addColumn<bool>("otherCopyThere");
        QTest::newRow("another copy") << true;
        QTest::newRow("a copy since removed") << false;
    }
    void startAtLoginEntryOfAnotherCopy()
    {
        QFETCH(bool, otherCopyThere);
        QTemporaryDir build;
        const QString other = build.filePath(QStringLiteral("kestrin-control"));
        if (otherCopyThere) {
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), other));
            QVERIFY(QFile(other).setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        }
        QVERIFY(setAutostartEnabled(true, other));
        const QByteArray written = readAll(autostartFilePath());
        QVERIFY(written.contains("Exec=" + QFile::encodeName(other) + " --hidden\n"));

        AlertFixture f;
        QAction *entry = inside(f.w()).startAtLoginAction;
        emit inside(f.w()).trayIconMenu->aboutToShow();
        if (otherCopyThere) {
            QVERIFY(!entry->isChecked());
            QCOMPARE(readAll(autostartFilePath()), written);
            // Ticking makes it this program's.
            entry->trigger();
        }
        QVERIFY(entry->isChecked());
        QCOMPARE(readAll(autostartFilePath()), autostartEntry(QCoreApplication::applicationFilePath()));
    }

private:
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QStringList recentTexts(AlertFixture &f)
    {
        QStringList texts;
        for (QAction *a : inside(f.w()).recentMenu->actions())
            texts << a->text();
        return texts;
    }
};

QTEST_MAIN(TrayEntriesTest)
#include "tst_trayentries.moc"
