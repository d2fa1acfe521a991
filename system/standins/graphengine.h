// STAND-IN for the graphics engine until it lands.
//
// A recording engine: every call is appended, by name, to a list, and each
// step can be told to fail, so the order of a frame can be checked.  The main
// view creates its engine through CreateGraphEngine, which makes
// NewDefaultGraphEngine (system/mainwindow/graphenginefactory.h); when the
// real engine lands, its owner defines NewDefaultGraphEngine and this file
// goes.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "interfaces/igraphengine.h"
#include "system/mainwindow/graphenginefactory.h"

namespace mainwindow {

class CRecordingGraphEngine final : public common::SuicideRefCounter<IGraphEngine> {
public:
  explicit CRecordingGraphEngine(const SGraphEngineCreate& create) : m_create(create) {}

  // ---- test controls ---------------------------------------------------------
  std::vector<std::string> calls;  // every call by name, with arguments where they matter
  std::set<std::string> failing;   // names of calls that answer false
  bool hasDevice = false;          // InitDevice sets it unless it fails
  bool pluginActive = true;
  bool needsRestore = false;
  bool filteredScaleAvailable = true;
  uint32_t clearColor = 0xFF000000;  // ARGB, as Clear takes it
  std::vector<SBlitVertex> quad;     // the last quad given
  const SGraphEngineCreate& Created() const { return m_create; }

  // ---- IGraphEngine --------------------------------------------------------------
  bool HasDevice() override { return hasDevice; }
  bool InitDevice() override;
  bool NeedsRestore() override { return needsRestore; }
  bool ReleaseDeviceObjects() override { return Step("ReleaseDeviceObjects"); }
  bool RestoreDeviceObjects() override;
  void SetRenderSize(int width, int height) override;
  void SetClientSize(int width, int height) override;
  bool AnyPluginActive() override { return pluginActive; }
  bool PreparePlugins() override { return Step("PreparePlugins"); }
  bool DrawPlugins() override { return Step("DrawPlugins"); }
  void DetachAllPlugins() override { Step("DetachAllPlugins"); }
  void ResetTextureStages() override { Step("ResetTextureStages"); }
  void UnbindTextureStages() override { Step("UnbindTextureStages"); }
  bool Clear(uint32_t argb) override;
  bool BeginFrame() override { return Step("BeginFrame"); }
  bool Present() override { return Step("Present"); }
  bool CreateScaleTarget(int textureWidth, int textureHeight, int viewportWidth, int viewportHeight) override;
  void ReleaseScaleTarget() override { Step("ReleaseScaleTarget"); }
  bool BeginScaleTarget() override { return Step("BeginScaleTarget"); }
  void EndScaleTarget() override { Step("EndScaleTarget"); }
  bool SetBlitQuad(const SBlitVertex* vertices) override;
  void ReleaseBlitQuad() override { Step("ReleaseBlitQuad"); }
  bool BeginFilteredScale(int clientWidth, int clientHeight, int textureWidth, int textureHeight) override;
  bool EndFilteredScale() override { return Step("EndFilteredScale"); }
  bool UseSpriteShader() override { return Step("UseSpriteShader"); }
  void DisableDepthAndRaster() override { Step("DisableDepthAndRaster"); }
  bool DrawBlitQuad(bool pointSampling) override;
  // A frame cleared to the last colour given to Clear (opaque black before).
  bool RenderToImage(int width, int height, std::vector<uint8_t>& rgba) override;

private:
  bool Step(const std::string& name);
  bool Step(const std::string& name, const std::string& record);

  SGraphEngineCreate m_create;
};

}  // namespace mainwindow
