// The control panel as the layout builder leaves it, before any wiring or
// settings load, in the program's look: what a person reads (and that each
// text fits its widget), the lists, the limits of each control, the order
// Tab walks and the pictures decoded only when they show.

#include <QtTest>

#include <QMainWindow>

#include <qcustomplot.h>

#include "app/look.h"
#include "support/quickexit.h"
#include "support/textfit.h"
#include "panel/ui_mainwindow.h"

class LayoutTest : public QObject
{
    Q_OBJECT

    QMainWindow *window = nullptr;
    // Holds plain pointers into the window's widget tree. Qt Test calls the data functions after
    // initTestCase(), so their rows can already take widgets from here.
    Ui_MainWindow ui;

private slots:
    void initTestCase()
    {
        // Nothing of this test pulls in the program's start-up registration.
        Q_INIT_RESOURCE(images);
        Q_INIT_RESOURCE(fonts);
        // Without its face the look would quietly keep the default font.
        QVERIFY(QFile::exists(QStringLiteral(":/fonts/micross.ttf")));
        // The look is applied before the window is built, so that the widgets are created with the
        // program's font and style rather than Qt's defaults.
        applyLook();
        window = new QMainWindow;
        ui.setupUi(window);
    }

    // Takes the whole widget tree with it, after which the pointers in ui are no longer valid. If
    // the setup stopped early the pointer is null and the delete does nothing.
    void cleanupTestCase() { delete window; }

    // The window's title and its two pages; it opens on "Settings".
    void pages()
    {
        QCOMPARE(ui.ControlTabs->count(), 2);
        QCOMPARE(window->windowTitle(), QStringLiteral("Talvo Kestrin Control Panel"));
        QCOMPARE(ui.ControlTabs->tabText(0), QStringLiteral("Settings"));
        QCOMPARE(ui.ControlTabs->tabText(1), QStringLiteral("Advanced"));
        QCOMPARE(ui.ControlTabs->currentIndex(), 0);
    }

    // Walks the focus chain as Tab does: only widgets that accept tab focus
    // (the tab bar's scroll buttons show only when the tabs do not fit).
    void focusChain()
    {
        QStringList chain;
        QWidget *start = ui.ControlTabs;
        QWidget *w = start;
        do {
            // TabFocus is one bit of a policy, so the mask also accepts StrongFocus. A widget with
            // a focus proxy is skipped because the proxy takes the focus in its place: the tab
            // widget hands it to its tab bar, which is then listed under the name ControlTabs.
            // Visibility is not asked, so the Advanced page's buttons appear although Settings is
            // the current page.
            if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy()
                && w->isEnabled() && !qobject_cast<QTabBar *>(w->parentWidget()))
                chain << (w->parentWidget() == ui.ControlTabs && qobject_cast<QTabBar *>(w)
                              ? QStringLiteral("ControlTabs") : w->objectName());
            // The chain is a ring that leads back to its start. The limit of 100 names ends the
            // walk should the ring ever fail to close.
            w = w->nextInFocusChain();
        } while (w != start && chain.size() < 100);
        QCOMPARE(chain, QStringList({"ControlTabs", "TestButton01", "ApplyButton", "DefaultsButton",
                                     "ApplyButton_2", "OkButton", "CancelButton", "EndProgramButton"}));
    }

    void texts_data()
    {
        QTest::addColumn<QWidget *>("w");
        QTest::addColumn<QString>("text");
        // Takes the tag from the widget's own object name, so a failing row tells which widget it
        // was.
        auto row = [](QWidget *w, const char *text) {
            QTest::newRow(qPrintable(w->objectName())) << w << QString::fromUtf8(text);
        };
        row(ui.OkButton, "OK");
        row(ui.CancelButton, "Cancel");
        row(ui.EndProgramButton, "End Program");
        // An empty text is a check too: the group box must have no title, and further down the
        // picture labels must have no text beside their picture.
        row(ui.AlertStatus, "");
        row(ui.ActiveBox, "Activate Kestrin");
        row(ui.AlertIndicators, "Alert Indicators");
        row(ui.PopupBox, "Notification Popup");
        row(ui.SoundBox, "Play Sound");
        row(ui.WindowSwitchBox, "Window Switch");
        row(ui.PopupSettingsBox, "Notification Popup Settings");
        row(ui.OpacityBox, "");
        row(ui.opaLbl, "Opacity");
        row(ui.opaMax, "100%");
        row(ui.opaMin, "10%");
        row(ui.SizeBox, "");
        row(ui.sizeLbl, "Size");
        row(ui.sizeMax, "100%");
        row(ui.sizeMin, "10%");
        row(ui.PopupLocationBox, "Screen Location");
        row(ui.VisTimeBox, "Visible Time");
        row(ui.label_2, "sec");
        row(ui.groupBox, "Image Select");
        row(ui.PopupPreviewLabel, "");
        row(ui.TestButton01, "Test Indicator");
        row(ui.ApplyButton, "Apply Changes");
        row(ui.logo, "");
        row(ui.logo_2, "");
        row(ui.logo_3, "");
        row(ui.TriggerBox, "Trigger Level");
        row(ui.label_3, "Trip Less");
        row(ui.label_12, "Trip More");
        row(ui.TimingBox, "Alert Hold Time");
        row(ui.label, "sec");
        row(ui.DefaultsButton, "Restore Defaults");
        row(ui.label_4, "Raw Sensor Out");
        row(ui.PauseLabel, "paused - click to run");
        row(ui.label_13, "Filter Out + Gain");
        row(ui.ApplyButton_2, "Apply Changes");
        row(ui.label_14, "");
        row(ui.GainBox, "Detection Range");
        row(ui.label_17, "Min");
        row(ui.label_18, "Max");
    }

    void texts()
    {
        QFETCH(QWidget *, w);
        QFETCH(QString, text);
        QString actual;
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            actual = button->text();
        else if (auto *label = qobject_cast<QLabel *>(w))
            actual = label->text();
        else if (auto *box = qobject_cast<QGroupBox *>(w))
            actual = box->title();
        else
            QFAIL("no text to compare");
        QCOMPARE(actual, text);
    }

    // Shown, so that the style has polished and laid out every widget as on
    // the screen.
    void textsFit()
    {
        // The window stays open after this case, and the cases further down run with it visible.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QStringList cut = textfit::cutTexts(window);
        // On failure the message lists all the cut texts together instead of stopping at the first
        // one.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    void toolTips()
    {
        QCOMPARE(ui.WindowSwitchBox->toolTip(),
                 QStringLiteral("<html><head/><body><p>Boss Mode! <br> Minimizes all open windows and opens "
                                "Explorer session.</p></body></html>"));
        QCOMPARE(ui.WindowSwitchBox->toolTipDuration(), 5000);
        QCOMPARE(ui.TestButton01->toolTip(), QString());
        // -1 is Qt's default, which derives the time from the length of the text; the 5000 above
        // is a fixed five seconds.
        QCOMPARE(ui.TestButton01->toolTipDuration(), -1);
        QCOMPARE(ui.DefaultsButton->toolTip(),
                 QStringLiteral("<html><head/><body><p>Changes have no effect until applied</p></body></html>"));
        // Counts the tool tips in the whole window. The two texts compared above account for both,
        // so one added anywhere else makes the count 3 and fails.
        int withToolTip = 0;
        for (QWidget *w : window->findChildren<QWidget *>())
            withToolTip += !w->toolTip().isEmpty();
        QCOMPARE(withToolTip, 2);
    }

    void lists_data()
    {
        QTest::addColumn<QComboBox *>("combo");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("current");
        // The last number is the index of the entry selected at the start: 1 is Bottom Right here,
        // and 0 is Talvo Logo in the list below.
        QTest::newRow("PopupLocationSelectMenu") << ui.PopupLocationSelectMenu
            << QStringList{"Bottom Left", "Bottom Right", "Center", "Top Left", "Top Right"} << 1;
        QTest::newRow("ImageSelectMenu") << ui.ImageSelectMenu
            << QStringList{"Talvo Logo", "All-seeing Eye", "Warning (red)", "Warning (yellow)", "Red Alert!"} << 0;
    }

    void lists()
    {
        QFETCH(QComboBox *, combo);
        QFETCH(QStringList, items);
        QFETCH(int, current);
        QStringList actual;
        for (int i = 0; i < combo->count(); ++i)
            actual << combo->itemText(i);
        // Compares the whole list, so a changed order fails just as a missing or an extra entry
        // does.
        QCOMPARE(actual, items);
        QCOMPARE(combo->currentIndex(), current);
    }

    // What each control lets a person choose.
    void limits_data()
    {
        QTest::addColumn<QWidget *>("w");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("OpacitySlider") << (QWidget *)ui.OpacitySlider << 10 << 100;
        QTest::newRow("SizeSlider") << (QWidget *)ui.SizeSlider << 10 << 100;
        QTest::newRow("TrigLevelSlider") << (QWidget *)ui.TrigLevelSlider << 1 << 100;
        QTest::newRow("SensitivityDial") << (QWidget *)ui.SensitivityDial << 1 << 100;
        QTest::newRow("PopupTimeSpinBox") << (QWidget *)ui.PopupTimeSpinBox << 1 << 120;
        QTest::newRow("HoldTimeSpinBox") << (QWidget *)ui.HoldTimeSpinBox << 1 << 360;
    }

    void limits()
    {
        QFETCH(QWidget *, w);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QCOMPARE(w->property("minimum"), QVariant(minimum));
        QCOMPARE(w->property("maximum"), QVariant(maximum));
    }

    void pictures_data()
    {
        QTest::addColumn<QLabel *>("label");
        QTest::addColumn<QString>("resource");
        // The label's picture is compared with the resource loaded afresh, so the path must name
        // the very image the builder uses. The logo label and label_14 show the same one, once on
        // each page.
        QTest::newRow("PopupPreviewLabel") << ui.PopupPreviewLabel << ":/images/talvo.png";
        QTest::newRow("logo") << ui.logo << ":/images/bgfreelogo.png";
        QTest::newRow("logo_2") << ui.logo_2 << ":/images/kestrinalone.png";
        QTest::newRow("logo_3") << ui.logo_3 << ":/images/cc2.png";
        QTest::newRow("label_14") << ui.label_14 << ":/images/bgfreelogo.png";
    }

    // The dial's style sheet draws the eye: it is set when the dial first
    // shows, since a polish decodes its picture, shown or not.
    void dialSheetOnShow()
    {
        QMainWindow fresh;
        Ui_MainWindow built;
        built.setupUi(&fresh);
        QCoreApplication::processEvents(); // the posted polish
        QCOMPARE(built.SensitivityDial->styleSheet(), QString());
        built.ControlTabs->setCurrentWidget(built.tab_2);
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QVERIFY(built.SensitivityDial->styleSheet().contains(QStringLiteral("background-image: url(:/images/eye.png);")));
    }

    // Each picture is decoded when its label first shows, not while the
    // panel is built (a start in the tray needs none); the empty texts set
    // after the pictures must not clear them.
    void pictures()
    {
        QFETCH(QLabel *, label);
        QFETCH(QString, resource);
        QMainWindow fresh;
        Ui_MainWindow built;
        built.setupUi(&fresh);
        for (QLabel *unshown : fresh.findChildren<QLabel *>())
            QVERIFY2(unshown->pixmap(Qt::ReturnByValue).isNull(), qPrintable(unshown->objectName()));

        ui.ControlTabs->setCurrentWidget(ui.tab_2->isAncestorOf(label) ? ui.tab_2 : ui.tab);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
        const QImage expected = QPixmap(resource).toImage();
        QVERIFY(!expected.isNull());
        QCOMPARE(label->pixmap(Qt::ReturnByValue).toImage(), expected);
        QVERIFY(label->hasScaledContents());
    }
};

KESTRIN_TEST_MAIN_QUICK_EXIT(LayoutTest)
#include "tst_layout.moc"
