#include "chime.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace chime {

namespace {

constexpr double pi = 3.14159265358979323846;

// One strike of a tone bar: the fundamental and its overtones, each decaying
// exponentially (the higher ones faster, as on a struck metal bar).
struct Strike
{
    double start;  // seconds
    double frequency;
    double decay;  // time constant of the fundamental, seconds
};

struct Partial
{
    double ratio;
    double amplitude;
    double decayFactor;
};

const Strike strikes[] = {
    {0.000, 659.26, 0.24},  // ding: E5
    {0.250, 523.25, 0.32},  // dong: C5
};

const Partial partials[] = {
    {1.00, 1.00, 1.00},
    {2.00, 0.32, 0.55},
    {3.00, 0.12, 0.35},
    {4.16, 0.06, 0.25},
};

constexpr double attack = 0.004;    // raised-cosine onset of each strike
constexpr double fadeOut = 0.040;   // closing fade so the last frame is silent
constexpr double peakLevel = 0.85;  // of full scale

double strikeValue(const Strike &s, double t)
{
    const double dt = t - s.start;
    if (dt < 0)
        return 0;
    const double onset = dt < attack ? 0.5 - 0.5 * std::cos(pi * dt / attack) : 1.0;
    double v = 0;
    for (const Partial &p : partials)
        v += p.amplitude * std::exp(-dt / (s.decay * p.decayFactor))
             * std::sin(2 * pi * s.frequency * p.ratio * dt);
    return onset * v;
}

}  // namespace

QVector<qint16> doorbellSamples()
{
    QVector<double> mix(frameCount);
    const double duration = double(frameCount) / sampleRate;
    for (int i = 0; i < frameCount; ++i) {
        const double t = double(i) / sampleRate;
        double v = 0;
        for (const Strike &s : strikes)
            v += strikeValue(s, t);
        const double left = duration - t - 1.0 / sampleRate;  // 0 on the last frame
        if (left < fadeOut)
            v *= 0.5 - 0.5 * std::cos(pi * std::max(left, 0.0) / fadeOut);
        mix[i] = v;
    }

    double peak = 0;
    for (double v : mix)
        peak = std::max(peak, std::abs(v));
    const double gain = peak > 0 ? peakLevel * 32767.0 / peak : 0;

    QVector<qint16> samples(frameCount);
    for (int i = 0; i < frameCount; ++i)
        samples[i] = qint16(std::lround(mix[i] * gain));
    return samples;
}

QByteArray wavFile(const QVector<qint16> &samples, int rate)
{
    const quint16 channels = 1;
    const quint16 bits = 16;
    const quint16 blockAlign = channels * bits / 8;
    const quint32 dataSize = quint32(samples.size()) * blockAlign;

    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("RIFF", 4);
    s << quint32(36 + dataSize);
    s.writeRawData("WAVE", 4);
    s.writeRawData("fmt ", 4);
    s << quint32(16) << quint16(1) << channels << quint32(rate)
      << quint32(rate * blockAlign) << blockAlign << bits;
    s.writeRawData("data", 4);
    s << dataSize;
    for (qint16 v : samples)
        s << v;
    return out;
}

}  // namespace chime
