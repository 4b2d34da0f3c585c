#pragma once

// The command line of the commands that read a whole recording: sweep,
// suggest and plot.

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <string>
#include <vector>

#include "tuning.h"

struct TuningCommand
{
    explicit TuningCommand(const char *command) : command(command) {}

    // The recording and the options every such command takes
    // (--sensitivity, --trig-level, --hold-window) plus extra ones.
    bool parse(int argc, char **argv, const std::vector<QCommandLineOption> &extra);
    // --sensitivity and --trig-level as grid bounds, and --hit-window.
    bool parseGrid();
    bool load();
    std::vector<PairResult> sweep();
    // The exit code once the output is written.
    int finish();

    std::string command;
    QCommandLineParser parser;
    std::string path;
    TuningOptions options;
    Recording recording;
    int exitCode = 0;
};
