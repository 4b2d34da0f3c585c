// The value tips of the panel's dial and sliders, on the real window.

#include <QtTest>

#include <QToolTip>

#include "testwindow.h"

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
        window->ui->ControlTabs->setCurrentIndex(1);
        window->show();
        // Tips and keyboard focus depend on a window that is really on screen, so no test starts
        // before it is exposed.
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
        window->ui->ControlTabs->setCurrentIndex(page);
        auto *control = window->findChild<QAbstractSlider *>(name);
        QVERIFY(control);
        auto tip = [&](int value) { return caption + QStringLiteral(": ") + QString::number(value) + suffix; };

        sendEvent(control, QEvent::Enter);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tip(control->value()));
        control->setValue(37);
        // Compared at once, without waiting, so the text must change within setValue itself.
        QCOMPARE(QToolTip::text(), tip(37));
        sendEvent(control, QEvent::Leave);
        QTRY_VERIFY(!QToolTip::isVisible());

        // Stands for a drag. The Leave above has ended the hovering, so only the pressed state can
        // bring the tip back.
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
        QAbstractSlider *dial = window->ui->SensitivityDial;
        // The expected values are relative to the start: from 25, three presses up give 28 and one
        // down gives 27.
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
        QVERIFY(window->ui->ApplyButton_2->isEnabled());
        // ClickFocus does not contain the TabFocus bit, so Tab passes the dial by although a click
        // can focus it.
        QVERIFY(!(dial->focusPolicy() & Qt::TabFocus));
    }

private:
    // Members are destroyed in reverse order, so the window goes before home here as well.
    std::unique_ptr<TestHome> home;
    TestWindow window;
};

QTEST_MAIN(ValueTipsTest)
#include "tst_valuetips.moc"
