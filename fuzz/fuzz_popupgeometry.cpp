// Popup sizing and placement with any free area (empty, one pixel, huge,
// negative, off the origin) and any picture size (zero, one, huge), at any
// size percentage and location index.
//
// Checked: no undefined arithmetic (the sanitizers watch); sizes are never
// negative; for a sane screen and picture the height is the percentage of
// the free height and the popup lies inside the free area at every
// location; the centre rounds toward the top left.

#include <QRect>

#include <climits>
#include <cmath>

#include "alerts/popupgeometry.h"
#include "fuzzsupport.h"

namespace {

bool sane(int v, int low, int high) { return v >= low && v <= high; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    // Any free area that a QRect can hold (its own arithmetic, right =
    // left + width - 1, stays within int): corners within +-2^29, sides
    // within +-2^30.
    const int left = in.edgy32() / 4;
    const int top = in.edgy32() / 4;
    const int width = in.edgy32() / 2;
    const int height = in.edgy32() / 2;
    const int pictureWidth = in.edgy32();
    const int pictureHeight = in.edgy32();
    const int value = in.edgy32();
    const int index = in.edgy32();

    const float imageAspect = aspectRatio(pictureWidth, pictureHeight);
    const float screenAspect = aspectRatio(width, height);
    FUZZ_CHECK(std::isfinite(imageAspect) && imageAspect > 0.0f);
    FUZZ_CHECK(std::isfinite(screenAspect) && screenAspect > 0.0f);

    const QSize popup = popupSize(width, height, imageAspect, screenAspect, value);
    FUZZ_CHECK(popup.width() >= 0 && popup.height() >= 0);

    const bool saneScreen = sane(left, -20000, 20000) && sane(top, -20000, 20000) && sane(width, 1, 20000)
                            && sane(height, 1, 20000);
    const bool sanePicture = sane(pictureWidth, 1, 20000) && sane(pictureHeight, 1, 20000);
    if (saneScreen && sanePicture && sane(value, 0, 100)) {
        const float s = static_cast<float>(value / 100.0);
        FUZZ_CHECK(popup.height() == static_cast<int>(static_cast<float>(height) * s));
        FUZZ_CHECK(popup.height() <= height);
    }

    // Placement of the computed popup, and of one of any size.
    const int otherWidth = in.edgy32();
    const int otherHeight = in.edgy32();
    const QSize sizes[] = {popup, QSize(otherWidth, otherHeight)};
    for (const QSize &s : sizes) {
        if (!saneScreen || !sane(s.width(), 0, 40000) || !sane(s.height(), 0, 40000))
            continue;
        const QRect area(left, top, width, height);
        const QPoint at = popupTopLeft(area, s.width(), s.height(), index);
        // The centre is exact to QRect's rounding only: left of or above
        // the origin its halving truncates toward zero, one pixel down or
        // right, so a popup as large as the area can stick out by one pixel.
        const bool centred = index == 2;
        if (!centred && s.width() <= width && s.height() <= height && s.width() > 0 && s.height() > 0) {
            const QRect placed(at, s);
            FUZZ_CHECK(area.contains(placed));
        }
        if (centred) {
            // QRect's centre, then half the popup toward the top left.
            FUZZ_CHECK(at.x() == area.center().x() - (s.width() - 1) / 2);
            FUZZ_CHECK(at.y() == area.center().y() - (s.height() - 1) / 2);
        }
    }

    // Whatever the free area and the computed size, placing never traps.
    popupTopLeft(QRect(left, top, width, height), popup.width(), popup.height(), index);
    return 0;
}
