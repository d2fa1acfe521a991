// The blend-state and sampler tables.
#include "graphics/engine/statetables.h"

namespace graphengined3d11 {

namespace {

// Colour factors of blend modes 0-6 (source, destination); alpha always
// takes the source.
struct SBlendMode {
  gfx::EBlend src;
  gfx::EBlend dest;
};
constexpr SBlendMode kBlendModes[7] = {
    {gfx::EBlend::kOne, gfx::EBlend::kZero},              // 0 opaque
    {gfx::EBlend::kSrcAlpha, gfx::EBlend::kInvSrcAlpha},  // 1 alpha blending
    {gfx::EBlend::kOne, gfx::EBlend::kOne},               // 2 additive
    {gfx::EBlend::kSrcAlpha, gfx::EBlend::kOne},          // 3 additive by alpha
    {gfx::EBlend::kInvDestColor, gfx::EBlend::kOne},      // 4 screen
    {gfx::EBlend::kZero, gfx::EBlend::kSrcColor},         // 5 multiply
    {gfx::EBlend::kInvSrcAlpha, gfx::EBlend::kZero},      // 6 scaled by one minus alpha
};

// Blending is off for mode 0. The alpha factors are One and Zero, so the source alpha is kept.
// Colour writes set all four channels (mask 0x0F) or none.
gfx::SBlendDesc BlendDesc(int mode, bool colorWrite) {
  gfx::SBlendDesc desc;
  desc.enable = mode != 0;
  desc.src = kBlendModes[mode].src;
  desc.dest = kBlendModes[mode].dest;
  desc.srcAlpha = gfx::EBlend::kOne;
  desc.destAlpha = gfx::EBlend::kZero;
  desc.writeMask = colorWrite ? 0x0F : 0;
  return desc;
}

}  // namespace

// ---------------------------------------------------------------------------
// CBlendStateTable

bool CBlendStateTable::Create(gfx::CDevice* device) {
  Release();
  if (device == nullptr)
    return false;
  // Pass 0 fills the colour-writes-off states and pass 1 the on states, 14 in all; a failure
  // returns at once, keeping those made so far until the next Release.
  for (int pass = 0; pass < 2; ++pass) {
    for (int mode = 0; mode < 7; ++mode) {
      auto& slot = pass == 0 ? m_off[mode] : m_on[mode];
      slot.Attach(device->CreateBlendState(BlendDesc(mode, pass == 1)));
      if (slot.IsNull())
        return false;
    }
  }
  return true;
}

void CBlendStateTable::Release() {
  for (int mode = 0; mode < 7; ++mode) {
    m_off[mode].Release();
    m_on[mode].Release();
  }
  // After a release the state in force is unknown, so the next Apply sends.
  m_current = nullptr;
  m_currentKnown = false;
}

bool CBlendStateTable::Apply(int mode, bool colorWrite, gfx::CContext* context) {
  if (mode < 0 || mode > 6 || context == nullptr)
    return false;
  gfx::CBlendState* state = nullptr;
  // Mode 0 with writes on leaves state null, which sends the context's default state.
  if (mode != 0 || !colorWrite) {
    state = colorWrite ? m_on[mode].Get() : m_off[mode].Get();
    if (state == nullptr)
      return false;
  }
  // The known flag tells a known null (the default state) apart from an unknown state, since
  // m_current is null in both.
  if (m_currentKnown && state == m_current)
    return true;
  context->OMSetBlendState(state);
  m_current = state;
  m_currentKnown = true;
  return true;
}

// ---------------------------------------------------------------------------
// CSamplerTable

bool CSamplerTable::Create(gfx::CDevice* device) {
  Release();
  if (device == nullptr)
    return false;
  for (int pass = 0; pass < 2; ++pass) {
    for (int kind = 0; kind < 5; ++kind) {
      gfx::SSamplerDesc desc;
      // Kinds 2-4 share the anisotropic filter and differ only in maxAnisotropy, 4, 8 or 16; kinds
      // 0 and 1 are also given 16.
      desc.filter = kind == 0 ? gfx::EFilter::kPoint : kind == 1 ? gfx::EFilter::kLinear : gfx::EFilter::kAnisotropic;
      desc.maxAnisotropy = kind == 2 ? 4 : kind == 3 ? 8 : 16;
      // Pass 0 makes the wrapping samplers and pass 1 the clamped ones, 10 in all.
      desc.address = pass == 0 ? gfx::EAddress::kWrap : gfx::EAddress::kClamp;
      desc.compare = gfx::ECompare::kNever;
      auto& slot = pass == 0 ? m_wrap[kind] : m_clamp[kind];
      slot.Attach(device->CreateSamplerState(desc));
      if (slot.IsNull())
        return false;
    }
  }
  return true;
}

void CSamplerTable::Release() {
  for (int kind = 0; kind < 5; ++kind) {
    m_wrap[kind].Release();
    m_clamp[kind].Release();
  }
  // The per-stage record holds plain pointers to the samplers just released, so it is cleared with
  // them.
  ForgetStages();
}

void CSamplerTable::ForgetStages() {
  for (auto& stage : m_stages)
    stage = nullptr;
}

bool CSamplerTable::Bind(int stage, int filter, int, bool clamp, gfx::CContext* context) {
  if (stage < 0 || stage > 7 || filter < 0 || filter > 4 || context == nullptr)
    return false;
  gfx::CSamplerState* sampler = clamp ? m_clamp[filter].Get() : m_wrap[filter].Get();
  if (sampler == nullptr)
    return false;
  // A null entry means unknown, so the first bind on a stage after ForgetStages always sends.
  if (m_stages[stage] != sampler) {
    context->PSSetSamplers(stage, sampler);
    m_stages[stage] = sampler;
  }
  return true;
}

}  // namespace graphengined3d11
