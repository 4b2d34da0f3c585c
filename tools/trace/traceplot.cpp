// The plot command: a replay drawn as a picture, without a display.

#include <QApplication>
#include <QSvgGenerator>

#include <qcustomplot.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>

#include <fcntl.h>

#include "commandline.h"
#include "trace.h"
#include "tuningoptions.h"

namespace {

// The band's fill; the picture test looks for it.
const QColor BandFill(255, 140, 0, 70);

// One value's line through the recording, a column of ticks at a time: a
// column gives the lowest and the highest value in it (in the order they
// came), one without any a gap. With one tick a column that is every value.
class Envelope
{
public:
    explicit Envelope(long ticksPerColumn) : ticksPerColumn(ticksPerColumn) {}

    void add(long tick, double time, double value)
    {
        const long column = (tick - 1) / ticksPerColumn;
        if (column != current) {
            flush();
            current = column;
            start = time;
        }
        if (qIsNaN(value)) {
            gap = true;
        } else if (!any) {
            any = true;
            lowTime = highTime = time;
            low = high = value;
        } else if (value < low) {
            lowTime = time;
            low = value;
        } else if (value > high) {
            highTime = time;
            high = value;
        }
    }

    void flush()
    {
        if (any) {
            const bool lowFirst = lowTime <= highTime;
            append(lowFirst ? lowTime : highTime, lowFirst ? low : high);
            if (lowTime != highTime)
                append(lowFirst ? highTime : lowTime, lowFirst ? high : low);
        } else if (gap) {
            append(start, qQNaN());
        }
        any = gap = false;
    }

    QVector<double> time, value;

private:
    void append(double t, double v)
    {
        time << t;
        value << v;
    }

    const long ticksPerColumn;
    long current = -1;
    double start = 0;
    bool any = false, gap = false;
    double lowTime = 0, low = 0, highTime = 0, high = 0;
};

// The times of events (alerts, marks), one a column once a column holds
// more than a tick.
class Events
{
public:
    explicit Events(long ticksPerColumn) : ticksPerColumn(ticksPerColumn) {}

    void add(long tick, double time)
    {
        const long column = (tick - 1) / ticksPerColumn;
        if (ticksPerColumn == 1 || column != last)
            times << time;
        last = column;
    }

    QVector<double> times;

private:
    const long ticksPerColumn;
    long last = -1;
};

struct Series
{
    explicit Series(long ticksPerColumn)
        : raw(ticksPerColumn), filtered(ticksPerColumn), output(ticksPerColumn), low(ticksPerColumn),
          high(ticksPerColumn), alerts(ticksPerColumn), marks(ticksPerColumn)
    {
    }

    void flush()
    {
        for (Envelope *e : {&raw, &filtered, &output, &low, &high})
            e->flush();
    }

    Envelope raw, filtered, output, low, high;
    Events alerts, marks;
};

QCPGraph *addGraph(QCustomPlot &plot, const QString &name, const Envelope &line, const QPen &pen)
{
    QCPGraph *graph = plot.addGraph();
    graph->setName(name);
    graph->setPen(pen);
    graph->setData(line.time, line.value, true);
    return graph;
}

// Vertical lines at the given times, with one legend entry for them all.
void addLines(QCustomPlot &plot, const QString &name, const QVector<double> &times, const QPen &pen)
{
    // A straight line item runs on without end through its two points, so equal x and any two
    // different y values give a full-height vertical. The plot owns the items.
    for (double t : times) {
        auto *line = new QCPItemStraightLine(&plot);
        line->setPen(pen);
        line->point1->setCoords(t, 0);
        line->point2->setCoords(t, 1);
    }
    // Items have no legend entry of their own, so a graph without data supplies it. It is added
    // even when there are no times.
    QCPGraph *entry = plot.addGraph();
    entry->setName(name);
    entry->setPen(pen);
}

// Takes "1200x600"; "1200" and "800x600x2" fail on the number of parts. Width and height are
// written only once both numbers are good, so a refused text leaves the defaults alone.
bool parseSize(const QString &text, int &width, int &height)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    long w = 0, h = 0;
    if (parts.size() != 2 || !parseInt(parts[0].toStdString(), 100, 10000, w)
        || !parseInt(parts[1].toStdString(), 100, 10000, h))
        return false;
    width = int(w);
    height = int(h);
    return true;
}

} // namespace

int runPlot(int argc, char **argv)
{
    TuningCommand c("plot");
    if (!c.parse(argc, argv, {{"out", "", "PICTURE"}, {"size", "", "WxH"}, {"alerts", "", "on|off"}}))
        return c.exitCode;
    const CommandArguments arguments(argc, argv);
    ReplaySettings settings;
    std::string error;
    if (!readReplaySettings(c.parser, arguments, settings, error))
        return usageError(error);
    const QString out = c.parser.value("out");
    // The name as given, byte for byte: a QString need not hold it.
    const std::string outPath = arguments.bytes(out);
    const bool svg = out.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    if (!svg && !out.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return usageError("plot needs --out PICTURE.png or PICTURE.svg");
    int width = 1200, height = 600;
    if (c.parser.isSet("size") && !parseSize(c.parser.value("size"), width, height))
        return usageError("--size takes WIDTHxHEIGHT, each 100..10000, got '" + c.parser.value("size").toStdString()
                          + "'");

    // Read twice: the count of ticks first, so that a long recording is
    // kept as an envelope, a column of ticks to each pixel column.
    std::ifstream in(c.path);
    if (!in) {
        std::fprintf(stderr, "kestrin-trace: cannot read '%s': %s\n", c.path.c_str(), std::strerror(errno));
        return ExitUsage;
    }
    long ticks = 0;
    if (!readLines(in, c.path, [&](const simscript::Line &line) {
            ticks += line.isSlot();
            return true;
        }, error)) {
        std::fprintf(stderr, "kestrin-trace: %s; nothing drawn\n", error.c_str());
        return ExitUsage;
    }
    in.clear();
    in.seekg(0);
    const long ticksPerColumn = ticks > 2L * width ? (ticks + width - 1) / width : 1;
    Replayer replayer(settings);
    Series s(ticksPerColumn);
    const bool read = readLines(in, c.path, [&](const simscript::Line &line) {
        if (line.kind == simscript::Line::Mark) {
            replayer.mark();
            return true;
        }
        const ReplayTick t = replayer.step(line);
        const double time = t.tick / 100.0;
        const double gap = qQNaN();
        s.raw.add(t.tick, time, t.sample ? double(t.raw) : gap);
        s.filtered.add(t.tick, time, t.sample ? double(t.filtered) : gap);
        // The output as the detector measures it: signed.
        s.output.add(t.tick, time, t.sample ? double(std::int32_t(t.output)) : gap);
        s.low.add(t.tick, time, double(t.baseline) - t.threshold);
        s.high.add(t.tick, time, double(t.baseline) + t.threshold);
        if (t.alert)
            s.alerts.add(t.tick, time);
        for (int i = 0; i < t.marks; ++i)
            s.marks.add(t.tick, time);
        return true;
    }, error);
    s.flush();
    if (!read) {
        // The file changed between the readings.
        std::fprintf(stderr, "kestrin-trace: %s; nothing drawn\n", error.c_str());
        return ExitUsage;
    }

    // Never a window: the offscreen platform serves wherever there is no
    // display, and where there is one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QCustomPlot plot;
    plot.setNoAntialiasingOnDrag(true);
    QCPGraph *low = addGraph(plot, QStringLiteral("threshold band"), s.low, QPen(QColor(230, 120, 0)));
    QCPGraph *high = addGraph(plot, QString(), s.high, QPen(QColor(230, 120, 0)));
    high->setBrush(BandFill);
    high->setChannelFillGraph(low);
    plot.legend->removeItem(plot.legend->itemCount() - 1);
    addGraph(plot, QStringLiteral("raw"), s.raw, QPen(QColor(150, 150, 150)));
    addGraph(plot, QStringLiteral("filtered"), s.filtered, QPen(QColor(30, 90, 200), 1.5));
    addGraph(plot, QStringLiteral("output"), s.output, QPen(QColor(0, 130, 60), 1.5));
    plot.rescaleAxes();
    // From the first tick to the last, as drawn point by point; a column's
    // envelope may end before its last tick.
    if (ticks > 1)
        plot.xAxis->setRange(0.01, ticks / 100.0);
    addLines(plot, QStringLiteral("alert"), s.alerts.times, QPen(QColor(210, 0, 0), 2));
    addLines(plot, QStringLiteral("mark"), s.marks.times, QPen(QColor(130, 0, 170), 2, Qt::DashLine));
    plot.yAxis->scaleRange(1.1, plot.yAxis->range().center());
    plot.xAxis->setLabel(QStringLiteral("time (s)"));
    plot.yAxis->setLabel(QStringLiteral("sensor value"));
    plot.plotLayout()->insertRow(0);
    plot.plotLayout()->addElement(
        0, 0, new QCPTextElement(&plot, QStringLiteral("%1: sensitivity %2, trigger level %3")
                                            .arg(QString::fromStdString(c.path).section(QLatin1Char('/'), -1))
                                            .arg(settings.sensitivity)
                                            .arg(settings.trigLevel)));
    plot.legend->setVisible(true);
    // In a row of its own under the axes, where it hides nothing.
    plot.axisRect()->insetLayout()->take(plot.legend);
    plot.axisRect()->insetLayout()->simplify();
    plot.plotLayout()->addElement(2, 0, plot.legend);
    plot.legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    plot.legend->setWrap(6);
    plot.legend->setBorderPen(Qt::NoPen);
    plot.plotLayout()->setRowStretchFactor(2, 0.001);

    // Opened by its bytes, written through Qt as a device.
    const int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    QFile file;
    bool saved = fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    const int openError = errno;
    if (saved && svg) {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(QSize(width, height));
        generator.setViewBox(QRect(0, 0, width, height));
        QCPPainter painter;
        saved = painter.begin(&generator);
        if (saved) {
            plot.toPainter(&painter, width, height);
            saved = painter.end();
        }
    } else if (saved) {
        QImage image = plot.toPixmap(width, height).toImage();
        // 96 dots per inch, as the picture is drawn.
        image.setDotsPerMeterX(int(96 / 0.0254));
        image.setDotsPerMeterY(int(96 / 0.0254));
        saved = !image.isNull() && image.save(&file, "PNG");
    }
    if (saved) {
        // A failed write shows in the error, which a later close clears.
        saved = file.flush() && file.error() == QFileDevice::NoError;
    }
    const std::string reason = fd < 0                                ? std::strerror(openError)
                               : file.error() != QFileDevice::NoError ? file.errorString().toLocal8Bit().toStdString()
                                                                       : std::string();
    file.close();
    saved = saved && file.error() == QFileDevice::NoError;
    if (!saved) {
        std::fprintf(stderr, "kestrin-trace: cannot write '%s'%s%s\n", outPath.c_str(), reason.empty() ? "" : ": ",
                     reason.c_str());
        return ExitFailure;
    }
    std::fprintf(stderr, "ticks: %ld, alerts: %ld, marks: %ld; drawn to %s\n", replayer.summary.ticks,
                 replayer.summary.alerts, replayer.summary.marks, outPath.c_str());
    return ExitOk;
}
