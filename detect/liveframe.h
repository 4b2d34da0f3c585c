#pragma once

#include <QtGlobal>

class QLabel;
class QLCDNumber;
class QWidget;
class Ui_MainWindow;
enum class GuardState;

// The live view on "Advanced" (the two readouts and the plot) is put on the
// screen in frames of four poll ticks, 25 a second, and a last frame follows
// one frame after the last tick. A readout given a new value on a tick in
// between keeps the value (what it reports is the tick's own) but is not
// repainted before the next frame. Does nothing for a widget that cannot be
// seen. Defined in detect/plot.cpp, which keeps the frames.
void holdUntilFrame(QWidget *widget);

// While the live view cannot be seen (window hidden or minimised, the other
// page in front), ticks change none of its widgets: the readouts' newest
// values and the points of the newest window are kept aside and put in
// place when the view is shown or on the first tick on which it can be
// seen; the readouts and the plot then hold what every tick put in place
// would have left. holdReadouts keeps the values and returns true when the
// view cannot be seen; showHeldTicks puts what was kept in place, whether
// or not the view can be seen, and returns whether there was anything.
bool holdReadouts(uint raw, uint output);
bool showHeldTicks(Ui_MainWindow &ui);

// A readout, or the caption beside it, keeps the drawings of what it has
// shown and paints them again from there (detect/readout.cpp).
void keepDrawings(QLCDNumber *readout);
void keepDrawings(QLabel *caption);

// While no sensor reports, the readouts show 9999 (no sample); their tool
// tips say why (detect/readout.cpp).
void showReadoutSensorState(Ui_MainWindow &ui, GuardState state);
