#pragma once

#include <QByteArray>
#include <QVector>

// The alert chime: a two-tone doorbell "ding-dong", mono, 16-bit PCM.
namespace chime {

constexpr int sampleRate = 22050;
constexpr int frameCount = 14994;  // 0.68 s

QVector<qint16> doorbellSamples();

// A complete RIFF/WAVE file (44-byte header, then the samples).
QByteArray wavFile(const QVector<qint16> &samples, int rate);

}  // namespace chime
