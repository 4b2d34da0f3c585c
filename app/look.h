#pragma once

// Sets the Fusion style, the dark palette and the 12-pixel application font.
void applyLook();
