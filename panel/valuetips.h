#pragma once

// The value of a slider or dial in a tool tip beside its handle while it
// is hovered or dragged, following the value, so that a number found with
// the trace tool can be set exactly. A click gives the control the
// keyboard (it stays out of the Tab chain), also the click that moved it,
// and the arrow keys then move it by one step at a time.

#include <QObject>
#include <QString>

class QAbstractSlider;
class Ui_MainWindow;

class ValueTip : public QObject
{
    Q_OBJECT

public:
    // The tip's text is "<caption>: <value><suffix>". The tip belongs to
    // the control.
    ValueTip(QAbstractSlider *control, const QString &caption, const QString &suffix = QString());

    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show();
    void hide();

    QAbstractSlider *control;
    QString caption;
    QString suffix;
    bool hovered = false;
};

// Tips on SensitivityDial, TrigLevelSlider, OpacitySlider and SizeSlider.
void installValueTips(Ui_MainWindow &ui);
