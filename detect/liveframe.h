#pragma once

class QWidget;

// The live view on "Advanced" (the two readouts and the plot) is put on the
// screen in frames of four poll ticks, 25 a second, and a last frame follows
// one frame after the last tick. A readout given a new value on a tick in
// between keeps the value (what it reports is the tick's own) but is not
// repainted before the next frame. Does nothing for a widget that cannot be
// seen. Defined in detect/plot.cpp, which keeps the frames.
void holdUntilFrame(QWidget *widget);
