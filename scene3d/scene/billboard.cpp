// The billboard.
#include "scene3d/scene/billboard.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/format/format.h"
#include "base/path.h"
#include "base/sjis.h"
#include "interfaces/igraphengine.h"
#include "interfaces/isurface.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/meshvertex.h"
#include "scene3d/scene/sceneinstance.h"

namespace sealengine {

namespace {

// Engine blend modes of the billboard's draws.
constexpr int kBillboardBlendOpaque = 0;
// Draw picks one of these four from the billboard's blend and whether the frame texture has alpha:
// normal gives 0 or 1, additive gives 2 or 3.
constexpr int kBillboardBlendAlpha = 1;
constexpr int kBillboardBlendAdd = 2;
constexpr int kBillboardBlendAddAlpha = 3;
// Written to both colour slots of every corner.
constexpr uint32_t kBillboardVertexColour = 0xFFFFFFFFu;

}  // namespace

// The folder is the name with a trailing backslash and the stem is its last part. Frame 0 has no
// index suffix and frames from 1 on get "[i]", so a count of 2 gives two paths. A count of 0 or
// less gives an empty list.
std::vector<std::string> MakeBillboardFramePaths(const std::string& name, int32_t count) {
  std::vector<std::string> paths;
  if (count <= 0)
    return paths;
  const std::string folder = common::AddTrailingBackslash(name);
  const std::string stem = common::GetFileName(name);
  paths.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    paths.push_back(folder + stem + (i == 0 ? std::string(".png") : "[" + std::to_string(i) + "].png"));
  return paths;
}

// The range checks come before the cast because converting an out-of-range float to int32 is
// undefined. Truncation runs toward zero, so 2.9 gives 2 and -0.5 gives 0 (a valid frame), while
// -1.5 gives -1, which draws nothing.
int32_t TruncateBillboardFrame(float frame) {
  if (std::isnan(frame))
    return -1;
  if (frame >= 2147483648.0f)
    return INT32_MAX;
  if (frame < -2147483648.0f)
    return INT32_MIN;
  return static_cast<int32_t>(frame);
}

CBillboard::CBillboard() = default;

CBillboard::~CBillboard() {
  m_name.clear();
  m_textures.clear();
  m_frames.clear();
  m_vertexBuffer.Release();
}

// Clearing m_built makes Update skip the depth, frame and vertex steps until the view marks the
// billboard built again.
void CBillboard::Reset() {
  m_textures.clear();
  m_frames.clear();
  m_vertexBuffer.Release();
  m_currentFrame = -1;
  m_name.clear();
  m_frameCount = 0;
  m_built = false;
}

// The name and count are stored before any load, so after a failure m_frameCount can exceed the
// frames held. CurrentTexture bounds itself by the vectors, so such frames find no texture.
bool CBillboard::LoadFrames(const std::string& name, int32_t count, CGameTextureCache& cache) {
  m_frames.clear();
  m_name = name;
  m_frameCount = count;
  for (const std::string& path : MakeBillboardFramePaths(name, count)) {
    GameTexturePtr frame = cache.Get(path, "");
    if (!frame)
      return false;
    m_frames.push_back(std::move(frame));
  }
  return true;
}

// The list is rebuilt from scratch, so texture i always belongs to frame i. A failure part-way
// keeps the textures made so far.
bool CBillboard::CreateTextures(IGraphEngine* engine) {
  m_textures.clear();
  for (const GameTexturePtr& frame : m_frames) {
    const common::CInterfacePtr<ISurface> picture = frame ? frame->GetDrawSurface() : common::CInterfacePtr<ISurface>();
    if (picture.IsNull())
      return false;
    common::CInterfacePtr<ITexture> texture;
    // A null engine leaves the texture empty and ends in the same report.
    if (engine != nullptr)
      texture.Attach(engine->GetCachedTexture(picture.Get(), true));
    if (texture.IsNull())
      return ReportError(common::FormatString(
          SJIS("テクスチャの生成に失敗しました\nピクセルサイズ = (%d x %d)\nビデオカードメモリが足りないか、"
               "ビデオカードがこのサイズのテクスチャに\n対応していない可能性があります"),
          picture->GetWidth(), picture->GetHeight()));
    m_textures.push_back(std::move(texture));
  }
  return true;
}

bool CBillboard::CreateVertexBuffer(IGraphEngine* engine) {
  if (m_vertexBuffer.IsNull()) {
    if (engine == nullptr)
      return false;
    m_vertexBuffer.Attach(engine->CreateVertexBuffer());
    if (m_vertexBuffer.IsNull())
      return false;
  }
  const common::CInterfacePtr<IVertexBuffer> buffer = m_vertexBuffer;
  // A held buffer of at least four vertices is kept as it is. Anything smaller is (re)created with
  // the four-corner mesh vertex layout.
  if (buffer->GetVertexCount() > 3)
    return true;
  return buffer->CreateDynamic(kCornerCount, kMeshVertexCodes, kMeshVertexCodeCount, true);
}

// Copying happens even before the billboard is built, so the getters follow the instance. With too
// few corners, only the centre has been updated by the time this returns false.
bool CBillboard::Update(CInstance& instance, const math3d::S3D& up, const math3d::S3D& right,
                        const math3d::SMatrix& viewProjection) {
  m_centre = instance.GetPosition();
  if (instance.billboardCorners.size() < kCornerCount || instance.billboardTexCoords.size() < kCornerCount)
    return false;
  for (int k = 0; k < kCornerCount; ++k) {
    m_corners[k] = instance.billboardCorners[static_cast<size_t>(k)];
    m_texCoords[k][0] = instance.billboardTexCoords[static_cast<size_t>(k)][0];
    m_texCoords[k][1] = instance.billboardTexCoords[static_cast<size_t>(k)][1];
  }
  m_alpha = instance.alpha;
  m_materialFactor = instance.materialFactor;
  if (!m_built)
    return true;
  // Update resets the blend every frame, so a SetBlend lasts only until the next Update.
  m_blend = kBlendNormal;
  m_currentFrame = TruncateBillboardFrame(instance.MotionState().frame);
  math3d::S3D projected;
  math3d::TransformCoord(m_centre, viewProjection, projected);
  // The clip-space z serves as the sort depth.
  m_depth = projected.z;

  const common::CInterfacePtr<IVertexBuffer> buffer = m_vertexBuffer;
  // Without a created buffer there is nothing to fill; Draw makes the same check and skips.
  if (buffer.IsNull() || !buffer->IsCreated())
    return true;
  // Corner positions are centre + right·x + up·y. For example, centre (10,0,0), right (1,0,0), up
  // (0,1,0) and corner (-0.5,0.5) give (9.5,0.5,0).
  const math3d::S3D normal = math3d::Cross(up, right);
  void* memory = buffer->Lock();
  if (memory == nullptr)
    return false;
  SMeshVertex vertices[kCornerCount];
  // Zeroing covers the fields not written below, such as the second element of uv1.
  std::memset(vertices, 0, sizeof vertices);
  for (int k = 0; k < kCornerCount; ++k) {
    const math3d::S3D position =
        math3d::Add(math3d::Add(m_centre, math3d::Scale(right, m_corners[k].x)), math3d::Scale(up, m_corners[k].y));
    SMeshVertex& vertex = vertices[k];
    vertex.position[0] = position.x;
    vertex.position[1] = position.y;
    vertex.position[2] = position.z;
    vertex.normal[0] = normal.x;
    vertex.normal[1] = normal.y;
    vertex.normal[2] = normal.z;
    vertex.color0 = kBillboardVertexColour;
    vertex.color1 = kBillboardVertexColour;
    vertex.uv0[0] = m_texCoords[k][0];
    vertex.uv0[1] = m_texCoords[k][1];
    vertex.uv1[0] = m_corners[k].z;
  }
  // One copy fills the locked memory, and the result of the unlock becomes Update's answer.
  std::memcpy(memory, vertices, sizeof vertices);
  return buffer->Unlock();
}

// The frame's picture must still exist as well as its texture.
ITexture* CBillboard::CurrentTexture() const {
  if (m_currentFrame < 0 || static_cast<size_t>(m_currentFrame) >= m_frames.size() ||
      static_cast<size_t>(m_currentFrame) >= m_textures.size())
    return nullptr;
  const GameTexturePtr& frame = m_frames[static_cast<size_t>(m_currentFrame)];
  if (!frame || frame->GetDrawSurface().IsNull())
    return nullptr;
  return m_textures[static_cast<size_t>(m_currentFrame)].Get();
}

uint32_t CBillboard::GetSortKey(int which) {
  if (which == 0)
    return 0;
  const auto identity = reinterpret_cast<uintptr_t>(CurrentTexture());
  // Folded to 32 bits; a key only groups draws of one texture.
  return static_cast<uint32_t>(identity ^ (static_cast<uint64_t>(identity) >> 32));
}

bool CBillboard::Draw(int pass, CRenderContext* context, IGraphEngine* engine) {
  // Outside the alpha pass, or with a frame outside 0 to m_frameCount-1, the call answers true and
  // draws nothing.
  if (pass != kPassAlphaBlend || m_currentFrame < 0 || m_currentFrame >= m_frameCount)
    return true;
  const common::CInterfacePtr<IVertexBuffer> buffer = m_vertexBuffer;
  if (buffer.IsNull() || !buffer->IsCreated() || !buffer->IsFilled())
    return true;
  ITexture* texture = CurrentTexture();
  // From this point a missing texture, missing context or failed bind is a failure rather than a
  // skip.
  if (texture == nullptr || context == nullptr || !buffer->Bind())
    return false;

  CDrawParam draw;
  draw.texture = texture;
  draw.textureSampler = 1;
  draw.colorFactor = m_alpha;
  // The material factor shows as the grey-scale amount, on when positive.
  draw.grayscale = m_materialFactor;
  draw.lighting = 0;

  const bool alpha = texture->HasAlpha();
  int mode = 0;
  // For example, an additive blend with an opaque texture gives mode 2. Any other blend value
  // fails before any engine state is touched.
  if (m_blend == kBlendNormal)
    mode = alpha ? kBillboardBlendAlpha : kBillboardBlendOpaque;
  else if (m_blend == kBlendAdditive)
    mode = alpha ? kBillboardBlendAddAlpha : kBillboardBlendAdd;
  else
    return false;
  if (engine != nullptr) {
    engine->SetZTest(true);
    engine->SetZWrite(true);
    engine->SetBlendMode(mode);
    if (alpha)
      engine->SetAlphaTest(true, kAlphaReference);
  }
  const bool drawn = context->BindShader(draw) && buffer->DrawStrip();
  // The alpha test is switched off again so that later draws are not clipped; Z test and Z write
  // stay on.
  if (alpha && engine != nullptr)
    engine->SetAlphaTest(false, 0);
  return drawn;
}

}  // namespace sealengine
