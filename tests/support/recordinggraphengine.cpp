// The recording graphics engine and its recording resources.
#include "tests/support/recordinggraphengine.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "graphics/engine/buffers.h"
#include "interfaces/iindexbuffer.h"
#include "interfaces/irendertexture.h"
#include "interfaces/isurface.h"
#include "interfaces/itexture.h"
#include "interfaces/ivertexbuffer.h"
#include "interfaces/iviewport.h"

namespace testsupport {

namespace {

// For example, Sizes(640, 480) gives "640x480".
std::string Sizes(int a, int b) { return std::to_string(a) + "x" + std::to_string(b); }

// The last colour given to Clear as the bytes of a read-back pixel.
std::array<uint8_t, 4> ReadBackPixel(uint32_t argb) {
  // Reorders ARGB into red, green, blue, alpha. For example, 0xFF102030 gives bytes 0x10, 0x20,
  // 0x30, 0xFF, since each shift is cut to its low byte by the cast.
  return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
          static_cast<uint8_t>(argb >> 24)};
}

// Each value is printed with %g and joined by single spaces. For example, 1, 0.5 and 1000000 give
// "1 0.5 1e+06".
std::string Floats(std::initializer_list<float> values) {
  std::string out;
  char text[32];
  for (float v : values) {
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    out += (out.empty() ? "" : " ") + std::string(text);
  }
  return out;
}

// The resources record through their engine, which they keep alive.
template <class I>
class CRecordingResource : public common::SuicideRefCounter<I> {
public:
  // The AddRef here is matched by the Release in the destructor, so the engine's count includes
  // every live resource.
  CRecordingResource(CRecordingGraphEngine& engine, std::string kind) : m_engine(engine), m_kind(std::move(kind)) {
    m_engine.AddRef();
  }
  ~CRecordingResource() override { m_engine.Release(); }

protected:
  // The kind is prefixed before failing and failWhen see the name, so failing a texture's Begin
  // takes "RenderTexture.Begin". Arguments never affect whether a step fails.
  bool Step(const std::string& name, const std::string& arguments = "") {
    return m_engine.Step(m_kind + "." + name, arguments);
  }
  CRecordingGraphEngine& m_engine;
  std::string m_kind;
};

class CRecordingRenderTexture final : public CRecordingResource<IRenderTexture> {
public:
  CRecordingRenderTexture(CRecordingGraphEngine& engine, std::string kind)
      : CRecordingResource(engine, std::move(kind)) {
    // Decremented in the destructor, so a test can compare liveRenderTextures with zero to find
    // render textures never released.
    ++m_engine.liveRenderTextures;
  }
  ~CRecordingRenderTexture() override { --m_engine.liveRenderTextures; }
  // Answers false without recording anything.
  bool CreateFromSurface(ISurface*, bool) override { return false; }
  void ReleaseTexture() override {}
  bool IsCreated() override { return true; }
  bool HasColor() override { return true; }
  bool HasAlpha() override { return true; }
  int GetWidth() override { return 0; }
  int GetHeight() override { return 0; }
  int GetSourceWidth() override { return 0; }
  int GetSourceHeight() override { return 0; }
  // Flags print as 0 or 1, so a call records as, say, "RenderTexture.Bind 0 2 1".
  bool Bind(int stage, int filter, int, bool clamp) override {
    return Step("Bind", std::to_string(stage) + " " + std::to_string(filter) + " " + std::to_string(clamp));
  }
  bool Create(int width, int height, int, int formatKind, int antiAlias, bool) override {
    // Records the size, format kind and anti-alias level, as in "RenderTexture.Create 256x128 3
    // 0". The other arguments are not recorded.
    return Step("Create", Sizes(width, height) + " " + std::to_string(formatKind) + " " + std::to_string(antiAlias));
  }
  bool Begin() override { return Step("Begin"); }
  bool End() override { return Step("End"); }
  bool Unbind(int) override { return Step("Unbind"); }
  bool ReadBack(ISurface*) override { return Step("ReadBack"); }
};

class CRecordingViewport final : public CRecordingResource<IViewport> {
public:
  using CRecordingResource::CRecordingResource;
  bool Apply() override { return Step("Apply"); }
  bool Restore() override { return Step("Restore"); }
  int GetLeft() override { return 0; }
  int GetTop() override { return 0; }
  int GetWidth() override { return 0; }
  int GetHeight() override { return 0; }
  float GetMinDepth() override { return 0; }
  float GetMaxDepth() override { return 1; }
  // The depth range is not recorded, so a call gives, say, "Viewport.Set 0,0 1280x720".
  void Set(int left, int top, int width, int height, float, float) override {
    Step("Set", std::to_string(left) + "," + std::to_string(top) + " " + Sizes(width, height));
  }
};

class CRecordingTexture final : public CRecordingResource<ITexture> {
public:
  // The kind is the name the caller chose, so NewTexture("Logo", …) records as "Logo.Bind …".
  // Every size reports 1.
  CRecordingTexture(CRecordingGraphEngine& engine, std::string kind, bool hasAlpha)
      : CRecordingResource(engine, std::move(kind)), m_hasAlpha(hasAlpha) {}
  bool CreateFromSurface(ISurface*, bool) override { return Step("CreateFromSurface"); }
  void ReleaseTexture() override {}
  bool IsCreated() override { return true; }
  bool HasColor() override { return true; }
  bool HasAlpha() override { return m_hasAlpha; }
  int GetWidth() override { return 1; }
  int GetHeight() override { return 1; }
  int GetSourceWidth() override { return 1; }
  int GetSourceHeight() override { return 1; }
  bool Bind(int stage, int filter, int, bool clamp) override {
    return Step("Bind", std::to_string(stage) + " " + std::to_string(filter) + " " + std::to_string(clamp));
  }

private:
  bool m_hasAlpha;
};

class CRecordingVertexBuffer final : public CRecordingResource<IVertexBuffer> {
public:
  CRecordingVertexBuffer(CRecordingGraphEngine& engine, std::string kind)
      : CRecordingResource(engine, std::move(kind)), m_generation(engine.deviceGeneration) {}
  // Codes are listed comma-separated: 4 vertices with codes 1 and 3 record
  // "VertexBuffer.CreateDynamic 4 1,3". On success the store is zero-filled to vertexCount times
  // VertexSize of the layout. A failing step changes nothing.
  bool CreateDynamic(int vertexCount, const int32_t* codes, int codeCount, bool) override {
    std::string list;
    for (int i = 0; i < codeCount; ++i)
      list += (i ? "," : "") + std::to_string(codes[i]);
    if (!Step("CreateDynamic", std::to_string(vertexCount) + " " + list))
      return false;
    m_vertexCount = vertexCount;
    m_bytes.assign(static_cast<size_t>(vertexCount) * graphengined3d11::VertexSize(codes, codeCount), 0);
    return true;
  }
  // Copies vertexCount times the layout size in bytes from data, so data must hold that many. The
  // copy is also published as lastVertices at once.
  bool CreateStatic(int vertexCount, const int32_t* codes, int codeCount, const void* data) override {
    std::string list;
    for (int i = 0; i < codeCount; ++i)
      list += (i ? "," : "") + std::to_string(codes[i]);
    if (!Step("CreateStatic", std::to_string(vertexCount) + " " + list))
      return false;
    m_vertexCount = vertexCount;
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes.assign(bytes, bytes + static_cast<size_t>(vertexCount) * graphengined3d11::VertexSize(codes, codeCount));
    m_engine.lastVertices = m_bytes;
    return true;
  }
  void ReleaseBuffer() override {}
  bool IsCreated() override { return true; }
  // Hands out the buffer's own store, so writes land in m_bytes. Answers null when the Lock step
  // is told to fail.
  void* Lock() override { return Step("Lock") ? m_bytes.data() : nullptr; }
  // Copies the store to lastVertices and marks the buffer filled for the current generation before
  // recording. Both happen even when Unlock is told to fail.
  bool Unlock() override {
    m_engine.lastVertices = m_bytes;
    m_generation = m_engine.deviceGeneration;
    return Step("Unlock");
  }
  int GetVertexCount() override { return m_vertexCount; }
  bool Bind() override { return Step("Bind"); }
  bool DrawTriangles(int, int) override { return Step("DrawTriangles"); }
  bool DrawIndexedTriangles(int, int, int, int firstIndex, int triangleCount) override {
    return Step("DrawIndexedTriangles", std::to_string(firstIndex) + " " + std::to_string(triangleCount));
  }
  bool DrawStrip() override { return Step("DrawStrip"); }
  bool DrawLines() override { return Step("DrawLines"); }
  bool DrawIndexedInstanced(int, int, int, int, int, int) override { return Step("DrawIndexedInstanced"); }
  // True only while deviceGeneration is unchanged since creation or the last Unlock.
  bool IsFilled() override { return m_generation == m_engine.deviceGeneration; }

private:
  std::vector<uint8_t> m_bytes;
  int m_vertexCount = 0;
  int m_generation;
};

class CRecordingIndexBuffer final : public CRecordingResource<IIndexBuffer> {
public:
  CRecordingIndexBuffer(CRecordingGraphEngine& engine, std::string kind)
      : CRecordingResource(engine, std::move(kind)), m_generation(engine.deviceGeneration) {}
  // Records the width as 16 or 32 and holds 2 or 4 bytes per index. For example, CreateDynamic(6,
  // false) records "IndexBuffer.CreateDynamic 6 16" and holds 12 zero bytes.
  bool CreateDynamic(int indexCount, bool wide) override {
    if (!Step("CreateDynamic", std::to_string(indexCount) + (wide ? " 32" : " 16")))
      return false;
    m_indexCount = indexCount;
    m_wide = wide;
    m_bytes.assign(static_cast<size_t>(indexCount) * (wide ? 4 : 2), 0);
    return true;
  }
  bool CreateStatic(int indexCount, bool wide, const void* data) override {
    if (!Step("CreateStatic", std::to_string(indexCount) + (wide ? " 32" : " 16")))
      return false;
    m_indexCount = indexCount;
    m_wide = wide;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // data must hold indexCount times 2 or 4 bytes. The copy becomes lastIndices at once.
    m_bytes.assign(bytes, bytes + static_cast<size_t>(indexCount) * (wide ? 4u : 2u));
    m_engine.lastIndices = m_bytes;
    return true;
  }
  void ReleaseBuffer() override {}
  bool IsFilled() override { return m_generation == m_engine.deviceGeneration; }
  void* Lock() override { return Step("Lock") ? m_bytes.data() : nullptr; }
  // As with vertex buffers, lastIndices and the generation are updated even when the Unlock step
  // fails.
  bool Unlock() override {
    m_engine.lastIndices = m_bytes;
    m_generation = m_engine.deviceGeneration;
    return Step("Unlock");
  }
  // The count stays 0 until a create succeeds, so HasIndices is false before that.
  bool HasIndices() override { return m_indexCount > 0; }
  int GetIndexCount() override { return m_indexCount; }
  bool Is16Bit() override { return !m_wide; }
  bool Bind() override { return Step("Bind"); }

private:
  std::vector<uint8_t> m_bytes;
  int m_indexCount = 0;
  bool m_wide = false;
  int m_generation;
};

}  // namespace

// Every call is recorded, even one that answers false. Because of short-circuiting, failWhen is
// not asked about names already in failing.
bool CRecordingGraphEngine::Step(const std::string& name, const std::string& arguments) {
  calls.push_back(arguments.empty() ? name : name + " " + arguments);
  return failing.count(name) == 0 && !(failWhen && failWhen(name));
}

bool CRecordingGraphEngine::Initialize() {
  if (!Step("Initialize"))
    return false;
  // A failing Initialize leaves hasDevice as it was.
  hasDevice = true;
  return true;
}

bool CRecordingGraphEngine::RestoreDeviceObjects() {
  if (!Step("RestoreDeviceObjects"))
    return false;
  // needsRestore is cleared only when the step succeeds.
  needsRestore = false;
  return true;
}

bool CRecordingGraphEngine::SetBackBufferSize(int width, int height) {
  // The sizes are stored before the step, so even a failing SetBackBufferSize changes what the
  // size getters report.
  m_create.backBufferWidth = width;
  m_create.backBufferHeight = height;
  return Step("SetBackBufferSize", Sizes(width, height));
}

void CRecordingGraphEngine::SetViewSize(int width, int height) {
  m_create.viewWidth = width;
  m_create.viewHeight = height;
  Step("SetViewSize", Sizes(width, height));
}

IRenderTexture* CRecordingGraphEngine::CreateRenderTexture() {
  // The step is recorded before any resource exists. A failing create therefore makes nothing and
  // leaves liveRenderTextures unchanged.
  if (!Step("CreateRenderTexture"))
    return nullptr;
  return new CRecordingRenderTexture(*this, "RenderTexture");
}

IIndexBuffer* CRecordingGraphEngine::CreateIndexBuffer() {
  if (!Step("CreateIndexBuffer"))
    return nullptr;
  return new CRecordingIndexBuffer(*this, "IndexBuffer");
}

ITexture* CRecordingGraphEngine::NewTexture(const std::string& name, bool hasAlpha) {
  // Makes no step, so creating such a texture never appears in calls and cannot be failed.
  return new CRecordingTexture(*this, name, hasAlpha);
}

ITexture* CRecordingGraphEngine::GetCachedTexture(ISurface* surface, bool mipmaps) {
  // Answers null without recording when caching is off or the surface is null.
  if (!cachesTextures || surface == nullptr || !Step("GetCachedTexture", std::to_string(mipmaps)))
    return nullptr;
  return NewTexture("Texture", surface->HasAlpha());
}

IVertexBuffer* CRecordingGraphEngine::CreateVertexBuffer() {
  if (!Step("CreateVertexBuffer"))
    return nullptr;
  return new CRecordingVertexBuffer(*this, "VertexBuffer");
}

IViewport* CRecordingGraphEngine::CreateViewport() {
  if (!Step("CreateViewport"))
    return nullptr;
  return new CRecordingViewport(*this, "Viewport");
}

bool CRecordingGraphEngine::Clear(uint32_t argb) {
  if (!Step("Clear", std::to_string(argb)))
    return false;
  // clearColor changes only when the step succeeds, so later read-backs keep the previous colour
  // after a failed Clear.
  clearColor = argb;
  return true;
}

bool CRecordingGraphEngine::RenderToSurface(ISurface* surface) {
  // Writes 4 bytes per pixel whatever the surface's format, through GetPixelAddress for each pixel
  // in turn.
  if (surface == nullptr || !Step("RenderToSurface", Sizes(surface->GetWidth(), surface->GetHeight())))
    return false;
  const std::array<uint8_t, 4> pixel = ReadBackPixel(clearColor);
  for (int y = 0; y < surface->GetHeight(); ++y)
    for (int x = 0; x < surface->GetWidth(); ++x)
      std::memcpy(surface->GetPixelAddress(x, y), pixel.data(), 4);
  return true;
}

bool CRecordingGraphEngine::RenderToPixels(int width, int height,
                                           const std::function<bool(const PixelReader& read)>& use) {
  // Sizes below 1 answer false without recording.
  if (width < 1 || height < 1 || !Step("RenderToPixels", Sizes(width, height)))
    return false;
  const std::array<uint8_t, 4> pixel = ReadBackPixel(clearColor);
  // The reader refuses rectangles outside width by height. Its sums are taken in 64 bits so they
  // cannot wrap. It fills w times h times 4 bytes at dest, rows packed without padding. For
  // example, with width 4, reading x 2, w 3 fails because 2 + 3 > 4. RenderToPixels answers
  // whatever use answers.
  return use([&](int x, int y, int w, int h, uint8_t* dest) {
    if (x < 0 || y < 0 || w < 1 || h < 1 || int64_t{x} + w > width || int64_t{y} + h > height)
      return false;
    for (size_t at = 0; at < static_cast<size_t>(w) * static_cast<size_t>(h) * 4; at += 4)
      std::memcpy(dest + at, pixel.data(), 4);
    return true;
  });
}

bool CRecordingGraphEngine::SetupTransformedSpriteDraw(bool flagA, bool flagB, bool blend, bool flagD,
                                                       bool backBufferSize, uint32_t color) {
  // The five flags run together as digits, as in "SetupTransformedSpriteDraw 10100 4278190080" for
  // colour 0xFF000000.
  return Step("SetupTransformedSpriteDraw", std::to_string(flagA) + std::to_string(flagB) + std::to_string(blend) +
                                                std::to_string(flagD) + std::to_string(backBufferSize) + " " +
                                                std::to_string(color));
}

bool CRecordingGraphEngine::SetupShadeOff(bool gVariant, bool wVariant, int taps, bool horizontal, int width,
                                          int height) {
  // For example, "SetupShadeOff 01 5 1 640x360".
  return Step("SetupShadeOff", std::to_string(gVariant) + std::to_string(wVariant) + " " + std::to_string(taps) + " " +
                                   std::to_string(horizontal) + " " + Sizes(width, height));
}

bool CRecordingGraphEngine::SetupDepthOfField(float p1, float p2, float p3, float p4, float width, float height) {
  return Step("SetupDepthOfField", Floats({p1, p2, p3, p4, width, height}));
}

bool CRecordingGraphEngine::SetupSsao(int a, int b, float fieldOfView, float p4, float p5, float p6, float turns,
                                      float minRadius, float maxRadius, float nearPlane, float farPlane, int width,
                                      int height) {
  // The ints are converted to float so that every value prints through %g.
  return Step("SetupSsao", Floats({static_cast<float>(a), static_cast<float>(b), fieldOfView, p4, p5, p6, turns,
                                   minRadius, maxRadius, nearPlane, farPlane, static_cast<float>(width),
                                   static_cast<float>(height)}));
}

bool CRecordingGraphEngine::SetupBicubic(int a, int b, int sourceWidth, int sourceHeight) {
  // a and b also go through Sizes, so 1, 2, 640, 480 records "SetupBicubic 1x2 640x480".
  return Step("SetupBicubic", Sizes(a, b) + " " + Sizes(sourceWidth, sourceHeight));
}

}  // namespace testsupport
