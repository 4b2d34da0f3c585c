// The control panel as the layout builder leaves it, before any wiring or
// settings load, in the program's look: the widget tree, its settings,
// texts (and that each fits its widget), lists, focus chain and stacking
// order.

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
    Ui_MainWindow ui;

    QWidget *widget(const char *name) const
    {
        return window->findChild<QWidget *>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase()
    {
        // Nothing of this test pulls in the program's start-up registration.
        Q_INIT_RESOURCE(images);
        Q_INIT_RESOURCE(fonts);
        // Without its face the look would quietly keep the default font.
        QVERIFY(QFile::exists(QStringLiteral(":/fonts/micross.ttf")));
        applyLook();
        window = new QMainWindow;
        ui.setupUi(window);
    }

    void cleanupTestCase() { delete window; }

    void window_()
    {
        QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(window->size(), QSize(548, 493));
        QCOMPARE(window->windowTitle(), QStringLiteral("Talvo Kestrin Control Panel"));
        QCOMPARE(window->centralWidget(), ui.centralwidget);
        QCOMPARE(ui.centralwidget->objectName(), QStringLiteral("centralwidget"));
        QCOMPARE(ui.centralwidget->layout(), ui.gridLayout);
        QCOMPARE(ui.gridLayout->objectName(), QStringLiteral("gridLayout"));

        QMainWindow named;
        named.setObjectName(QStringLiteral("AlreadyNamed"));
        Ui_MainWindow other;
        other.setupUi(&named);
        QCOMPARE(named.objectName(), QStringLiteral("AlreadyNamed"));
    }

    void grid_data()
    {
        QTest::addColumn<QWidget *>("w");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("columnSpan");
        QTest::newRow("ControlTabs") << (QWidget *)ui.ControlTabs << "QTabWidget" << 0 << 0 << 3;
        QTest::newRow("OkButton") << (QWidget *)ui.OkButton << "QPushButton" << 1 << 0 << 1;
        QTest::newRow("CancelButton") << (QWidget *)ui.CancelButton << "QPushButton" << 1 << 1 << 1;
        QTest::newRow("EndProgramButton") << (QWidget *)ui.EndProgramButton << "QPushButton" << 1 << 2 << 1;
    }

    void grid()
    {
        QFETCH(QWidget *, w);
        QFETCH(QString, cls);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, columnSpan);
        QCOMPARE(w->objectName(), QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), cls);
        QCOMPARE(w->parentWidget(), ui.centralwidget);
        int r, c, rs, cs;
        ui.gridLayout->getItemPosition(ui.gridLayout->indexOf(w), &r, &c, &rs, &cs);
        QCOMPARE(QList<int>({r, c, rs, cs}), QList<int>({row, column, 1, columnSpan}));
    }

    void pages()
    {
        QCOMPARE(ui.ControlTabs->count(), 2);
        QCOMPARE(ui.ControlTabs->widget(0), ui.tab);
        QCOMPARE(ui.ControlTabs->widget(1), ui.tab_2);
        QCOMPARE(ui.tab->objectName(), QStringLiteral("tab"));
        QCOMPARE(ui.tab_2->objectName(), QStringLiteral("tab_2"));
        QCOMPARE(QString::fromLatin1(ui.tab->metaObject()->className()), QStringLiteral("QWidget"));
        QCOMPARE(QString::fromLatin1(ui.tab_2->metaObject()->className()), QStringLiteral("QWidget"));
        QCOMPARE(ui.ControlTabs->tabText(0), QStringLiteral("Settings"));
        QCOMPARE(ui.ControlTabs->tabText(1), QStringLiteral("Advanced"));
        QCOMPARE(ui.ControlTabs->currentIndex(), 0);
    }

    void tree_data()
    {
        QTest::addColumn<QWidget *>("w");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QWidget *>("parent");
        auto row = [](const char *name, QWidget *w, const char *cls, QWidget *parent) {
            QTest::newRow(name) << w << QString::fromLatin1(cls) << parent;
        };
        // "Settings"
        row("AlertStatus", ui.AlertStatus, "QGroupBox", ui.tab);
        row("ActiveBox", ui.ActiveBox, "QCheckBox", ui.AlertStatus);
        row("AlertIndicators", ui.AlertIndicators, "QGroupBox", ui.tab);
        row("PopupBox", ui.PopupBox, "QCheckBox", ui.AlertIndicators);
        row("SoundBox", ui.SoundBox, "QCheckBox", ui.AlertIndicators);
        row("WindowSwitchBox", ui.WindowSwitchBox, "QCheckBox", ui.AlertIndicators);
        row("PopupSettingsBox", ui.PopupSettingsBox, "QGroupBox", ui.tab);
        row("OpacityBox", ui.OpacityBox, "QGroupBox", ui.PopupSettingsBox);
        row("OpacitySlider", ui.OpacitySlider, "QSlider", ui.OpacityBox);
        row("opaLbl", ui.opaLbl, "QLabel", ui.OpacityBox);
        row("opaMax", ui.opaMax, "QLabel", ui.OpacityBox);
        row("opaMin", ui.opaMin, "QLabel", ui.OpacityBox);
        row("SizeBox", ui.SizeBox, "QGroupBox", ui.PopupSettingsBox);
        row("SizeSlider", ui.SizeSlider, "QSlider", ui.SizeBox);
        row("sizeLbl", ui.sizeLbl, "QLabel", ui.SizeBox);
        row("sizeMax", ui.sizeMax, "QLabel", ui.SizeBox);
        row("sizeMin", ui.sizeMin, "QLabel", ui.SizeBox);
        row("PopupLocationBox", ui.PopupLocationBox, "QGroupBox", ui.PopupSettingsBox);
        row("PopupLocationSelectMenu", ui.PopupLocationSelectMenu, "QComboBox", ui.PopupLocationBox);
        row("VisTimeBox", ui.VisTimeBox, "QGroupBox", ui.PopupSettingsBox);
        row("PopupTimeSpinBox", ui.PopupTimeSpinBox, "QSpinBox", ui.VisTimeBox);
        row("label_2", ui.label_2, "QLabel", ui.VisTimeBox);
        row("groupBox", ui.groupBox, "QGroupBox", ui.PopupSettingsBox);
        row("ImageSelectMenu", ui.ImageSelectMenu, "QComboBox", ui.groupBox);
        row("PopupPreviewLabel", ui.PopupPreviewLabel, "QLabel", ui.groupBox);
        row("TestButton01", ui.TestButton01, "QPushButton", ui.tab);
        row("ApplyButton", ui.ApplyButton, "QPushButton", ui.tab);
        row("logo", ui.logo, "QLabel", ui.tab);
        row("logo_2", ui.logo_2, "QLabel", ui.tab);
        row("logo_3", ui.logo_3, "QLabel", ui.tab);
        // "Advanced"
        row("TriggerBox", ui.TriggerBox, "QGroupBox", ui.tab_2);
        row("label_3", ui.label_3, "QLabel", ui.TriggerBox);
        row("label_12", ui.label_12, "QLabel", ui.TriggerBox);
        row("TrigLevelSlider", ui.TrigLevelSlider, "QSlider", ui.TriggerBox);
        row("TimingBox", ui.TimingBox, "QGroupBox", ui.tab_2);
        row("label", ui.label, "QLabel", ui.TimingBox);
        row("HoldTimeSpinBox", ui.HoldTimeSpinBox, "QSpinBox", ui.TimingBox);
        row("DefaultsButton", ui.DefaultsButton, "QPushButton", ui.tab_2);
        row("USBoutraw", ui.USBoutraw, "QLCDNumber", ui.tab_2);
        row("label_4", ui.label_4, "QLabel", ui.tab_2);
        row("customPlot", ui.customPlot, "QCustomPlot", ui.tab_2);
        row("PauseLabel", ui.PauseLabel, "QLabel", ui.customPlot);
        row("label_13", ui.label_13, "QLabel", ui.tab_2);
        row("FilterOut", ui.FilterOut, "QLCDNumber", ui.tab_2);
        row("ApplyButton_2", ui.ApplyButton_2, "QPushButton", ui.tab_2);
        row("label_14", ui.label_14, "QLabel", ui.tab_2);
        row("GainBox", ui.GainBox, "QGroupBox", ui.tab_2);
        row("label_17", ui.label_17, "QLabel", ui.GainBox);
        row("SensitivityDial", ui.SensitivityDial, "QDial", ui.GainBox);
        row("label_18", ui.label_18, "QLabel", ui.GainBox);
    }

    void tree()
    {
        QFETCH(QWidget *, w);
        QFETCH(QString, cls);
        QFETCH(QWidget *, parent);
        QVERIFY(w);
        QCOMPARE(w->objectName(), QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), cls);
        QCOMPARE(w->parentWidget(), parent);
        QCOMPARE(w->minimumSize(), QSize(0, 0));
        QCOMPARE(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }

    // Every named widget of the panel is one of the tables. Qt's own inner
    // widgets carry names starting with "qt_", except the tab bar's scroll
    // buttons.
    void noStrayWidgets()
    {
        QStringList names;
        for (QWidget *w : ui.centralwidget->findChildren<QWidget *>())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))
                && !qobject_cast<QTabBar *>(w->parentWidget()))
                names << w->objectName();
        QCOMPARE(names.size(), 56); // the record less gridLayout and centralwidget itself
        names.sort();
        QCOMPARE(names.removeDuplicates(), 0);
    }

    void focusPolicies()
    {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (qobject_cast<QPushButton *>(w)) {
                QCOMPARE(w->focusPolicy(), Qt::TabFocus);
                QVERIFY(static_cast<QPushButton *>(w)->autoDefault());
                QVERIFY(!static_cast<QPushButton *>(w)->isDefault());
            } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QAbstractSlider *>(w)
                       || qobject_cast<QComboBox *>(w) || qobject_cast<QSpinBox *>(w)) {
                QVERIFY2(w->focusPolicy() == Qt::NoFocus, qPrintable(w->objectName()));
            }
        }
    }

    // Walks the focus chain as Tab does: only widgets that accept tab focus
    // (the tab bar's scroll buttons show only when the tabs do not fit).
    void focusChain()
    {
        QStringList chain;
        QWidget *start = ui.ControlTabs;
        QWidget *w = start;
        do {
            if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy()
                && w->isEnabled() && !qobject_cast<QTabBar *>(w->parentWidget()))
                chain << (w->parentWidget() == ui.ControlTabs && qobject_cast<QTabBar *>(w)
                              ? QStringLiteral("ControlTabs") : w->objectName());
            w = w->nextInFocusChain();
        } while (w != start && chain.size() < 100);
        QCOMPARE(chain, QStringList({"ControlTabs", "TestButton01", "ApplyButton", "DefaultsButton",
                                     "ApplyButton_2", "OkButton", "CancelButton", "EndProgramButton"}));
    }

    void stacking_data()
    {
        QTest::addColumn<QWidget *>("parent");
        QTest::addColumn<QStringList>("bottomToTop");
        QTest::newRow("PopupSettingsBox") << (QWidget *)ui.PopupSettingsBox
            << QStringList{"SizeBox", "VisTimeBox", "PopupLocationBox", "OpacityBox", "groupBox"};
        QTest::newRow("tab") << ui.tab
            << QStringList{"AlertStatus", "AlertIndicators", "TestButton01", "ApplyButton", "logo",
                           "PopupSettingsBox", "logo_2", "logo_3"};
        QTest::newRow("GainBox") << (QWidget *)ui.GainBox
            << QStringList{"SensitivityDial", "label_18", "label_17"};
        QTest::newRow("centralwidget") << ui.centralwidget
            << QStringList{"ControlTabs", "OkButton", "CancelButton", "EndProgramButton"};
        QTest::newRow("tab_2") << ui.tab_2
            << QStringList{"TriggerBox", "TimingBox", "DefaultsButton", "USBoutraw", "label_4", "customPlot",
                           "label_13", "FilterOut", "ApplyButton_2", "label_14", "GainBox"};
    }

    void stacking()
    {
        QFETCH(QWidget *, parent);
        QFETCH(QStringList, bottomToTop);
        QStringList order;
        for (QObject *child : parent->children())
            if (child->isWidgetType())
                order << child->objectName();
        QCOMPARE(order, bottomToTop);
    }

    void texts_data()
    {
        QTest::addColumn<QWidget *>("w");
        QTest::addColumn<QString>("text");
        auto row = [](QWidget *w, const char *text) {
            QTest::newRow(qPrintable(w->objectName())) << w << QString::fromUtf8(text);
        };
        row(ui.OkButton, "OK");
        row(ui.CancelButton, "Cancel");
        row(ui.EndProgramButton, "End Program");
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
        if (auto *label = qobject_cast<QLabel *>(w)) {
            QCOMPARE(label->alignment(), QLabel().alignment());
            const bool wraps = w == ui.label_3 || w == ui.label_12 || w == ui.label_4 || w == ui.label_13;
            QCOMPARE(label->wordWrap(), wraps);
        }
    }

    // Shown, so that the style has polished and laid out every widget as on
    // the screen.
    void textsFit()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QStringList cut = textfit::cutTexts(window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    void toolTips()
    {
        QCOMPARE(ui.WindowSwitchBox->toolTip(),
                 QStringLiteral("<html><head/><body><p>Boss Mode! <br> Minimizes all open windows and opens "
                                "Explorer session.</p></body></html>"));
        QCOMPARE(ui.WindowSwitchBox->toolTipDuration(), 5000);
        QCOMPARE(ui.TestButton01->toolTip(), QString());
        QCOMPARE(ui.TestButton01->toolTipDuration(), -1);
        QCOMPARE(ui.DefaultsButton->toolTip(),
                 QStringLiteral("<html><head/><body><p>Changes have no effect until applied</p></body></html>"));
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
        QCOMPARE(actual, items);
        QCOMPARE(combo->currentIndex(), current);
    }

    void sliders_data()
    {
        QTest::addColumn<QSlider *>("slider");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::newRow("OpacitySlider") << ui.OpacitySlider << 10 << 100 << 60;
        QTest::newRow("SizeSlider") << ui.SizeSlider << 10 << 100 << 20;
        QTest::newRow("TrigLevelSlider") << ui.TrigLevelSlider << 1 << 100 << 60;
    }

    void sliders()
    {
        QFETCH(QSlider *, slider);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QCOMPARE(slider->minimum(), minimum);
        QCOMPARE(slider->maximum(), maximum);
        QCOMPARE(slider->value(), value);
        QCOMPARE(slider->orientation(), Qt::Vertical);
        QCOMPARE(slider->tickPosition(), QSlider::TicksBothSides);
        QCOMPARE(slider->tickInterval(), 10);
    }

    void otherSettings()
    {
        QCOMPARE(ui.ActiveBox->isChecked(), true);
        QCOMPARE(ui.PopupBox->isChecked(), true);
        QCOMPARE(ui.SoundBox->isChecked(), false);
        QCOMPARE(ui.WindowSwitchBox->isChecked(), false);
        const QFont activeFont = ui.ActiveBox->font();
        QCOMPARE(activeFont.pointSize(), 8);
        QCOMPARE(activeFont.bold(), true);
        QCOMPARE(activeFont.kerning(), false);
        QCOMPARE(ui.ActiveBox->iconSize(), QSize(30, 30));

        QCOMPARE(ui.PopupTimeSpinBox->minimum(), 1);
        QCOMPARE(ui.PopupTimeSpinBox->maximum(), 120);
        QCOMPARE(ui.PopupTimeSpinBox->value(), 3);
        QCOMPARE(ui.HoldTimeSpinBox->minimum(), 1);
        QCOMPARE(ui.HoldTimeSpinBox->maximum(), 360);
        QCOMPARE(ui.HoldTimeSpinBox->value(), 10);

        QCOMPARE(ui.SensitivityDial->minimum(), 1);
        QCOMPARE(ui.SensitivityDial->maximum(), 100);
        QCOMPARE(ui.SensitivityDial->value(), 51);
        QCOMPARE(ui.SensitivityDial->wrapping(), false);
        QCOMPARE(ui.SensitivityDial->notchesVisible(), true);

        for (QLCDNumber *lcd : {ui.USBoutraw, ui.FilterOut}) {
            QCOMPARE(lcd->digitCount(), 4);
            QCOMPARE(lcd->smallDecimalPoint(), false);
            QCOMPARE(lcd->property("intValue"), QVariant(0));
            QCOMPARE(lcd->segmentStyle(), QLCDNumber().segmentStyle());
        }
    }

    void pictures_data()
    {
        QTest::addColumn<QLabel *>("label");
        QTest::addColumn<QString>("resource");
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
