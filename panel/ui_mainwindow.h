#pragma once

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDial>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLCDNumber>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QWidget>

class QCustomPlot;

// The control panel's widget record: one pointer per widget, in creation
// order. The widgets belong to the main window through Qt's parent chain.
class Ui_MainWindow
{
public:
    QWidget *centralwidget;
    QGridLayout *gridLayout;
    QPushButton *CancelButton;
    QPushButton *EndProgramButton;
    QPushButton *OkButton;
    QTabWidget *ControlTabs;
    QWidget *tab;
    QGroupBox *AlertStatus;
    QCheckBox *ActiveBox;
    QGroupBox *AlertIndicators;
    QCheckBox *PopupBox;
    QCheckBox *SoundBox;
    QCheckBox *WindowSwitchBox;
    QGroupBox *PopupSettingsBox;
    QGroupBox *OpacityBox;
    QSlider *OpacitySlider;
    QLabel *opaLbl;
    QLabel *opaMax;
    QLabel *opaMin;
    QGroupBox *SizeBox;
    QSlider *SizeSlider;
    QLabel *sizeLbl;
    QLabel *sizeMax;
    QLabel *sizeMin;
    QGroupBox *PopupLocationBox;
    QComboBox *PopupLocationSelectMenu;
    QGroupBox *VisTimeBox;
    QSpinBox *PopupTimeSpinBox;
    QLabel *label_2;
    QGroupBox *groupBox;
    QComboBox *ImageSelectMenu;
    QLabel *PopupPreviewLabel;
    QPushButton *TestButton01;
    QPushButton *ApplyButton;
    QLabel *logo;
    QLabel *logo_2;
    QLabel *logo_3;
    QWidget *tab_2;
    QGroupBox *TriggerBox;
    QLabel *label_3;
    QLabel *label_12;
    QSlider *TrigLevelSlider;
    QGroupBox *TimingBox;
    QLabel *label;
    QSpinBox *HoldTimeSpinBox;
    QPushButton *DefaultsButton;
    QLCDNumber *USBoutraw;
    QLabel *label_4;
    QCustomPlot *customPlot;
    QLabel *PauseLabel;
    QLabel *label_13;
    QLCDNumber *FilterOut;
    QPushButton *ApplyButton_2;
    QLabel *label_14;
    QGroupBox *GainBox;
    QLabel *label_17;
    QDial *SensitivityDial;
    QLabel *label_18;

    // Builds the whole widget tree on the window, then runs retranslateUi.
    void setupUi(QMainWindow *MainWindow);
    // Sets the window title, every text, title and tool tip, the page titles
    // and the two combo-box lists.
    void retranslateUi(QMainWindow *MainWindow);
};

namespace Ui {
class MainWindow : public Ui_MainWindow {};
}

// The two fixed style-sheet texts of the panel.
extern const char *const kSliderStyleSheet;
extern const char *const kDialStyleSheet;
