#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The popup's sizing and placement arithmetic, free of any widget.

// Width divided by height in single precision; 1 when either side is not
// positive (a picture that failed to load, or no screen), so that nothing
// downstream divides by zero.
float aspectRatio(int width, int height);

// The popup's size for a height of value percent of the free screen
// height. Every step is single precision, in exactly this order, and then
// truncated toward zero: the width can thereby come out one pixel below
// the exact product (2560 x 1400 at 12 % gives 167 x 168 for a square
// picture). A result that is not a finite, non-negative number becomes 0.
QSize popupSize(int screenWidth, int screenHeight, float imageAspect, float screenAspect, int value);

// Top left corner of a w x h popup placed in the free screen area:
// 0 bottom left, 1 bottom right, 2 centre, 3 top left, 4 top right; any
// other index as 1. Follows QRect's conventions (right = left + width - 1),
// so the centre rounds toward the top left.
QPoint popupTopLeft(const QRect &screenArea, int w, int h, int index);
