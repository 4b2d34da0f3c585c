// The value tips of the panel's dial and sliders, on the real window.

#include <QtTest>

#include <QToolTip>

#include "testwindow.h"
#include "support/windowinside.h"

Q_DECLARE_METATYPE(QAbstractSlider *)

class ValueTipsTest : public QObject
{
    Q_OBJECT

    void sendEvent(QWidget *target, QEvent::Type type)
    {
        // Enter handlers receive a QEnterEvent, which carries the pointer's position in the
        // widget, in its window and on the screen. For a widget at (100, 40) in its window, the
        // point (5, 5) becomes (105, 45) there. Other types need no position.
        if (type == QEvent::Enter) {
            QEnterEvent enter(QPointF(5, 5), QPointF(target->mapTo(target->window(), QPoint(5, 5))),
                              QPointF(target->mapToGlobal(QPoint(5, 5))));
            QApplication::sendEvent(target, &enter);
        } else {
            QEvent event(type);
            QApplication::sendEvent(target, &event);
        }
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        window = makeWindow();
        inside(window).ui->ControlTabs->setCurrentIndex(1);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // QToolTip is shared by the whole application, so a tip left over here could make the next
        // test's first visibility check pass. The window then goes before the TestHome it was made
        // under.
        QToolTip::hideText();
        window.reset();
        home.reset();
    }

    void controls_data()
    {
        // The page is the tab that holds the control and the name is its object name. Caption and
        // suffix frame the value, as in "Opacity: 37%".
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("SensitivityDial") << 1 << "SensitivityDial" << "Detection Range" << "";
        QTest::newRow("TrigLevelSlider") << 1 << "TrigLevelSlider" << "Trigger Level" << "";
        QTest::newRow("OpacitySlider") << 0 << "OpacitySlider" << "Opacity" << "%";
        QTest::newRow("SizeSlider") << 0 << "SizeSlider" << "Size" << "%";
    }

    // Hovered, the tip shows the value and follows it; it goes with the
    // pointer; while dragged it shows without hovering.
    void controls()
    {
        QFETCH(int, page);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, suffix);
        inside(window).ui->ControlTabs->setCurrentIndex(page);
        auto *control = window->findChild<QAbstractSlider *>(name);
        QVERIFY(control);
        auto tip = [&](int value) { return caption + QStringLiteral(": ") + QString::number(value) + suffix; };

        sendEvent(control, QEvent::Enter);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tip(control->value()));
        control->setValue(37);
        QCOMPARE(QToolTip::text(), tip(37));
        sendEvent(control, QEvent::Leave);
        QTRY_VERIFY(!QToolTip::isVisible());

        control->setSliderDown(true);
        control->setValue(64);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tip(64));
        control->setSliderDown(false);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // After a click the arrow keys step the control by one, each press,
    // though every change sends the keyboard to the Apply button; Tab
    // still walks only the buttons.
    void keyboardStepsByOne()
    {
        QAbstractSlider *dial = inside(window).ui->SensitivityDial;
        const int start = dial->value();
        QCOMPARE(dial->focusPolicy(), Qt::ClickFocus);
        dial->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(dial->hasFocus());
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(dial, Qt::Key_Up);
        QCOMPARE(dial->value(), start + 3);
        QTest::keyClick(dial, Qt::Key_Down);
        QCOMPARE(dial->value(), start + 2);
        QVERIFY(dial->hasFocus());
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Detection Range: %1").arg(start + 2));
        QVERIFY(inside(window).ui->ApplyButton_2->isEnabled());
        QVERIFY(!(dial->focusPolicy() & Qt::TabFocus));
    }

    void firstClickTakesTheKeyboard_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("SensitivityDial") << "SensitivityDial";
        QTest::newRow("TrigLevelSlider") << "TrigLevelSlider";
    }

    // The first click on a control of "Advanced", right after switching
    // there, takes the keyboard, though the value it set sent the focus to
    // Apply: the arrow keys, which reach whatever holds the focus, step it
    // from the value the click set.
    void firstClickTakesTheKeyboard()
    {
        QFETCH(QString, name);
        inside(window).ui->ControlTabs->setCurrentIndex(0);
        QVERIFY(QTest::qWaitForWindowActive(window.get(), 30000));
        QTabBar *bar = inside(window).ui->ControlTabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(inside(window).ui->ControlTabs->currentIndex(), 1);
        auto *control = window->findChild<QAbstractSlider *>(name);
        const int before = control->value();
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, 8));
        const int clicked = control->value();
        QVERIFY(clicked != before);
        QVERIFY(inside(window).ui->ApplyButton_2->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(control));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(control->value(), clicked + 1);
    }

private:
    // Members are destroyed in reverse order, so the window goes before home here as well.
    std::unique_ptr<TestHome> home;
    TestWindow window;
};

QTEST_MAIN(ValueTipsTest)
#include "tst_valuetips.moc"
