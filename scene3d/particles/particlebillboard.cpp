/*
 * Turns each billboard particle into a textured quad and draws many of them in few calls. A
 * billboard loads its texture frames once with LoadTextures, makes engine textures with
 * CreateTextures, and each frame Prepare picks a frame by age, packs the vertex colour, builds six
 * vertices and adds the billboard to the view's batch. The batch is then sorted, sized with
 * PrepareVertexBuffer, filled with UploadVertices and drawn. Draw walks the list in the order the
 * vertices were uploaded, so Sort has to run before UploadVertices or the vertex ranges of the
 * runs no longer match their billboards.
 */
#include "scene3d/particles/particlebillboard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/format/format.h"
#include "base/path.h"
#include "base/sjis.h"
#include "interfaces/igraphengine.h"
#include "interfaces/isurface.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/particles/particleeffect.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/resourcemanager.h"

namespace sealengine {

namespace {

// Tried in this order; the first extension whose file exists and loads wins.
constexpr const char* kBillboardTextureExtensions[] = {".bmp", ".tga", ".png"};
// Engine blend states the billboards use.
constexpr int kBillboardStateOff = 0;
constexpr int kBillboardStateAlpha = 1;
constexpr int kBillboardStateMultiply = 5;
constexpr int kBillboardStateAddAlpha = 3;
constexpr int kBillboardStateScreen = 4;
// Cull mode while billboards draw and the one restored after them.
constexpr int kBillboardCullNone = 0;
constexpr int kBillboardCullRestored = 2;
// Outline colour when the guide is not highlighted.
constexpr uint32_t kBillboardGuideWhite = 0xFFFFFFFFu;

// Corner order: top-left, top-right, bottom-left, bottom-right.
constexpr float kBillboardCorners[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
// The two triangles: corner and texture coordinates.
constexpr struct {
  // Corner index into kBillboardCorners, so the two triangles are (top-left, top-right,
  // bottom-left) and (top-right, bottom-right, bottom-left); v grows downwards, v = 0 being the
  // top edge.
  int corner;
  float u, v;
} kBillboardTriangleCorners[CParticleBillboard::kVertexCount] = {{0, 0.0f, 0.0f}, {1, 1.0f, 0.0f}, {2, 0.0f, 1.0f},
                                                                  {1, 1.0f, 0.0f}, {3, 1.0f, 1.0f}, {2, 0.0f, 1.0f}};

// Maps a point of the quad's plane (z = 0) through a row-vector matrix, so the third row never
// contributes. The divide by w is skipped when w is 0, which would divide by zero, and when it is
// 1, where it changes nothing.
math3d::S3D BillboardTransformPoint(float x, float y, const math3d::SMatrix& matrix) {
  const auto& m = matrix.m;
  math3d::S3D out{x * m[0][0] + y * m[1][0] + m[3][0], x * m[0][1] + y * m[1][1] + m[3][1],
                  x * m[0][2] + y * m[1][2] + m[3][2]};
  const float w = x * m[0][3] + y * m[1][3] + m[3][3];
  if (w != 0.0f && w != 1.0f)
    out = math3d::Scale(out, 1.0f / w);
  return out;
}

// A null texture or one without a draw surface counts as having no alpha.
bool BillboardTextureHasAlpha(const GameTexturePtr& texture) {
  if (!texture)
    return false;
  const common::CInterfacePtr<ISurface> surface = texture->GetDrawSurface();
  return surface.IsNotNull() && surface->HasAlpha();
}

}  // namespace

// A path counts as present when its plain or packed form exists or "path.zlb" exists; a file that
// exists but fails to load does not stop the search, the next extension is still tried.
GameTexturePtr FindBillboardTexture(const std::string& effectName, const std::string& name,
                                    CGameTextureCache& textures) {
  const std::string stem = common::AddTrailingBackslash(effectName) + name;
  CResourceManager& manager = textures.GetManager();
  for (const char* extension : kBillboardTextureExtensions) {
    const std::string path = stem + extension;
    if (!manager.ExistsPlainOrZlb(path) && !manager.Exists(path + ".zlb"))
      continue;
    if (GameTexturePtr texture = textures.Get(path, ""))
      return texture;
  }
  return nullptr;
}

// ---- the billboard ----------------------------------------------------------------------

void CParticleBillboard::Reset() {
  // Frame -1 makes GetTextureKey return 0 and CurrentGpuTexture null until Prepare picks a frame
  // again.
  m_gpuTextures.clear();
  m_textures.clear();
  m_frameIndex = -1;
}

bool CParticleBillboard::LoadTextures(const CParticleEffect& effect, int32_t emitterIndex,
                                      CGameTextureCache& textures) {
  // Clearing first means an early false return leaves the billboard with no frames rather than the
  // previous emitter's.
  Reset();
  const CParticleEmitterDef* def = effect.GetEmitter(emitterIndex);
  if (def == nullptr)
    return false;
  // Kept even when the emitter names no texture, so the blend type is always the emitter's after a
  // successful load.
  m_blendType = def->blendType;
  if (def->texture.empty())
    return true;
  if (GameTexturePtr base = FindBillboardTexture(effect.GetName(), def->texture, textures))
    m_textures.push_back(std::move(base));
  else
    ReportError(common::FormatString(SJIS("パーティクルビルボードテクスチャ\n【 %s/%s 】\nの読み込みに失敗しました"),
                                     effect.GetName().c_str(), def->texture.c_str()));
  // Numbered frames start at _01 and stop at the first number that does not load, so a gap hides
  // every later frame. They load even when the base texture failed, in which case _01 becomes
  // frame 0.
  for (int k = 1;; ++k) {
    GameTexturePtr frame =
        FindBillboardTexture(effect.GetName(), common::FormatString("%s_%02d", def->texture.c_str(), k), textures);
    if (!frame)
      break;
    m_textures.push_back(std::move(frame));
  }
  return true;
}

bool CParticleBillboard::CreateTextures(IGraphEngine* engine) {
  // Already made for every frame; with no frames at all this also returns true at once.
  if (m_gpuTextures.size() == m_textures.size())
    return true;
  m_gpuTextures.clear();
  for (const GameTexturePtr& texture : m_textures) {
    // A null frame and a frame without a draw surface both fail here; because the list is then
    // shorter than m_textures, the next call rebuilds it from the start.
    const common::CInterfacePtr<ISurface> picture = texture ? texture->GetDrawSurface() : common::CInterfacePtr<ISurface>();
    if (picture.IsNull())
      return false;
    common::CInterfacePtr<ITexture> made;
    if (engine != nullptr)
      made.Attach(engine->GetCachedTexture(picture.Get(), true));
    if (made.IsNull()) {
      // Nothing half made is kept, so a later call retries all frames; the result is whatever
      // ReportError returns.
      m_gpuTextures.clear();
      return ReportError(common::FormatString(
          SJIS("テクスチャの生成に失敗しました\nピクセルサイズ = (%d x %d)\nビデオカードメモリが足りないか、"
               "ビデオカードがこのサイズのテクスチャに\n対応していない可能性があります"),
          picture->GetWidth(), picture->GetHeight()));
    }
    m_gpuTextures.push_back(std::move(made));
  }
  return true;
}

void CParticleBillboard::Prepare(const math3d::SMatrix& matrix, const math3d::S3D& normal, const float multiply[4],
                                 const float add[4], float alpha, bool softFogEdge, float depth,
                                 CParticleBillboardBatch& batch, float age) {
  // Stored before the empty check, so the add colour, fog setting and depth are current even for a
  // billboard that does not draw.
  std::copy(add, add + 4, m_addColor);
  m_softFogEdge = softFogEdge;
  m_depth = depth;
  // Without frames the billboard is not added to the batch and its vertices are left as they were.
  if (m_textures.empty()) {
    m_frameIndex = -1;
    return;
  }
  // Ages past the int range (or NaN) show the first frame rather than an
  // undefined conversion.
  const double frames = static_cast<double>(m_textures.size());
  const double whole = std::trunc(std::max(static_cast<double>(age), 0.0));
  // Example: age 7.9 with 3 frames gives trunc 7, 7 mod 3 = frame 1; age -2 shows frame 0. NaN
  // passes through std::max unchanged and is not finite, so it also gives 0.
  m_frameIndex = std::isfinite(whole) ? static_cast<int32_t>(std::fmod(whole, frames)) : 0;
  batch.Add(this);
  // PackColor reads m_frameIndex, so the frame has to be chosen before this call.
  BuildVertices(matrix, normal, PackColor(multiply, alpha));
}

uint32_t CParticleBillboard::PackColor(const float multiply[4], float alpha) const {
  // Only the RGB of the multiply colour is taken; its fourth channel is ignored and alpha comes
  // from the alpha argument.
  const uint32_t rgb = math3d::PackColorARGB({multiply[0], multiply[1], multiply[2], 0.0f}) & 0x00FFFFFFu;
  const float scaled = alpha * 255.0f;
  // NaN and values at or below 0 give 0 and values from 255 up give 255; for example 0.5 gives
  // 127.5, truncated to 127.
  const uint32_t e = !(scaled > 0.0f) ? 0u : scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
  const bool textureAlpha = m_frameIndex >= 0 && static_cast<size_t>(m_frameIndex) < m_textures.size() &&
                            BillboardTextureHasAlpha(m_textures[static_cast<size_t>(m_frameIndex)]);
  // A frame with its own alpha keeps the full multiply colour and carries the fade in the alpha
  // byte only.
  if (textureAlpha)
    return e << 24 | rgb;
  // A white multiply colour on an alpha-less frame becomes grey e in every channel, alpha
  // included; with e = 127 that is 0x7F7F7F7F.
  if (rgb == 0x00FFFFFFu)
    return e << 24 | e << 16 | e << 8 | e;
  if (e == 255)
    return 0xFF000000u | rgb;
  // Otherwise each channel is scaled by e / 256; for example red 200 with e = 127 gives (200 *
  // 127) >> 8 = 99.
  const uint32_t r = ((rgb >> 16 & 0xFF) * e) >> 8;
  const uint32_t g = ((rgb >> 8 & 0xFF) * e) >> 8;
  const uint32_t b = ((rgb & 0xFF) * e) >> 8;
  return e << 24 | r << 16 | g << 8 | b;
}

void CParticleBillboard::BuildVertices(const math3d::SMatrix& matrix, const math3d::S3D& normal, uint32_t colour) {
  for (int k = 0; k < 4; ++k)
    m_corners[k] = BillboardTransformPoint(kBillboardCorners[k][0], kBillboardCorners[k][1], matrix);
  for (int i = 0; i < kVertexCount; ++i) {
    SMeshVertex& vertex = m_vertices[i];
    // Every field not set below, such as any second UV set or blend weights, stays zero.
    std::memset(&vertex, 0, sizeof vertex);
    const math3d::S3D& corner = m_corners[kBillboardTriangleCorners[i].corner];
    vertex.position[0] = corner.x;
    vertex.position[1] = corner.y;
    vertex.position[2] = corner.z;
    vertex.normal[0] = normal.x;
    vertex.normal[1] = normal.y;
    vertex.normal[2] = normal.z;
    vertex.color0 = colour;
    vertex.color1 = 0xFFFFFFFFu;
    vertex.uv0[0] = kBillboardTriangleCorners[i].u;
    vertex.uv0[1] = kBillboardTriangleCorners[i].v;
    // All blend indices 0xFF.
    std::memset(vertex.blendIndices, 0xFF, sizeof vertex.blendIndices);
  }
}

uint32_t CParticleBillboard::GetTextureKey() const {
  if (m_frameIndex < 0 || static_cast<size_t>(m_frameIndex) >= m_textures.size() ||
      !m_textures[static_cast<size_t>(m_frameIndex)])
    return 0;
  return m_textures[static_cast<size_t>(m_frameIndex)]->GetNameChecksum();
}

// Used as a strict weak order by Sort: larger depth draws first, and ties fall through to the
// texture key, blend type and add colour so that billboards CanBatchWith accepts end up next to
// each other. Two billboards equal in every key compare false both ways.
bool CParticleBillboard::DrawsBefore(const CParticleBillboard& other) const {
  if (m_depth != other.m_depth)
    return m_depth > other.m_depth;
  const uint32_t key = GetTextureKey();
  const uint32_t otherKey = other.GetTextureKey();
  if (key != otherKey)
    return key < otherKey;
  if (m_blendType != other.m_blendType)
    return m_blendType < other.m_blendType;
  for (int i = 0; i < 4; ++i) {
    if (m_addColor[i] != other.m_addColor[i])
      return m_addColor[i] < other.m_addColor[i];
  }
  return false;
}

bool CParticleBillboard::CanBatchWith(const CParticleBillboard& other) const {
  // Depth and the soft fog edge setting are not compared, so a run is drawn with the first
  // billboard's fog edge setting.
  return GetTextureKey() == other.GetTextureKey() && m_blendType == other.m_blendType &&
         std::equal(m_addColor, m_addColor + 4, other.m_addColor);
}

ITexture* CParticleBillboard::CurrentGpuTexture() const {
  if (m_frameIndex < 0 || static_cast<size_t>(m_frameIndex) >= m_gpuTextures.size())
    return nullptr;
  return m_gpuTextures[static_cast<size_t>(m_frameIndex)].Get();
}

bool CParticleBillboard::SetBlendState(IGraphEngine* engine, CDrawParam& draw) const {
  int state = kBillboardStateOff;
  switch (m_blendType) {
    case kBlendAlpha: {
      ITexture* texture = CurrentGpuTexture();
      // The alpha type blends only when the frame's engine texture has alpha; otherwise it draws
      // with blending off.
      state = texture != nullptr && texture->HasAlpha() ? kBillboardStateAlpha : kBillboardStateOff;
      break;
    }
    case kBlendAdditive:
      state = kBillboardStateAddAlpha;
      break;
    case kBlendMultiply:
      state = kBillboardStateMultiply;
      break;
    case kBlendScreen:
      state = kBillboardStateScreen;
      break;
    case kBlendScreenOption:
      state = kBillboardStateScreen;
      // Type 4 uses the same engine state as type 3 and differs only in this option passed to the
      // shader binding.
      draw.option = 1;
      break;
    default:
      return false;
  }
  return engine != nullptr && engine->SetBlendMode(state);
}

bool CParticleBillboard::Draw(CRenderContext* context, IGraphEngine* engine, IVertexBuffer* buffer, int firstVertex,
                              int triangles) {
  ITexture* texture = CurrentGpuTexture();
  // No engine texture for the frame is not a failure: nothing is drawn and the batch goes on.
  if (texture == nullptr)
    return true;
  CDrawParam draw;
  draw.lighting = 0;
  draw.texture = texture;
  draw.textureSampler = 1;
  std::copy(m_addColor, m_addColor + 4, draw.addColor);
  draw.softFogEdge = m_softFogEdge ? 1 : 0;
  // An unknown blend type or a failing SetBlendMode stops the draw before the shader is bound.
  if (!SetBlendState(engine, draw))
    return false;
  return context != nullptr && buffer != nullptr && context->BindShader(draw) &&
         buffer->DrawTriangles(firstVertex, triangles);
}

void CParticleBillboard::AddGuideOutline(std::vector<SLineSegment>& lines, const math3d::S3D& position,
                                         bool highlight) const {
  const uint32_t colour = highlight ? math3d::PackColorARGB({0.4f, 0.4f, 1.0f, 1.0f}) : kBillboardGuideWhite;
  const math3d::S3D& topLeft = m_corners[0];
  const math3d::S3D& topRight = m_corners[1];
  const math3d::S3D& bottomLeft = m_corners[2];
  const math3d::S3D& bottomRight = m_corners[3];
  const auto line = [&](const math3d::S3D& a, const math3d::S3D& b) {
    lines.push_back({{a, colour}, {b, colour}});
  };
  line(topLeft, topRight);
  line(topRight, bottomRight);
  line(bottomRight, bottomLeft);
  line(bottomLeft, topLeft);
  // Each arm of the cross is one eighth of an edge, so the cross spans a quarter of the quad's
  // width and height around the position.
  const math3d::S3D across = math3d::Scale(math3d::Sub(topRight, topLeft), 0.125f);
  const math3d::S3D down = math3d::Scale(math3d::Sub(bottomLeft, topLeft), 0.125f);
  line(math3d::Sub(position, across), math3d::Add(position, across));
  line(math3d::Sub(position, down), math3d::Add(position, down));
}

// ---- the batch --------------------------------------------------------------------------

void CParticleBillboardBatch::Sort() {
  // Stable so that billboards equal under DrawsBefore keep the order they were added in.
  std::stable_sort(m_billboards.begin(), m_billboards.end(),
                   [](const CParticleBillboard* a, const CParticleBillboard* b) { return a->DrawsBefore(*b); });
}

bool CParticleBillboardBatch::PrepareVertexBuffer(IGraphEngine* engine) {
  // Six vertices per billboard; 1000 billboards need 6000.
  const size_t needed = m_billboards.size() * CParticleBillboard::kVertexCount;
  if (m_buffer.IsNull()) {
    // The buffer is made once, on the first call that has an engine.
    if (engine == nullptr)
      return false;
    m_buffer.Attach(engine->CreateVertexBuffer());
    if (m_buffer.IsNull())
      return false;
  }
  // The engine takes an int vertex count.
  if (needed > static_cast<size_t>(INT32_MAX))
    return false;
  const common::CInterfacePtr<IVertexBuffer> buffer = m_buffer;
  // A buffer that is already big enough is reused as it is, so the buffer never shrinks.
  if (static_cast<size_t>(std::max(buffer->GetVertexCount(), 0)) >= needed && buffer->IsCreated())
    return true;
  return buffer->CreateDynamic(static_cast<int>(needed), kMeshVertexCodes, kMeshVertexCodeCount, true);
}

bool CParticleBillboardBatch::UploadVertices() {
  const common::CInterfacePtr<IVertexBuffer> buffer = m_buffer;
  if (m_billboards.empty() || buffer.IsNull())
    return true;
  // Guards the copy below against a buffer smaller than the list, for example when
  // PrepareVertexBuffer failed.
  if (static_cast<size_t>(std::max(buffer->GetVertexCount(), 0)) <
      m_billboards.size() * CParticleBillboard::kVertexCount)
    return false;
  auto* memory = static_cast<uint8_t*>(buffer->Lock());
  if (memory == nullptr)
    return false;
  constexpr size_t kBytes = sizeof(SMeshVertex) * CParticleBillboard::kVertexCount;
  // Billboard k's vertices land at vertex 6 * k, the same offset Draw computes for it.
  for (const CParticleBillboard* billboard : m_billboards) {
    std::memcpy(memory, billboard->GetVertices(), kBytes);
    memory += kBytes;
  }
  return buffer->Unlock();
}

bool CParticleBillboardBatch::Draw(CRenderContext* context, IGraphEngine* engine) {
  const common::CInterfacePtr<IVertexBuffer> buffer = m_buffer;
  // An empty batch or a buffer never made or never filled draws nothing and is not an error.
  if (m_billboards.empty() || buffer.IsNull() || !buffer->IsCreated() || !buffer->IsFilled())
    return true;
  if (engine == nullptr)
    return false;
  engine->SetZTest(true);
  engine->SetZWrite(false);
  engine->SetCullMode(kBillboardCullNone);
  if (!buffer->Bind())
    return false;
  bool drawn = true;
  size_t i = 0;
  int firstVertex = 0;
  // Groups each run of consecutive billboards that can batch with the run's first one. For example
  // A, A, B gives one call of 4 triangles from vertex 0 for the two A's, then one of 2 triangles
  // from vertex 12 for B.
  while (i < m_billboards.size()) {
    CParticleBillboard& first = *m_billboards[i];
    size_t n = 1;
    while (i + n < m_billboards.size() && m_billboards[i + n]->CanBatchWith(first))
      ++n;
    const int count = static_cast<int>(n);
    if (!first.Draw(context, engine, buffer.Get(), firstVertex, 2 * count)) {
      drawn = false;
      // The first failing run ends the loop; the cull mode is still restored below.
      break;
    }
    i += n;
    firstVertex += CParticleBillboard::kVertexCount * count;
  }
  engine->SetCullMode(kBillboardCullRestored);
  return drawn;
}

}  // namespace sealengine
