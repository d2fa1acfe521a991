// The device holder: device creation and release, bound targets, the
// texture-stage, depth-state and topology caches, present.
#include "graphics/engine/deviceholder.h"

namespace graphengined3d11 {

// The caller passes the same sample count and quality as the colour target that will be bound with
// this depth buffer. Only the view's result is tested: the texture and the view both land in the
// caller's pointers, so they stay alive as long as the caller keeps them.
bool CreateDepthStencil(gfx::CDevice* device, int width, int height, int sampleCount, int sampleQuality,
                        common::CInterfacePtr<gfx::CTexture2D>& texture,
                        common::CInterfacePtr<gfx::CDepthStencilView>& view) {
  gfx::STexture2DDesc depth;
  depth.width = width;
  depth.height = height;
  depth.format = gfx::EFormat::kD24UnormS8Uint;
  depth.sampleCount = sampleCount;
  depth.sampleQuality = sampleQuality;
  depth.bindFlags = gfx::kBindDepthStencil;
  texture = common::AdoptInterface(device->CreateTexture2D(depth, nullptr));
  view = common::AdoptInterface(device->CreateDepthStencilView(texture.Get()));
  return view.IsNotNull();
}

// ---------------------------------------------------------------------------
// Creation and release

bool CDeviceHolder::Create(void* nativeWindow, int width, int height, int sampleCount) {
  // Nothing of a creation that fails stays: the holder then has no device.
  if (CreateParts(nativeWindow, width, height, sampleCount))
    return true;
  Release();
  return false;
}

bool CDeviceHolder::CreateParts(void* nativeWindow, int width, int height, int sampleCount) {
  // Starting from Release means a second Create never keeps views, states or cache values that
  // belong to an earlier device.
  Release();
  gfx::CDevice* device = nullptr;
  gfx::CContext* context = nullptr;
  if (!gfx::CDevice::Create(nativeWindow, &device, &context))
    return false;
  // From here on the holder keeps the device and context, so the Release after any later failure
  // frees them too.
  m_device.Attach(device);
  m_context.Attach(context);

  // These are the values used when FindSampleCount tries nothing or finds nothing. For example, a
  // request of 8 on a device whose first supported count is 4, with 5 quality levels, gives count
  // 4 and quality 4.
  int count = 1;
  int quality = 0;
  FindSampleCount(gfx::EFormat::kR8G8B8A8Unorm, sampleCount, count, quality);
  gfx::SSwapChainDesc chain;
  chain.width = width;
  chain.height = height;
  chain.sampleCount = count;
  chain.sampleQuality = quality;
  m_swapChain = common::AdoptInterface(device->CreateSwapChain(chain));
  if (m_swapChain.IsNull())
    return false;
  // The sample count is recorded only once the swap chain exists with it.
  m_sampleCount = count;

  auto buffer = common::AdoptInterface(m_swapChain->GetBuffer());
  m_backBufferView = common::AdoptInterface(device->CreateRenderTargetView(buffer.Get()));
  if (m_backBufferView.IsNull())
    return false;
  // The depth buffer takes the swap chain's count and quality because a render target and its
  // depth buffer must have the same sampling to be bound together.
  if (!CreateDepthStencil(device, width, height, count, quality, m_depthTexture, m_depthView))
    return false;
  // Binding goes through SetRenderTargets so that the current-target and current-depth caches name
  // these views, and the clears reach them.
  if (!SetRenderTargets(m_backBufferView.Get(), m_depthView.Get()))
    return false;
  gfx::SViewport viewport;
  viewport.width = static_cast<float>(width);
  viewport.height = static_cast<float>(height);
  context->RSSetViewports(viewport);

  // The key is 2 x test + write: 0 is neither, 1 is write only, 2 is test only, 3 is both. This is
  // the same index SetDepthState computes. A state that fails to be made leaves a null slot, and
  // SetDepthState then returns false for that pair.
  for (int key = 0; key < 4; ++key) {
    gfx::SDepthStencilDesc desc;
    desc.depthEnable = (key & 2) != 0;
    desc.depthWrite = (key & 1) != 0;
    m_depthStates[key] = common::AdoptInterface(device->CreateDepthStencilState(desc));
  }
  // Mode 0 culls nothing. Mode 1 culls back faces with counter-clockwise front faces. Mode 2 culls
  // back faces with clockwise front faces. Multisampling is on in every mode whenever the chosen
  // count is above 1.
  for (int mode = 0; mode < 3; ++mode) {
    gfx::SRasterizerDesc desc;
    desc.cull = mode == 0 ? gfx::ECull::kNone : gfx::ECull::kBack;
    desc.frontCounterClockwise = mode == 1;
    desc.multisample = count != 1;
    m_rasterizers[mode] = common::AdoptInterface(device->CreateRasterizerState(desc));
  }
  return true;
}

// Clearing the context state first makes it let go of everything bound before the holder's own
// references go. The device is released last. This is callable on an empty holder, and it leaves
// every cache reading as not known.
void CDeviceHolder::Release() {
  if (m_context)
    m_context->ClearState();
  for (auto& state : m_rasterizers)
    state.Release();
  for (auto& state : m_depthStates)
    state.Release();
  // This is a raw pointer into m_depthStates, so it must be cleared together with them.
  m_currentDepthState = nullptr;
  m_currentTarget.Release();
  m_currentDepth.Release();
  for (auto& stage : m_stages)
    stage.Release();
  m_depthView.Release();
  m_depthTexture.Release();
  m_backBufferView.Release();
  m_swapChain.Release();
  m_context.Release();
  m_device.Release();
  // -1 matches no topology, so the next SetTopology always sends its value.
  m_topology = -1;
  m_sampleCount = 1;
  m_lost = false;
}

void CDeviceHolder::FindSampleCount(gfx::EFormat format, int requested, int& count, int& quality) const {
  gfx::CDevice* device = m_device.Get();
  if (device == nullptr)
    return;
  // Counts are tried from the request downwards, and the first one with any quality level wins.
  // The quality chosen is the highest that count offers (levels - 1).
  for (int candidate = requested; candidate >= 1; --candidate) {
    uint32_t levels = 0;
    if (device->CheckMultisampleQualityLevels(format, candidate, &levels) && levels > 0) {
      count = candidate;
      quality = static_cast<int>(levels) - 1;
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Targets and clears

bool CDeviceHolder::SetBackBufferTargets() {
  if (m_context.IsNull() || m_backBufferView.IsNull())
    return false;
  // Forgetting the depth state makes the next SetDepthState send its state, whatever the context
  // held before.
  m_currentDepthState = nullptr;
  return SetRenderTargets(m_backBufferView.Get(), m_depthView.Get());
}

bool CDeviceHolder::SetRenderTargets(gfx::CRenderTargetView* target, gfx::CDepthStencilView* depth) {
  gfx::CContext* context = m_context.Get();
  if (context == nullptr)
    return false;
  // The caches follow the bind, so ClearRenderTarget and ClearDepth act on whatever was bound
  // last. A null target makes those clears fail.
  context->OMSetRenderTargets(target, depth);
  m_currentTarget.Reset(target);
  m_currentDepth.Reset(depth);
  return true;
}

bool CDeviceHolder::ClearRenderTarget(float r, float g, float b, float a) {
  if (m_context.IsNull() || m_currentTarget.IsNull())
    return false;
  const float color[4] = {r, g, b, a};
  m_context->ClearRenderTargetView(m_currentTarget.Get(), color);
  return true;
}

bool CDeviceHolder::ClearDepth() {
  if (m_context.IsNull() || m_currentDepth.IsNull())
    return false;
  // Depth is always cleared to 1.0, the far end of the depth range.
  m_context->ClearDepthStencilView(m_currentDepth.Get(), 1.0f);
  return true;
}

// ---------------------------------------------------------------------------
// Cached bindings

bool CDeviceHolder::SetTexture(int stage, gfx::CShaderResourceView* view) {
  // Stages 0 to 7 match the eight entries of m_stages. Binding the view a stage already holds
  // sends nothing.
  if (m_context.IsNull() || stage < 0 || stage > 7)
    return false;
  if (m_stages[stage].Get() == view)
    return true;
  m_context->PSSetShaderResources(stage, view);
  m_stages[stage].Reset(view);
  return true;
}

bool CDeviceHolder::UnbindAll() {
  gfx::CContext* context = m_context.Get();
  if (context == nullptr)
    return false;
  // Going through SetTexture sets every stage cache to null as well as the context. The shader and
  // layout calls that follow bypass any cache, so the topology cache is reset so that it is sent
  // again.
  for (int stage = 0; stage < 8; ++stage)
    if (!SetTexture(stage, nullptr))
      return false;
  context->VSSetShader(nullptr);
  context->PSSetShader(nullptr);
  context->IASetInputLayout(nullptr);
  m_topology = -1;
  return true;
}

bool CDeviceHolder::SetDepthState(bool test, bool write) {
  if (m_device.IsNull() || m_context.IsNull())
    return false;
  // For example, test on and write off picks key 2.
  gfx::CDepthStencilState* state = m_depthStates[(test ? 2 : 0) + (write ? 1 : 0)].Get();
  if (state == nullptr)
    return false;
  // A null m_currentDepthState never equals a made state, so the first call after a reset always
  // sends.
  if (state != m_currentDepthState) {
    m_context->OMSetDepthStencilState(state);
    m_currentDepthState = state;
  }
  return true;
}

bool CDeviceHolder::SetRasterizerState(int cullMode) {
  gfx::CContext* context = m_context.Get();
  if (context == nullptr || cullMode < 0 || cullMode > 2)
    return false;
  // Mode 2 selects the device's default rasterizer (null) and keeps no cache, so each such call
  // sends it again.
  if (cullMode == 2) {
    context->RSSetState(nullptr);
    return true;
  }
  gfx::CRasterizerState* state = m_rasterizers[cullMode].Get();
  if (state == nullptr)
    return false;
  context->RSSetState(state);
  return true;
}

bool CDeviceHolder::SetTopology(gfx::ETopology topology) {
  gfx::CContext* context = m_context.Get();
  if (context == nullptr)
    return false;
  if (m_topology != static_cast<int>(topology)) {
    context->IASetPrimitiveTopology(topology);
    m_topology = static_cast<int>(topology);
  }
  return true;
}

// False only when there is no swap chain. A presented frame returns true even when the device was
// lost.
bool CDeviceHolder::Present() {
  if (m_swapChain.IsNull())
    return false;
  // A reset or removed device is recorded, not reported: the owner restores
  // before the next frame.
  if (m_swapChain->Present() == gfx::EPresent::kDeviceReset)
    m_lost = true;
  return true;
}

}  // namespace graphengined3d11
