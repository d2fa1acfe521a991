// Sizes and placement of the main window: the display scale, the placement
// on the screen, and the resize that keeps the picture's aspect ratio.  Pure
// computations over the numbers the window reads from the system, so the
// window applies the result and tests check it without a display.
#pragma once

#include <vector>

namespace mainwindow {

// ---------------------------------------------------------------------------
// Display scale

// The scale kept: clamped to 0.1 … 1.0; a value that is not a number is 1.0.
float ClampScale(float scale);
// floor(base × scale) for each side.
void WindowViewSize(float scale, int baseWidth, int baseHeight, int& width, int& height);

// ---------------------------------------------------------------------------
// Placement

struct SLayoutRequest {
  bool useSaved = false;  // the saved rectangle, when its size is positive
  bool useGiven = false;  // the given size and position
  int givenWidth = 0, givenHeight = 0;
  int givenLeft = 0, givenTop = 0;
  bool useBaseView = false;  // the base view size, centred
};

struct SLayoutState {
  bool fullScreen = false;
  float scale = 1.0f;
  int clientWidth = 0, clientHeight = 0;  // current
  int renderWidth = 0, renderHeight = 0;
  int baseWidth = 1280, baseHeight = 720;
  int savedLeft = -1, savedTop = -1;
  int savedClientWidth = 0, savedClientHeight = 0;
  int frameWidth = 0, frameHeight = 0;  // window size minus client size in the current style
  int screenWidth = 0, screenHeight = 0;
};

enum ELayoutResult { kPlaced = 0, kPlacedAtBaseView = 1, kDoesNotFit = 2, kNoWindow = 3 };

struct SLayout {
  int result = kPlaced;
  int left = 0, top = 0;  // window rectangle
  int width = 0, height = 0;
  int clientWidth = 0, clientHeight = 0;
  bool topmost = false;  // full screen stays above other windows
};

// Where the window goes.  A given or saved rectangle counts as fitting even
// when it is larger than the screen; otherwise a window at scale 1.0 that
// does not fit is tried once more at the base view size, centred.
SLayout ComputeLayout(const SLayoutRequest& request, const SLayoutState& state);

// ---------------------------------------------------------------------------
// Aspect-keeping resize

struct SRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const SRect&) const = default;
};

// The edge or corner being dragged (the system's sizing codes).
enum ESizingEdge {
  kEdgeLeft = 1,
  kEdgeRight = 2,
  kEdgeTop = 3,
  kEdgeTopLeft = 4,
  kEdgeTopRight = 5,
  kEdgeBottom = 6,
  kEdgeBottomLeft = 7,
  kEdgeBottomRight = 8,
};

struct SSizingMetrics {
  int virtualLeft = 0, virtualTop = 0;  // the virtual screen's top-left
  int frameX = 0, frameY = 0;           // sizing frame, each side
  int caption = 0, menu = 0;            // caption and menu bar heights
  int maxTrackWidth = 0, maxTrackHeight = 0;
};

// Adjusts the dragged window rectangle so that its client area has the
// aspect ratio renderWidth : renderHeight (integer divisions throughout).
// False (rectangle untouched) when the render size is not positive.
bool KeepAspectOnSizing(SRect& rect, int edge, int renderWidth, int renderHeight, const SSizingMetrics& metrics);

// The same for a window system that reports only the new client size: the
// edge is inferred from which side changed (width only: the right edge;
// height only: the bottom edge; both: the bottom-right corner).
void KeepAspectOnResize(int oldWidth, int oldHeight, int& width, int& height, int renderWidth, int renderHeight,
                        int maxWidth, int maxHeight);

// ---------------------------------------------------------------------------
// A window off every screen

// A window rectangle that overlaps none of the screens (a display that was
// unplugged since it was saved) is moved, size kept, onto the screen nearest
// to it: as far as it fits, fully inside; a window larger than the screen
// keeps its top-left corner on the screen's.  True when it moved; a window
// on any screen, or no screen at all, stays.
bool MoveOntoNearestScreen(SRect& window, const std::vector<SRect>& screens);

}  // namespace mainwindow
