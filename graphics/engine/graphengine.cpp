// The graphics engine: device lifecycle, draw plug-ins, the frame, render
// states and the resource factories.
#include "graphics/engine/graphengine.h"

#include <algorithm>

#include "base/debugoutput.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "graphics/engine/buffers.h"
#include "graphics/engine/rendertarget.h"
#include "graphics/engine/shaderobjects.h"
#include "graphics/engine/texture.h"
#include "graphics/engine/viewport.h"
#include "interfaces/idxoption.h"
#include "interfaces/igraphplugin.h"
#include "interfaces/ishaderparam.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "media/surface/surfacefactory.h"

namespace graphengined3d11 {

namespace {


// Calls action once with each object that kind.Objects() yields, in that order.
template <class Kind>
void ForEachObject(Kind& kind, auto action) {
  for (auto* object : kind.Objects())
    action(object);
}

}  // namespace

// The engine comes back with no device; Initialize makes it.
IGraphEngine* CreateGraphEngine(const SGraphEngineCreate& create) { return new CGraphEngine(create); }

// ---------------------------------------------------------------------------
// Construction and destruction

CGraphEngine::CGraphEngine(const SGraphEngineCreate& create)
    : m_viewSize(create.viewWidth, create.viewHeight),
      m_backBufferSize(create.backBufferWidth, create.backBufferHeight),
      m_window(create.window),
      m_nativeWindow(create.nativeWindow),
      m_instance(create.instance),
      m_textureCache(std::make_unique<CTextureCache>(*this)),
      m_powerRamp(std::make_unique<CPowerRamp>()),
      m_spriteShader(*this),
      m_transformedSpriteShader(*this),
      m_dxOption(create.dxOption),
      m_debugMode(create.debugMode) {}

// Device objects owned by the engine go first and the holder goes last, in ReleaseDeviceObjects.
// This way no engine object still holds something of the device when the device is dropped.
// Registered objects are handed to Orphan before the registries are emptied.
CGraphEngine::~CGraphEngine() {
  m_captureTarget.Release();
  m_spriteShader.ReleaseAll();
  m_transformedSpriteShader.ReleaseAll();
  m_powerRamp->Release();
  m_textureCache->Clear();
  ClearRegistry();
  m_shaderSystem.reset();
  ForgetBoundObjects();
  ReleaseDeviceObjects();
}

void CGraphEngine::ClearRegistry() {
  // Each kind's Clear receives a callback that calls Orphan on its objects.
  auto orphan = [](auto* object) { object->Orphan(); };
  m_registry.vertexBuffers.Clear(orphan);
  m_registry.indexBuffers.Clear(orphan);
  m_registry.textures.Clear(orphan);
  m_registry.renderTargets.Clear(orphan);
  m_registry.viewports.Clear(orphan);
  m_registry.vertexShaders.Clear(orphan);
  m_registry.pixelShaders.Clear(orphan);
}

// ---------------------------------------------------------------------------
// Device

void CGraphEngine::ReleaseDeviceObjects() {
  // The bound-object caches are forgotten before the holder is released, so no cache names an
  // object of the old device.
  m_samplers.Release();
  m_blendStates.Release();
  m_spriteShader.ReleaseAll();
  m_transformedSpriteShader.ReleaseAll();
  m_shaderSystem.reset();
  // Clearing the failure flag lets EnsureShaderSystem try again on the next device.
  m_shaderSystemFailed = false;
  ForgetBoundObjects();
  m_holder.Release();
  ResetStateValues();
}

void CGraphEngine::ResetStateValues() {
  // These are the same values BeginFrame sets, so the engine's record starts out matching a fresh
  // frame.
  m_zTest = false;
  m_zWrite = false;
  m_colorWrite = true;
  m_blendMode = 0;
  m_alphaTest = false;
  m_alphaReference = 0;
}

int CGraphEngine::GetAntiAliasLevel() {
  int level = 0;
  if (m_dxOption == nullptr || !m_dxOption->GetOption(0, &level))
    return 0;
  // Only levels 1 to 4 count; for example, 3 stays 3, while 5 or a failed read gives 0.
  return level >= 1 && level <= 4 ? level : 0;
}

bool CGraphEngine::Initialize() {
  // An existing device makes this a no-op, and an engine with no window can never make one.
  if (HasDevice())
    return true;
  if (m_window == 0)
    return false;
  ReleaseDeviceObjects();
  int option = 0;
  // A failed read is taken as level 0.
  if (m_dxOption == nullptr || !m_dxOption->GetOption(0, &option))
    option = 0;
  // A start that fails at any step leaves no device behind, so the next
  // Initialize starts from nothing instead of taking a half-made device for
  // a made one.
  const auto fail = [this] {
    ReleaseDeviceObjects();
    return false;
  };
  if (!m_holder.Create(m_nativeWindow, m_backBufferSize.width, m_backBufferSize.height, SampleCountOfLevel(option)))
    return fail();
  if (!m_spriteShader.Init(m_instance)) {
    // On a sprite shader failure the device is released first, and Initialize then returns
    // whatever usernotice::Error returns.
    fail();
    return usernotice::Error(SJIS("スプライトシェーダの初期化に失敗しました"));
  }
  if (!m_transformedSpriteShader.Init(m_instance)) {
    fail();
    return usernotice::Error(SJIS("変換済みスプライトシェーダの初期化に失敗しました"));
  }
  if (!m_blendStates.Create(m_holder.GetDevice()) || !m_samplers.Create(m_holder.GetDevice()))
    return fail();
  // This records that a device was once made, so RestoreDeviceObjects knows to make a new one.
  m_initialised = true;
  return true;
}

bool CGraphEngine::SetBackBufferSize(int width, int height) {
  // Only stored. The back buffer takes this size at the next Initialize, but the
  // transformed-sprite and bicubic setups read it straight away.
  m_backBufferSize = common::CSize(width, height);
  return true;
}

bool CGraphEngine::NeedsRestore() {
  // A restore is due only for an engine with a window whose device was lost. It waits while the
  // window is minimised, unless the device is already gone.
  if (m_window == 0 || !m_holder.IsLost())
    return false;
  gfx::CDevice* device = m_holder.GetDevice();
  return device == nullptr || !device->IsWindowMinimized();
}

bool CGraphEngine::ResetDeviceObjects() {
  // The next capture makes its target on the restored device, at the
  // anti-alias level then in force: this one is emptied, so that the
  // restore does not make it again, and the purge drops it.
  if (m_captureTarget.IsNotNull())
    m_captureTarget->ReleaseTexture();
  m_captureTarget.Release();
  ForgetBoundObjects();
  m_samplers.Release();
  m_blendStates.Release();
  m_shaderSystem.reset();
  m_shaderSystemFailed = false;
  // If either sprite shader fails to release its buffers, this returns false before any registered
  // object or the device is touched. The transformed shader goes first; when it fails, the plain
  // sprite shader's release does not run.
  if (!m_transformedSpriteShader.ReleaseBuffers() || !m_spriteShader.ReleaseBuffers())
    return false;
  // Registered objects let go of their device objects in the reverse of the order that
  // RestoreDeviceObjects rebuilds them: shaders, then targets and textures, then index buffers and
  // vertex buffers.
  ForEachObject(m_registry.pixelShaders, [](CPixelShader* shader) { shader->ReleaseDeviceObjects(); });
  ForEachObject(m_registry.vertexShaders, [](CVertexShader* shader) { shader->ReleaseDeviceObjects(); });
  ForEachObject(m_registry.renderTargets, [](CRenderTarget* target) { target->ReleaseDeviceObjects(); });
  ForEachObject(m_registry.textures, [](CTexture* texture) { texture->ReleaseDeviceObjects(); });
  ForEachObject(m_registry.indexBuffers, [](CIndexBuffer* buffer) { buffer->ReleaseDeviceObjects(); });
  ForEachObject(m_registry.vertexBuffers, [](CVertexBuffer* buffer) { buffer->ReleaseDeviceObjects(); });
  m_holder.Release();
  return true;
}

bool CGraphEngine::RestoreDeviceObjects() {
  // ResetDeviceObjects has released the holder, so an engine that was initialised once makes a new
  // device here. One that never was has nothing to restore, and that counts as success.
  if (m_initialised && !Initialize())
    return false;
  if (!HasDevice())
    return true;
  bool restored = true;
  // Because of &&, once one Restore fails, no later object's Restore is called, and the whole
  // restore fails.
  ForEachObject(m_registry.vertexBuffers, [&](CVertexBuffer* buffer) { restored = restored && buffer->Restore(); });
  ForEachObject(m_registry.indexBuffers, [&](CIndexBuffer* buffer) { restored = restored && buffer->Restore(); });
  ForEachObject(m_registry.textures, [&](CTexture* texture) { restored = restored && texture->Restore(); });
  ForEachObject(m_registry.renderTargets, [&](CRenderTarget* target) { restored = restored && target->Restore(); });
  ForEachObject(m_registry.vertexShaders, [&](CVertexShader* shader) { restored = restored && shader->Restore(); });
  ForEachObject(m_registry.pixelShaders, [&](CPixelShader* shader) { restored = restored && shader->Restore(); });
  if (!restored)
    return false;
  // Sprite buffers, blend states and samplers come back last, on the restored device.
  if (!m_spriteShader.CreateBuffers() || !m_transformedSpriteShader.CreateBuffers())
    return false;
  return m_blendStates.Create(m_holder.GetDevice()) && m_samplers.Create(m_holder.GetDevice());
}

// ---------------------------------------------------------------------------
// Draw plug-ins

bool CGraphEngine::AddPlugin(IGraphPlugin* plugin) {
  // The same plug-in pointer is never listed twice; the engine keeps it but does not take
  // ownership of it.
  if (std::find(m_plugins.begin(), m_plugins.end(), plugin) != m_plugins.end())
    return false;
  m_plugins.push_back(plugin);
  return true;
}

bool CGraphEngine::RemovePlugin(IGraphPlugin* plugin) {
  auto found = std::find(m_plugins.begin(), m_plugins.end(), plugin);
  if (found == m_plugins.end())
    return false;
  m_plugins.erase(found);
  return true;
}

bool CGraphEngine::HasActivePlugin() {
  // A copy: a plug-in may change the list from inside its answer.
  const std::vector<IGraphPlugin*> plugins = m_plugins;
  return std::any_of(plugins.begin(), plugins.end(), [](IGraphPlugin* plugin) { return plugin->IsActive(); });
}

void CGraphEngine::DetachPlugins() {
  // Plug-ins are detached from a copy of the list, and the registries are purged after every
  // plug-in has been detached.
  const std::vector<IGraphPlugin*> plugins = m_plugins;
  for (IGraphPlugin* plugin : plugins)
    plugin->Detach();
  PurgeResources();
}

// ---------------------------------------------------------------------------
// Resource factories

IIndexBuffer* CGraphEngine::CreateIndexBuffer() {
  // Each factory registers its object before returning it, so device resets and purges reach it.
  auto* buffer = new CIndexBuffer(this);
  m_registry.indexBuffers.Add(buffer);
  return buffer;
}

IRenderTexture* CGraphEngine::CreateRenderTexture() {
  auto* target = new CRenderTarget(this);
  m_registry.renderTargets.Add(target);
  return target;
}

ITexture* CGraphEngine::CreateTexture() {
  auto* texture = new CTexture(this);
  m_registry.textures.Add(texture);
  return texture;
}

common::CInterfacePtr<CVertexShader> CGraphEngine::NewVertexShader() {
  auto* shader = new CVertexShader(this);
  m_registry.vertexShaders.Add(shader);
  // AdoptRef makes the returned pointer own the creation reference.
  return common::CInterfacePtr<CVertexShader>(shader, common::AdoptRef);
}

common::CInterfacePtr<CPixelShader> CGraphEngine::NewPixelShader() {
  auto* shader = new CPixelShader(this);
  m_registry.pixelShaders.Add(shader);
  return common::CInterfacePtr<CPixelShader>(shader, common::AdoptRef);
}

IVertexBuffer* CGraphEngine::CreateVertexBuffer() {
  auto* buffer = new CVertexBuffer(this);
  m_registry.vertexBuffers.Add(buffer);
  return buffer;
}

IViewport* CGraphEngine::CreateViewport() {
  auto* viewport = new CViewport(this);
  m_registry.viewports.Add(viewport);
  return viewport;
}

ITexture* CGraphEngine::GetCachedTexture(ISurface* surface, bool mipmaps) {
  return m_textureCache->Get(surface, mipmaps);
}

ITexture* CGraphEngine::GetPowerRampTexture() { return m_powerRamp->GetTexture(); }

int CGraphEngine::GetResourceBytes() {
  // Viewports are not counted, and the total is kept in an int.
  int bytes = 0;
  ForEachObject(m_registry.vertexBuffers, [&](CVertexBuffer* buffer) { bytes += buffer->GetBytes(); });
  ForEachObject(m_registry.indexBuffers, [&](CIndexBuffer* buffer) { bytes += buffer->GetBytes(); });
  ForEachObject(m_registry.textures, [&](CTexture* texture) { bytes += texture->GetBytes(); });
  ForEachObject(m_registry.vertexShaders, [&](CVertexShader* shader) { bytes += shader->GetBytes(); });
  ForEachObject(m_registry.pixelShaders, [&](CPixelShader* shader) { bytes += shader->GetBytes(); });
  ForEachObject(m_registry.renderTargets, [&](CRenderTarget* target) { bytes += target->GetBytes(); });
  return bytes;
}

void CGraphEngine::SetMipLevelColouring(bool on) {
  // Turning the setting on or off rebuilds every texture's device objects, so each one takes on
  // the new setting. Setting the value it already has does nothing.
  if (on == m_mipLevelColouring)
    return;
  m_mipLevelColouring = on;
  ForEachObject(m_registry.textures, [](CTexture* texture) {
    texture->ReleaseDeviceObjects();
    texture->Restore();
  });
}

void CGraphEngine::PurgeRenderTargets() { m_registry.renderTargets.Purge(); }

void CGraphEngine::PurgeResources() {
  // The texture cache is purged before the registries.
  m_textureCache->Purge();
  m_registry.vertexBuffers.Purge();
  m_registry.indexBuffers.Purge();
  m_registry.textures.Purge();
  m_registry.renderTargets.Purge();
  m_registry.viewports.Purge();
  m_registry.vertexShaders.Purge();
  m_registry.pixelShaders.Purge();
}

// ---------------------------------------------------------------------------
// Frame

bool CGraphEngine::Clear(uint32_t argb) {
  // Each byte is scaled by kByteToUnit. For example, 0xFF204080 takes its alpha from 0xFF, red
  // from 0x20, green from 0x40 and blue from 0x80.
  const float a = static_cast<float>((argb >> 24) & 0xFF) * kByteToUnit;
  const float r = static_cast<float>((argb >> 16) & 0xFF) * kByteToUnit;
  const float g = static_cast<float>((argb >> 8) & 0xFF) * kByteToUnit;
  const float b = static_cast<float>(argb & 0xFF) * kByteToUnit;
  return m_holder.ClearRenderTarget(r, g, b, a);
}

// The depth argument is not read; ClearDepth always clears to 1.0.
bool CGraphEngine::ClearWithDepth(uint32_t argb, float) {
  // Both steps run; either having nothing to clear fails the whole.
  const bool color = Clear(argb);
  const bool depth = m_holder.ClearDepth();
  return color && depth;
}

bool CGraphEngine::PrepareFrame() {
  // The first plug-in to return false stops the loop: later plug-ins are not prepared and no purge
  // runs.
  const std::vector<IGraphPlugin*> plugins = m_plugins;
  for (IGraphPlugin* plugin : plugins)
    if (!plugin->Prepare())
      return false;
  PurgeResources();
  return true;
}

bool CGraphEngine::BeginFrame() {
  // Caches are forgotten because the frame's state setters must reach the context whatever it
  // held. The setters then run in order, stopping at the first one that fails.
  if (!m_holder.SetBackBufferTargets())
    return false;
  ForgetBoundObjects();
  return SetBlendMode(0) && SetZTest(false) && SetZWrite(false) && SetColorWrite(true) && SetAlphaTest(false, 0);
}

bool CGraphEngine::DrawPlugins() {
  const std::vector<IGraphPlugin*> plugins = m_plugins;
  for (IGraphPlugin* plugin : plugins)
    if (!plugin->Draw())
      return false;
  return true;
}

bool CGraphEngine::EndFrame() {
  // The result of UnbindAll is not checked; ending a frame always reports success.
  m_holder.UnbindAll();
  return true;
}

bool CGraphEngine::Present() {
  if (!m_holder.HasSwapChain())
    return false;
  // A lost device shows only through IsLost; this still returns true.
  m_holder.Present();
  // GL reports errors only when asked: once a frame, to the debug output.
  if (gfx::CDevice* device = m_holder.GetDevice())
    for (uint32_t error : device->TakeErrors())
      DebugPrintLine(common::FormatString("GL error 0x%x", static_cast<int>(error)));
  return true;
}

CRenderTarget* CGraphEngine::CaptureTarget(int width, int height) {
  const int level = GetAntiAliasLevel();
  CRenderTarget* kept = m_captureTarget.Get();
  // The kept target is reused only when it was made and matches the size and the current
  // anti-alias level. For example, a kept 640x480 target at level 2 is rebuilt when the option now
  // gives level 0.
  if (kept != nullptr && kept->IsCreated() && kept->GetWidth() == width && kept->GetHeight() == height &&
      kept->GetAntiAliasLevel() == level)
    return kept;
  // The old target's buffers go before the new ones are made (the purge
  // drops the emptied object).
  if (kept != nullptr)
    kept->ReleaseTexture();
  // When Create fails, m_captureTarget stays empty, so the next call builds a target again.
  m_captureTarget.Release();
  auto target = common::AdoptInterface(static_cast<CRenderTarget*>(CreateRenderTexture()));
  if (!target->Create(width, height, 1, 1, level, true)) {
    usernotice::Error(SJIS("レンダーターゲットの作成に失敗しました"));
    return nullptr;
  }
  m_captureTarget = target;
  return target.Get();
}

CRenderTarget* CGraphEngine::RenderCapture(int width, int height) {
  // Plug-ins are prepared and the registries purged before the capture target is fetched, so this
  // purge cannot drop the new target.
  if (!PrepareFrame())
    return nullptr;
  CRenderTarget* target = CaptureTarget(width, height);
  if (target == nullptr)
    return nullptr;
  if (!BeginFrame()) {
    target->End();
    return nullptr;
  }
  // A failed Begin returns without ending the target.
  if (!target->Begin())
    return nullptr;
  // Every later failure ends the target's use, so that the frame's output
  // does not stay on the kept target.
  if (!ClearWithDepth(0, 1.0f) || !DrawPlugins()) {
    target->End();
    return nullptr;
  }
  if (!target->End())
    return nullptr;
  if (!EndFrame()) {
    target->End();
    return nullptr;
  }
  return target;
}

bool CGraphEngine::RenderToSurface(ISurface* surface) {
  if (surface == nullptr)
    return false;
  // The surface's size sets the capture size, and ReadBack copies the result into it.
  CRenderTarget* target = RenderCapture(surface->GetWidth(), surface->GetHeight());
  return target != nullptr && target->ReadBack(surface);
}

bool CGraphEngine::RenderToPixels(int width, int height, const std::function<bool(const PixelReader& read)>& use) {
  CRenderTarget* target = RenderCapture(width, height);
  // The reader that use receives reads from the kept capture target. use is not called when the
  // capture fails, and the result is false then.
  return target != nullptr &&
         use([target](int x, int y, int w, int h, uint8_t* dest) { return target->ReadPixels(x, y, w, h, dest); });
}

// ---------------------------------------------------------------------------
// Render states

void CGraphEngine::ResetRenderStates() {
  gfx::CContext* context = m_holder.GetContext();
  // Samplers are rebound on every stage before the texture stages are cleared.
  for (int stage = 0; stage < 8; ++stage)
    m_samplers.Bind(stage, 1, 0, false, context);
  m_holder.UnbindAll();
  if (context != nullptr) {
    // The shader and layout calls here bypass the engine's caches, so ForgetBoundObjects at the
    // end makes the next cached setter send again.
    context->VSSetShader(nullptr);
    context->PSSetShader(nullptr);
    context->IASetInputLayout(nullptr);
  }
  SetBlendMode(0);
  SetZTest(false);
  SetZWrite(false);
  SetColorWrite(true);
  SetAlphaTest(false, 0);
  ForgetBoundObjects();
}

bool CGraphEngine::SetBlendMode(int mode) {
  // Modes 0 to 6 are accepted. The mode is stored even when applying it fails, and later
  // colour-write changes reapply it.
  if (mode < 0 || mode > 6)
    return false;
  m_blendMode = mode;
  return m_blendStates.Apply(mode, m_colorWrite, m_holder.GetContext());
}

bool CGraphEngine::SetAlphaTest(bool enable, uint32_t reference) {
  m_alphaTest = enable;
  // This is only stored, scaled by kByteToUnit; SetupDraw passes it to the shader system.
  m_alphaReference = static_cast<float>(reference) * kByteToUnit;
  return true;
}

bool CGraphEngine::SetZTest(bool enable) {
  // Test and write share one depth-stencil state, so each setter sends the pair with the other's
  // stored value.
  m_zTest = enable;
  return m_holder.SetDepthState(m_zTest, m_zWrite);
}

bool CGraphEngine::SetZWrite(bool enable) {
  m_zWrite = enable;
  return m_holder.SetDepthState(m_zTest, m_zWrite);
}

bool CGraphEngine::SetColorWrite(bool enable) {
  // Colour write is part of the blend state, so it is applied together with the current blend
  // mode.
  m_colorWrite = enable;
  return m_blendStates.Apply(m_blendMode, m_colorWrite, m_holder.GetContext());
}

bool CGraphEngine::SetCullMode(int mode) { return m_holder.SetRasterizerState(mode); }

bool CGraphEngine::SetupSpriteDraw(int, bool vertexFlag, int drawMode, bool sourceAlpha, uint32_t multiplyColor,
                                   uint32_t addColor, bool subtract, bool movieSource, bool clipperOn, float clipLeft,
                                   float clipTop, float clipRight, float clipBottom, float clipWidth, float clipHeight,
                                   float, bool sourceRectOn, float sourceLeft, float sourceTop, float sourceRight,
                                   float sourceBottom, float, float) {
  SSpriteShaderParams params;
  params.drawMode = drawMode;
  params.sourceAlpha = sourceAlpha;
  params.multiplyColor = multiplyColor;
  params.addColor = addColor;
  params.subtract = subtract;
  params.movieSource = movieSource;
  params.clipperOn = clipperOn;
  params.clipperRect[0] = clipLeft;
  params.clipperRect[1] = clipTop;
  params.clipperRect[2] = clipRight;
  params.clipperRect[3] = clipBottom;
  params.clipperSize[0] = clipWidth;
  params.clipperSize[1] = clipHeight;
  params.sourceRectOn = sourceRectOn;
  params.sourceRect[0] = sourceLeft;
  params.sourceRect[1] = sourceTop;
  params.sourceRect[2] = sourceRight;
  params.sourceRect[3] = sourceBottom;
  if (!m_spriteShader.BindVertexShader(vertexFlag) || !m_spriteShader.BindPixelShader(params))
    return false;
  // Opaque only when nothing in the sprite can be transparent.
  const bool opaque = !sourceAlpha && (multiplyColor >> 24) == 0xFF && !clipperOn;
  int mode = 0;
  switch (drawMode) {
    case 0:
      mode = opaque ? 0 : 1;
      break;
    case 1:
      mode = opaque ? 2 : 3;
      break;
    case 2:
      mode = 5;
      break;
    case 3:
      mode = 4;
      break;
    // An unknown draw mode fails after both shaders are already bound, and the blend mode is left
    // unchanged.
    default:
      return false;
  }
  // The result of SetBlendMode does not affect the return value.
  SetBlendMode(mode);
  return true;
}

bool CGraphEngine::SetupTransformedSpriteDraw(bool flagA, bool flagB, bool blend, bool flagD, bool backBufferSize,
                                              uint32_t color) {
  // The shader is sized either to the back buffer or to the view, as the caller selects.
  const common::CSize size = backBufferSize ? m_backBufferSize : m_viewSize;
  if (!m_transformedSpriteShader.BindVertexShader(size.width, size.height) ||
      !m_transformedSpriteShader.BindPixelShader(flagA, flagB, blend, flagD, color))
    return false;
  return SetBlendMode(blend ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Shader system entry points

bool CGraphEngine::EnsureShaderSystem() {
  // The shader system is made on first use. A failed Init is remembered, so later calls fail at
  // once until ReleaseDeviceObjects or ResetDeviceObjects clears the flag.
  if (m_shaderSystem)
    return true;
  if (m_shaderSystemFailed)
    return false;
  auto system = std::make_unique<CShaderSystem>(*this, m_instance, m_debugMode);
  if (!system->Init()) {
    m_shaderSystemFailed = true;
    return false;
  }
  m_shaderSystem = std::move(system);
  return true;
}

bool CGraphEngine::SetupDraw(IRenderParam* render, IDrawParam* draw, IShaderParam* switches) {
  const bool specular = switches != nullptr && switches->GetSpecularMode();
  // The power-ramp texture is made only when a specular draw first needs it. It is bound at stage
  // 7 once the shader system has accepted the draw.
  if (specular && m_powerRamp->GetTexture() == nullptr &&
      !m_powerRamp->Create(*this, surfacefactory::GetSurfaceFactory().Get()))
    return false;
  if (!EnsureShaderSystem())
    return false;
  if (!m_shaderSystem->SetupDraw(render, draw, switches, m_alphaTest, m_alphaReference,
                                 m_powerRamp->GetExponentFactor()))
    return false;
  if (specular && m_powerRamp->GetTexture() != nullptr)
    return m_powerRamp->GetTexture()->Bind(7, 1, 0, true);
  return true;
}

bool CGraphEngine::SetupShadeOff(bool gVariant, bool wVariant, int taps, bool horizontal, int width, int height) {
  return EnsureShaderSystem() && m_shaderSystem->SetupShadeOff(gVariant, wVariant, taps, horizontal, width, height);
}

bool CGraphEngine::SetupDepthOfField(float p1, float p2, float p3, float p4, float width, float height) {
  return EnsureShaderSystem() && m_shaderSystem->SetupDepthOfField(p1, p2, p3, p4, width, height);
}

bool CGraphEngine::SetupSsao(int a, int b, float fieldOfView, float p4, float p5, float p6, float turns,
                             float minRadius, float maxRadius, float nearPlane, float farPlane, int width, int height) {
  return EnsureShaderSystem() && m_shaderSystem->SetupSsao(a, b, fieldOfView, p4, p5, p6, turns, minRadius, maxRadius,
                                                           nearPlane, farPlane, width, height);
}

// The first two arguments are not read; the back-buffer size is passed as the destination size.
bool CGraphEngine::SetupBicubic(int, int, int sourceWidth, int sourceHeight) {
  return EnsureShaderSystem() &&
         m_shaderSystem->SetupBicubic(m_backBufferSize.width, m_backBufferSize.height, sourceWidth, sourceHeight);
}

// This makes the shader system, if there is none, just to deselect.
bool CGraphEngine::EndShaderUse() { return EnsureShaderSystem() && m_shaderSystem->Deselect(); }

// ---------------------------------------------------------------------------
// Cached setters

void CGraphEngine::SetVertexShader(gfx::CVertexShader* shader) {
  // The context is called only when Changes reports true, and nothing is sent when there is no
  // context. The same pattern holds for each cached setter below.
  if (m_boundVertexShader.Changes(shader))
    if (gfx::CContext* context = m_holder.GetContext())
      context->VSSetShader(shader);
}

void CGraphEngine::SetPixelShader(gfx::CPixelShader* shader) {
  if (m_boundPixelShader.Changes(shader))
    if (gfx::CContext* context = m_holder.GetContext())
      context->PSSetShader(shader);
}

void CGraphEngine::SetInputLayout(gfx::CInputLayout* layout) {
  if (m_boundLayout.Changes(layout))
    if (gfx::CContext* context = m_holder.GetContext())
      context->IASetInputLayout(layout);
}

void CGraphEngine::SetVertexBuffer(gfx::CBuffer* buffer, uint32_t stride) {
  if (m_boundVertexBuffer.Changes(buffer, stride))
    if (gfx::CContext* context = m_holder.GetContext())
      context->IASetVertexBuffers(buffer, stride, 0);
}

void CGraphEngine::SetIndexBuffer(gfx::CBuffer* buffer, gfx::EFormat format) {
  if (m_boundIndexBuffer.Changes(buffer, static_cast<uint32_t>(format)))
    if (gfx::CContext* context = m_holder.GetContext())
      context->IASetIndexBuffer(buffer, format, 0);
}

void CGraphEngine::SetVertexConstantBuffer(int slot, gfx::CBuffer* buffer) {
  // Slots 0 to 3 match the four caches; any other slot is ignored.
  if (slot < 0 || slot > 3)
    return;
  if (m_boundVertexConstants[slot].Changes(buffer))
    if (gfx::CContext* context = m_holder.GetContext())
      context->VSSetConstantBuffers(slot, buffer);
}

void CGraphEngine::SetPixelConstantBuffer(gfx::CBuffer* buffer) {
  if (m_boundPixelConstants.Changes(buffer))
    if (gfx::CContext* context = m_holder.GetContext())
      context->PSSetConstantBuffers(0, buffer);
}

void CGraphEngine::ForgetBoundObjects() {
  // Each cache goes back to its default, so the next set of any value reaches the context. The
  // blend and sampler caches are forgotten in their own objects.
  m_boundVertexBuffer = {};
  m_boundIndexBuffer = {};
  m_boundPixelConstants = {};
  m_boundVertexShader = {};
  m_boundPixelShader = {};
  m_boundLayout = {};
  for (auto& bound : m_boundVertexConstants)
    bound = {};
  m_blendStates.Forget();
  m_samplers.ForgetStages();
}

bool CGraphEngine::BindTextureView(int stage, gfx::CShaderResourceView* view, int filter, int unused, bool clamp) {
  // A stage outside 0 to 7 fails in SetTexture before any sampler is bound. The sampler goes to
  // the same stage as the view.
  if (!m_holder.SetTexture(stage, view))
    return false;
  return m_samplers.Bind(stage, filter, unused, clamp, m_holder.GetContext());
}

}  // namespace graphengined3d11
