/*
 * Owns the one engine of a start through a function-local static pointer, and carries out the
 * engine's life, its per-frame update, and the work the plug-in manager and the parts tool ask of
 * it. The constructor wires the sprite context to the flat services and builds both scenes over
 * it. Init registers a CFinalizer whose first Release calls Finalize, and the destructor unhooks
 * the plug-in manager and the finaliser before tearing down. The three plug-in operations each
 * look at the sprite in slot 1 of a parts whose slot-1 type is a 3D layer, and act on the first
 * engine sprite it collects.
 */
#include "parts/core/engine.h"

#include <algorithm>
#include <set>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "graphics/sprites/sprite.h"
#include "graphics/sprites/spriteengine.h"
#include "interfaces/idebugfile.h"
#include "interfaces/igraph.h"
#include "interfaces/imainsystem.h"
#include "interfaces/isurfacefactory.h"
#include "media/cg/cgmanager.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/component.h"
#include "parts/core/kindtable.h"
#include "parts/core/llparts.h"
#include "parts/core/partssound.h"
#include "parts/core/partsview.h"
#include "parts/surface/spritesurface.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {
namespace {

// The largest side of a thumbnail.
constexpr int32_t kMaxThumbnailSide = 16384;

// Built on first call and destroyed with the program's statics; any engine still held then is
// deleted at that point.
std::unique_ptr<CGUIEngine>& EngineGlobal() {
  static std::unique_ptr<CGUIEngine> engine;
  return engine;
}

}  // namespace

CGUIEngine* GetGUIEngine() { return EngineGlobal().get(); }

// reset stores null before it deletes the old engine, so GetGUIEngine answers null while the old
// destructor runs.
void SetGUIEngine(std::unique_ptr<CGUIEngine> engine) {
  // The old engine goes first: one engine at a time.
  EngineGlobal().reset();
  EngineGlobal() = std::move(engine);
}

bool InitGUIEngine() {
  CGUIEngine* engine = GetGUIEngine();
  return engine && engine->Init(mainsystem::GetMainSystem());
}

// ===========================================================================
// CGUIScene
// ===========================================================================

CGUIScene::CGUIScene(CActivityFileManager* activities, SSpriteContext* context)
    : m_activities(activities),
      m_activityCache(activities),
      m_stack(std::make_unique<CGUIControllerStack>(&m_messages, context)) {}

// The activity cache is cleared before the stack's parts, the messages after them, and the stack
// object itself last.
CGUIScene::~CGUIScene() {
  m_activityCache.Clear();
  m_stack->Clear();
  m_messages.Clear();
  m_stack.reset();
}

// Tags are set only when the stack returns a parts; a null result is passed over silently.
void CGUIScene::SetScriptTags(int32_t number, int32_t first, int32_t second) {
  if (std::shared_ptr<CGUIComponent> parts = m_stack->GetOrCreateComponent(number)) {
    parts->Model().firstTag = first;
    parts->Model().secondTag = second;
  }
}

int32_t CGUIScene::GetFirstScriptTag(int32_t number) const {
  std::shared_ptr<CGUIComponent> parts = m_stack->FindComponent(number);
  return parts ? parts->Model().firstTag : -1;
}

// ===========================================================================
// CDrawD3DPluginManager
// ===========================================================================

bool CDrawD3DPluginManager::AttachPlugin(int32_t partsNumber, IDrawD3DPlugin* plugin) {
  // Answers false once SetEngine(nullptr) has run in the engine's destructor.
  return m_engine && m_engine->AttachPlugin(partsNumber, plugin);
}

bool CDrawD3DPluginManager::DetachPlugin(int32_t partsNumber, IDrawD3DPlugin* plugin) {
  return m_engine && m_engine->DetachPlugin(partsNumber, plugin);
}

bool CDrawD3DPluginManager::ReleasePluginFromParts(IDrawD3DPlugin* plugin) {
  return m_engine && m_engine->ReleasePluginFromParts(plugin);
}

// ===========================================================================
// Life
// ===========================================================================

CGUIEngine::CGUIEngine() {
  // No flat or parts sound of a former engine plays on.
  ReleasePartsSoundChannels();
  // The sprite context stores pointers into this engine, and both scenes are given it, so the
  // engine must outlive them, which the destructor's order keeps.
  m_spriteContext.flatContext = &m_flatContext;
  if (FlatFileServiceMaker make = PartsKinds().FindFlatFileService())
    m_flatFiles = make();
  // When the kind table has no flat file maker, the manager pointer stays null and Init fails
  // later.
  m_spriteContext.flatFileManager = m_flatFiles ? &m_flatFiles->Manager() : nullptr;
  m_mainScene = std::make_unique<CGUIScene>(&m_activityFileManager, &m_spriteContext);
  m_subScene = std::make_unique<CGUIScene>(&m_activityFileManager, &m_spriteContext);
  m_pluginManager.SetEngine(this);
}

CGUIEngine::~CGUIEngine() {
  // The plug-in manager is detached first, so calls from the 3D engine during teardown answer
  // false instead of reaching half-destroyed scenes.
  m_pluginManager.SetEngine(nullptr);
  // A finaliser that outlives the engine then releases with a null engine and finalises nothing.
  if (m_finalizer)
    m_finalizer->engine = nullptr;
  m_finalizer.Release();
  m_subScene.reset();
  m_toolLink.Release();
  m_motions.clear();
  m_mainScene.reset();
  // Nothing may be queued on the worker once the parts are gone.
  m_spriteContext.constructionWorker.Stop();
  ReleasePartsSoundChannels();
}

int32_t CGUIEngine::CFinalizer::Release() {
  // engine is cleared before Finalize runs, so only this finaliser's first Release can act.
  if (CGUIEngine* target = engine) {
    engine = nullptr;
    target->Finalize();
  }
  return SuicideRefCounter<IInterface>::Release();
}

bool CGUIEngine::Init(IMainSystem* mainSystem) {
  SetupPartsSoundChannels();
  // Each failure returns usernotice::Error's answer; the steps after it are not reached.
  if (!m_flatFiles || !m_flatFiles->Init(mainSystem))
    return usernotice::Error(SJIS("フラットエンジンの初期化に失敗しました"));
  if (!m_activityFileManager.Init(mainSystem))
    return usernotice::Error(SJIS("アクティビティエンジンの初期化に失敗しました"));
  if (!LoadPartsMotions(m_motions))
    return usernotice::Error(SJIS("モーションデータの初期化に失敗しました"));
  ISetCallback* callbacks = common::Query<ISetCallback>(mainSystem);
  if (!callbacks)
    return false;
  // A finaliser left from an earlier Init is disowned, so its later release leaves this engine
  // alone.
  if (m_finalizer)
    m_finalizer->engine = nullptr;
  m_finalizer.Attach(new CFinalizer);
  m_finalizer->engine = this;
  // The list takes a reference of its own.
  m_finalizer->AddRef();
  callbacks->SetCallback(m_finalizer.Get());
  IDebugMode* debugMode = common::Query<IDebugMode>(mainSystem);
  // Debug names are on only when the main system answers IDebugMode and reports debug mode.
  m_debugNames = debugMode && debugMode->IsDebugMode();
  SetDebugNamesEnabled(m_debugNames);
  m_mainScene->Stack().NameBaseLayer();
  m_subScene->Stack().NameBaseLayer();
  return true;
}

void CGUIEngine::Finalize() {
  // Calling it again after the first call does nothing, whoever calls it.
  if (m_finalized)
    return;
  m_finalized = true;
  MainStack().Clear();
  m_mainScene->Messages().Clear();
  RecreateSubScene();
  if (chipmunk::CSpriteEngine* sprites = chipmunk::GetSpriteEngine())
    sprites->ReleaseDrawing();
}

void CGUIEngine::RecreateSubScene() {
  // The old sub scene is destroyed before the new one is built, so its parts are gone before the
  // new scene exists.
  m_subScene.reset();
  m_subScene = std::make_unique<CGUIScene>(&m_activityFileManager, &m_spriteContext);
}

// ===========================================================================
// Each frame
// ===========================================================================

void CGUIEngine::Update(int32_t elapsed, int32_t boostedElapsed, bool windowShown, float effect1, float effect2) {
  chipmunk::ClearDrawSprites();
  // Each scene has its layers updated and then its pending messages flushed, the sub scene before
  // the main scene.
  for (CGUIScene* scene : {m_subScene.get(), m_mainScene.get()}) {
    scene->Stack().Update(elapsed, boostedElapsed, windowShown, effect1, effect2);
    scene->Messages().FlushPending();
  }
  // The local copy holds a reference to the link for the length of the report.
  common::CInterfacePtr<IPartsToolLink> link = m_toolLink;
  if (link && link->IsMessageReportOn()) {
    const std::string text = m_mainScene->Messages().ToText(link->GetMessageReportOption());
    link->SendText(text.c_str());
  }
}

// ===========================================================================
// Draw plug-ins
// ===========================================================================

IDrawD3DPluginManager* CGUIEngine::GetDrawPluginManager() {
  // The manager's AddRef counts nothing and always answers 1; it lives as long as the engine.
  m_pluginManager.AddRef();
  return &m_pluginManager;
}

// False for a missing parts or one without an engine sprite. True, with nothing bound, for a parts
// that is not a 3D layer. Otherwise the first engine sprite takes the plug-in, replacing any
// earlier one.
bool CGUIEngine::AttachPlugin(int32_t number, IDrawD3DPlugin* plugin) {
  std::shared_ptr<CGUIComponent> parts = FindComponent(number);
  if (!parts)
    return false;
  if (parts->GetSpriteType(1) != kPartsType3DLayer)
    return true;
  CGUIPartsView* view = parts->GetPartsView();
  SpritePtr sprite = view ? view->GetLLParts()->GetSlot(1) : SpritePtr();
  EngineSpriteList engineSprites;
  if (sprite)
    sprite->CollectEngineSprites(engineSprites);
  if (engineSprites.empty() || !engineSprites.front())
    return false;
  engineSprites.front()->drawPlugin.Reset(plugin);
  return true;
}

bool CGUIEngine::DetachPlugin(int32_t number, IDrawD3DPlugin* plugin) {
  std::shared_ptr<CGUIComponent> parts = FindComponent(number);
  if (!parts)
    return false;
  if (parts->GetSpriteType(1) != kPartsType3DLayer)
    return true;
  CGUIPartsView* view = parts->GetPartsView();
  SpritePtr sprite = view ? view->GetLLParts()->GetSlot(1) : SpritePtr();
  EngineSpriteList engineSprites;
  if (sprite)
    sprite->CollectEngineSprites(engineSprites);
  if (engineSprites.empty() || !engineSprites.front())
    return false;
  // Only the binding this plug-in made: an old layer let go late must not
  // take the plug-in of the layer that now stands under the number.
  engineSprites.front()->ReleaseDrawPluginIfSame(plugin);
  return true;
}

bool CGUIEngine::ReleasePluginFromParts(IDrawD3DPlugin* plugin) {
  if (plugin == nullptr)
    return false;
  bool released = false;
  std::vector<std::shared_ptr<CGUIComponent>> layers;
  // Shared pointers are gathered first, so the parts stay alive and the registry is not walked
  // while sprites are collected.
  MainStack().Registry().ForEachComponent([&](CGUIComponent& parts) {
    if (parts.GetSpriteType(1) == kPartsType3DLayer)
      layers.push_back(parts.shared_from_this());
  });
  for (const std::shared_ptr<CGUIComponent>& parts : layers) {
    // Only the first layer holding this plug-in is released.
    if (released)
      break;
    CGUIPartsView* view = parts->GetPartsView();
    SpritePtr sprite = view ? view->GetLLParts()->GetSlot(1) : SpritePtr();
    EngineSpriteList engineSprites;
    if (sprite)
      sprite->CollectEngineSprites(engineSprites);
    if (engineSprites.empty() || !engineSprites.front() || engineSprites.front()->drawPlugin.Get() != plugin)
      continue;
    engineSprites.front()->drawPlugin.Release();
    released = true;
  }
  return released;
}

// ===========================================================================
// Queries and tools
// ===========================================================================

bool CGUIEngine::IsBusy() {
  return cgmanager::IsCGLoaderBusy() || (m_flatFiles && m_flatFiles->IsLoading()) ||
         IsConstructionBusy(m_spriteContext);
}

bool CGUIEngine::SaveScreenThumbnail(const std::string& fileName, int32_t requestedWidth) {
  common::CInterfacePtr<IGraph> graph;
  if (!graph::AssignGlobalGraph(graph))
    return usernotice::Error(SJIS("グラフィックライブラリの初期化に失敗しました"));
  const int32_t width = std::max(requestedWidth, 1);
  const int32_t viewWidth = systemservice::GetViewWidth();
  const int32_t viewHeight = systemservice::GetViewHeight();
  // The height is taken in the view's proportions: no view, no picture.
  if (viewWidth <= 0 || viewHeight <= 0)
    return false;
  // With a 1280 × 720 view and a width of 160, the height is 720 × 160 / 1280 = 90. The 64-bit
  // product cannot overflow, and the result is never below 1.
  const int64_t height = std::max<int64_t>(int64_t(viewHeight) * width / viewWidth, 1);
  if (width > kMaxThumbnailSide || height > kMaxThumbnailSide)
    return false;
  common::CInterfacePtr<ISurfaceFactory> factory = surfacefactory::GetSurfaceFactory();
  if (!factory)
    return false;
  // AdoptRef takes over the reference the factory returns.
  common::CInterfacePtr<ISurface> small(factory->CreateColourSurface(width, int32_t(height), 32), common::AdoptRef);
  if (!small)
    return false;
  // The screen as a holder of no parts captures it; each thumbnail pixel is
  // the average of the screen area it covers.
  CSpriteSurface capture;
  if (!capture.CaptureScreen())
    return false;
  common::CInterfacePtr<ISurface> screen = capture.GetTexture();
  if (!screen)
    return false;
  capture.ShrinkCopy(small.Get(), 0, 0, width, int32_t(height), screen.Get(), 0, 0, screen->GetWidth(),
                     screen->GetHeight());
  // The file is written whole or not at all (an old one stays).
  return chipmunk::SaveSurfaceAsQNT(fileName, small.Get());
}

void CGUIEngine::GetPartsScreenBounds(int32_t number, int32_t& top, int32_t& bottom, int32_t& left, int32_t& right,
                                      int32_t state) {
  // All four stay 0 when the parts is missing or none of its sprites exists.
  top = bottom = left = right = 0;
  std::shared_ptr<CGUIComponent> parts = FindComponent(number);
  if (!parts)
    return;
  std::vector<std::shared_ptr<chipmunk::CSprite>> sprites;
  parts->CollectStateSprites(sprites, state);
  bool first = true;
  for (const std::shared_ptr<chipmunk::CSprite>& sprite : sprites) {
    if (!sprite)
      continue;
    for (const float* corner : sprite->screenCorners) {
      const int32_t x = FloatToIntSaturated(corner[0]);
      const int32_t y = FloatToIntSaturated(corner[1]);
      // The first corner found sets all four bounds, so the result does not depend on 0 lying
      // inside the parts.
      if (first) {
        top = bottom = y;
        left = right = x;
        first = false;
        continue;
      }
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
}

bool CGUIEngine::DumpPartsTextures(fileimage::CFileImageMaker& out, int32_t number) {
  // The version is written before the lookup, so a missing parts still leaves it in the output.
  out.WriteInt32(kPartsDataVersion);
  std::shared_ptr<CGUIComponent> parts = FindComponent(number);
  if (!parts)
    return false;
  for (int32_t state = 1; state <= 3; ++state) {
    const int32_t type = parts->GetSpriteType(1);
    // The slot-1 type is the same for every state. For a negative or widget type, states 2 and 3
    // write a count of 0.
    if ((type < 0 || IsWidgetType(type)) && state != 1) {
      out.WriteInt32(0);
      continue;
    }
    std::vector<std::shared_ptr<chipmunk::CSprite>> sprites;
    parts->CollectStateSprites(sprites, state);
    // Textures keep no pixels of their own: what they were made from, by
    // surface, each once (no surface counts once too).
    std::set<ISurface*> surfaces;
    for (const std::shared_ptr<chipmunk::CSprite>& sprite : sprites)
      surfaces.insert(sprite ? sprite->surface.Get() : nullptr);
    out.WriteInt32(int32_t(surfaces.size()));
    for (ISurface* surface : surfaces) {
      // Each entry is a presence byte, then for a surface its width, height and height rows of
      // width × 4 bytes. Negative sizes are written as 0.
      out.WriteU8(surface ? 1 : 0);
      if (!surface)
        continue;
      const int32_t width = std::max(surface->GetWidth(), 0);
      const int32_t height = std::max(surface->GetHeight(), 0);
      out.WriteInt32(width);
      out.WriteInt32(height);
      for (int32_t y = 0; y < height; ++y)
        out.WriteBytes(surface->GetPixelAddress(0, y), width * 4);
    }
  }
  // The size is clamped to INT32_MAX and kept only if it is larger than any size noted before.
  NoteSaveSize(int32_t(std::min<size_t>(out.GetSize(), INT32_MAX)));
  return true;
}

void CGUIEngine::SetDebugToolLink(IPartsToolLink* link) { m_toolLink.Reset(link); }

void CGUIEngine::ApplyPartsMotion(int32_t number, const std::string& name, int32_t time, int32_t rate) {
  // The parts is made even when the motion name is unknown, in which case nothing is applied.
  std::shared_ptr<CGUIComponent> parts = GetComponent(number);
  if (!parts)
    return;
  auto found = m_motions.find(name);
  if (found != m_motions.end())
    found->second.ApplyAtTime(time, rate, parts->Model());
}

}  // namespace partsengine
