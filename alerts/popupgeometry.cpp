#include "popupgeometry.h"

#include <cmath>
#include <limits>

namespace {

int truncated(float value)
{
    if (!std::isfinite(value) || value < 0.0f)
        return 0;
    if (value >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

int clampedToInt(qint64 value)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}

} // namespace

float aspectRatio(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 1.0f;
    return static_cast<float>(width) / static_cast<float>(height);
}

QSize popupSize(int screenWidth, int screenHeight, float imageAspect, float screenAspect, int value)
{
    const float s = static_cast<float>(value / 100.0);
    const float scaledWidth = static_cast<float>(screenWidth) * s;
    const float pictureWidth = scaledWidth * imageAspect;
    const float w = pictureWidth / screenAspect;
    const float h = static_cast<float>(screenHeight) * s;
    return QSize(truncated(w), truncated(h));
}

QPoint popupTopLeft(const QRect &screenArea, int w, int h, int index)
{
    // QRect's moves, in 64 bits: a popup as large as popupSize can make it
    // (up to the int limit) at an area away from the origin would overflow
    // QRect's own int arithmetic. The corner is then clamped to int.
    const qint64 left = screenArea.left();
    const qint64 top = screenArea.top();
    const qint64 right = left + screenArea.width() - 1;
    const qint64 bottom = top + screenArea.height() - 1;
    const qint64 width = w;
    const qint64 height = h;
    qint64 x;
    qint64 y;
    switch (index) {
    case 0:
        x = left;
        y = bottom - (height - 1);
        break;
    case 2:
        // QRect::center and QRect::moveCenter: toward the top left.
        x = (left + right) / 2 - (width - 1) / 2;
        y = (top + bottom) / 2 - (height - 1) / 2;
        break;
    case 3:
        x = left;
        y = top;
        break;
    case 4:
        x = right - (width - 1);
        y = top;
        break;
    case 1:
    default:
        x = right - (width - 1);
        y = bottom - (height - 1);
        break;
    }
    return QPoint(clampedToInt(x), clampedToInt(y));
}
