// The main window: how it starts, the tray's menu and activation,
// dragging, the no-tray fallback and the close that ends the process.

#include <QtTest>

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>

#include <qcustomplot.h>

#include "app/mainwindow.h"
#include "base/constants.h"
#include "panel/ui_mainwindow.h"
#include "platform/fake/fakeplatform.h"
#include "support/quickexit.h"
#include "support/windowinside.h"

// Needed for the columns of iconActivated_data() and drag_data().
Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)
Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {

// Holds what was logged while initTestCase() built the window; noTrayMinimisesInsteadOfHiding()
// reads it later.
QStringList capturedLines;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines << message;
}

// Delivers a mouse event straight to the target, without asking which widget lies under the point.
// If the target ignores it, Qt passes it on to the parents, which the drag tests rely on. The
// local point is worked out anew for each call, because the window may have moved since the last
// one.
void sendMouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, QPoint global)
{
    const QPoint local = target->mapFromGlobal(global);
    // A move names no button as its cause but has one held down; a release names its button with
    // none held any more; a press has both. Code that looks at buttons() during a drag depends on
    // this difference.
    QMouseEvent event(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

    FakePlatform platform;
    MainWindow *w = nullptr;
    Ui_MainWindow *ui = nullptr;

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("KESTRIN_CLOSE_CHILD"))
            return;
        qInstallMessageHandler(captureMessage);
        w = new MainWindow;
        qInstallMessageHandler(nullptr);
        ui = inside(w).ui;
    }

    void cleanupTestCase() { delete w; }

    // What a person sees of the panel before anything happened: a frameless
    // window of its fixed size, not yet shown, with nothing to apply and
    // no pause.
    void startsFramelessHiddenAndUnchanged()
    {
        QCOMPARE(w->windowFlags(), Qt::Window | Qt::FramelessWindowHint);
        QCOMPARE(w->size(), QSize(548, 493));
        QVERIFY(!w->isVisible());
        QVERIFY(!ui->ApplyButton->isEnabled());
        QVERIFY(ui->PauseLabel->isHidden());
    }

    void tray()
    {
        QCOMPARE(inside(w).settingsAction->text(), QStringLiteral("&Settings"));
        QCOMPARE(inside(w).quitAction->text(), QStringLiteral("&Quit"));
        // The daily-use entries stand between the two.
        QCOMPARE(inside(w).trayIconMenu->actions(),
                 (QList<QAction *>{inside(w).settingsAction, inside(w).pauseMenu->menuAction(), inside(w).resumeAction,
                                   inside(w).startAtLoginAction, inside(w).recentMenu->menuAction(), inside(w).quitAction}));
        QCOMPARE(inside(w).trayIconMenu->title(), QStringLiteral("Talvo Kestrin Control"));
        QCOMPARE(inside(w).trayIcon->contextMenu(), inside(w).trayIconMenu);
        QCOMPARE(inside(w).trayIcon->toolTip(), QStringLiteral("Talvo Kestrin Control"));
        QVERIFY(inside(w).trayIcon->isVisible());

        const QImage eye = QIcon(appIconPath).pixmap(32, 32).toImage();
        QVERIFY(!eye.isNull());
        QCOMPARE(inside(w).trayIcon->icon().pixmap(32, 32).toImage(), eye);
        QCOMPARE(w->windowIcon().pixmap(32, 32).toImage(), eye);
    }

    // The offscreen platform has no system tray.
    void noTrayMinimisesInsteadOfHiding_data()
    {
        QTest::addColumn<QPushButton *>("button");
        QTest::newRow("OK") << ui->OkButton;
        QTest::newRow("Cancel") << ui->CancelButton;
    }

    void noTrayMinimisesInsteadOfHiding()
    {
        QFETCH(QPushButton *, button);
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        // Exactly one: the notice must be given, and given once, while the window is built.
        QCOMPARE(capturedLines.count(
                     QStringLiteral("No system tray available: OK and Cancel minimise the window instead of hiding it")),
                 1);
        // The row before left the window hidden and minimised. It is brought back first, so that
        // the minimised state found below comes from this click.
        w->showNormal();
        button->click();
        // Qt counts a minimised window as visible, so this check fails if the button hid the
        // window.
        QVERIFY(w->isVisible());
        QVERIFY(w->isMinimized());
        w->hide();
    }

    // Context: a tray host that asks the item for its menu (swaybar's
    // ContextMenu call) gets it opened by the program.
    void iconActivated_data()
    {
        QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
        QTest::addColumn<bool>("shows");
        QTest::addColumn<bool>("menu");
        QTest::newRow("Unknown") << QSystemTrayIcon::Unknown << false << false;
        QTest::newRow("Context") << QSystemTrayIcon::Context << false << true;
        QTest::newRow("DoubleClick") << QSystemTrayIcon::DoubleClick << true << false;
        QTest::newRow("Trigger") << QSystemTrayIcon::Trigger << true << false;
        QTest::newRow("MiddleClick") << QSystemTrayIcon::MiddleClick << false << false;
    }

    void iconActivated()
    {
        QFETCH(QSystemTrayIcon::ActivationReason, reason);
        QFETCH(bool, shows);
        QFETCH(bool, menu);
        w->hide();
        emit inside(w).trayIcon->activated(reason);
        QCOMPARE(w->isVisible(), shows);
        QCOMPARE(inside(w).trayIconMenu->isVisible(), menu);
        inside(w).trayIconMenu->hide();

        w->showMinimized();
        emit inside(w).trayIcon->activated(reason);
        QCOMPARE(w->isMinimized(), !shows);
        QCOMPARE(inside(w).trayIconMenu->isVisible(), menu);
        inside(w).trayIconMenu->hide();
        w->hide();
    }

    // A tray that opened the menu itself before telling of the click
    // (XEmbed) keeps it where it opened it.
    void contextKeepsAnOpenMenu()
    {
        inside(w).trayIconMenu->popup(QPoint(40, 30));
        const QPoint at = inside(w).trayIconMenu->pos();
        QCursor::setPos(QPoint(300, 300));
        emit inside(w).trayIcon->activated(QSystemTrayIcon::Context);
        QVERIFY(inside(w).trayIconMenu->isVisible());
        QCOMPARE(inside(w).trayIconMenu->pos(), at);
        inside(w).trayIconMenu->hide();
    }

    void settingsActionShowsNormal()
    {
        w->hide();
        inside(w).settingsAction->trigger();
        QVERIFY(w->isVisible());
        QVERIFY(!w->isMinimized());
        inside(w).settingsAction->trigger();
        QVERIFY(w->isVisible());
        w->hide();
    }

    void drag_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }

    void drag()
    {
        QFETCH(Qt::MouseButton, button);
        w->move(200, 150);
        sendMouse(w, QEvent::MouseButtonPress, button, {300, 200});
        QCOMPARE(inside(w).dragPosition, QPoint(300, 200));
        QCOMPARE(w->pos(), QPoint(200, 150));
        sendMouse(w, QEvent::MouseMove, button, {330, 190});
        QCOMPARE(w->pos(), QPoint(230, 140));
        sendMouse(w, QEvent::MouseMove, button, {325, 250});
        QCOMPARE(w->pos(), QPoint(225, 200));
        sendMouse(w, QEvent::MouseButtonRelease, button, {325, 250});

        // A new press elsewhere starts from there: no jump.
        sendMouse(w, QEvent::MouseButtonPress, button, {700, 500});
        QCOMPARE(w->pos(), QPoint(225, 200));
        sendMouse(w, QEvent::MouseMove, button, {705, 510});
        QCOMPARE(w->pos(), QPoint(230, 210));
        sendMouse(w, QEvent::MouseButtonRelease, button, {705, 510});
    }

    // A press that a child takes for itself does not start a drag; one that
    // a plain label leaves alone reaches the window.
    void dragStartsOnlyFromBackground_data()
    {
        QTest::addColumn<QWidget *>("target");
        QTest::addColumn<bool>("startsDrag");
        QTest::newRow("DefaultsButton") << (QWidget *)ui->DefaultsButton << false;
        QTest::newRow("TrigLevelSlider") << (QWidget *)ui->TrigLevelSlider << false;
        QTest::newRow("label_4") << (QWidget *)ui->label_4 << true;
        QTest::newRow("centralwidget") << ui->centralwidget << true;
    }

    void dragStartsOnlyFromBackground()
    {
        QFETCH(QWidget *, target);
        QFETCH(bool, startsDrag);
        ui->ControlTabs->setCurrentWidget(ui->tab_2);
        w->show();
        sendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
        sendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, {10, 10});
        const QPoint press = target->mapToGlobal(target->rect().center());
        sendMouse(target, QEvent::MouseButtonPress, Qt::LeftButton, press);
        QCOMPARE(inside(w).dragPosition, startsDrag ? press : QPoint(10, 10));
        // Sliding off the child: the moves it passes on drag the window only
        // when the press was the window's.
        // (A button takes the first move off it for itself, to let go of its
        // down state, and passes on the ones after.)
        const QPoint before = w->pos();
        sendMouse(target, QEvent::MouseMove, Qt::LeftButton, press + QPoint(200, 150));
        sendMouse(target, QEvent::MouseMove, Qt::LeftButton, press + QPoint(210, 160));
        if (startsDrag)
            QCOMPARE(w->pos(), before + QPoint(210, 160));
        else
            QCOMPARE(w->pos(), before);
        sendMouse(target, QEvent::MouseButtonRelease, Qt::LeftButton, press + QPoint(210, 160));
        if (auto *button = qobject_cast<QAbstractButton *>(target))
            button->setDown(false);
        if (auto *slider = qobject_cast<QAbstractSlider *>(target))
            slider->setSliderDown(false);
        w->hide();
        ui->ControlTabs->setCurrentIndex(0);
    }

    // Quit from the tray menu, in a child process of this test: the process
    // ends at once with code 0 and nothing after the close runs.
    void quitEndsProcessWithZero()
    {
        if (qEnvironmentVariableIsSet("KESTRIN_CLOSE_CHILD")) {
            MainWindow child;
            child.show();
            inside(child).quitAction->trigger();
            printf("still running after close\n");
            return;
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTRIN_CLOSE_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("quitEndsProcessWithZero")});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAllStandardOutput();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(!out.contains("still running"), out.constData());
        QVERIFY2(!out.contains("PASS   : MainWindowTest::quitEndsProcessWithZero"), out.constData());
    }
};

KESTRIN_TEST_MAIN_QUICK_EXIT(MainWindowTest)
#include "tst_mainwindow.moc"
