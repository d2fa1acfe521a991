// The main view: frame setup, direct and scaled drawing, pacing, coordinate
// mappings.
#include "system/mainwindow/mainview.h"

#include <algorithm>
#include <cstring>

#include "base/format/format.h"
#include "base/interface.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "graphics/sprites/spriteengine.h"
#include "platform/heapreport.h"
#include "system/mainwindow/graphenginefactory.h"

namespace mainwindow {

namespace {

// Half of a difference, but never negative: Half(-5) gives 0, so a client smaller than the quad
// places it at the corner.
int Half(int value) { return std::max(value / 2, 0); }

// The blit quad's vertex: position (4 floats), colour, texture coordinates.
constexpr int32_t kBlitQuadCodes[] = {0, 4, 6};

}  // namespace

// ---------------------------------------------------------------------------
// Fitting

int RoundUpToPowerOfTwo(int value) {
  // The smallest power of two at or above value, capped at 2^30; 0, 1 and negative values give 1,
  // and 600 gives 1024.
  int result = 1;
  while (result < value && result < (1 << 30))
    result <<= 1;
  return result;
}

// Example: used 800×600 in client 1920×1080. The height for the full width would be 1920×600÷800 =
// 1440 > 1080, so fitted is 1440×1080 and origin is (240, 0). The texture is 1024×1024, u is
// 800÷1024 = 0.78125 and v is 600÷1024 ≈ 0.586.
SFrameFit ComputeFrameFit(SSize used, SSize client) {
  SFrameFit fit;
  fit.texture = {RoundUpToPowerOfTwo(used.width), RoundUpToPowerOfTwo(used.height)};
  // With a zero or negative render side, fitted keeps its default.
  if (used.width > 0 && used.height > 0) {
    // 64-bit products: a client area times a render size can pass 2^31.
    const int64_t height = static_cast<int64_t>(client.width) * used.height / used.width;
    if (height > client.height)
      fit.fitted = {static_cast<int>(static_cast<int64_t>(client.height) * used.width / used.height), client.height};
    else
      fit.fitted = {client.width, static_cast<int>(height)};
  }
  // Any size difference counts as scaling, including an exact multiple such as 800×600 shown in
  // 1600×1200.
  fit.scaled = !(client == used);
  // Unscaled, the client equals the render size, so the quad is the render size at origin (0, 0).
  const SSize quad = fit.scaled ? fit.fitted : used;
  fit.origin = {Half(client.width - quad.width), Half(client.height - quad.height)};
  fit.u = static_cast<float>(used.width) / static_cast<float>(fit.texture.width);
  fit.v = static_cast<float>(used.height) / static_cast<float>(fit.texture.height);
  return fit;
}

// ---------------------------------------------------------------------------
// CDXOption

bool CDXOption::SetOption(int type, int value) {
  // Only option type 0 exists; any other type is refused.
  if (type != 0)
    return false;
  // Setting the same value answers true without touching the device.
  if (value == m_value)
    return true;
  m_value = value;
  // A new value takes effect through a device rebuild, whose result is the answer.
  return m_view.RebuildDevice();
}

bool CDXOption::GetOption(int type, int* value) {
  if (type != 0 || value == nullptr)
    return false;
  *value = m_value;
  return true;
}

// ---------------------------------------------------------------------------
// CMainView

CMainView::CMainView() : m_dxOption(*this) {}

// Frame objects and plug-ins are released before the engine reference.
CMainView::~CMainView() { ReleaseEngine(); }

void CMainView::SetRenderSize(SSize size) {
  m_renderSize = size;
  // Forwarded at once when an engine exists; otherwise the size is used when the engine is made.
  if (m_engine)
    m_engine->SetViewSize(size.width, size.height);
}

void CMainView::SetClientSize(SSize size) {
  m_clientSize = size;
  // Forwarded at once when an engine exists; otherwise the size is used when the engine is made.
  if (m_engine)
    m_engine->SetBackBufferSize(size.width, size.height);
}

common::CInterfacePtr<IGraphEngine> CMainView::GetGraphEngine(uintptr_t window, bool debugMode) {
  // The engine is made on the first call with the sizes in force then; later calls return it and
  // ignore window and debugMode.
  if (m_engine.IsNull()) {
    SGraphEngineCreate create;
    create.window = window;
    create.nativeWindow = m_nativeWindow;
    create.viewWidth = m_renderSize.width;
    create.viewHeight = m_renderSize.height;
    create.backBufferWidth = m_clientSize.width;
    create.backBufferHeight = m_clientSize.height;
    create.dxOption = &m_dxOption;
    create.debugMode = debugMode;
    // Attach takes over the single reference the new engine comes with.
    m_engine.Attach(mainwindow::CreateGraphEngine(create));
  }
  return m_engine;
}

bool CMainView::RenderFrame(const std::function<bool(const SFrame& frame)>& use) {
  // Sides a render target can have at most.
  constexpr int kMaxSide = 16384;
  const SSize size = m_renderSize;
  // No engine, or a render side outside 1 to 16384, answers false without calling use.
  if (!m_engine || size.width < 1 || size.height < 1 || size.width > kMaxSide || size.height > kMaxSide)
    return false;
  return m_engine->RenderToPixels(size.width, size.height, [&](const IGraphEngine::PixelReader& read) {
    return use(SFrame{size.width, size.height, read});
  });
}

bool CMainView::HasDevice() { return m_engine && m_engine->HasDevice(); }

bool CMainView::AnyPluginActive() { return m_engine && m_engine->HasActivePlugin(); }

// Without an engine there is nothing to release, which counts as success.
bool CMainView::ReleaseDeviceObjects() { return !m_engine || m_engine->ResetDeviceObjects(); }

// Without an engine there is nothing to restore, which counts as success.
bool CMainView::RestoreDevice() { return !m_engine || m_engine->RestoreDeviceObjects(); }

// Releasing the draw engine and clearing the sizes and the fit makes Prepare's comparison fail, so
// the next draw sets the frame up again.
void CMainView::ReleaseFrameObjects() {
  m_quad.Release();
  m_viewport.Release();
  m_target.Release();
  m_drawEngine.Release();
  m_usedSize = {};
  m_setupClientSize = {};
  m_fit = {};
}

void CMainView::DetachPlugins() {
  if (!m_engine)
    return;
  m_engine->DetachPlugins();
  m_engine->ClearPlugins();
}

// The order is frame objects, then plug-ins, then the engine itself.
void CMainView::ReleaseEngine() {
  ReleaseFrameObjects();
  DetachPlugins();
  m_engine.Release();
}

// ---------------------------------------------------------------------------
// Drawing

bool CMainView::Draw(uintptr_t window, int screenFilter, bool debugMode) {
  // While suspended, or without a render size, there is nothing to draw, and that counts as
  // success.
  if (m_suspended || m_renderSize.width <= 0 || m_renderSize.height <= 0)
    return true;
  // A device that needs restoring is reset and restored before drawing. The quad is then filled
  // again, because its buffer comes back empty after the reset.
  if (!m_broken && m_engine && m_engine->NeedsRestore()) {
    if (!m_engine->ResetDeviceObjects() || !m_engine->RestoreDeviceObjects())
      return false;
    if (m_drawEngine && !BuildBlitQuad(m_drawEngine.Get()))
      return false;
  }
  if (!Prepare(window, screenFilter, debugMode))
    return false;
  // Without a device and an active plug-in there is nothing to show; the frame is skipped with
  // success.
  if (m_broken || !HasDevice() || !AnyPluginActive())
    return true;
  // A scale target means drawing into it and scaling; otherwise plug-ins draw straight into the
  // back buffer.
  return m_target ? ScaledDraw() : DirectDraw();
}

bool CMainView::Prepare(uintptr_t window, int screenFilter, bool debugMode) {
  // After a failed setup has marked the view broken, Prepare fails on each later call.
  if (m_broken)
    return false;
  const bool device = HasDevice();
  const bool active = AnyPluginActive();
  // With neither a device nor an active plug-in and with equal sizes, no setup is needed yet.
  if (!device && !active && m_clientSize == m_renderSize)
    return true;
  // Scaling needs a device, an active plug-in and a client size different from the render size.
  const bool scaled = device && active && !(m_clientSize == m_renderSize);
  // The decision in force is whether a scale target exists: comparing it
  // (not only whether the sizes differ) makes a setup made before any plug-in
  // was active be redone once one is, instead of drawing without a target.
  if (m_drawEngine && scaled == m_target.IsNotNull() && m_usedSize == m_renderSize &&
      m_setupClientSize == m_clientSize && m_screenFilter == screenFilter)
    return true;
  common::CInterfacePtr<IGraphEngine> engine = GetGraphEngine(window, debugMode);
  // The engine must initialise before a setup; a failure here does not mark the view broken.
  if (engine.IsNull() || !engine->Initialize())
    return false;
  // Decided again now that the device exists: the first frame of a window
  // whose client size differs from the render size is scaled too.
  const bool scaledNow = engine->HasDevice() && engine->HasActivePlugin() && !(m_clientSize == m_renderSize);
  if (Setup(engine.Get(), scaledNow, screenFilter))
    return true;
  // A failed setup is not retried on later frames.
  m_broken = true;
  return false;
}

bool CMainView::Setup(IGraphEngine* engine, bool scaled, int screenFilter) {
  // Starts from nothing, so objects of an earlier setup never mix with the new ones.
  ReleaseFrameObjects();
  m_drawEngine.Reset(engine);
  m_usedSize = m_renderSize;
  m_setupClientSize = m_clientSize;
  m_fit = ComputeFrameFit(m_usedSize, m_setupClientSize);
  if (scaled) {
    m_target.Attach(engine->CreateRenderTexture());
    // The target is the power-of-two texture; the render size fills its top-left part, as far as u
    // and v.
    if (m_target.IsNull() ||
        !m_target->Create(m_fit.texture.width, m_fit.texture.height, 0, 1, engine->GetAntiAliasLevel(), false)) {
      m_target.Release();
      // Reports the size that could not be made; the answer is the user notice's result.
      return usernotice::Error(common::FormatString(SJIS("レンダリングターゲットの作成に失敗しました\n(%d x %d)"),
                                                    m_fit.texture.width, m_fit.texture.height));
    }
    m_viewport.Attach(engine->CreateViewport());
    if (m_viewport.IsNull())
      return false;
    // The viewport covers only the render size inside the larger texture.
    m_viewport->Set(0, 0, m_usedSize.width, m_usedSize.height, 0.0f, 1.0f);
  }
  m_quad.Attach(engine->CreateVertexBuffer());
  // Four dynamic vertices using the three element codes, filled at once with the quad's corners.
  if (m_quad.IsNull() || !m_quad->CreateDynamic(4, kBlitQuadCodes, 3, false) || !BuildBlitQuad(engine))
    return false;
  m_screenFilter = screenFilter;
  return true;
}

bool CMainView::BuildBlitQuad(IGraphEngine* engine) {
  // The right corners take u and the bottom corners take v, so only the used part of the texture
  // is shown. In the 800×600-in-1920×1080 example the quad runs from (240, 0) to (1680, 1080).
  const SSize quad = m_fit.scaled ? m_fit.fitted : m_usedSize;
  const float left = static_cast<float>(m_fit.origin.x);
  const float top = static_cast<float>(m_fit.origin.y);
  const float right = left + static_cast<float>(quad.width);
  const float bottom = top + static_cast<float>(quad.height);
  SBlitVertex vertices[4];
  vertices[0].x = left, vertices[0].y = top;
  vertices[1].x = right, vertices[1].y = top, vertices[1].u = m_fit.u;
  vertices[2].x = left, vertices[2].y = bottom, vertices[2].v = m_fit.v;
  vertices[3].x = right, vertices[3].y = bottom, vertices[3].u = m_fit.u, vertices[3].v = m_fit.v;
  (void)engine;
  if (m_quad.IsNull())
    return false;
  // A buffer that was reset comes back empty: it is filled again here.
  void* data = m_quad->Lock();
  if (data == nullptr)
    return false;
  static_assert(sizeof(vertices) == 4 * 28, "the blit quad's vertex is 28 bytes");
  std::memcpy(data, vertices, sizeof(vertices));
  return m_quad->Unlock();
}

bool CMainView::DirectDraw() {
  IGraphEngine* engine = m_drawEngine.Get();
  if (engine == nullptr || !engine->PrepareFrame())
    return false;
  engine->ResetRenderStates();
  if (!engine->BeginFrame())
    return false;
  // The frame is ended and presented even when plug-in drawing fails; the answer needs both
  // drawing and presenting to succeed.
  const bool drawn = engine->DrawPlugins();
  engine->EndFrame();
  const bool presented = PaceAndPresent(engine);
  return drawn && presented;
}

bool CMainView::ScaledDraw() {
  IGraphEngine* engine = m_drawEngine.Get();
  if (engine == nullptr || m_target.IsNull() || m_viewport.IsNull() || m_quad.IsNull())
    return false;
  if (!engine->PrepareFrame())
    return false;
  engine->ResetRenderStates();
  if (!engine->Clear(0) || !engine->BeginFrame())
    return false;
  if (!m_target->Begin() || !m_viewport->Apply())
    return false;
  // On a plug-in failure the target and viewport are unwound and the frame is still ended and
  // presented, so pacing goes on.
  if (!engine->DrawPlugins()) {
    m_viewport->Restore();
    m_target->End();
    engine->EndFrame();
    PaceAndPresent(engine);
    return false;
  }
  m_viewport->Restore();
  m_target->End();

  int filter = m_screenFilter;
  // Filter 1 asks for the bicubic pass; when its setup fails, the plain pass is used instead.
  if (filter == 1 && !engine->SetupBicubic(m_setupClientSize.width, m_setupClientSize.height, m_fit.texture.width,
                                           m_fit.texture.height))
    filter = 0;
  // Every filter value other than 1 takes the plain sprite pass.
  if (filter != 1 && !engine->SetupTransformedSpriteDraw(true, false, false, false, true, 0xFFFFFFFF))
    return false;
  engine->SetZTest(false);
  engine->SetZWrite(false);
  engine->SetCullMode(0);
  // The plain pass filters linearly; the filtered pass reads exact texels.
  if (!m_target->Bind(0, filter == 0 ? 1 : 0, 0, true) || !m_quad->Bind() || !m_quad->DrawStrip())
    return false;
  // The bicubic pass ends its shader use before the frame ends.
  if (filter == 1 && !engine->EndShaderUse())
    return false;
  engine->EndFrame();
  return PaceAndPresent(engine);
}

// The sprite engine keeps the frame rhythm: it sleeps out the rest of the
// frame (and more while the window is inactive, when asked to) or yields
// 1 ms after a late frame.
bool CMainView::PaceAndPresent(IGraphEngine* engine) {
  chipmunk::EndFrame();
  const bool presented = engine->Present();
  platform::ReportHeapAtPresent();
  return presented;
}

// ---------------------------------------------------------------------------
// Coordinates

SPoint CMainView::Offset() const {
  // Before any setup the offset centres the unscaled render size; after one, it centres the fitted
  // size. In the example above it is (240, 0).
  const SSize shown = m_drawEngine && !m_broken ? m_fit.fitted : m_renderSize;
  return {Half(m_clientSize.width - shown.width), Half(m_clientSize.height - shown.height)};
}

bool CMainView::ClientToView(SPoint client, SPoint& view) const {
  const SPoint offset = Offset();
  const SPoint q{client.x - offset.x, client.y - offset.y};
  if (m_drawEngine) {
    // At least 1, so an unset fit does not divide by zero.
    const int64_t fittedWidth = std::max(m_fit.fitted.width, 1);
    const int64_t fittedHeight = std::max(m_fit.fitted.height, 1);
    // Example with render 800×600, fitted 1440×1080 and offset (240, 0): client (960, 540) gives q
    // (720, 540) and view (400, 300). The view point is computed even outside the picture, where
    // the answer is false.
    view.x = static_cast<int>(static_cast<int64_t>(q.x) * m_renderSize.width / fittedWidth);
    view.y = static_cast<int>(static_cast<int64_t>(q.y) * m_renderSize.height / fittedHeight);
    return q.x >= 0 && q.x < m_fit.fitted.width && q.y >= 0 && q.y < m_fit.fitted.height;
  }
  // Without a setup the mapping is the plain offset, and the bounds are the render size.
  view = q;
  return q.x >= 0 && q.x < m_renderSize.width && q.y >= 0 && q.y < m_renderSize.height;
}

bool CMainView::ViewToClient(SPoint view, SPoint& client) const {
  SPoint q = view;
  if (m_drawEngine) {
    // Reverse of ClientToView: view (400, 300) gives (720, 540) and client (960, 540). Integer
    // division can make a round trip land a pixel off.
    q.x = static_cast<int>(static_cast<int64_t>(view.x) * m_fit.fitted.width / std::max(m_renderSize.width, 1));
    q.y = static_cast<int>(static_cast<int64_t>(view.y) * m_fit.fitted.height / std::max(m_renderSize.height, 1));
  }
  const SPoint offset = Offset();
  client = {q.x + offset.x, q.y + offset.y};
  return client.x >= 0 && client.x < m_clientSize.width && client.y >= 0 && client.y < m_clientSize.height;
}

bool CMainView::RebuildDevice() {
  // Drawing is held off during the rebuild. Frame objects are released first, so the next draw
  // sets them up again.
  m_suspended = true;
  ReleaseFrameObjects();
  // Without a device there is nothing to rebuild; only the frame objects are dropped.
  if (HasDevice()) {
    if (!m_engine->ResetDeviceObjects())
      return false;
    if (!m_engine->RestoreDeviceObjects()) {
      m_suspended = false;
      // A failed restore resumes drawing and tells the user; the answer is the notice's result.
      return usernotice::Error(SJIS("Direct3Dの再構築に失敗しました"));
    }
  }
  m_suspended = false;
  return true;
}

}  // namespace mainwindow
