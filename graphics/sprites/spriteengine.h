// The sprite engine: the path by which every 2D picture reaches the screen.
//
// Each frame the parts empty the current draw list and push their visible
// sprite records in drawing order (first pushed is drawn first, underneath);
// the script's frame step builds the view (textures and one vertex buffer
// per list) and keeps a snapshot copy of the sprites; the engine's draw
// plug-in draws the built view inside the graphics engine's frame.  The
// snapshot is the previous screen that a screen transition blends with the
// current list.
//
// Invariants: a view is built at most once per frame step; the built flag
// links the build to the draws, so nothing is drawn before the first build,
// and every draw until the next build (the window's frame, each screenshot
// and capture within the frame) shows the same built view.
// Without a graphics engine, a device or a transition object the view is
// never built and nothing is drawn, without a message.  After
// ReleaseDrawing the plug-in has no graphics engine and every later build
// answers false until the component is made again.
//
// One engine lives in a global from CreateComponent to the next one or to
// DestroyComponent.  Main thread only: the lists, flags and the global have
// no lock.
#pragma once

#include <memory>
#include <string>

#include "base/interface.h"
#include "base/interfaceptr.h"
#include "base/types.h"
#include "graphics/sprites/drawlist.h"
#include "graphics/sprites/framepacing.h"
#include "graphics/sprites/sprite.h"
#include "graphics/sprites/viewtransition.h"
#include "interfaces/igraphengine.h"
#include "interfaces/igraphplugin.h"

class IMainSystem;
class IMainWindow;
class ISurface;
class ITimer;

namespace chipmunk {

class CSpriteEngine;

// The view: the current list, the snapshot list and the transition.
class CSpriteView {
public:
  CSpriteView() = default;
  CSpriteView(const CSpriteView&) = delete;
  CSpriteView& operator=(const CSpriteView&) = delete;

  bool Build(const common::CRect& viewRect, IGraphEngine* engine);
  bool Draw(IGraphEngine* engine);
  // Both lists lose their sprites and buffers, the transition goes, the
  // built flag is cleared.
  void Reset();

  bool built = false;
  CSpriteDrawList current;
  CSpriteDrawList snapshot;
  common::CInterfacePtr<IViewTransition> transition;
};

// The engine's draw plug-in, registered with the graphics engine.
class CGraphPlugin final : public common::SuicideRefCounter<IGraphPlugin> {
public:
  explicit CGraphPlugin(CSpriteEngine* engine) : m_engine(engine) {}
  ~CGraphPlugin() override;

  bool Prepare() override { return true; }
  bool Draw() override;
  // Empties the view and leaves the graphics engine.
  void Detach() override;
  bool IsActive() override { return true; }

  // Registers with the graphics engine of the main system.
  bool Attach(IMainSystem* mainSystem);
  IGraphEngine* GetGraphEngine() const { return m_graphEngine.Get(); }
  // The sprite engine is going: no view to reach any more.
  void Orphan() { m_engine = nullptr; }

private:
  CSpriteEngine* m_engine;
  common::CInterfacePtr<IGraphEngine> m_graphEngine;
};

class CSpriteEngine {
public:
  CSpriteEngine() = default;
  ~CSpriteEngine();
  CSpriteEngine(const CSpriteEngine&) = delete;
  CSpriteEngine& operator=(const CSpriteEngine&) = delete;

  // Takes the main window and the timer (false when either is missing),
  // resets the pacing, then makes the draw plug-in and the view; a view that
  // cannot be made leaves the engine drawing nothing, still true.
  bool Init(IMainSystem* mainSystem);
  bool BuildView();
  bool TakeSnapshot();
  bool SetKeepSnapshot(bool keep);
  bool GetKeepSnapshot() const { return m_keepSnapshot; }
  void ReleaseDrawing();
  // The view built for the current view rectangle (no message on failure).
  bool BuildViewQuietly();

  bool StartTransition(int typeCode);
  bool StepTransition(float progress);
  bool EndTransition();

  // Counts the frame, applies frame skipping, builds the view and keeps the
  // snapshot; false only when the view could not be built.
  bool FrameStep();

  CSpriteView* View() const { return m_view.get(); }
  CGraphPlugin* Plugin() const { return m_plugin.Get(); }
  void SetViewOrigin(const common::CPoint& origin) { m_viewOrigin = origin; }
  const common::CPoint& GetViewOrigin() const { return m_viewOrigin; }
  common::CRect ViewRect() const;
  CFPS& FPS() { return m_fps; }
  CFrameSkipper& Skipper() { return m_skipper; }

private:
  void MakePluginAndView(IMainSystem* mainSystem);

  IMainSystem* m_mainSystem = nullptr;
  IMainWindow* m_mainWindow = nullptr;
  common::CPoint m_viewOrigin;
  std::unique_ptr<CSpriteView> m_view;
  common::CInterfacePtr<CGraphPlugin> m_plugin;
  bool m_keepSnapshot = true;
  CFPS m_fps;
  CFrameSkipper m_skipper;
};

// ---- the component ------------------------------------------------------------
// Replaces the global engine with a new default one; always true.
bool CreateComponent();
void DestroyComponent();
bool ComponentExists();
// The global engine (null outside an engine run).
CSpriteEngine* GetSpriteEngine();
// The engine-side start: the global engine's Init; false without engine.
bool InitSpriteEngine(IMainSystem* mainSystem);

// ---- what the parts and the script libraries call ---------------------------------
// Appends the sprite to the current list (nothing without view or sprite).
void PushDrawSprite(std::shared_ptr<CSprite> sprite);
void ClearDrawSprites();
bool FrameStep();
bool SetKeepSnapshot(bool keep);
bool StartTransition(int typeCode);
bool StepTransition(float progress);
bool EndTransition();
// Builds the view and renders it into the surface at the surface's size
// (screenshots and captures); nothing is presented.
bool DrawToSurface(ISurface* surface);
// The surface as a QNT file at the engine path a script names, confined as
// every such write is (base/file.h); false when anything is missing, the
// path is refused or writing fails.
bool SaveSurfaceAsQNT(const std::string& path, ISurface* surface);
// The end of a drawn frame before the main view presents it (frame pacing);
// without an engine only the 1 ms yield.
void EndFrame();

}  // namespace chipmunk
