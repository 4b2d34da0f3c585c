#include "ui_mainwindow.h"

#include <QtCore/QEvent>
#include <QtGui/QFont>
#include <QtGui/QPixmap>

#include <functional>

#include "panel/liveplot.h"

// Shared by the opacity, size and trigger level sliders, so a change here shows in all three. On a
// vertical slider the add-page is the part below the handle, which makes the coloured stretch grow
// with the value while the sub-page above stays grey. Of the two live backgrounds in add-page the
// later one wins, as in CSS. The handle's negative side margins let it stick out 16 px on both
// sides of the 8 px groove, about 40 px across, which fits the 51 px wide sliders.
const char *const kSliderStyleSheet =
    "QSlider::groove:vertical {\n"
    "border: 1px solid #000;\n"
    "background: grey;\n"
    "width: 8px;\n"
    "border-radius: 4px;\n"
    "}\n"
    "\n"
    "QSlider::sub-page:vertical {\n"
    "background: grey;\n"
    "border: 1px solid #000;\n"
    "width: 8px;\n"
    "border-radius: 4px;\n"
    "}\n"
    "\n"
    "QSlider::add-page:vertical {\n"
    "/*background: qlineargradient(x1: 0, y1: 0,    x2: 0, y2: 1,\n"
    "    stop: 0 #66e, stop: 1 #bbf);\n"
    "background: qlineargradient(x1: 0, y1: 0.2, x2: 1, y2: 1,\n"
    "    stop: 0 #bbf, stop: 1 #55f);*/\n"
    "background: qlineargradient(x1: 0, y1: 0,    x2: 0, y2: 1,\n"
    "    stop: 0 #2a82da, stop: 1 #bfbfdc);\n"
    "background: qlineargradient(x1: 0, y1: 0.2, x2: 1, y2: 1,\n"
    "    stop: 0 #bfbfdc, stop: 1 #2a82da);\n"
    "border: 1px solid #000;\n"
    "width: 8px;\n"
    "border-radius: 4px;\n"
    "}\n"
    "\n"
    "QSlider::handle:vertical {\n"
    "background: qlineargradient(x1:0, y1:0, x2:1, y2:1,\n"
    "    stop:0 #a7a7a7, stop:1 #424242);\n"
    "border: 1px solid #000;\n"
    "height: 15px;\n"
    "margin-right: -16px;\n"
    "margin-left: -16px;\n"
    "border-radius: 2px;\n"
    "}\n"
    "\n"
    "QSlider::handle:vertical:hover {\n"
    "border: 1px solid #2a82da\n"
    "}\n"
    "\n"
    "QSlider::handle:vertical:focus {\n"
    "border: 1px solid #2a82da\n"
    "}\n"
    "\n";

// Applied to the sensitivity dial alone. The image path is a Qt resource path, so the picture has
// to be compiled into the program under that name.
const char *const kDialStyleSheet =
    "QDial{\n"
    "/*background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:1, stop:0 rgba(0, 0, 0, 255), stop:1 rgba(255, 255, 255, 255));*/\n"
    "background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:1,  stop:0 #a7a7a7, stop:1 #424242); /* note this doesn't work properly*/\n"
    "\tbackground-image: url(:/images/eye.png);\n"
    "}\n";

namespace {

// Runs a step the first time a widget shows rather than when the panel is
// built: a start in the tray needs none of the pictures these steps decode.
class OnFirstShow : public QObject
{
public:
    OnFirstShow(QWidget *widget, std::function<void()> step)
        : QObject(widget), step(std::move(step))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            step();
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> step;
};

// A label's picture. One set on the label before it shows (the popup's, on
// the preview) stays.
void setPictureOnShow(QLabel *label, const char *path)
{
    const QString file = QString::fromUtf8(path);
    new OnFirstShow(label, [label, file] {
        if (label->pixmap(Qt::ReturnByValue).isNull())
            label->setPixmap(QPixmap(file));
    });
}

// A style sheet that draws a picture: polishing a widget, which Qt does
// soon after it is made, shown or not, decodes it.
void setStyleSheetOnShow(QWidget *widget, const char *sheet)
{
    const QString text = QString::fromUtf8(sheet);
    new OnFirstShow(widget, [widget, text] { widget->setStyleSheet(text); });
}

} // namespace

void Ui_MainWindow::setupUi(QMainWindow *MainWindow)
{
    if (MainWindow->objectName().isEmpty())
        MainWindow->setObjectName(QString::fromUtf8("MainWindow"));
    MainWindow->resize(548, 493);
    centralwidget = new QWidget(MainWindow);
    centralwidget->setObjectName(QString::fromUtf8("centralwidget"));
    gridLayout = new QGridLayout(centralwidget);
    gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
    CancelButton = new QPushButton(centralwidget);
    CancelButton->setObjectName(QString::fromUtf8("CancelButton"));
    CancelButton->setFocusPolicy(Qt::TabFocus);
    CancelButton->setAutoDefault(true);

    gridLayout->addWidget(CancelButton, 1, 1, 1, 1);

    EndProgramButton = new QPushButton(centralwidget);
    EndProgramButton->setObjectName(QString::fromUtf8("EndProgramButton"));
    EndProgramButton->setFocusPolicy(Qt::TabFocus);
    EndProgramButton->setAutoDefault(true);

    gridLayout->addWidget(EndProgramButton, 1, 2, 1, 1);

    OkButton = new QPushButton(centralwidget);
    OkButton->setObjectName(QString::fromUtf8("OkButton"));
    OkButton->setFocusPolicy(Qt::TabFocus);
    OkButton->setAutoDefault(true);

    gridLayout->addWidget(OkButton, 1, 0, 1, 1);

    ControlTabs = new QTabWidget(centralwidget);
    ControlTabs->setObjectName(QString::fromUtf8("ControlTabs"));
    ControlTabs->setAutoFillBackground(false);
    ControlTabs->setStyleSheet(QString::fromUtf8(""));
    tab = new QWidget();
    tab->setObjectName(QString::fromUtf8("tab"));
    AlertStatus = new QGroupBox(tab);
    AlertStatus->setObjectName(QString::fromUtf8("AlertStatus"));
    AlertStatus->setGeometry(QRect(10, 75, 181, 61));

    ActiveBox = new QCheckBox(AlertStatus);
    ActiveBox->setObjectName(QString::fromUtf8("ActiveBox"));
    ActiveBox->setGeometry(QRect(30, 20, 150, 41));
    ActiveBox->setFocusPolicy(Qt::NoFocus);
    ActiveBox->setChecked(true);
    QFont font;
    font.setPointSize(8);
    font.setBold(true);
    font.setKerning(false);
    ActiveBox->setFont(font);
    ActiveBox->setIconSize(QSize(30, 30));

    AlertIndicators = new QGroupBox(tab);
    AlertIndicators->setObjectName(QString::fromUtf8("AlertIndicators"));
    AlertIndicators->setGeometry(QRect(10, 160, 181, 121));

    PopupBox = new QCheckBox(AlertIndicators);
    PopupBox->setObjectName(QString::fromUtf8("PopupBox"));
    PopupBox->setGeometry(QRect(20, 30, 141, 17));
    PopupBox->setFocusPolicy(Qt::NoFocus);
    PopupBox->setChecked(true);

    SoundBox = new QCheckBox(AlertIndicators);
    SoundBox->setObjectName(QString::fromUtf8("SoundBox"));
    SoundBox->setGeometry(QRect(20, 60, 111, 17));
    SoundBox->setFocusPolicy(Qt::NoFocus);
    SoundBox->setChecked(false);

    WindowSwitchBox = new QCheckBox(AlertIndicators);
    WindowSwitchBox->setObjectName(QString::fromUtf8("WindowSwitchBox"));
    WindowSwitchBox->setGeometry(QRect(20, 90, 121, 17));
    WindowSwitchBox->setFocusPolicy(Qt::NoFocus);
    WindowSwitchBox->setChecked(false);
    WindowSwitchBox->setToolTipDuration(5000);

    PopupSettingsBox = new QGroupBox(tab);
    PopupSettingsBox->setObjectName(QString::fromUtf8("PopupSettingsBox"));
    PopupSettingsBox->setGeometry(QRect(200, 10, 321, 401));

    OpacityBox = new QGroupBox(PopupSettingsBox);
    OpacityBox->setObjectName(QString::fromUtf8("OpacityBox"));
    OpacityBox->setGeometry(QRect(10, 20, 141, 191));

    OpacitySlider = new QSlider(OpacityBox);
    OpacitySlider->setObjectName(QString::fromUtf8("OpacitySlider"));
    OpacitySlider->setGeometry(QRect(50, 35, 51, 141));
    OpacitySlider->setFocusPolicy(Qt::NoFocus);
    OpacitySlider->setStyleSheet(QString::fromUtf8(kSliderStyleSheet));
    OpacitySlider->setMinimum(10);
    OpacitySlider->setMaximum(100);
    OpacitySlider->setValue(60);
    OpacitySlider->setOrientation(Qt::Vertical);
    OpacitySlider->setTickPosition(QSlider::TicksBothSides);
    OpacitySlider->setTickInterval(10);

    opaLbl = new QLabel(OpacityBox);
    opaLbl->setObjectName(QString::fromUtf8("opaLbl"));
    opaLbl->setGeometry(QRect(10, 90, 47, 21));

    opaMax = new QLabel(OpacityBox);
    opaMax->setObjectName(QString::fromUtf8("opaMax"));
    opaMax->setGeometry(QRect(100, 25, 40, 20));

    opaMin = new QLabel(OpacityBox);
    opaMin->setObjectName(QString::fromUtf8("opaMin"));
    opaMin->setGeometry(QRect(100, 160, 40, 20));

    SizeBox = new QGroupBox(PopupSettingsBox);
    SizeBox->setObjectName(QString::fromUtf8("SizeBox"));
    SizeBox->setGeometry(QRect(170, 20, 141, 191));

    SizeSlider = new QSlider(SizeBox);
    SizeSlider->setObjectName(QString::fromUtf8("SizeSlider"));
    SizeSlider->setGeometry(QRect(40, 35, 51, 141));
    SizeSlider->setFocusPolicy(Qt::NoFocus);
    SizeSlider->setStyleSheet(QString::fromUtf8(kSliderStyleSheet));
    SizeSlider->setMinimum(10);
    SizeSlider->setMaximum(100);
    SizeSlider->setValue(20);
    SizeSlider->setOrientation(Qt::Vertical);
    SizeSlider->setTickPosition(QSlider::TicksBothSides);
    SizeSlider->setTickInterval(10);

    sizeLbl = new QLabel(SizeBox);
    sizeLbl->setObjectName(QString::fromUtf8("sizeLbl"));
    sizeLbl->setGeometry(QRect(100, 90, 47, 13));

    sizeMax = new QLabel(SizeBox);
    sizeMax->setObjectName(QString::fromUtf8("sizeMax"));
    sizeMax->setGeometry(QRect(10, 25, 40, 20));

    sizeMin = new QLabel(SizeBox);
    sizeMin->setObjectName(QString::fromUtf8("sizeMin"));
    sizeMin->setGeometry(QRect(15, 160, 40, 20));

    PopupLocationBox = new QGroupBox(PopupSettingsBox);
    PopupLocationBox->setObjectName(QString::fromUtf8("PopupLocationBox"));
    PopupLocationBox->setGeometry(QRect(11, 220, 141, 61));

    PopupLocationSelectMenu = new QComboBox(PopupLocationBox);
    PopupLocationSelectMenu->setObjectName(QString::fromUtf8("PopupLocationSelectMenu"));
    PopupLocationSelectMenu->setGeometry(QRect(10, 30, 111, 22));
    PopupLocationSelectMenu->setFocusPolicy(Qt::NoFocus);

    VisTimeBox = new QGroupBox(PopupSettingsBox);
    VisTimeBox->setObjectName(QString::fromUtf8("VisTimeBox"));
    VisTimeBox->setGeometry(QRect(170, 219, 141, 61));

    PopupTimeSpinBox = new QSpinBox(VisTimeBox);
    PopupTimeSpinBox->setObjectName(QString::fromUtf8("PopupTimeSpinBox"));
    PopupTimeSpinBox->setGeometry(QRect(40, 30, 42, 22));
    PopupTimeSpinBox->setFocusPolicy(Qt::NoFocus);
    PopupTimeSpinBox->setMinimum(1);
    PopupTimeSpinBox->setMaximum(120);
    PopupTimeSpinBox->setValue(3);

    label_2 = new QLabel(VisTimeBox);
    label_2->setObjectName(QString::fromUtf8("label_2"));
    label_2->setGeometry(QRect(90, 35, 47, 13));

    groupBox = new QGroupBox(PopupSettingsBox);
    groupBox->setObjectName(QString::fromUtf8("groupBox"));
    groupBox->setGeometry(QRect(10, 290, 301, 101));

    ImageSelectMenu = new QComboBox(groupBox);
    ImageSelectMenu->setObjectName(QString::fromUtf8("ImageSelectMenu"));
    // Wide enough for its longest entry in the embedded face (121 cut the
    // closing bracket of "Warning (yellow)").
    ImageSelectMenu->setGeometry(QRect(20, 50, 130, 22));
    ImageSelectMenu->setFocusPolicy(Qt::NoFocus);

    PopupPreviewLabel = new QLabel(groupBox);
    PopupPreviewLabel->setObjectName(QString::fromUtf8("PopupPreviewLabel"));
    PopupPreviewLabel->setGeometry(QRect(190, 25, 91, 71));
    setPictureOnShow(PopupPreviewLabel, ":/images/talvo.png");
    PopupPreviewLabel->setScaledContents(true);

    TestButton01 = new QPushButton(tab);
    TestButton01->setObjectName(QString::fromUtf8("TestButton01"));
    TestButton01->setGeometry(QRect(10, 290, 171, 31));
    TestButton01->setFocusPolicy(Qt::TabFocus);
    TestButton01->setAutoDefault(true);
    TestButton01->setToolTipDuration(-1);

    ApplyButton = new QPushButton(tab);
    ApplyButton->setObjectName(QString::fromUtf8("ApplyButton"));
    ApplyButton->setGeometry(QRect(10, 330, 171, 31));
    ApplyButton->setFocusPolicy(Qt::TabFocus);
    ApplyButton->setAutoDefault(true);

    logo = new QLabel(tab);
    logo->setObjectName(QString::fromUtf8("logo"));
    logo->setGeometry(QRect(40, 375, 120, 25));
    setPictureOnShow(logo, ":/images/bgfreelogo.png");
    logo->setScaledContents(true);

    logo_2 = new QLabel(tab);
    logo_2->setObjectName(QString::fromUtf8("logo_2"));
    logo_2->setGeometry(QRect(20, 20, 144, 30));
    setPictureOnShow(logo_2, ":/images/kestrinalone.png");
    logo_2->setScaledContents(true);

    logo_3 = new QLabel(tab);
    logo_3->setObjectName(QString::fromUtf8("logo_3"));
    logo_3->setGeometry(QRect(20, 50, 144, 21));
    setPictureOnShow(logo_3, ":/images/cc2.png");
    logo_3->setScaledContents(true);

    ControlTabs->addTab(tab, QString());
    tab_2 = new QWidget();
    tab_2->setObjectName(QString::fromUtf8("tab_2"));
    TriggerBox = new QGroupBox(tab_2);
    TriggerBox->setObjectName(QString::fromUtf8("TriggerBox"));
    TriggerBox->setGeometry(QRect(190, 10, 81, 401));

    label_3 = new QLabel(TriggerBox);
    label_3->setObjectName(QString::fromUtf8("label_3"));
    label_3->setGeometry(QRect(10, 30, 31, 31));
    label_3->setWordWrap(true);

    label_12 = new QLabel(TriggerBox);
    label_12->setObjectName(QString::fromUtf8("label_12"));
    label_12->setGeometry(QRect(10, 360, 31, 31));
    label_12->setWordWrap(true);

    TrigLevelSlider = new QSlider(TriggerBox);
    TrigLevelSlider->setObjectName(QString::fromUtf8("TrigLevelSlider"));
    TrigLevelSlider->setGeometry(QRect(25, 40, 51, 341));
    TrigLevelSlider->setFocusPolicy(Qt::NoFocus);
    TrigLevelSlider->setStyleSheet(QString::fromUtf8(kSliderStyleSheet));
    TrigLevelSlider->setMinimum(1);
    TrigLevelSlider->setMaximum(100);
    TrigLevelSlider->setValue(60);
    TrigLevelSlider->setOrientation(Qt::Vertical);
    TrigLevelSlider->setTickPosition(QSlider::TicksBothSides);
    TrigLevelSlider->setTickInterval(10);

    TimingBox = new QGroupBox(tab_2);
    TimingBox->setObjectName(QString::fromUtf8("TimingBox"));
    TimingBox->setGeometry(QRect(10, 10, 171, 61));

    label = new QLabel(TimingBox);
    label->setObjectName(QString::fromUtf8("label"));
    label->setGeometry(QRect(80, 35, 41, 16));

    HoldTimeSpinBox = new QSpinBox(TimingBox);
    HoldTimeSpinBox->setObjectName(QString::fromUtf8("HoldTimeSpinBox"));
    HoldTimeSpinBox->setGeometry(QRect(30, 30, 42, 22));
    HoldTimeSpinBox->setFocusPolicy(Qt::NoFocus);
    HoldTimeSpinBox->setMinimum(1);
    HoldTimeSpinBox->setMaximum(360);
    HoldTimeSpinBox->setValue(10);

    DefaultsButton = new QPushButton(tab_2);
    DefaultsButton->setObjectName(QString::fromUtf8("DefaultsButton"));
    DefaultsButton->setGeometry(QRect(10, 290, 171, 31));
    DefaultsButton->setFocusPolicy(Qt::TabFocus);
    DefaultsButton->setAutoDefault(true);

    USBoutraw = new QLCDNumber(tab_2);
    USBoutraw->setObjectName(QString::fromUtf8("USBoutraw"));
    USBoutraw->setGeometry(QRect(115, 80, 64, 23));
    USBoutraw->setSmallDecimalPoint(false);
    USBoutraw->setDigitCount(4);
    USBoutraw->setProperty("intValue", QVariant(0));

    label_4 = new QLabel(tab_2);
    label_4->setObjectName(QString::fromUtf8("label_4"));
    // Narrower than 101, so that neither caption runs into its readout's
    // frame (the readouts begin at x 115): both wrap onto two lines.
    label_4->setGeometry(QRect(20, 75, 91, 31));
    label_4->setWordWrap(true);

    customPlot = new LivePlot(tab_2);
    customPlot->setObjectName(QString::fromUtf8("customPlot"));
    customPlot->setGeometry(QRect(280, 10, 231, 391));

    PauseLabel = new QLabel(customPlot);
    PauseLabel->setObjectName(QString::fromUtf8("PauseLabel"));
    // Wide enough for its text in the embedded face (121 cut its last letter).
    PauseLabel->setGeometry(QRect(70, 0, 130, 16));

    label_13 = new QLabel(tab_2);
    label_13->setObjectName(QString::fromUtf8("label_13"));
    label_13->setGeometry(QRect(20, 115, 91, 31));
    label_13->setWordWrap(true);

    FilterOut = new QLCDNumber(tab_2);
    FilterOut->setObjectName(QString::fromUtf8("FilterOut"));
    FilterOut->setGeometry(QRect(115, 120, 64, 23));
    FilterOut->setSmallDecimalPoint(false);
    FilterOut->setDigitCount(4);
    FilterOut->setProperty("intValue", QVariant(0));

    ApplyButton_2 = new QPushButton(tab_2);
    ApplyButton_2->setObjectName(QString::fromUtf8("ApplyButton_2"));
    ApplyButton_2->setGeometry(QRect(10, 330, 171, 31));
    ApplyButton_2->setFocusPolicy(Qt::TabFocus);
    ApplyButton_2->setAutoDefault(true);

    label_14 = new QLabel(tab_2);
    label_14->setObjectName(QString::fromUtf8("label_14"));
    label_14->setGeometry(QRect(40, 375, 120, 25));
    setPictureOnShow(label_14, ":/images/bgfreelogo.png");
    label_14->setScaledContents(true);

    GainBox = new QGroupBox(tab_2);
    GainBox->setObjectName(QString::fromUtf8("GainBox"));
    GainBox->setGeometry(QRect(10, 160, 171, 111));

    label_17 = new QLabel(GainBox);
    label_17->setObjectName(QString::fromUtf8("label_17"));
    label_17->setGeometry(QRect(10, 85, 31, 20));

    SensitivityDial = new QDial(GainBox);
    SensitivityDial->setObjectName(QString::fromUtf8("SensitivityDial"));
    SensitivityDial->setGeometry(QRect(40, 20, 91, 91));
    SensitivityDial->setFocusPolicy(Qt::NoFocus);
    setStyleSheetOnShow(SensitivityDial, kDialStyleSheet);
    SensitivityDial->setMinimum(1);
    SensitivityDial->setMaximum(100);
    SensitivityDial->setValue(51);
    SensitivityDial->setWrapping(false);
    SensitivityDial->setNotchesVisible(true);

    label_18 = new QLabel(GainBox);
    label_18->setObjectName(QString::fromUtf8("label_18"));
    label_18->setGeometry(QRect(135, 85, 31, 20));

    ControlTabs->addTab(tab_2, QString());

    gridLayout->addWidget(ControlTabs, 0, 0, 1, 3);

    MainWindow->setCentralWidget(centralwidget);

    // Stacking: siblings stack in creation order, then these are raised.
    SizeBox->raise();
    VisTimeBox->raise();
    PopupLocationBox->raise();
    OpacityBox->raise();
    groupBox->raise();
    AlertStatus->raise();
    AlertIndicators->raise();
    TestButton01->raise();
    ApplyButton->raise();
    logo->raise();
    PopupSettingsBox->raise();
    logo_2->raise();
    logo_3->raise();
    SensitivityDial->raise();
    label_18->raise();
    label_17->raise();
    ControlTabs->raise();
    OkButton->raise();
    CancelButton->raise();
    EndProgramButton->raise();

    QWidget::setTabOrder(ControlTabs, TestButton01);
    QWidget::setTabOrder(TestButton01, ApplyButton);
    QWidget::setTabOrder(ApplyButton, DefaultsButton);
    QWidget::setTabOrder(DefaultsButton, ApplyButton_2);
    QWidget::setTabOrder(ApplyButton_2, OkButton);
    QWidget::setTabOrder(OkButton, CancelButton);
    QWidget::setTabOrder(CancelButton, EndProgramButton);

    retranslateUi(MainWindow);

    ControlTabs->setCurrentIndex(0);
    PopupLocationSelectMenu->setCurrentIndex(1);
    ImageSelectMenu->setCurrentIndex(0);
}

// Can be called again after a language change, since it only replaces texts and creates no
// widgets. It refills both combo boxes, however, which sets their selection back to entry 0 and
// signals the change, so a caller that repeats it has to save and restore the two indexes. A
// lookup uses the context "MainWindow" and the English text as its key; editing a text here
// detaches it from its existing translations.
void Ui_MainWindow::retranslateUi(QMainWindow *MainWindow)
{
    MainWindow->setWindowTitle(QCoreApplication::translate("MainWindow", "Talvo Kestrin Control Panel", nullptr));
    CancelButton->setText(QCoreApplication::translate("MainWindow", "Cancel", nullptr));
    EndProgramButton->setText(QCoreApplication::translate("MainWindow", "End Program", nullptr));
    OkButton->setText(QCoreApplication::translate("MainWindow", "OK", nullptr));
    AlertStatus->setTitle(QString());
    // The third argument is a disambiguation that belongs to the lookup key and is not displayed.
    // Changing it loses the translation just as changing the text would.
    ActiveBox->setText(QCoreApplication::translate("MainWindow", "Activate Kestrin", "test"));
    AlertIndicators->setTitle(QCoreApplication::translate("MainWindow", "Alert Indicators", nullptr));
    PopupBox->setText(QCoreApplication::translate("MainWindow", "Notification Popup", nullptr));
    SoundBox->setText(QCoreApplication::translate("MainWindow", "Play Sound", nullptr));
    WindowSwitchBox->setText(QCoreApplication::translate("MainWindow", "Window Switch", nullptr));
#if QT_CONFIG(tooltip)
    // Text that starts with an html tag is shown as rich text, which is what makes the line break
    // work.
    WindowSwitchBox->setToolTip(QCoreApplication::translate("MainWindow", "<html><head/><body><p>Boss Mode! <br> Minimizes all open windows and opens Explorer session.</p></body></html>", nullptr));
#endif
    PopupSettingsBox->setTitle(QCoreApplication::translate("MainWindow", "Notification Popup Settings", nullptr));
    OpacityBox->setTitle(QString());
    opaLbl->setText(QCoreApplication::translate("MainWindow", "Opacity", nullptr));
    // The percentages are plain text and not taken from the slider. They repeat its range of 10 to
    // 100, so a new range needs new labels here and in the size box.
    opaMax->setText(QCoreApplication::translate("MainWindow", "100%", nullptr));
    opaMin->setText(QCoreApplication::translate("MainWindow", "10%", nullptr));
    SizeBox->setTitle(QString());
    sizeLbl->setText(QCoreApplication::translate("MainWindow", "Size", nullptr));
    sizeMax->setText(QCoreApplication::translate("MainWindow", "100%", nullptr));
    sizeMin->setText(QCoreApplication::translate("MainWindow", "10%", nullptr));
    PopupLocationBox->setTitle(QCoreApplication::translate("MainWindow", "Screen Location", nullptr));
    PopupLocationSelectMenu->clear();
    // The position in this list is what gets stored as userPopupLocation, from 0 for "Bottom Left"
    // to 4 for "Top Right". Inserting or reordering entries would give stored numbers another
    // meaning; a new entry belongs at the end.
    PopupLocationSelectMenu->insertItems(0, QStringList()
        << QCoreApplication::translate("MainWindow", "Bottom Left", nullptr)
        << QCoreApplication::translate("MainWindow", "Bottom Right", nullptr)
        << QCoreApplication::translate("MainWindow", "Center", nullptr)
        << QCoreApplication::translate("MainWindow", "Top Left", nullptr)
        << QCoreApplication::translate("MainWindow", "Top Right", nullptr)
    );
    VisTimeBox->setTitle(QCoreApplication::translate("MainWindow", "Visible Time", nullptr));
    label_2->setText(QCoreApplication::translate("MainWindow", "sec", nullptr));
    groupBox->setTitle(QCoreApplication::translate("MainWindow", "Image Select", nullptr));
    ImageSelectMenu->clear();
    // Here too the index is the stored value: userPopupImage 3 stands for "Warning (yellow)".
    // Whatever turns the index into a picture must keep the same order.
    ImageSelectMenu->insertItems(0, QStringList()
        << QCoreApplication::translate("MainWindow", "Talvo Logo", nullptr)
        << QCoreApplication::translate("MainWindow", "All-seeing Eye", nullptr)
        << QCoreApplication::translate("MainWindow", "Warning (red)", nullptr)
        << QCoreApplication::translate("MainWindow", "Warning (yellow)", nullptr)
        << QCoreApplication::translate("MainWindow", "Red Alert!", nullptr)
    );
    PopupPreviewLabel->setText(QString());
    TestButton01->setText(QCoreApplication::translate("MainWindow", "Test Indicator", nullptr));
#if QT_CONFIG(tooltip)
    TestButton01->setToolTip(QString());
#endif
    ApplyButton->setText(QCoreApplication::translate("MainWindow", "Apply Changes", nullptr));
    logo->setText(QString());
    logo_2->setText(QString());
    logo_3->setText(QString());
    TriggerBox->setTitle(QCoreApplication::translate("MainWindow", "Trigger Level", nullptr));
    label_3->setText(QCoreApplication::translate("MainWindow", "Trip Less", nullptr));
    label_12->setText(QCoreApplication::translate("MainWindow", "Trip More", nullptr));
    TimingBox->setTitle(QCoreApplication::translate("MainWindow", "Alert Hold Time", nullptr));
    label->setText(QCoreApplication::translate("MainWindow", "sec", nullptr));
    DefaultsButton->setText(QCoreApplication::translate("MainWindow", "Restore Defaults", nullptr));
#if QT_CONFIG(tooltip)
    DefaultsButton->setToolTip(QCoreApplication::translate("MainWindow", "<html><head/><body><p>Changes have no effect until applied</p></body></html>", nullptr));
#endif
    label_4->setText(QCoreApplication::translate("MainWindow", "Raw Sensor Out", nullptr));
    PauseLabel->setText(QCoreApplication::translate("MainWindow", "paused - click to run", nullptr));
    label_13->setText(QCoreApplication::translate("MainWindow", "Filter Out + Gain", nullptr));
    ApplyButton_2->setText(QCoreApplication::translate("MainWindow", "Apply Changes", nullptr));
    label_14->setText(QString());
    GainBox->setTitle(QCoreApplication::translate("MainWindow", "Detection Range", nullptr));
    label_17->setText(QCoreApplication::translate("MainWindow", "Min", nullptr));
    label_18->setText(QCoreApplication::translate("MainWindow", "Max", nullptr));
    // The pages are looked up by pointer, so the titles stay right even if the tabs are added in
    // another order.
    ControlTabs->setTabText(ControlTabs->indexOf(tab), QCoreApplication::translate("MainWindow", "Settings", nullptr));
    ControlTabs->setTabText(ControlTabs->indexOf(tab_2), QCoreApplication::translate("MainWindow", "Advanced", nullptr));
}
