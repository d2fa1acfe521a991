// Sizes and placement of the main window.
#include "system/mainwindow/windowsettinglayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mainwindow {

// The not-a-number test comes first because every comparison with NaN is false, so a NaN would
// otherwise pass both bounds and be returned unchanged.
float ClampScale(float scale) {
  if (std::isnan(scale))
    return 1.0f;
  if (scale < 0.1f)
    return 0.1f;
  if (scale > 1.0f)
    return 1.0f;
  return scale;
}

void WindowViewSize(float scale, int baseWidth, int baseHeight, int& width, int& height) {
  // Each side is computed in double and floored, so 1280×720 at scale 0.5 gives 640×360 and at 0.1
  // gives 128×72.
  width = static_cast<int>(std::floor(static_cast<double>(baseWidth) * scale));
  height = static_cast<int>(std::floor(static_cast<double>(baseHeight) * scale));
}

// ---------------------------------------------------------------------------
// Placement

SLayout ComputeLayout(const SLayoutRequest& request, const SLayoutState& state) {
  // The saved rectangle counts only with both saved client sides positive, so a record never saved
  // (sizes 0) falls through to the base view or the render size.
  const bool useSaved = request.useSaved && state.savedClientWidth > 0 && state.savedClientHeight > 0;

  // The client size is chosen in this order: the current size in full screen, then the given size,
  // then the saved size, then the base view; with none of these it stays the render size.
  int clientWidth = state.renderWidth, clientHeight = state.renderHeight;
  if (state.fullScreen) {
    clientWidth = state.clientWidth, clientHeight = state.clientHeight;
  } else if (request.useGiven) {
    clientWidth = request.givenWidth, clientHeight = request.givenHeight;
  } else if (useSaved) {
    clientWidth = state.savedClientWidth, clientHeight = state.savedClientHeight;
  } else if (request.useBaseView) {
    clientWidth = state.baseWidth, clientHeight = state.baseHeight;
  }

  SLayout layout;
  layout.clientWidth = clientWidth;
  layout.clientHeight = clientHeight;
  layout.width = clientWidth + state.frameWidth;
  layout.height = clientHeight + state.frameHeight;
  if (state.fullScreen) {
    layout.left = layout.top = 0;
  } else if (request.useGiven) {
    layout.left = request.givenLeft, layout.top = request.givenTop;
  } else if (useSaved) {
    layout.left = state.savedLeft, layout.top = state.savedTop;
  } else {
    // Centred on the screen: a 1296×759 window on 1920×1080 gives left 312 and top 160. A window
    // larger than the screen gets negative values; only the top is raised to 0 below, and a
    // negative left stays.
    layout.left = (state.screenWidth - layout.width) / 2;
    layout.top = (state.screenHeight - layout.height) / 2;
  }
  if (layout.top < 0)
    layout.top = 0;
  layout.topmost = state.fullScreen;

  const bool fits = layout.width <= state.screenWidth && layout.height <= state.screenHeight;
  // Only a computed, centred window must fit; a given or saved one is placed as asked even when
  // larger than the screen.
  const bool mustFit = !request.useGiven && !useSaved && !state.fullScreen;
  // The retry request carries only useBaseView, so it takes the base-view branch, and the
  // !request.useBaseView test stops a second retry. With render 2560×1440 on a 1920×1080 screen,
  // the retry places 1280×720 centred. If that still does not fit, the retry answers kDoesNotFit.
  if (mustFit && !fits && state.scale == 1.0f && !request.useBaseView &&
      (state.baseWidth != 0 || state.baseHeight != 0)) {
    SLayoutRequest retry;
    retry.useBaseView = true;
    return ComputeLayout(retry, state);
  }
  if (mustFit && !fits)
    layout.result = kDoesNotFit;
  else
    layout.result = request.useBaseView ? kPlacedAtBaseView : kPlaced;
  return layout;
}

// ---------------------------------------------------------------------------
// Aspect-keeping resize

namespace {

// Works through a reference to the caller's rectangle, so every setter changes it in place.
struct SSizing {
  SRect& r;
  int W, H;  // render size
  const SSizingMetrics& m;

  int ExtraWidth() const { return 2 * m.frameX; }
  // Frame on both sides, plus caption and menu above the client area; the client sides are the
  // rectangle minus these extras.
  int ExtraHeight() const { return 2 * m.frameY + m.caption + m.menu; }
  int ClientWidth() const { return r.right - r.left - ExtraWidth(); }
  int ClientHeight() const { return r.bottom - r.top - ExtraHeight(); }

  // With moveTop the bottom edge stays and the top moves; otherwise the top stays.
  void SetHeight(int height, bool moveTop) {
    if (moveTop)
      r.top = r.bottom - height;
    else
      r.bottom = r.top + height;
  }
  void SetWidth(int width, bool moveLeft) {
    if (moveLeft)
      r.left = r.right - width;
    else
      r.right = r.left + width;
  }

  // The client height follows the width.
  void HeightFromWidth(bool moveTop, bool draggingLeft) {
    // Integer division truncates: at render 1280×720 a client width of 800 gives a client height
    // of 800*720/1280 = 450. Above a positive maxTrackHeight, the height is capped and the width
    // is derived back from it. The left edge gives way when the left side is dragged.
    int height = ClientWidth() * H / W + ExtraHeight();
    if (m.maxTrackHeight > 0 && height > m.maxTrackHeight) {
      height = m.maxTrackHeight;
      SetWidth((height - ExtraHeight()) * W / H + ExtraWidth(), draggingLeft);
    }
    SetHeight(height, moveTop);
  }

  // The client width follows the height.
  void WidthFromHeight(bool moveLeft, bool draggingTop) {
    // The mirror of HeightFromWidth: the width follows the client height, capped by a positive
    // maxTrackWidth with the height derived back.
    int width = W * ClientHeight() / H + ExtraWidth();
    if (m.maxTrackWidth > 0 && width > m.maxTrackWidth) {
      width = m.maxTrackWidth;
      SetHeight((width - ExtraWidth()) * H / W + ExtraHeight(), draggingTop);
    }
    SetWidth(width, moveLeft);
  }

  // Shifts the whole rectangle down, keeping its size, so its top is not above the virtual screen.
  void TopOntoScreen() {
    if (r.top < m.virtualTop) {
      const int shift = m.virtualTop - r.top;
      r.top += shift, r.bottom += shift;
    }
  }
  void LeftOntoScreen() {
    if (r.left < m.virtualLeft) {
      const int shift = m.virtualLeft - r.left;
      r.left += shift, r.right += shift;
    }
  }
  // True when the width asks for at least the current client height. At 1280:720, an 800×400
  // client gives 450 ≥ 400, so the width leads.
  bool WidthLeads() const { return ClientWidth() * H / W >= ClientHeight(); }
};

}  // namespace

bool KeepAspectOnSizing(SRect& rect, int edge, int renderWidth, int renderHeight, const SSizingMetrics& metrics) {
  // A render side below 1 is refused before W or H is used as a divisor.
  if (renderWidth < 1 || renderHeight < 1)
    return false;
  SSizing s{rect, renderWidth, renderHeight, metrics};
  s.TopOntoScreen();
  s.LeftOntoScreen();
  // Side edges grow the other axis away from the origin (bottom or right). The dragged flag
  // decides which edge yields when a track limit caps the result.
  switch (edge) {
    case kEdgeLeft:
      s.HeightFromWidth(false, true);
      break;
    case kEdgeRight:
      s.HeightFromWidth(false, false);
      break;
    case kEdgeTop:
      s.WidthFromHeight(false, true);
      break;
    case kEdgeBottom:
      s.WidthFromHeight(false, false);
      break;
    // Corners follow whichever axis leads and move the edge at the dragged corner, so the opposite
    // corner stays. Where the top or left edge moved, the rectangle is pushed back onto the
    // screen.
    case kEdgeTopLeft:
      if (s.WidthLeads()) {
        s.HeightFromWidth(true, true);
        s.TopOntoScreen();
      } else {
        s.WidthFromHeight(true, true);
        s.LeftOntoScreen();
      }
      break;
    case kEdgeTopRight:
      if (!s.WidthLeads()) {
        s.WidthFromHeight(false, true);
      } else {
        s.HeightFromWidth(true, false);
        s.TopOntoScreen();
      }
      break;
    case kEdgeBottomLeft:
      if (s.WidthLeads()) {
        s.HeightFromWidth(false, true);
      } else {
        s.WidthFromHeight(true, false);
        s.LeftOntoScreen();
      }
      break;
    case kEdgeBottomRight:
      if (!s.WidthLeads())
        s.WidthFromHeight(false, false);
      else
        s.HeightFromWidth(false, false);
      break;
    // An unknown edge leaves the rectangle as pulled onto the screen and still answers true.
    default:
      break;
  }
  return true;
}

void KeepAspectOnResize(int oldWidth, int oldHeight, int& width, int& height, int renderWidth, int renderHeight,
                        int maxWidth, int maxHeight) {
  // A 1280×720 render with old 1280×720 and new 1000×720 counts as the right edge. That gives
  // 1000×562.
  int edge = kEdgeBottomRight;
  if (width != oldWidth && height == oldHeight)
    edge = kEdgeRight;
  else if (width == oldWidth && height != oldHeight)
    edge = kEdgeBottom;
  // The rectangle is the client area at the origin with zero frame metrics, so the client size
  // equals the rectangle and the screen shifts never apply. A max of 0 means no limit.
  SRect rect{0, 0, width, height};
  SSizingMetrics metrics;
  metrics.virtualLeft = metrics.virtualTop = 0;
  metrics.maxTrackWidth = maxWidth;
  metrics.maxTrackHeight = maxHeight;
  // With an invalid render size, width and height stay as given.
  if (!KeepAspectOnSizing(rect, edge, renderWidth, renderHeight, metrics))
    return;
  width = rect.right - rect.left;
  height = rect.bottom - rect.top;
}

// ---------------------------------------------------------------------------
// A window off every screen

namespace {

// How far apart two rectangles are along one axis (0 when they overlap).
int64_t Gap(int aLow, int aHigh, int bLow, int bHigh) {
  // 64-bit so the difference of two far-apart int coordinates cannot overflow. [0,100) and
  // [150,300) give 50; edges that touch give 0.
  if (aHigh <= bLow)
    return static_cast<int64_t>(bLow) - aHigh;
  if (bHigh <= aLow)
    return static_cast<int64_t>(aLow) - bHigh;
  return 0;
}

bool Overlaps(const SRect& a, const SRect& b) {
  // Strict comparisons: rectangles that share only an edge do not overlap.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int Clamped(int low, int size, int screenLow, int screenHigh) {
  // A window at least as large as the screen span is pinned to the screen's low edge. Otherwise it
  // is kept fully inside: left 2500 with width 800 on 0..1920 becomes 1120.
  if (size >= screenHigh - screenLow)
    return screenLow;
  return std::clamp(low, screenLow, screenHigh - size);
}

}  // namespace

bool MoveOntoNearestScreen(SRect& window, const std::vector<SRect>& screens) {
  const SRect* nearest = nullptr;
  int64_t nearestDistance = 0;
  for (const SRect& screen : screens) {
    // Screens of zero or negative size are skipped.
    if (screen.right <= screen.left || screen.bottom <= screen.top)
      continue;
    // The first screen the window overlaps ends the search, with the window unmoved.
    if (Overlaps(window, screen))
      return false;
    const int64_t dx = Gap(window.left, window.right, screen.left, screen.right);
    const int64_t dy = Gap(window.top, window.bottom, screen.top, screen.bottom);
    const int64_t distance = dx * dx + dy * dy;
    // Squared distance; on a tie the earlier screen stays because of the strict comparison.
    if (nearest == nullptr || distance < nearestDistance) {
      nearest = &screen;
      nearestDistance = distance;
    }
  }
  if (nearest == nullptr)
    return false;
  // The size is kept; right and bottom are rebuilt from the clamped corner.
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  window.left = Clamped(window.left, width, nearest->left, nearest->right);
  window.top = Clamped(window.top, height, nearest->top, nearest->bottom);
  window.right = window.left + width;
  window.bottom = window.top + height;
  return true;
}

}  // namespace mainwindow
