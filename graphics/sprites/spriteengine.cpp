// The sprite engine: the global engine, its view, its draw plug-in, the
// frame step, transitions and rendering into surfaces.
#include "graphics/sprites/spriteengine.h"

#include "base/file.h"
#include "base/imemory.h"
#include "base/interfaceid.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "interfaces/idxoption.h"
#include "interfaces/iencodecg.h"
#include "interfaces/imainsystem.h"
#include "interfaces/imainwindow.h"
#include "interfaces/isurface.h"
#include "media/codec/encodecg.h"

namespace chipmunk {

namespace {

// A function-local static holds the one engine pointer, so the holder exists from its first use
// whatever order other statics start in; CreateComponent and DestroyComponent only replace or
// reset what it points to.
std::unique_ptr<CSpriteEngine>& Global() {
  static std::unique_ptr<CSpriteEngine> engine;
  return engine;
}

}  // namespace

// ---------------------------------------------------------------------------
// CSpriteView

bool CSpriteView::Build(const common::CRect& viewRect, IGraphEngine* engine) {
  // The flag is cleared before anything else, so every early return, including the one without a
  // transition (which still answers true), leaves Draw drawing nothing until a build gets through
  // to the end.
  built = false;
  IViewTransition* effect = transition.Get();
  if (effect == nullptr)
    return true;
  if (!current.Build(viewRect, engine))
    return false;
  // Only a running effect draws the old screen, so only then is the snapshot list built; otherwise
  // it is cleared instead.
  if (effect->IsRunning()) {
    if (!snapshot.Build(viewRect, engine))
      return false;
  } else {
    snapshot.ClearSprites();
  }
  built = true;
  return true;
}

bool CSpriteView::Draw(IGraphEngine* engine) {
  IViewTransition* effect = transition.Get();
  if (effect == nullptr || !built)
    return true;
  // Snapshot into the second target, current list into the first, then the effect combines them;
  // the short-circuit stops at the first failure, so an End call is skipped when its Begin or Draw
  // fails.
  if (effect->IsRunning()) {
    if (!effect->BeginSecondTarget(engine) || !snapshot.Draw(engine) || !effect->EndSecondTarget())
      return false;
    if (!effect->BeginFirstTarget(engine) || !current.Draw(engine) || !effect->EndFirstTarget())
      return false;
    if (!effect->DrawEffect(engine))
      return false;
  } else {
    // Without an effect the current list is drawn straight after a clear (colour argument 0, depth
    // 1.0); a null engine fails here, while Build would have returned earlier only without a
    // transition.
    if (engine == nullptr || !engine->ClearWithDepth(0, 1.0f) || !current.Draw(engine))
      return false;
  }
  // The flag stays: a second render within the frame (a screenshot after
  // the window's draw) shows the same picture, not an empty one.
  return true;
}

void CSpriteView::Reset() {
  current.Reset();
  snapshot.Reset();
  transition.Release();
  built = false;
}

// ---------------------------------------------------------------------------
// CGraphPlugin

CGraphPlugin::~CGraphPlugin() { Detach(); }

bool CGraphPlugin::Attach(IMainSystem* mainSystem) {
  // The queried engine reference is adopted, not added to. It is stored only after Initialize and
  // AddPlugin both succeed, so after any failure GetGraphEngine stays null and every later
  // BuildView answers false.
  common::CInterfacePtr<IGraphEngine> engine(common::Query<IGraphEngine>(mainSystem), common::AdoptRef);
  if (engine.IsNull() || !engine->Initialize() || !engine->AddPlugin(this))
    return false;
  m_graphEngine = std::move(engine);
  return true;
}

bool CGraphPlugin::Draw() {
  // After Orphan m_engine is null, so a draw the graphics engine still makes does nothing and
  // answers true.
  CSpriteView* view = m_engine != nullptr ? m_engine->View() : nullptr;
  if (view == nullptr)
    return true;
  // A failed view draw is reported through usernotice::Error, and its answer is what the graphics
  // engine gets back.
  if (!view->Draw(m_graphEngine.Get()))
    return usernotice::Error(SJIS("ビューの描画に失敗しました"));
  return true;
}

// The view is emptied before the engine is released. Moving the pointer out leaves m_graphEngine
// null at once, so a second Detach (the engine's teardown, then the plug-in's destructor) calls
// RemovePlugin only once.
void CGraphPlugin::Detach() {
  if (m_engine != nullptr)
    if (CSpriteView* view = m_engine->View())
      view->Reset();
  common::CInterfacePtr<IGraphEngine> engine = std::move(m_graphEngine);
  if (engine.IsNotNull())
    engine->RemovePlugin(this);
}

// ---------------------------------------------------------------------------
// CSpriteEngine

CSpriteEngine::~CSpriteEngine() {
  // The plug-in empties the view as it leaves the graphics engine; it must
  // not reach back into an engine that is going.
  if (CGraphPlugin* plugin = m_plugin.Get()) {
    // Detach comes before Orphan because Detach reaches the view through m_engine; Orphan then
    // keeps a plug-in still referenced elsewhere from touching the engine being destroyed.
    plugin->Detach();
    plugin->Orphan();
  }
  m_plugin.Release();
  m_view.reset();
}

bool CSpriteEngine::Init(IMainSystem* mainSystem) {
  if (mainSystem == nullptr)
    return false;
  IMainWindow* window = common::Query<IMainWindow>(mainSystem);
  ITimer* timer = common::Query<ITimer>(mainSystem);
  if (window == nullptr || timer == nullptr)
    return false;
  // Nothing is stored until both interfaces are found, so a false answer leaves the engine
  // untouched.
  m_mainSystem = mainSystem;
  m_mainWindow = window;
  m_fps.Reset(timer);
  m_skipper.Reset(window, timer);
  MakePluginAndView(mainSystem);
  return true;
}

// Any previous plug-in is detached and orphaned, as in the destructor, before the new one is made.
// When Attach fails, m_view stays null: View() answers null, pushes are dropped and builds answer
// false, while Init still returns true.
void CSpriteEngine::MakePluginAndView(IMainSystem* mainSystem) {
  if (CGraphPlugin* old = m_plugin.Get()) {
    old->Detach();
    old->Orphan();
  }
  m_plugin.Release();
  m_view.reset();
  m_plugin.Attach(new CGraphPlugin(this));
  if (!m_plugin->Attach(mainSystem))
    return;
  m_view = std::make_unique<CSpriteView>();
  // A null transition is accepted here; CSpriteView::Build then answers true without building, so
  // nothing is drawn.
  m_view->transition.Attach(viewtrans::CreateViewTransition());
}

// The render size placed at the scripted origin: origin (10, 20) and a window rendering 800 by 600
// give a rectangle at (10, 20) of 800 by 600. Without a window the size stays default-constructed.
common::CRect CSpriteEngine::ViewRect() const {
  common::CSize size;
  if (m_mainWindow != nullptr)
    size = common::CSize(m_mainWindow->GetRenderWidth(), m_mainWindow->GetRenderHeight());
  return common::CRect(m_viewOrigin, size);
}

// Unlike BuildView, this neither checks HasDevice nor reports a failed build; the transition step
// uses it.
bool CSpriteEngine::BuildViewQuietly() {
  IGraphEngine* engine = m_plugin.IsNotNull() ? m_plugin->GetGraphEngine() : nullptr;
  if (m_view == nullptr || engine == nullptr)
    return false;
  return m_view->Build(ViewRect(), engine);
}

bool CSpriteEngine::BuildView() {
  IGraphEngine* engine = m_plugin.IsNotNull() ? m_plugin->GetGraphEngine() : nullptr;
  if (m_view == nullptr || engine == nullptr || !engine->HasDevice())
    return false;
  if (!m_view->Build(ViewRect(), engine))
    return usernotice::Error(SJIS("ビューの構築に失敗しました"));
  return true;
}

// Answers true without copying when keeping is off, and false only without a view.
bool CSpriteEngine::TakeSnapshot() {
  if (!m_keepSnapshot)
    return true;
  if (m_view == nullptr)
    return false;
  m_view->snapshot.CopySprites(m_view->current);
  return true;
}

// Turning keeping off drops the snapshot's sprites at once; setting the value it already has
// changes nothing.
bool CSpriteEngine::SetKeepSnapshot(bool keep) {
  if (keep == m_keepSnapshot)
    return true;
  m_keepSnapshot = keep;
  if (!keep && m_view != nullptr)
    m_view->snapshot.DropSprites();
  return true;
}

// After the plug-in leaves, its graphics engine is null, so every later build answers false. The
// snapshot's sprites then let go of their 3D plug-ins.
void CSpriteEngine::ReleaseDrawing() {
  if (CGraphPlugin* plugin = m_plugin.Get())
    plugin->Detach();
  if (m_view == nullptr)
    return;
  for (const std::shared_ptr<CSprite>& sprite : m_view->snapshot.Sprites())
    sprite->drawPlugin.Release();
}

// The frame is counted before the skip check, so skipped frames still count in the rate. A skipped
// step answers true without building, and the last built view keeps being drawn.
bool CSpriteEngine::FrameStep() {
  m_fps.Count();
  if (m_skipper.SkipStep())
    return true;
  if (!BuildView())
    return false;
  TakeSnapshot();
  // The textures and pictures the new view no longer holds go now rather
  // than at the next draw: a game that steps frames without showing them (a
  // long load, a pause screen drawn once) would otherwise keep every one
  // made meanwhile.  The purge drops only what nothing else holds.
  m_plugin->GetGraphEngine()->PurgeResources();
  return true;
}

bool CSpriteEngine::StartTransition(int typeCode) {
  if (m_view == nullptr || m_view->transition.IsNull())
    return false;
  // Slot 0 of the DX options, or 0 when the interface is missing or the read fails; it goes to
  // CreateTargets with the view size.
  int option = 0;
  if (IDXOption* dxOption = common::Query<IDXOption>(m_mainSystem))
    if (!dxOption->GetOption(0, &option))
      option = 0;
  const common::CRect rect = ViewRect();
  IGraphEngine* engine = m_plugin.IsNotNull() ? m_plugin->GetGraphEngine() : nullptr;
  IViewTransition* effect = m_view->transition.Get();
  if (!effect->CreateTargets(engine, rect.size.width, rect.size.height, option))
    return false;
  return effect->SelectEffect(typeCode);
}

bool CSpriteEngine::StepTransition(float progress) {
  if (m_view == nullptr || m_plugin.IsNull())
    return false;
  // The count comes before the build so that each transition step counts as a frame even when the
  // build fails. The skipper is not consulted here.
  m_fps.Count();
  if (m_view->transition.IsNull())
    return false;
  if (!BuildViewQuietly())
    return false;
  // The progress is set after the build and is used when the effect is next drawn.
  m_view->transition->SetProgress(progress);
  return true;
}

bool CSpriteEngine::EndTransition() {
  if (m_view == nullptr || m_view->transition.IsNull())
    return false;
  return m_view->transition->EndEffect();
}

// ---------------------------------------------------------------------------
// The component

bool CreateComponent() {
  // The old engine is destroyed first, so its plug-in leaves the graphics engine before the new
  // engine exists.
  DestroyComponent();
  Global() = std::make_unique<CSpriteEngine>();
  return true;
}

void DestroyComponent() { Global().reset(); }

bool ComponentExists() { return Global() != nullptr; }

CSpriteEngine* GetSpriteEngine() { return Global().get(); }

bool InitSpriteEngine(IMainSystem* mainSystem) {
  CSpriteEngine* engine = GetSpriteEngine();
  return engine != nullptr && engine->Init(mainSystem);
}

// ---------------------------------------------------------------------------
// Free functions

void PushDrawSprite(std::shared_ptr<CSprite> sprite) {
  CSpriteEngine* engine = GetSpriteEngine();
  CSpriteView* view = engine != nullptr ? engine->View() : nullptr;
  // A missing view or an empty pointer is dropped without a message.
  if (view == nullptr || !sprite)
    return;
  view->current.Push(std::move(sprite));
}

void ClearDrawSprites() {
  CSpriteEngine* engine = GetSpriteEngine();
  if (CSpriteView* view = engine != nullptr ? engine->View() : nullptr)
    view->current.ClearSprites();
}

bool FrameStep() {
  CSpriteEngine* engine = GetSpriteEngine();
  return engine != nullptr && engine->FrameStep();
}

bool SetKeepSnapshot(bool keep) {
  if (CSpriteEngine* engine = GetSpriteEngine())
    engine->SetKeepSnapshot(keep);
  return true;
}

bool StartTransition(int typeCode) {
  CSpriteEngine* engine = GetSpriteEngine();
  return engine != nullptr && engine->StartTransition(typeCode);
}

bool StepTransition(float progress) {
  CSpriteEngine* engine = GetSpriteEngine();
  return engine != nullptr && engine->StepTransition(progress);
}

bool EndTransition() {
  CSpriteEngine* engine = GetSpriteEngine();
  return engine != nullptr && engine->EndTransition();
}

bool DrawToSurface(ISurface* surface) {
  IMainSystem* mainSystem = mainsystem::GetMainSystem();
  CSpriteEngine* spriteEngine = GetSpriteEngine();
  if (surface == nullptr || mainSystem == nullptr || spriteEngine == nullptr)
    return false;
  // The graphics engine is queried from the main system here instead of taken from the plug-in;
  // BuildView reports its own failures.
  common::CInterfacePtr<IGraphEngine> engine(common::Query<IGraphEngine>(mainSystem), common::AdoptRef);
  if (engine.IsNull() || !spriteEngine->BuildView())
    return false;
  // While an effect runs the snapshot is the old screen it draws: a capture
  // then must not replace it with the current list.
  CSpriteView* view = spriteEngine->View();
  // The snapshot is refreshed only when no effect is running, or when there is no view or
  // transition to ask.
  if (view == nullptr || view->transition.IsNull() || !view->transition->IsRunning())
    spriteEngine->TakeSnapshot();
  return engine->RenderToSurface(surface);
}

bool SaveSurfaceAsQNT(const std::string& path, ISurface* surface) {
  if (surface == nullptr)
    return false;
  // Both the encoder and the encoded data are adopted references, released when this function
  // returns.
  common::CInterfacePtr<IEncodeCG> encoder(encodecg::CreateEncodeCG(kEncodeQNTId), common::AdoptRef);
  if (encoder.IsNull())
    return false;
  common::CInterfacePtr<IMemory> data(encoder->Encode(surface, 0), common::AdoptRef);
  if (data.IsNull())
    return false;
  // The write goes through the confined-file path, which may refuse the path; its answer is
  // returned.
  return filesystem::WriteConfinedFile(path, data->GetData(), data->GetSize());
}

void EndFrame() {
  if (CSpriteEngine* engine = GetSpriteEngine())
    engine->Skipper().EndFrame();
  else
    Sleep(1);
}

}  // namespace chipmunk
