/*
 * Checks how facts about the user's session become a platform choice, and how that choice and the
 * event loop choice pass through environment variables. The first two tests are tables: each row
 * fills a SessionFacts by hand, gives it to choosePlatform and compares the result. The last two
 * set real variables, call the functions that act on them and look at what is left afterwards.
 * Variables belong to the whole process, so each of those two unsets the ones it gave a value
 * before it ends.
 */
#include <QtTest>

#include <memory>

#include "base/logging.h"
#include "base/platformchoice.h"

// Which Qt platform the program takes in which session, before the
// application object exists.
class PlatformChoiceTest : public QObject
{
    Q_OBJECT

private slots:
    void choice_data()
    {
        // The first four columns are the facts given, the last three the choice expected. An empty
        // platform means that the choice names none.
        QTest::addColumn<QByteArray>("qpa");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<bool>("xServer");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<bool>("native");
        QTest::addColumn<QString>("reasonStart");

        QTest::newRow("X11 session: Qt's own choice, nothing said")
            << QByteArray() << QByteArray("x11") << QByteArray() << true
            << QByteArray() << false << QString();
        // The session type outranks the display: with the type left empty, a Wayland display and
        // an answering X server give xcb, as a later row shows.
        QTest::newRow("X11 session naming a nested Wayland display stays X11")
            << QByteArray() << QByteArray("x11") << QByteArray("wayland-1") << true
            << QByteArray() << false << QString();
        QTest::newRow("Wayland with XWayland: xcb")
            << QByteArray() << QByteArray("wayland") << QByteArray("wayland-0") << true
            << QByteArray("xcb") << false << QStringLiteral("Wayland session: running through XWayland (xcb)");
        QTest::newRow("Wayland display, no session type, XWayland: xcb")
            << QByteArray() << QByteArray() << QByteArray("wayland-0") << true
            << QByteArray("xcb") << false << QStringLiteral("Wayland session: running through XWayland (xcb)");
        QTest::newRow("Wayland without XWayland: native")
            << QByteArray() << QByteArray("wayland") << QByteArray("wayland-0") << false
            << QByteArray("wayland") << true
            << QStringLiteral("Wayland session without XWayland: running as a native Wayland client");
        // The platform stays empty because the variable already holds the user's value, yet native
        // is true: it follows what will run, not who chose it.
        QTest::newRow("the user's wayland is kept")
            << QByteArray("wayland") << QByteArray("wayland") << QByteArray("wayland-0") << true
            << QByteArray() << true << QStringLiteral("Wayland session: platform \"wayland\" as QT_QPA_PLATFORM asks");
        QTest::newRow("the user's xcb is kept")
            << QByteArray("xcb") << QByteArray("wayland") << QByteArray("wayland-0") << true
            << QByteArray() << false << QStringLiteral("Wayland session: platform \"xcb\" as QT_QPA_PLATFORM asks");
        QTest::newRow("the user's offscreen in an X11 session: nothing said")
            << QByteArray("offscreen") << QByteArray("x11") << QByteArray() << true
            << QByteArray() << false << QString();
        // No X server answers here either, but without a sign of Wayland that alone does not lead
        // to the native client.
        QTest::newRow("no session at all: Qt's own choice")
            << QByteArray() << QByteArray() << QByteArray() << false
            << QByteArray() << false << QString();
    }
    void choice()
    {
        QFETCH(QByteArray, qpa);
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(bool, xServer);
        QFETCH(QByteArray, platform);
        QFETCH(bool, native);
        QFETCH(QString, reasonStart);

        SessionFacts facts;
        facts.qpaPlatform = qpa;
        facts.sessionType = sessionType;
        facts.waylandDisplay = waylandDisplay;
        facts.xServerAnswers = xServer;
        const PlatformChoice choice = choosePlatform(facts);
        QCOMPARE(choice.platform, platform);
        QCOMPARE(choice.nativeWayland, native);
        // Every string starts with an empty one, so startsWith would accept any reason in the rows
        // that expect silence.
        if (reasonStart.isEmpty())
            QVERIFY2(choice.reason.isEmpty(), qPrintable(choice.reason));
        else
            QVERIFY2(choice.reason.startsWith(reasonStart), qPrintable(choice.reason));
    }

    // Under wlroots compositors (sway) the popup is a window their window
    // manager leaves alone: the start-up line says so, and no more.
    void wlrootsSession_data()
    {
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<QByteArray>("swaySocket");
        QTest::addColumn<bool>("wlroots");
        const QByteArray none;
        QTest::newRow("sway by its socket") << none << QByteArray("/run/user/1/sway-ipc.sock") << true;
        QTest::newRow("sway by name") << QByteArray("sway") << none << true;
        // Two names joined by a colon: comparing the whole value with a single name would miss
        // this one.
        QTest::newRow("Hyprland among names") << QByteArray("Hyprland:wlroots") << none << true;
        QTest::newRow("GNOME") << QByteArray("GNOME") << none << false;
        QTest::newRow("Plasma") << QByteArray("KDE") << none << false;
        QTest::newRow("nothing named") << none << none << false;
    }
    void wlrootsSession()
    {
        QFETCH(QByteArray, desktop);
        QFETCH(QByteArray, swaySocket);
        QFETCH(bool, wlroots);
        SessionFacts facts;
        // The same in each row, and enough to give xcb every time, so only the wording of the
        // reason can differ between desktops.
        facts.sessionType = "wayland";
        facts.waylandDisplay = "wayland-1";
        facts.xServerAnswers = true;
        facts.currentDesktop = desktop;
        facts.swaySocket = swaySocket;
        QCOMPARE(isWlrootsSession(facts), wlroots);
        const PlatformChoice choice = choosePlatform(facts);
        QCOMPARE(choice.platform, QByteArray("xcb"));
        const QString claim = QStringLiteral("keeps its corner, shape, stay-on-top and no-focus");
        const QString alone = QStringLiteral("a window the window manager leaves alone");
        // Exactly one of the two phrases may appear. For GNOME wlroots is false, so the claim must
        // be there and the other phrase must not; for sway it is the reverse.
        QVERIFY2(choice.reason.contains(claim) != wlroots, qPrintable(choice.reason));
        QVERIFY2(choice.reason.contains(alone) == wlroots, qPrintable(choice.reason));
    }

    // The choice reaches Qt through the environment, and is said once, also
    // as a user starts the program (its debug lines off); the limits of a
    // native client are said with it.
    void appliedThroughTheEnvironment()
    {
        // A value left here would count as the user's own choice and be kept.
        qunsetenv("QT_QPA_PLATFORM");
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("WAYLAND_DISPLAY", "wayland-test");
        qunsetenv("DISPLAY");
        QStringList lines;
        // A message handler is a plain function pointer, so the lambda may capture nothing; it
        // reaches the local list through this static pointer.
        static QStringList *captured;
        captured = &lines;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { *captured << message; });
        applyLogVerbosity(false);
        applyPlatformChoice();
        QLoggingCategory::setFilterRules(QString());
        // Taken out before the comparisons, since a failing one returns at once and would leave a
        // handler writing to a list that is gone.
        qInstallMessageHandler(previous);
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
        // Comparing the whole list also fails on a repeated line, an extra one or a changed order.
        QCOMPARE(lines, QStringList({QStringLiteral("Wayland session without XWayland: running as a native Wayland client"),
                                     QString::fromLatin1(nativeWaylandLimits)}));
        QVERIFY(inWaylandSession());
        qunsetenv("QT_QPA_PLATFORM");
        qunsetenv("XDG_SESSION_TYPE");
        qunsetenv("WAYLAND_DISPLAY");
        // The answer follows the variables as they are now; it is not kept from the call above.
        QVERIFY(!inWaylandSession());
    }

    // The program runs Qt's own event loop unless the user's QT_NO_GLIB
    // decides, and the programs it starts later do not inherit the choice.
    void eventLoopChoice()
    {
        // A thread gets its event dispatcher when it starts, and Qt looks at QT_NO_GLIB then. The
        // main thread already has one, so only a new thread shows the effect of a change.
        const auto dispatcherOfNewThread = [] {
            QString name;
            std::unique_ptr<QThread> thread(QThread::create(
                [&name] { name = QString::fromLatin1(QThread::currentThread()->eventDispatcher()->metaObject()->className()); }));
            thread->start();
            // The thread writes to name by reference, so it must have ended before name is read.
            thread->wait();
            return name;
        };
        qunsetenv("QT_NO_GLIB");
        QVERIFY(chooseQtEventLoop());
        QCOMPARE(dispatcherOfNewThread(), QStringLiteral("QEventDispatcherUNIX"));
        // True, as chooseQtEventLoop returned, says the variable was set by the program, so it is
        // removed again.
        restoreEventLoopChoice(true);
        QVERIFY(!qEnvironmentVariableIsSet("QT_NO_GLIB"));

        // Even "0" counts as the user's decision: being set is what matters, and the value must
        // come through untouched.
        qputenv("QT_NO_GLIB", "0");
        QVERIFY(!chooseQtEventLoop());
        restoreEventLoopChoice(false);
        QCOMPARE(qgetenv("QT_NO_GLIB"), QByteArray("0"));
        qunsetenv("QT_NO_GLIB");
    }
};

// Runs with a QCoreApplication, which loads no platform plugin, so the tests can change
// QT_QPA_PLATFORM without needing a display.
QTEST_GUILESS_MAIN(PlatformChoiceTest)
#include "tst_platformchoice.moc"
