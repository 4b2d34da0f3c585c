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
    QRect r(0, 0, w, h);
    switch (index) {
    case 0:
        r.moveBottomLeft(screenArea.bottomLeft());
        break;
    case 2:
        r.moveCenter(screenArea.center());
        break;
    case 3:
        r.moveTopLeft(screenArea.topLeft());
        break;
    case 4:
        r.moveTopRight(screenArea.topRight());
        break;
    case 1:
    default:
        r.moveBottomRight(screenArea.bottomRight());
        break;
    }
    return r.topLeft();
}
