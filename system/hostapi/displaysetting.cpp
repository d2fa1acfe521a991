// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// Display-mode switches for full screen.
#include "system/hostapi/displaysetting.h"

#include <climits>

#include "base/format/format.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"

namespace win32only {

// ---------------------------------------------------------------------------
// CDisplayModeDD

CDisplayModeDD::~CDisplayModeDD() { Restore(); }

// Once the list is built, later calls return at once; a failed listing leaves m_initialized unset,
// so the next call lists the modes again.
bool CDisplayModeDD::Initialize() {
  if (m_initialized)
    return true;
  std::vector<platform::SDisplayMode> reported;
  if (!m_display.ListModes(reported))
    return usernotice::Error(SJIS("ディスプレイモードの列挙に失敗しました"));
  // The list is rebuilt from scratch, so only the modes of this listing count.
  m_modes.clear();
  for (const platform::SDisplayMode& mode : reported) {
    if (m_smallModeFilter && (mode.width < 640 || mode.height < 480))
      continue;
    // Each reported mode is compared with every one kept so far, so the first occurrence is kept
    // and the platform's order holds.
    bool listed = false;
    for (const platform::SDisplayMode& known : m_modes)
      listed = listed || known == mode;
    if (!listed)
      m_modes.push_back(mode);
  }
  m_initialized = true;
  return true;
}

// For 1000 by 700 at 32 bits, with 1280x720x32 listed before 1024x768x32, both qualify. The second
// does not replace the first because 768 exceeds 720, so index 0 is returned.
int CDisplayModeDD::FindMode(int width, int height, int bitsPerPixel) const {
  int best = -1;
  int bestWidth = INT_MAX, bestHeight = INT_MAX, bestBits = INT_MAX;
  for (size_t i = 0; i < m_modes.size(); ++i) {
    const platform::SDisplayMode& mode = m_modes[i];
    if (mode.width < width || mode.height < height || mode.bitsPerPixel < bitsPerPixel)
      continue;
    if (mode.width <= bestWidth && mode.height <= bestHeight && mode.bitsPerPixel <= bestBits) {
      best = static_cast<int>(i);
      bestWidth = mode.width, bestHeight = mode.height, bestBits = mode.bitsPerPixel;
    }
  }
  return best;
}

bool CDisplayModeDD::SetMode(int width, int height, int& outWidth, int& outHeight) {
  // Any switch still in force is undone before a new one is made; when that or the listing fails,
  // nothing more is tried.
  if (!Restore() || !Initialize())
    return false;
  platform::SDisplayMode desktop;
  if (!m_display.GetDesktopMode(desktop))
    return usernotice::Error(SJIS("ディスプレイモードの列挙に失敗しました"));
  // The desktop's depth is the least depth wanted, so modes shallower than the desktop never
  // qualify.
  const int index = FindMode(width, height, desktop.bitsPerPixel);
  if (index < 0)
    return usernotice::Error(common::FormatString(SJIS("画面モード(%d, %d, %d bpp)への切り替えに失敗しました"), width,
                                                  height, desktop.bitsPerPixel));
  const platform::SDisplayMode& mode = m_modes[static_cast<size_t>(index)];
  if (!m_display.SetMode(mode))
    return usernotice::Error(
        common::FormatString(SJIS("DirectDrawによる画面モード(%d, %d, %d bpp)切り替えに失敗しました"), mode.width,
                             mode.height, mode.bitsPerPixel));
  // Set only after a successful switch, so Restore acts only on a real change.
  m_switched = true;
  outWidth = mode.width;
  outHeight = mode.height;
  return true;
}

// With no switch in force it does nothing and succeeds; a failed restore keeps m_switched set, so
// a later call tries again.
bool CDisplayModeDD::Restore() {
  if (!m_switched)
    return true;
  if (!m_display.RestoreMode())
    return usernotice::Error(SJIS("DirectDrawによる画面モード復帰に失敗しました"));
  m_switched = false;
  return true;
}

// ---------------------------------------------------------------------------
// CDisplaySetting

CDisplaySetting::~CDisplaySetting() { RestoreMode(); }

bool CDisplaySetting::SetFullScreenMode(int width, int height, int& outWidth, int& outHeight) {
  // Whether the mode list can be used is decided once, on the first full-screen request.
  if (!m_prepared) {
    // A display that cannot list its modes is switched by size from now on.
    if (m_method == kModeList && !m_modeList.Initialize())
      m_method = kDisplaySettings;
    m_prepared = true;
  }
  switch (m_method) {
    case kModeList:
      if (!m_modeList.SetMode(width, height, outWidth, outHeight))
        return false;
      // m_switchedBy records the method that made the change, so RestoreMode undoes it the same
      // way even if SetMethod changes m_method in between.
      m_switched = true;
      m_switchedBy = kModeList;
      return true;
    case kDisplaySettings:
      return SetByDisplaySettings(width, height, outWidth, outHeight);
    // Nothing is switched here, so m_switched is left as it was and RestoreMode has nothing of
    // this call to undo.
    case kDesktopMode: {
      platform::SDisplayMode desktop;
      if (!m_display.GetDesktopMode(desktop))
        return false;
      outWidth = desktop.width;
      outHeight = desktop.height;
      return true;
    }
    default:
      return false;
  }
}

bool CDisplaySetting::ChooseBySize(const std::vector<platform::SDisplayMode>& modes, int width, int height,
                                   int& outWidth, int& outHeight) {
  // A mode replaces the best only when both its width and its height are strictly smaller, so ties
  // keep the earlier mode and sizes of 9999 or more are never chosen. For 1000 by 700 with
  // 1280x720 listed before 1024x768, 1280x720 stays: 1024 is smaller, but 768 is not below 720.
  int bestWidth = 9999, bestHeight = 9999;
  bool found = false;
  for (const platform::SDisplayMode& mode : modes) {
    if (mode.width >= width && mode.height >= height && mode.width < bestWidth && mode.height < bestHeight) {
      bestWidth = mode.width;
      bestHeight = mode.height;
      found = true;
    }
  }
  // When nothing qualifies, outWidth and outHeight are left untouched.
  if (found) {
    outWidth = bestWidth;
    outHeight = bestHeight;
  }
  return found;
}

bool CDisplaySetting::SetByDisplaySettings(int width, int height, int& outWidth, int& outHeight) {
  std::vector<platform::SDisplayMode> modes;
  platform::SDisplayMode desktop;
  int chosenWidth = 0, chosenHeight = 0;
  if (!m_display.ListModes(modes) || !m_display.GetDesktopMode(desktop) ||
      !ChooseBySize(modes, width, height, chosenWidth, chosenHeight))
    return false;
  // When the chosen size is already the desktop's, no switch is made and m_switched stays as it
  // was.
  if (chosenWidth != desktop.width || chosenHeight != desktop.height) {
    // Only the size changes; the desktop's depth stays.
    const platform::SDisplayMode mode{chosenWidth, chosenHeight, desktop.bitsPerPixel};
    bool changed = false;
    // Up to three tries; the loop stops at the first one that succeeds.
    for (int attempt = 0; attempt < 3 && !changed; ++attempt)
      changed = m_display.SetMode(mode);
    // A change that did not happen is a failure: the caller must not take
    // the screen for the chosen size.
    if (!changed)
      return false;
    m_switched = true;
    m_switchedBy = kDisplaySettings;
  }
  outWidth = chosenWidth;
  outHeight = chosenHeight;
  return true;
}

bool CDisplaySetting::RestoreMode() {
  if (!m_switched)
    return true;
  // The change is undone by the method that made it, not by the current m_method.
  switch (m_switchedBy) {
    case kDisplaySettings:
      m_display.RestoreMode();
      break;
    case kModeList:
      // A failed restore keeps m_switched set, so a later call retries.
      if (!m_modeList.Restore())
        return false;
      break;
    case kDesktopMode:
      break;
    default:
      return false;
  }
  m_switched = false;
  return true;
}

}  // namespace win32only
