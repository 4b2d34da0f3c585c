#pragma once

class QCPItemLine;

// State of the live plot, kept once for the whole process (detect/plot.cpp).
struct PlotState {
    // Key of the newest point: one unit per sample, never reset.
    double sampleKey = 0;
    // False while paused: data, range and lines still move, nothing is drawn.
    bool plotRunning = true;
    // The edges of the trigger band; the plot owns them.
    QCPItemLine *upperTrigLine = nullptr;
    QCPItemLine *lowerTrigLine = nullptr;
    // Ticks since the last redraw; a value at or above the frame interval
    // makes the next tick on which the plot can be seen draw it.
    int ticksSinceDraw = 0;
};

const PlotState &currentPlotState();
