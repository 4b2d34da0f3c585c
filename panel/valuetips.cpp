#include "valuetips.h"

#include <QAbstractSlider>
#include <QDial>
#include <QEvent>
#include <QKeyEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

#include "panel/ui_mainwindow.h"

ValueTip::ValueTip(QAbstractSlider *control, const QString &caption, const QString &suffix)
    : QObject(control)
    , control(control)
    , caption(caption)
    , suffix(suffix)
{
    setObjectName(control->objectName() + QStringLiteral("ValueTip"));
    control->setFocusPolicy(Qt::ClickFocus);
    control->setSingleStep(1);
    control->installEventFilter(this);
    // A value set by the program while the control is neither hovered, dragged nor focused raises
    // no tip.
    connect(control, &QAbstractSlider::valueChanged, this, [this]() {
        if (hovered || this->control->isSliderDown() || this->control->hasFocus())
            show();
    });
    connect(control, &QAbstractSlider::sliderPressed, this, &ValueTip::show);
    // A Leave during a drag keeps the tip up, so the release has to take it down when the pointer
    // is outside.
    connect(control, &QAbstractSlider::sliderReleased, this, [this]() {
        if (!hovered)
            hide();
    });
}

QString ValueTip::text() const
{
    return caption + QStringLiteral(": ") + QString::number(control->value()) + suffix;
}

bool ValueTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != control)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        hovered = true;
        show();
        break;
    case QEvent::Leave:
        hovered = false;
        if (!control->isSliderDown())
            hide();
        break;
    case QEvent::ToolTip:
        show();
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Left && key != Qt::Key_Right)
            break;
        // A change moves the keyboard to an Apply button; the next step
        // should still reach the control.
        static_cast<QObject *>(control)->event(event);
        control->setFocus(Qt::OtherFocusReason);
        show();
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A click that moved the control sent the keyboard to an Apply
        // button with the change; the click gives it back, so the arrow
        // keys reach the control from the first click on.
        if (control->focusPolicy() & Qt::ClickFocus) {
            static_cast<QObject *>(control)->event(event);
            control->setFocus(Qt::MouseFocusReason);
            return true;
        }
        break;
    case QEvent::FocusOut:
        if (!hovered && !control->isSliderDown())
            hide();
        break;
    default:
        break;
    }
    return false;
}

void ValueTip::show()
{
    // Beside the handle of a slider; above a dial.
    QRect anchor = control->rect();
    if (auto *slider = qobject_cast<QSlider *>(control)) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.singleStep = slider->singleStep();
        option.pageStep = slider->pageStep();
        // A vertical slider has its maximum at the top unless its appearance is inverted. Without
        // this flag the style would place the handle rectangle, and so the tip, at the opposite
        // end.
        option.upsideDown = slider->orientation() == Qt::Vertical ? !slider->invertedAppearance()
                                                                   : slider->invertedAppearance();
        option.subControls = QStyle::SC_SliderHandle;
        anchor = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    }
    const QPoint at = control->mapToGlobal(QPoint(anchor.right() + 4, anchor.top()));
    QToolTip::showText(at, text(), control);
}

void ValueTip::hide()
{
    QToolTip::hideText();
}

// Call once per window, after setupUi has created the controls; a second call would put another
// filter on each.
void installValueTips(Ui_MainWindow &ui)
{
    new ValueTip(ui.SensitivityDial, QStringLiteral("Detection Range"));
    new ValueTip(ui.TrigLevelSlider, QStringLiteral("Trigger Level"));
    new ValueTip(ui.OpacitySlider, QStringLiteral("Opacity"), QStringLiteral("%"));
    new ValueTip(ui.SizeSlider, QStringLiteral("Size"), QStringLiteral("%"));
}
