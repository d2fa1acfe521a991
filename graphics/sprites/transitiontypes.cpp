// The effect kinds of the screen transitions.
#include "graphics/sprites/transitiontypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/format/format.h"
#include "interfaces/igraphengine.h"
#include "interfaces/itexture.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/renderparam.h"
#include "scene3d/render/shaderparam.h"

namespace viewtrans {

namespace {

// Vertex element codes handed to CreateDynamic together with their counts, 3 for screen vertices
// and 10 for model vertices.
constexpr int32_t kScreenCodes[] = {0, 4, 6};
constexpr int32_t kModelCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// Multiplies degrees into radians for std::sin and std::cos.
constexpr float kDegree = 0.017453292f;
constexpr float kFullTurn = 6.2831855f;

// State of the generator behind NextRandom, starting at 1 and shared by every caller, so the shard
// layout PolyExplosion builds depends on how many numbers were drawn before its Prepare.
uint32_t g_random = 1;

// Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
int Trunc(float value) { return static_cast<int>(value); }
// Maps progress to an alpha byte: 0.5 gives 127, and values outside 0 to 1 clamp to 0 or 255.
int Alpha(float progress) { return std::clamp(Trunc(progress * 255.0f), 0, 255); }
// White with the alpha in the top byte: 127 gives 0x7FFFFFFF.
uint32_t WithAlpha(int alpha) { return static_cast<uint32_t>(alpha) << 24 | 0xFFFFFF; }

// Screen-space vertex with fixed z 0.5 and w 1.
SScreenVertex Vertex(float x, float y, uint32_t color, float u, float v) { return {x, y, 0.5f, 1.0f, color, u, v}; }

SModelVertex ModelVertex(float x, float y, float z, float u, float v) {
  // Zero-initialised so every field not set below is 0.
  SModelVertex vertex{};
  vertex.position[0] = x, vertex.position[1] = y, vertex.position[2] = z;
  vertex.color0 = vertex.color1 = kOpaqueWhite;
  vertex.uv0[0] = u, vertex.uv0[1] = v;
  return vertex;
}

// A point moved by a row-vector matrix, divided by w when w is not 0 or 1.
math3d::S3D Transformed(float x, float y, float z, const math3d::SMatrix& m) {
  math3d::S3D out;
  math3d::TransformCoord({x, y, z}, m, out);
  return out;
}

}  // namespace

// A linear congruential step on the shared state; the result is bits 16 to 30, so it lies in 0 to
// 32767.
int NextRandom() {
  g_random = g_random * 214013u + 2531011u;
  return static_cast<int>((g_random >> 16) & 0x7FFF);
}

// Reads the state without advancing it.
uint32_t RandomState() { return g_random; }

// Perspective projection with an x scale of 1 and a y scale of cot(pi/8); z maps the near plane to
// depth 0 and the far plane to 1, and w is copied from z. With near 10 and far 100, m[2][2] is
// about 1.111 and m[3][2] about -11.11, so z 10 gives 0 and z 100 gives 1.
math3d::SMatrix TransitionProjection(float nearPlane, float farPlane) {
  math3d::SMatrix p;
  p.m[0][0] = 1.0f;
  p.m[1][1] = 1.0f / std::tan(3.1415927f / 8.0f);
  p.m[2][2] = farPlane / (farPlane - nearPlane);
  p.m[2][3] = 1.0f;
  p.m[3][2] = -farPlane * nearPlane / (farPlane - nearPlane);
  return p;
}

// ---------------------------------------------------------------------------
// Vertex sets

bool CVertexSet::Create(IGraphEngine* engine, int count, bool model) {
  // Releasing first means a failed Create leaves the set empty with every count 0.
  Release();
  if (engine == nullptr || count <= 0)
    return false;
  m_buffer = common::AdoptInterface(engine->CreateVertexBuffer());
  if (m_buffer.IsNull())
    return false;
  if (!m_buffer->CreateDynamic(count, model ? kModelCodes : kScreenCodes, model ? 10 : 3, true)) {
    // A buffer that was made but could not be set up is dropped, so later Write calls see IsNull
    // and fail.
    m_buffer.Release();
    return false;
  }
  m_count = count;
  // Counts for each draw style: a list of count / 3 triangles, a strip of count - 2, and count / 2
  // pairs; with 4 vertices that is 1, 2 and 2.
  m_triangles = count / 3;
  m_stripTriangles = count - 2;
  m_halves = count / 2;
  return true;
}

void CVertexSet::Release() {
  m_buffer.Release();
  m_count = m_triangles = m_stripTriangles = m_halves = 0;
}

// Copies exactly the given bytes; callers keep them within the buffer, as WriteSets does by
// clamping to Count.
bool CVertexSet::Write(const void* vertices, size_t bytes) {
  if (m_buffer.IsNull())
    return false;
  void* data = m_buffer->Lock();
  // A failed lock copies nothing and returns false.
  if (data == nullptr)
    return false;
  std::memcpy(data, vertices, bytes);
  return m_buffer->Unlock();
}

// ---------------------------------------------------------------------------
// The base of the kinds

void CDXTransitionType::Prepare(int width, int height) {
  // Called by Create before any count is asked for, because CountA and CountB may depend on the
  // size, as CrossFadeUneuneY's 18 vertices per row do.
  m_width = width;
  m_height = height;
}

bool CDXTransitionType::Create(IGraphEngine* engine, int width, int height) {
  Release();
  Prepare(width, height);
  // Set A is optional: a kind with CountA 0 creates none. Set B is always created, so CountB must
  // be positive.
  if (CountA() > 0 && !m_setA.Create(engine, CountA(), false))
    return false;
  return m_setB.Create(engine, CountB(), ModelB());
}

// Always succeeds; releasing twice only zeroes the counts again.
bool CDXTransitionType::Release() {
  m_setA.Release();
  m_setB.Release();
  return true;
}

bool CDXTransitionType::WriteSets() {
  // A set never takes more vertices than it was made with.
  auto write = [](CVertexSet& set, const void* data, size_t count, size_t size) {
    // Clamps the copy so a vector longer than the set's vertex count cannot overrun the buffer.
    return set.Write(data, std::min(count, static_cast<size_t>(set.Count())) * size);
  };
  // Writing to a set that was never created fails, so kinds whose CountA is 0 override WriteSets.
  if (!write(m_setA, m_a.data(), m_a.size(), sizeof(SScreenVertex)))
    return false;
  // ModelB picks which vector feeds set B: model vertices for 3D kinds, screen vertices otherwise.
  return ModelB() ? write(m_setB, m_model.data(), m_model.size(), sizeof(SModelVertex))
                  : write(m_setB, m_b.data(), m_b.size(), sizeof(SScreenVertex));
}

bool CDXTransitionType::Draw(IGraphEngine* engine, ITexture* newScreen, ITexture* oldScreen, float progress) {
  if (engine == nullptr || newScreen == nullptr || oldScreen == nullptr)
    return false;
  // Order matters: Compute fills the vectors, WriteSets uploads them, and only then DrawSets binds
  // and draws.
  Compute(ClampProgress(progress));
  return WriteSets() && DrawSets(engine, newScreen, oldScreen);
}

bool CDXTransitionType::DrawScreen(IGraphEngine* engine, CVertexSet& set, ITexture* texture, int filter, bool blend,
                                   bool strip) {
  // A screen is what the player saw or will see: opaque everywhere.  The
  // alpha its target holds is only that of the last sprite drawn at each
  // pixel (the blend takes alpha from the source), zero wherever that
  // sprite is transparent over the floor, a 3D layer or anything else drawn
  // before it; so the screen is sampled with flag B, its alpha taken as 1,
  // and a blended kind weighs it by its vertex colour alone.
  if (!texture->Bind(0, filter, 0, true) || !engine->SetZTest(false) || !engine->SetZWrite(false) ||
      !engine->SetupTransformedSpriteDraw(true, true, blend, false, false, kOpaqueWhite))
    return false;
  IVertexBuffer* buffer = set.Buffer();
  if (buffer == nullptr || !buffer->Bind())
    return false;
  // A strip draws the whole buffer as made; a list draws Triangles(), that is count / 3.
  return strip ? buffer->DrawStrip() : buffer->DrawTriangles(0, set.Triangles());
}

bool CDXTransitionType::Draw3D(IGraphEngine* engine, ITexture* texture, const math3d::SMatrix& projection,
                               float nearPlane, float farPlane, bool strip, bool depth) {
  // A plain 3D draw of the screen texture: every other value is the
  // parameter sets' default (identity matrices, white, lighting asked for,
  // no light record, no shadow map).
  sealengine::CDrawParam draw;
  // Only the texture, projection, planes and target size are filled; the rest keep the parameter
  // sets' defaults.
  draw.texture = texture;
  sealengine::CRenderParam render;
  render.projectionMatrix = projection;
  render.viewParam[0] = nearPlane;
  render.viewParam[1] = farPlane;
  render.viewportWidth = m_width;
  render.viewportHeight = m_height;
  sealengine::CShaderParam switches;
  // Switches come from render level 2 and bump mode 0 without the higher profile; if Setup rejects
  // them or the engine cannot take the three sets, nothing is drawn.
  if (!switches.Setup(draw, render, {2, 0}, false) || !engine->SetupDraw(&render, &draw, &switches))
    return false;
  // Depth test and write follow depth: on for PolyExplosion's shards, off for Rotate's single
  // card.
  if (!texture->Bind(0, 1, 0, true) || !engine->SetZTest(depth) || !engine->SetZWrite(depth))
    return false;
  IVertexBuffer* buffer = m_setB.Buffer();
  if (buffer == nullptr || !buffer->Bind())
    return false;
  // With depth, cull mode 0 is set before the draw and cull mode 2 after it, whether the draw
  // succeeded or not; the second call's result is ignored.
  if (depth && !engine->SetCullMode(0))
    return false;
  const bool drawn = strip ? buffer->DrawStrip() : buffer->DrawTriangles(0, m_setB.Triangles());
  if (depth)
    engine->SetCullMode(2);
  // Once the draw has been attempted, EndShaderUse runs even if it failed; both must succeed for
  // true.
  return engine->EndShaderUse() && drawn;
}

// Four vertices in strip order: top-left, top-right, bottom-left, bottom-right.
void CDXTransitionType::Quad(std::vector<SScreenVertex>& out, float left, float top, float right, float bottom,
                             uint32_t color, float u0, float v0, float u1, float v1) const {
  out.push_back(Vertex(left, top, color, u0, v0));
  out.push_back(Vertex(right, top, color, u1, v0));
  out.push_back(Vertex(left, bottom, color, u0, v1));
  out.push_back(Vertex(right, bottom, color, u1, v1));
}

// Two list triangles, top-left/top-right/bottom-left and top-right/bottom-right/bottom-left,
// sharing the diagonal.
void CDXTransitionType::Rectangle(std::vector<SScreenVertex>& out, float left, float top, float right, float bottom,
                                  uint32_t color, float u0, float v0, float u1, float v1) const {
  const SScreenVertex tl = Vertex(left, top, color, u0, v0), tr = Vertex(right, top, color, u1, v0),
                      bl = Vertex(left, bottom, color, u0, v1), br = Vertex(right, bottom, color, u1, v1);
  out.insert(out.end(), {tl, tr, bl, tr, br, bl});
}

namespace {

float F(int value) { return static_cast<float>(value); }

// ---------------------------------------------------------------------------
// CrossFade

class CDXTransitionCrossFade final : public CDXTransitionType {
public:
  // Old screen opaque in set B, new screen over it with alpha from progress: at 0.5 the new screen
  // has alpha 127.
  std::string Describe() const override { return "CrossFade"; }
  void Compute(float p) override {
    m_a.clear(), m_b.clear();
    Quad(m_b, 0, 0, F(m_width), F(m_height), kOpaqueWhite);
    Quad(m_a, 0, 0, F(m_width), F(m_height), WithAlpha(Alpha(p)));
  }

protected:
  int CountA() const override { return 4; }
  int CountB() const override { return 4; }
  bool DrawSets(IGraphEngine* e, ITexture* newScreen, ITexture* oldScreen) override {
    // Old screen first, then the blended new screen over it.
    return DrawScreen(e, m_setB, oldScreen, 0, false, true) && DrawScreen(e, m_setA, newScreen, 0, true, true);
  }
};

// ---------------------------------------------------------------------------
// Blinds

// The start of the band of 15 stripes over a side of `size` pixels.
int BlindStart(int size, float p) { return ((Trunc(F(size + 224) * p) + 15) & ~15) - 224; }

class CDXTransitionBlind final : public CDXTransitionType {
public:
  CDXTransitionBlind(bool vertical, bool horizontal) : m_vertical(vertical), m_horizontal(horizontal) {}
  std::string Describe() const override {
    return m_vertical && m_horizontal ? "BlindTBLR" : m_vertical ? "BlindLR" : "BlindTB";
  }
  void Compute(float p) override {
    m_a.clear(), m_b.clear();
    Quad(m_b, 0, 0, F(m_width), F(m_height), kOpaqueWhite);
    const float w = F(m_width), h = F(m_height);
    // BlindStart rounds (size + 224) * p up to a multiple of 16 and subtracts 224. For size 640: p
    // 0 gives -224, p 0.5 gives 208, p 1 gives 640, so the band runs in from before the start edge
    // to the far edge.
    const int sx = BlindStart(m_width, p), sy = BlindStart(m_height, p);
    // At the start the band's last stripe would reach pixel 0: nothing of
    // the new screen shows yet.
    const bool started = p > 0.0f;
    // Stripe k along a side: its start and width, or false when out of range.
    auto stripe = [](int s, int size, int k, int& start, int& width) {
      // Stripe k starts 16k past the band start and is 15 - k wide, so each 16-pixel cell holds a
      // stripe that narrows toward the band's far end.
      start = s + 16 * k;
      if (start < 0 || start >= size)
        return false;
      width = 15 - k;
      // Clips at the far edge: with s 630 on a side of 640, stripe 0 is cut to 10 pixels.
      if (s + 15 + 15 * k > size)
        width = size - 16 * k - s;
      return true;
    };
    for (int k = 0; started && k < 15; ++k) {
      int start = 0, width = 0;
      if (m_vertical) {
        if (!stripe(sx, m_width, k, start, width))
          continue;
        Rectangle(m_a, F(start), 0, F(start + width), h, kOpaqueWhite, F(start) / w, 0, F(start + width) / w, 1);
      }
      if (m_horizontal && stripe(sy, m_height, k, start, width))
        Rectangle(m_a, 0, F(start), w, F(start + width), kOpaqueWhite, 0, F(start) / h, 1, F(start + width) / h);
    }
    // Everything before the band is fully new: one rectangle from 0 to sx, cut at the screen edge.
    if (m_vertical && sx > 0) {
      const int right = std::min(sx, m_width);
      Rectangle(m_a, 0, 0, F(right), h, kOpaqueWhite, 0, 0, F(right) / w, 1);
    }
    if (m_horizontal && sy > 0) {
      const int bottom = std::min(sy, m_height);
      Rectangle(m_a, 0, 0, w, F(bottom), kOpaqueWhite, 0, 0, 1, F(bottom) / h);
    }
    // Pads to the fixed vertex count with vertices piled at (-1024, -1024), whose triangles have
    // no area; one direction gives at most 15 * 6 + 6 = 96 vertices, both 192.
    m_a.resize(static_cast<size_t>(CountA()), Vertex(-1024, -1024, kOpaqueWhite, 0, 0));
  }

protected:
  int CountA() const override { return m_vertical && m_horizontal ? 192 : 96; }
  int CountB() const override { return 4; }
  bool DrawSets(IGraphEngine* e, ITexture* newScreen, ITexture* oldScreen) override {
    // The stripes are a triangle list drawn opaque over the old screen.
    return DrawScreen(e, m_setB, oldScreen, 0, false, true) && DrawScreen(e, m_setA, newScreen, 0, false, false);
  }

private:
  bool m_vertical, m_horizontal;
};

// ---------------------------------------------------------------------------
// Cross-fades along a side

// The band of a side of `size` pixels: the fully new part c, the band's
// width b and the alphas d (at its start) and e (at its end).
struct SBand {
  int c, b, d, e;
};
// For size 640: p 0.1 gives a 89, so c 0, b 89, d 89, e 0; p 0.5 gives a 447, c 193, b 254, d 255,
// e 0; p 0.9 gives a 804, past the side, so c 550, b 90 and e 165 raise the band's far end as it
// runs out of room; p 1 gives c 640, b 0, e 255.
SBand Band(int size, float p) {
  const int a = Trunc(F(size + 254) * p);
  SBand band;
  band.c = std::max(a - 254, 0);
  band.d = a < 254 ? a : 255;
  if (a > size) {
    band.b = size - band.c;
    band.e = 255 - band.b;
  } else {
    band.b = std::min(a, 254);
    band.e = 0;
  }
  return band;
}

class CDXTransitionCrossFadeSide final : public CDXTransitionType {
public:
  CDXTransitionCrossFadeSide(bool alongX, bool fromStart) : m_alongX(alongX), m_fromStart(fromStart) {}
  std::string Describe() const override {
    return m_alongX ? (m_fromStart ? "CrossFadeLR from-left" : "CrossFadeLR from-right")
                    : (m_fromStart ? "CrossFadeTB from-top" : "CrossFadeTB from-bottom");
  }
  void Compute(float p) override {
    m_a.clear(), m_b.clear();
    Quad(m_b, 0, 0, F(m_width), F(m_height), kOpaqueWhite);
    const int size = m_alongX ? m_width : m_height;
    const SBand band = Band(size, p);
    // Three edges across the side: the start of the fully new part, its end where the ramp starts,
    // and the ramp's end. From the far side the band is mirrored, with the alphas reversed.
    const int positions[3] = {m_fromStart ? 0 : size - band.c - band.b, m_fromStart ? band.c : size - band.c,
                              m_fromStart ? band.c + band.b : size};
    const int alphas[3] = {m_fromStart ? 255 : band.e, band.d, m_fromStart ? band.e : 255};
    // Each edge is a vertex pair, so the six vertices strip two quads: the first runs from alpha
    // 255 to d, which is 255 whenever c is above 0, the second ramps from d to e.
    for (int i = 0; i < 3; ++i) {
      const float at = F(positions[i]), t = at / F(size);
      const uint32_t color = WithAlpha(alphas[i]);
      if (m_alongX) {
        m_a.push_back(Vertex(at, F(m_height), color, t, 1));
        m_a.push_back(Vertex(at, 0, color, t, 0));
      } else {
        m_a.push_back(Vertex(0, at, color, 0, t));
        m_a.push_back(Vertex(F(m_width), at, color, 1, t));
      }
    }
  }

protected:
  int CountA() const override { return 6; }
  int CountB() const override { return 4; }
  bool DrawSets(IGraphEngine* e, ITexture* newScreen, ITexture* oldScreen) override {
    return DrawScreen(e, m_setB, oldScreen, 0, false, true) && DrawScreen(e, m_setA, newScreen, 0, true, true);
  }

private:
  bool m_alongX, m_fromStart;
};

// ---------------------------------------------------------------------------
// CrossFadeUneuneY

class CDXTransitionCrossFadeUneuneY final : public CDXTransitionType {
public:
  CDXTransitionCrossFadeUneuneY(float amplitude, bool scrolling) : m_amplitude(amplitude), m_scrolling(scrolling) {}
  std::string Describe() const override {
    return common::FormatString("CrossFadeUneuneY %g%s", m_amplitude, m_scrolling ? " scrolling" : "");
  }
  void Compute(float p) override {
    m_a.clear(), m_b.clear();
    // a is the new screen's alpha; the old rows get 255 - a, since ~(a << 24) keeps white and
    // inverts only the top byte: a 100 leaves the old at 155.
    const int a = Trunc(p * 255.0f);
    // Scrolling shifts the sampled row by height * p, wrapping with the modulo below.
    const int shift = m_scrolling ? Trunc(F(m_height) * p) : 0;
    // The wave's strength rises from 0 to 1 at p 0.5 and falls back to 0, so both ends are
    // undistorted. At width 640, amplitude 0.5 and p 0.5, rows shift up to 320 pixels.
    const float envelope = p < 0.5f ? 2.0f * p : 2.0f * (1.0f - p);
    const float phase = p * 25.132742f;
    const float w = F(m_width), scale = w * m_amplitude * envelope;
    // One pixel-high band per target row, sampling source row (g + shift) % height.
    for (int g = 0; g < m_height; ++g) {
      const int source = (g + shift) % m_height;
      const float v0 = F(source) / F(m_height), v1 = F(source + 1) / F(m_height);
      auto row = [&](std::vector<SScreenVertex>& out, int t, uint32_t color) {
        // Each row is drawn three times, one width apart, so pixels pushed off one side come in on
        // the other; that makes 18 vertices per row, matching CountA and CountB.
        for (int i = -1; i <= 1; ++i)
          Rectangle(out, F(t) + F(i) * w, F(g), F(t) + F(i + 1) * w, F(g + 1), color, 0, v0, 1, v1);
      };
      // The old screen's wave spans two periods down the screen and the new one's one period, with
      // its own phase offset.
      const int oldAngle = 720 * g / m_height, newAngle = 360 * g / m_height;
      row(m_b, Trunc(std::sin(F(oldAngle) * kDegree + phase) * scale), ~(static_cast<uint32_t>(a) << 24));
      row(m_a, Trunc(std::sin(F(newAngle) * kDegree + phase + 1.5707964f) * scale), WithAlpha(a));
    }
  }

protected:
  // Counts depend on m_height, which Prepare sets before Create asks for them.
  int CountA() const override { return 18 * m_height; }
  int CountB() const override { return 18 * m_height; }
  bool DrawSets(IGraphEngine* e, ITexture* newScreen, ITexture* oldScreen) override {
    // Both sets blend as triangle lists, the old weighted by 255 - a and the new by a.
    return DrawScreen(e, m_setB, oldScreen, 0, true, false) && DrawScreen(e, m_setA, newScreen, 0, true, false);
  }

private:
  float m_amplitude;
  bool m_scrolling;
};

// ---------------------------------------------------------------------------
// ZoomInCrossFade, StretchLR, RotateZ

class CDXTransitionZoomInCrossFade final : public CDXTransitionType {
public:
  std::string Describe() const override { return "ZoomInCrossFade"; }
  void Compute(float p) override {
    m_a.clear(), m_b.clear();
    const float w = F(m_width), h = F(m_height);
    Quad(m_a, 0, 0, w, h, kOpaqueWhite);
    // The old screen grows outward by gx and gy on each side as p squared, capped just under half
    // the size: at width 640, p 0.5 gives 80 pixels and p 1 gives 319.5.
    const float gx = std::min(w * p * p, w - 1) / 2, gy = std::min(h * p * p, h - 1) / 2;
    Quad(m_b, -gx, -gy, w + gx, h + gy, WithAlpha(255 - Alpha(p)));
  }

protected:
  int CountA() const override { return 4; }
  int CountB() const override { return 4; }
  bool DrawSets(IGraphEngine* e, ITexture* newScreen, ITexture* oldScreen) override {
    // New screen opaque underneath, then the growing old screen blended over it with falling alpha
    // and filter 1.
    return DrawScreen(e, m_setA, newScreen, 0, false, true) && DrawScreen(e, m_setB, oldScreen, 1, true, true);
  }
};

class CDXTransitionStretchLR final : public CDXTransitionType {
public:
  explicit CDXTransitionStretchLR(bool newFromRight) : m_newFromRight(newFromRight) {}
  std::string Describe() const override { return m_newFromRight ? "StretchLR new-from-right" : "StretchLR"; }
  void Compute(float p) override {
    m_a.clear(), m_b.clear();
    // Split point truncated to whole pixels: width 640 at p 0.25 gives 160, or 480 with
    // newFromRight.
    const float x = F(Trunc(F(m_width) * (m_newFromRight ? 1.0f - p : p)));
    Quad(m_a, 0, 0, x, F(m_height), kOpaqueWhite);
    Quad(m_b, x, 0, F(m_width), F(m_height), kOpaqueWhite);
  }

protected:
  int CountA() const override { return 4; }
  int CountB() const override { return 4; }
  bool DrawSets(IGraphEngine* e, ITexture* newScreen, ITexture* oldScreen) override {
    // Set A, left of x, shows the new screen and set B the old; newFromRight swaps the textures,
    // so the new screen always takes the side that grows.
    return DrawScreen(e, m_setB, m_newFromRight ? newScreen : oldScreen, 1, false, true) &&
           DrawScreen(e, m_setA, m_newFromRight ? oldScreen : newScreen, 1, false, true);
  }

private:
  bool m_newFromRight;
};

class CDXTransitionRotateZ final : public CDXTransitionType {
public:
  CDXTransitionRotateZ(bool oldTurns, bool negative) : m_oldTurns(oldTurns), m_negative(negative) {}
  std::string Describe() const override {
    return std::string("RotateZ") + (m_oldTurns ? " old-turns" : "") + (m_negative ? " negative" : "");
  }
  void Compute(float p) override {
    m_a.clear(), m_b.clear();
    Quad(m_a, 0, 0, F(m_width), F(m_height), kOpaqueWhite);
    // The angle makes one full turn over the transition, its sign set by m_negative; s scales the
    // quad from 1 to 0 when the old screen turns away, or from 0 to 1 when the new one turns in.
    const float angle = (m_negative ? -p : p) * kFullTurn;
    const float s = m_oldTurns ? 1.0f - p : p;
    // Centre and half sizes use integer halves, so an odd width of 641 centres at 320.
    const float cx = F(m_width / 2), cy = F(m_height / 2), hw = F(m_width / 2), hh = F(m_height / 2);
    const float c = std::cos(angle), sn = std::sin(angle);
    const float corners[4][4] = {{-hw, -hh, 0, 0}, {hw, -hh, 1, 0}, {-hw, hh, 0, 1}, {hw, hh, 1, 1}};
    for (const auto& k : corners)
      m_b.push_back(Vertex(cx + (k[0] * c - k[1] * sn) * s, cy + (k[0] * sn + k[1] * c) * s, kOpaqueWhite, k[2], k[3]));
  }

protected:
  int CountA() const override { return 4; }
  int CountB() const override { return 4; }
  bool DrawSets(IGraphEngine* e, ITexture* newScreen, ITexture* oldScreen) override {
    // Set A is the still background and set B the turning quad drawn over it with filter 1.
    return DrawScreen(e, m_setA, m_oldTurns ? newScreen : oldScreen, 0, false, true) &&
           DrawScreen(e, m_setB, m_oldTurns ? oldScreen : newScreen, 1, false, true);
  }

private:
  bool m_oldTurns, m_negative;
};

// ---------------------------------------------------------------------------
// ZoomStar

// Where segments a0-a1 and b0-b1 cross; `fallback` when they are parallel or
// do not cross within both.
math3d::S3D Crossing(const math3d::S3D& a0, const math3d::S3D& a1, const math3d::S3D& b0, const math3d::S3D& b1,
                     const math3d::S3D& fallback) {
  // t is where the crossing lies along a0-a1 and u along b0-b1, both 2D cross products over the
  // denominator. For (0,0)-(2,2) and (0,2)-(2,0) the denominator is -8, t and u are 0.5, and the
  // crossing is (1,1).
  const float rx = a1.x - a0.x, ry = a1.y - a0.y, sx = b1.x - b0.x, sy = b1.y - b0.y;
  const float denominator = rx * sy - ry * sx;
  if (denominator == 0.0f)
    return fallback;
  const float t = ((b0.x - a0.x) * sy - (b0.y - a0.y) * sx) / denominator;
  const float u = ((b0.x - a0.x) * ry - (b0.y - a0.y) * rx) / denominator;
  if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f)
    return fallback;
  return {a0.x + t * rx, a0.y + t * ry, 0.0f};
}

class CDXTransitionZoomStar final : public CDXTransitionType {
public:
  CDXTransitionZoomStar(bool newInStar, bool sixPoints) : m_newInStar(newInStar), m_six(sixPoints) {}
  std::string Describe() const override {
    return std::string("ZoomStar") + (m_newInStar ? " new-in-star" : "") + (m_six ? " six-points" : "");
  }
  void Compute(float p) override {
    m_a.clear(), m_b.clear();
    Quad(m_b, 0, 0, F(m_width), F(m_height), kOpaqueWhite);
    // t grows from 0 to 1 when the new screen fills a growing star, or falls from 1 to 0 when the
    // old screen's star closes.
    const float t = m_newInStar ? p : 1.0f - p;
    const float hw = F(m_width / 2), hh = F(m_height / 2);
    const float step = (m_six ? 60.0f : 72.0f) * kDegree;
    // The radius at t 1 is the larger of two bounds from the step angle, and it grows as t
    // squared. At 640 by 480 with five points that is max(776.7, 984.9), about 985 pixels.
    const float radius = std::max(hh / std::cos(step), hw * std::tan(step)) * t * t;
    // The star makes a full turn over t, starting at 270 degrees so point 0 sits at (hw, hh -
    // radius).
    const float rotation = (t * 360.0f + 270.0f) * kDegree;
    std::vector<math3d::S3D> points;
    for (int i = 0; i < (m_six ? 6 : 5); ++i)
      points.push_back({std::cos(rotation + F(i) * step) * radius + hw, std::sin(rotation + F(i) * step) * radius + hh,
                        0.0f});
    std::vector<int> triangles;
    if (m_six) {
      // Six points form two triangles, 0-2-4 and 1-3-5.
      triangles = {0, 2, 4, 1, 3, 5};
    } else {
      // For five points the inner crossings become points 5 and 6; at t 0 all points coincide, the
      // lines are parallel, and the fallbacks keep the triangles degenerate at the centre.
      points.push_back(Crossing(points[1], points[3], points[2], points[4], points[2]));
      points.push_back(Crossing(points[0], points[3], points[2], points[4], points[0]));
      // Four triangles cover the pentagram, giving CountA's 12 vertices.
      triangles = {0, 2, 5, 3, 0, 5, 6, 1, 3, 4, 1, 6};
    }
    for (int index : triangles) {
      const math3d::S3D& q = points[static_cast<size_t>(index)];
      // Texture coordinates equal position over size, so the star shows its screen in place.
      m_a.push_back(Vertex(q.x, q.y, kOpaqueWhite, q.x / F(m_width), q.y / F(m_height)));
    }
  }

protected:
  int CountA() const override { return m_six ? 6 : 12; }
  int CountB() const override { return 4; }
  bool DrawSets(IGraphEngine* e, ITexture* newScreen, ITexture* oldScreen) override {
    // The background screen is drawn first as a strip, then the star as a triangle list over it.
    return DrawScreen(e, m_setB, m_newInStar ? oldScreen : newScreen, 0, false, true) &&
           DrawScreen(e, m_setA, m_newInStar ? newScreen : oldScreen, 0, false, false);
  }

private:
  bool m_newInStar, m_six;
};

// ---------------------------------------------------------------------------
// Rotate (a card turned in 3D)

class CDXTransitionRotate final : public CDXTransitionType {
public:
  static constexpr float kNear = 10.0f, kFar = 100.0f;

  CDXTransitionRotate(bool aboutX, bool reversed) : m_aboutX(aboutX), m_reversed(reversed) {}
  std::string Describe() const override {
    return std::string("Rotate") + (m_aboutX ? " about-x" : "") + (m_reversed ? " reversed" : "");
  }
  void Compute(float p) override {
    m_model.clear();
    // The old screen shows for the first half, the new one for the second.
    m_oldShown = p < 0.5f;
    const float q = m_reversed ? 1.0f - p : p;
    // The angle goes from 0 to 90 degrees over the first half, then jumps to -90 and returns to 0,
    // so each screen is seen only within 90 degrees of facing the camera. Reversed runs q from 1
    // to 0 and turns the other way.
    const float angle = q < 0.5f ? 180.0f * q : -180.0f * (1.0f - q);
    math3d::SMatrix turn;
    if (m_aboutX)
      math3d::SetRotationXDegrees(turn, angle);
    else
      math3d::SetRotationYDegrees(turn, angle);
    const math3d::SMatrix projection = TransitionProjection(kNear, kFar);
    math3d::SMatrix inverse = projection;
    math3d::InverseMatrix(inverse);
    const float plane = (kNear + kFar) / 2.0f;
    // depth is the projected z of the plane midway between near and far: with 10 and 100 the plane
    // is at 55 and depth is about 0.909, so unprojecting the screen corners at that depth gives a
    // quad at z 55 that fills the view.
    const float depth = (plane * projection.m[2][2] + projection.m[3][2]) / plane;
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& corner : corners) {
      const float nx = 2.0f * corner[0] - 1.0f, ny = 1.0f - 2.0f * corner[1];
      const math3d::S3D onPlane = Transformed(nx, ny, depth, inverse);
      // The quad is turned about the origin at z 0 and only then pushed back by plane, so it spins
      // about its own centre line at depth 55.
      const math3d::S3D turned = Transformed(onPlane.x, onPlane.y, 0.0f, turn);
      m_model.push_back(ModelVertex(turned.x, turned.y, turned.z + plane, corner[0], corner[1]));
    }
  }

protected:
  int CountA() const override { return 0; }
  int CountB() const override { return 4; }
  bool ModelB() const override { return true; }
  // Rotate has no set A, so only the model vertices are written.
  bool WriteSets() override { return m_setB.Write(m_model.data(), m_model.size() * sizeof(SModelVertex)); }
  bool DrawSets(IGraphEngine* e, ITexture* newScreen, ITexture* oldScreen) override {
    // ClearWithDepth runs first, since the turning card leaves the rest of the target uncovered;
    // the card is drawn as a strip without depth testing.
    return e->ClearWithDepth(0, 1.0f) &&
           Draw3D(e, m_oldShown ? oldScreen : newScreen, TransitionProjection(kNear, kFar), kNear, kFar, true, false);
  }

private:
  bool m_aboutX, m_reversed;
  bool m_oldShown = true;
};

// ---------------------------------------------------------------------------
// PolyExplosion

class CDXTransitionPolyExplosion final : public CDXTransitionType {
public:
  static constexpr float kNear = 1.0f, kFar = 1000.0f;
  // Two triangles, each split 3 times into 4, give 2 * 64 = 128 shards, matching this count.
  static constexpr int kShards = 128;

  struct SCorner {
    math3d::S3D offset, moved;
    float u, v;
  };
  struct SShard {
    math3d::S3D centre;
    int depthSpeed;
    SCorner corners[3];
    int turnY, turnX;
  };

  std::string Describe() const override { return "PolyExplosion"; }

  void Prepare(int width, int height) override {
    CDXTransitionType::Prepare(width, height);
    // The shards are rebuilt for each size, and clearing m_quadWritten makes the next WriteSets
    // upload the quad to the new buffer.
    m_shards.clear();
    m_quadWritten = false;
    math3d::SMatrix inverse = TransitionProjection(kNear, kFar);
    math3d::InverseMatrix(inverse);
    // Unprojecting the top-left corner at depth 0.999 gives the plane's half extents and its
    // distance; with near 1 and far 1000 that distance is about 500.
    const math3d::S3D corner = Transformed(-1.0f, 1.0f, 0.999f, inverse);
    m_planeDepth = corner.z;
    const float l = corner.x, t = corner.y;
    // l is negative and t positive, so the corners run left to right and top to bottom with y up,
    // each carrying its texture corner.
    const SPoint lt{l, t, 0, 0}, rt{-l, t, 1, 0}, lb{l, -t, 0, 1}, rb{-l, -t, 1, 1};
    Split(lt, rt, lb, 3);
    Split(rt, rb, lb, 3);
  }

  void Compute(float p) override {
    m_a.clear(), m_model.clear();
    Quad(m_a, 0, 0, F(m_width), F(m_height), kOpaqueWhite);
    // Motion grows with p squared: slow at first, fast at the end.
    const float c = p * p;
    for (SShard& shard : m_shards) {
      math3d::SMatrix turnY, turnX, m, move;
      math3d::SetRotationYDegrees(turnY, c * F(shard.turnY));
      math3d::SetRotationXDegrees(turnX, c * F(shard.turnX));
      math3d::SetIdentity(move);
      // Each shard starts from its centre on the plane and moves by depthSpeed, -1000 to -2999 at
      // p 1, toward and past the camera.
      math3d::SetTranslationByValue(move, shard.centre.x, shard.centre.y, m_planeDepth + c * F(shard.depthSpeed));
      // Row-vector order: corners turn about Y, then X, then move, so each shard spins about its
      // centre.
      math3d::MultiplyMatrix(m, turnY, turnX);
      math3d::MultiplyMatrix(m, m, move);
      for (SCorner& corner : shard.corners) {
        // The moved corners are kept in the shard, so Shards() reports the current positions.
        corner.moved = Transformed(corner.offset.x, corner.offset.y, corner.offset.z, m);
        m_model.push_back(ModelVertex(corner.moved.x, corner.moved.y, corner.moved.z, corner.u, corner.v));
      }
    }
  }

  const std::vector<SShard>& Shards() const { return m_shards; }
  float PlaneDepth() const { return m_planeDepth; }

protected:
  int CountA() const override { return 4; }
  int CountB() const override { return 3 * kShards; }
  bool ModelB() const override { return true; }
  bool WriteSets() override {
    // The full-screen quad of A is written once, on the first draw.
    if (!m_quadWritten) {
      if (!m_setA.Write(m_a.data(), m_a.size() * sizeof(SScreenVertex)))
        return false;
      m_quadWritten = true;
    }
    // B takes at most 3 * kShards vertices, which is exactly what m_model holds after Compute.
    return m_setB.Write(m_model.data(), std::min(m_model.size(), size_t{3 * kShards}) * sizeof(SModelVertex));
  }
  bool DrawSets(IGraphEngine* e, ITexture* newScreen, ITexture* oldScreen) override {
    // New screen drawn flat first, then the old screen's shards in 3D with depth testing as a
    // triangle list.
    return DrawScreen(e, m_setA, newScreen, 0, false, true) &&
           Draw3D(e, oldScreen, TransitionProjection(kNear, kFar), kNear, kFar, false, true);
  }

private:
  struct SPoint {
    float x, y, u, v;
  };
  static SPoint Between(const SPoint& a, const SPoint& b, float s) {
    return {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.u + (b.u - a.u) * s, a.v + (b.v - a.v) * s};
  }
  // (r & 0x7F) - 64 lies in -64 to 63, so the fraction is about 0.249 to 0.747 along an edge.
  static float Fraction() { return F((NextRandom() & 0x7F) - 64) * 0.003921569f + 0.5f; }

  void Split(const SPoint& p0, const SPoint& p1, const SPoint& p2, int depth) {
    if (depth == 0) {
      SShard shard{};
      // 4 * (180 - r % 360) spans -716 to 720 degrees, the turn each shard reaches at p 1.
      shard.turnY = 4 * (180 - NextRandom() % 360);
      shard.turnX = 4 * (180 - NextRandom() % 360);
      shard.depthSpeed = -1000 - NextRandom() % 2000;
      // Corners are stored relative to the centroid, so the rotation in Compute spins the shard
      // about its centroid.
      shard.centre = {(p0.x + p1.x + p2.x) / 3.0f, (p0.y + p1.y + p2.y) / 3.0f, 0.0f};
      const SPoint* points[3] = {&p0, &p1, &p2};
      for (int i = 0; i < 3; ++i) {
        shard.corners[i].offset = {points[i]->x - shard.centre.x, points[i]->y - shard.centre.y, 0.0f};
        shard.corners[i].moved = shard.corners[i].offset;
        shard.corners[i].u = points[i]->u;
        shard.corners[i].v = points[i]->v;
      }
      m_shards.push_back(shard);
      return;
    }
    // Each edge is cut at a random point; the three cut points make four children, three corner
    // triangles and the inner one, all keeping the parent's winding. The numbers are drawn
    // depth-first, three per split.
    const float s1 = Fraction(), s2 = Fraction(), s3 = Fraction();
    const SPoint a = Between(p0, p1, s1), b = Between(p1, p2, s2), c = Between(p2, p0, s3);
    Split(p0, a, c, depth - 1);
    Split(a, p1, b, depth - 1);
    Split(b, p2, c, depth - 1);
    Split(a, b, c, depth - 1);
  }

  std::vector<SShard> m_shards;
  float m_planeDepth = 0.0f;
  bool m_quadWritten = false;
};

}  // namespace

std::unique_ptr<CDXTransitionType> MakeTransitionType(int code) {
  // Codes 1 to 60 except 53 give a kind; codes in that range not listed below fall to the plain
  // CrossFade.
  if (code < 1 || code > 60 || code == 53)
    return nullptr;
  switch (code) {
    case 7:
      return std::make_unique<CDXTransitionBlind>(false, true);
    case 8:
      return std::make_unique<CDXTransitionBlind>(true, false);
    case 9:
      return std::make_unique<CDXTransitionBlind>(true, true);
    case 12:
    case 13:
      // 12 fades in from the top, 13 from the bottom.
      return std::make_unique<CDXTransitionCrossFadeSide>(false, code == 12);
    case 14:
    case 15:
    case 16:
    case 17:
      // 14 and 16 grow a new-screen star, 15 and 17 close an old-screen star; 16 and 17 use six
      // points.
      return std::make_unique<CDXTransitionZoomStar>(code == 14 || code == 16, code >= 16);
    case 20:
    case 21:
    case 22:
    case 23:
      // 20 and 22 turn the old screen away, 21 and 23 turn the new one in; 20 and 21 turn with a
      // negative angle.
      return std::make_unique<CDXTransitionRotateZ>(code == 20 || code == 22, code <= 21);
    case 25:
    case 26:
    case 28:
    case 29:
      // 25 and 26 turn about Y, 28 and 29 about X; 26 and 28 run reversed.
      return std::make_unique<CDXTransitionRotate>(code >= 28, code == 26 || code == 28);
    case 34:
      return std::make_unique<CDXTransitionPolyExplosion>();
    case 39:
    case 54:
    case 55:
    case 56:
    case 57:
    case 58:
    case 59:
    case 60: {
      static const float kAmplitudes[] = {0.5f, 0.25f, 0.125f, 0.0625f};
      // 39 maps to amplitude index 0, 54 to 56 to indices 1 to 3, and 57 to 60 to 0 to 3; only 39
      // and 54 to 56 scroll.
      const int index = code == 39 ? 0 : code <= 56 ? code - 53 : code - 57;
      return std::make_unique<CDXTransitionCrossFadeUneuneY>(kAmplitudes[index], code == 39 || code <= 56);
    }
    case 43:
    case 44:
      // 43 grows the new screen from the left, 44 from the right.
      return std::make_unique<CDXTransitionStretchLR>(code == 44);
    case 45:
    case 46:
      // 45 fades in from the left, 46 from the right.
      return std::make_unique<CDXTransitionCrossFadeSide>(true, code == 45);
    case 48:
      return std::make_unique<CDXTransitionZoomInCrossFade>();
    default:
      return std::make_unique<CDXTransitionCrossFade>();
  }
}

}  // namespace viewtrans
