// STAND-IN: the recording graphics engine (see graphengine.h).
#include "system/standins/graphengine.h"

namespace mainwindow {

namespace {

// "WxH", e.g. 1280 and 720 give "1280x720".
std::string Sizes(int a, int b) { return std::to_string(a) + "x" + std::to_string(b); }

}  // namespace

IGraphEngine* NewDefaultGraphEngine(const SGraphEngineCreate& create) { return new CRecordingGraphEngine(create); }

bool CRecordingGraphEngine::Step(const std::string& name) { return Step(name, name); }

// The call is recorded before the failure test, so a failing call still appears in calls. Failure
// is looked up by bare name, so "SetRenderSize" in failing fails every size. The void methods
// ignore the answer.
bool CRecordingGraphEngine::Step(const std::string& name, const std::string& record) {
  calls.push_back(record);
  return failing.count(name) == 0;
}

bool CRecordingGraphEngine::InitDevice() {
  if (!Step("InitDevice"))
    return false;
  // The device flag is set only on success.
  hasDevice = true;
  return true;
}

bool CRecordingGraphEngine::RestoreDeviceObjects() {
  if (!Step("RestoreDeviceObjects"))
    return false;
  // The restore flag is cleared only on success.
  needsRestore = false;
  return true;
}

void CRecordingGraphEngine::SetRenderSize(int width, int height) {
  Step("SetRenderSize", "SetRenderSize " + Sizes(width, height));
}

void CRecordingGraphEngine::SetClientSize(int width, int height) {
  Step("SetClientSize", "SetClientSize " + Sizes(width, height));
}

bool CRecordingGraphEngine::Clear(uint32_t argb) {
  if (!Step("Clear", "Clear " + std::to_string(argb)))
    return false;
  clearColor = argb;
  return true;
}

bool CRecordingGraphEngine::RenderToImage(int width, int height, std::vector<uint8_t>& rgba) {
  // Cleared first, so every false answer leaves an empty image. An out-of-range size fails before
  // Step and is not recorded.
  rgba.clear();
  // Sides a render target can have at most.
  constexpr int kMaxSide = 16384;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
    return false;
  if (!Step("RenderToImage", "RenderToImage " + Sizes(width, height)))
    return false;
  // ARGB is reordered to RGBA bytes: 0xFF102030 gives 0x10, 0x20, 0x30, 0xFF, and the default
  // 0xFF000000 gives opaque black.
  const uint8_t pixel[4] = {static_cast<uint8_t>(clearColor >> 16), static_cast<uint8_t>(clearColor >> 8),
                            static_cast<uint8_t>(clearColor), static_cast<uint8_t>(clearColor >> 24)};
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < rgba.size(); i += 4)
    std::copy(pixel, pixel + 4, rgba.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

bool CRecordingGraphEngine::CreateScaleTarget(int textureWidth, int textureHeight, int viewportWidth,
                                              int viewportHeight) {
  return Step("CreateScaleTarget",
              "CreateScaleTarget " + Sizes(textureWidth, textureHeight) + " " + Sizes(viewportWidth, viewportHeight));
}

bool CRecordingGraphEngine::SetBlitQuad(const SBlitVertex* vertices) {
  // Exactly four vertices are read, and they are kept even when the step then fails.
  quad.assign(vertices, vertices + 4);
  return Step("SetBlitQuad");
}

bool CRecordingGraphEngine::BeginFilteredScale(int clientWidth, int clientHeight, int textureWidth, int textureHeight) {
  // With filtered scaling unavailable, the call answers false without being recorded.
  if (!filteredScaleAvailable)
    return false;
  return Step("BeginFilteredScale",
              "BeginFilteredScale " + Sizes(clientWidth, clientHeight) + " " + Sizes(textureWidth, textureHeight));
}

bool CRecordingGraphEngine::DrawBlitQuad(bool pointSampling) {
  return Step("DrawBlitQuad", std::string("DrawBlitQuad ") + (pointSampling ? "point" : "linear"));
}

}  // namespace mainwindow
