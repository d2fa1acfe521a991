// The sprite record: copying, transforms, textures, vertices and the shader
// set-up of one sprite.
#include "graphics/sprites/sprite.h"

#include <algorithm>
#include <atomic>

#include "base/format/format.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "interfaces/igraphengine.h"

namespace chipmunk {

namespace {

// A surface wider or taller than this gets the large-texture notice, and only the first such
// surface in the process gets it.
constexpr int kLargeTextureSide = 2048;

// Shown once per process, whichever sprite meets it first.
std::atomic<bool> g_largeTextureNoticeShown{false};

void SetCorner(float corner[4], float x, float y, float z, float w) {
  corner[0] = x;
  corner[1] = y;
  corner[2] = z;
  corner[3] = w;
}

// (x·s·Vw/2, −y·s·Vh/2, z·s, w), s = 1/w (1 when w is 0).
void ToScreen(const float in[16], float out[4][4], const common::CSize& viewSize) {
  // Example: a view of 800 x 600 and a corner (0.5, 0.5, 0, 1) give (200, -150, 0, 1); y is
  // negated, so up in the transform becomes up on screen with a downward y axis.
  const float halfWidth = static_cast<float>(viewSize.width) * 0.5f;
  const float halfHeight = static_cast<float>(viewSize.height) * 0.5f;
  for (int i = 0; i < 4; ++i) {
    const float* c = in + i * 4;
    // A w of 0 leaves x, y and z undivided and is stored as given in the fourth component.
    const float s = c[3] != 0.0f ? 1.0f / c[3] : 1.0f;
    SetCorner(out[i], c[0] * s * halfWidth, -c[1] * s * halfHeight, c[2] * s, c[3]);
  }
}

// Each channel is masked to 8 bits, so an out-of-range value such as 256 becomes 0 instead of
// spilling into the next channel.
uint32_t PackColor(int32_t a, int32_t r, int32_t g, int32_t b) {
  return (static_cast<uint32_t>(a & 0xFF) << 24) | (static_cast<uint32_t>(r & 0xFF) << 16) |
         (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF);
}

}  // namespace

// Re-arms the once-per-process notice.
void ResetLargeTextureNoticeForTest() { g_largeTextureNoticeShown = false; }

// ---------------------------------------------------------------------------
// Life

CSprite::CSprite() { ResetCorners(); }

CSprite::CSprite(ISurface* shownSurface) : surface(shownSurface) { ResetCorners(); }

// The corners start as homogeneous points at the origin with w 1; the second screen corners start
// with w 0.
void CSprite::ResetCorners() {
  for (int i = 0; i < 4; ++i) {
    SetCorner(corners[i], 0, 0, 0, 1);
    SetCorner(screenCorners[i], 0, 0, 0, 1);
    SetCorner(secondScreenCorners[i], 0, 0, 0, 0);
  }
}

CSprite::CSprite(const CSprite& other) : CSprite() { CopyFrom(other); }

// Drawing state is copied, but the second screen corners are zeroed, and any texture and
// built-from surface this record held are dropped, so the copy's next BuildTexture decides afresh.
void CSprite::CopyFrom(const CSprite& other) {
  zValue = other.zValue;
  alpha = other.alpha;
  drawMode = other.drawMode;
  // Shared pointers are assigned only when they differ, leaving reference counts untouched for the
  // common equal case.
  if (clipper != other.clipper)
    clipper = other.clipper;
  visible = other.visible;
  sourceRectOn = other.sourceRectOn;
  sourceRect = other.sourceRect;
  std::copy(&other.corners[0][0], &other.corners[0][0] + 16, &corners[0][0]);
  std::copy(&other.screenCorners[0][0], &other.screenCorners[0][0] + 16, &screenCorners[0][0]);
  std::fill(&secondScreenCorners[0][0], &secondScreenCorners[0][0] + 16, 0.0f);
  viewSize = other.viewSize;
  std::copy(other.texels, other.texels + 8, texels);
  std::copy(other.multiplyColor, other.multiplyColor + 4, multiplyColor);
  std::copy(other.addColor, other.addColor + 4, addColor);
  subtract = other.subtract;
  std::copy(other.repeatScale, other.repeatScale + 2, repeatScale);
  linearFilter = other.linearFilter;
  repeat = other.repeat;
  movieSource = other.movieSource;
  mipmap = other.mipmap;
  if (surface.Get() != other.surface.Get())
    surface = other.surface;
  if (drawPlugin.Get() != other.drawPlugin.Get())
    drawPlugin = other.drawPlugin;
  DropTexture();
  if (m_builtFrom.IsNotNull())
    m_builtFrom.Release();
  // The copy has written no vertices yet; the next WriteVertices sets this.
  m_firstVertex = 0;
  noTexture = false;
}

CSprite::~CSprite() {
  // The plug-in first, then the texture's objects; the members then go in
  // their order (the surface, then the clipper).  An empty pointer has
  // nothing to release, and most records never had a plug-in or texture.
  if (drawPlugin.IsNotNull())
    drawPlugin.Release();
  if (m_builtFrom.IsNotNull())
    m_builtFrom.Release();
  DropTexture();
}

// ---------------------------------------------------------------------------
// The owner's operations

void CSprite::SetSurface(ISurface* newSurface) {
  // Handing back the very surface the texture came from must not leave the
  // sprite without a texture for good: the next build makes it again.
  if (newSurface != nullptr && newSurface == m_builtFrom.Get())
    m_builtFrom.Release();
  // The texture is dropped even for the same surface, so the next build remakes it.
  surface.Reset(newSurface);
  DropTexture();
}

int32_t CSprite::GetSurfaceWidth() const {
  ISurface* s = surface.Get();
  return s != nullptr ? s->GetWidth() : 0;
}

int32_t CSprite::GetSurfaceHeight() const {
  ISurface* s = surface.Get();
  return s != nullptr ? s->GetHeight() : 0;
}

// While noTexture stays set, BuildTexture returns true without building, and WriteVertices writes
// nothing for this sprite.
void CSprite::ReleaseTexture() {
  m_builtFrom.Release();
  DropTexture();
  noTexture = true;
}

// The corners are four homogeneous points (x, y, z, w) and the texels four (u, v) pairs in texture
// pixels; both screen-corner sets are derived here from the view size.
void CSprite::SetTransform(const float newCorners[16], const float secondCorners[16], const float newTexels[8],
                           const common::CSize& newViewSize) {
  std::copy(newCorners, newCorners + 16, &corners[0][0]);
  std::copy(newTexels, newTexels + 8, texels);
  viewSize = newViewSize;
  ToScreen(newCorners, screenCorners, viewSize);
  ToScreen(secondCorners, secondScreenCorners, viewSize);
}

void CSprite::SetClipper(std::shared_ptr<CSprite> newClipper) { clipper = std::move(newClipper); }

void CSprite::ReleaseDrawPluginIfSame(IDrawD3DPlugin* plugin) {
  if (drawPlugin.Get() == plugin)
    drawPlugin.Release();
}

bool CSprite::BuildD3DPlugin() {
  IDrawD3DPlugin* plugin = drawPlugin.Get();
  // No plug-in counts as success, and any success re-arms the failure notice.
  if (plugin == nullptr || plugin->Build()) {
    m_buildFailureShown = false;
    return true;
  }
  // The owner builds on every update: one notice for a run of failures.
  if (m_buildFailureShown)
    return false;
  m_buildFailureShown = true;
  return usernotice::Error(SJIS("Direct3Dプラグインのビルドに失敗しました"));
}

// ---------------------------------------------------------------------------
// Texture

bool CSprite::BuildTexture(IGraphEngine* engine) {
  // The checks run in order: no engine fails, no texture wanted succeeds, a texture already built
  // from this surface with this mipmap setting is kept, and an empty surface builds nothing.
  if (engine == nullptr)
    return false;
  if (noTexture)
    return true;
  ISurface* source = surface.Get();
  // A record is only ever made from the built-from surface, which has a size.
  if (m_built.texture != nullptr && m_built.surface == source && m_built.mipmap == mipmap)
    return true;
  if (source != nullptr && (source->GetWidth() < 1 || source->GetHeight() < 1))
    return true;
  const bool same = source == m_builtFrom.Get();
  // After a failed or skipped build from this surface, later builds stop here without retrying or
  // repeating a message, until SetSurface or ReleaseTexture releases the built-from surface.
  if (same && (!m_texture || m_texture->mipmap == mipmap))
    return true;

  // The built-from surface is noted before the attempt, which is what makes the check above hold
  // after a failure.
  m_builtFrom.Reset(source);
  DropTexture();
  if (source == nullptr) {
    usernotice::ShowMessage(SJIS("テクスチャが存在しませんでした。"));
    usernotice::ShowMessage(
        common::FormatString(SJIS("テクスチャを作成しません。正しいデータを使用してください。【Ｚ値：%d】"), zValue));
    return true;
  }
  // The exchange lets exactly one caller see false, so the notice appears once even across
  // threads.
  if ((source->GetWidth() > kLargeTextureSide || source->GetHeight() > kLargeTextureSide) &&
      !g_largeTextureNoticeShown.exchange(true))
    usernotice::ShowMessage(SJIS("テクスチャの幅または高さが2048pxを超えています。"));
  // AdoptRef makes the pointer take over the reference the engine returned.
  common::CInterfacePtr<ITexture> texture(engine->GetCachedTexture(source, mipmap), common::AdoptRef);
  if (texture.IsNull())
    return usernotice::Error(SJIS("テクスチャの作成に失敗しました"));
  // m_built keeps a raw pointer to the texture m_texture owns, with the texture's own size, which
  // may differ from the surface's, for vertex writing and run comparison.
  m_built.texture = texture.Get();
  m_built.surface = source;
  m_built.width = static_cast<float>(texture->GetWidth());
  m_built.height = static_cast<float>(texture->GetHeight());
  m_built.mipmap = mipmap;
  m_texture = std::make_unique<CSpriteTexture>();
  m_texture->texture = std::move(texture);
  m_texture->surface.Reset(source);
  m_texture->mipmap = mipmap;
  return true;
}

// ---------------------------------------------------------------------------
// Vertices

void CSprite::WriteVertices(SSpriteVertex*& out, int& vertexCount, const common::CRect& listRect) {
  m_firstVertex = 0;
  if (m_built.texture == nullptr)
    return;
  const float textureWidth = m_built.width;
  const float textureHeight = m_built.height;
  // Homogeneous clip space: with the list at (0, 0), 800 x 600 list and view, and w 1, x 0 gives 2
  // * 0 / 800 - 1 = -1 (left edge), and y 0 gives 0 + 1 = 1 (top edge).
  const float xFactor = 2.0f / static_cast<float>(listRect.size.width);
  const float yFactor = -2.0f / static_cast<float>(listRect.size.height);
  const float rectX = static_cast<float>(listRect.position.x);
  const float rectY = static_cast<float>(listRect.position.y);
  const float halfWidth = static_cast<float>(viewSize.width) * 0.5f;
  const float halfHeight = static_cast<float>(viewSize.height) * 0.5f;

  SSpriteVertex corner[4];
  for (int i = 0; i < 4; ++i) {
    const float x = corners[i][0];
    const float y = corners[i][1];
    const float z = corners[i][2];
    const float w = corners[i][3];
    // Texel coordinates divided by the texture size give normalised UV; when repeating, the scale
    // lets UV pass 1 so the texture tiles.
    float u = texels[i * 2] / textureWidth;
    float v = texels[i * 2 + 1] / textureHeight;
    if (repeat) {
      u *= repeatScale[0];
      v *= repeatScale[1];
    }
    corner[i] = {
        xFactor * (rectX * w + x * halfWidth) - w, yFactor * (rectY * w - y * halfHeight) + w, z, u, v, w, 0.0f};
  }
  // Two triangles, 0-1-2 and 2-1-3, share the edge from corner 1 to corner 2; corner 3 is opposite
  // corner 0.
  static constexpr int kOrder[kVerticesPerSprite] = {0, 1, 2, 2, 1, 3};
  for (int index : kOrder)
    *out++ = corner[index];
  // The first vertex is recorded only when vertices were written; the draw list sees the count
  // unchanged otherwise and stores -1.
  m_firstVertex = vertexCount;
  vertexCount += kVerticesPerSprite;
}

// ---------------------------------------------------------------------------
// Shader set-up

bool CSprite::BindClipper(const common::CRect& listRect, float rect[4], float size[2], float& heightRatio) {
  // All outputs are zeroed first, so a false return still hands defined zeros to the shader
  // set-up.
  rect[0] = rect[1] = rect[2] = rect[3] = 0.0f;
  size[0] = size[1] = 0.0f;
  heightRatio = 0.0f;
  CSprite* clip = clipper.get();
  if (clip == nullptr || clip->m_built.texture == nullptr)
    return false;
  // The clipper binds to texture slot 1; the sprite's own texture uses slot 0.
  if (!clip->m_built.texture->Bind(1, 0, clip->m_built.mipmap ? 1 : 0, true))
    return false;
  // Example: list at (100, 50), clipper corner (10, 20), surface 64 x 32, scale 1 give the
  // rectangle (110, 70, 174, 102).
  rect[0] = static_cast<float>(listRect.position.x) + clip->screenCorners[0][0];
  rect[1] = static_cast<float>(listRect.position.y) + clip->screenCorners[0][1];
  rect[2] = rect[0] + static_cast<float>(clip->GetSurfaceWidth()) * clip->repeatScale[0];
  rect[3] = rect[1] + static_cast<float>(clip->GetSurfaceHeight()) * clip->repeatScale[1];
  const float textureHeight = clip->m_built.height;
  // For 100 surface rows in a 128-row texture the ratio is 0.78125.
  heightRatio = static_cast<float>(clip->GetSurfaceHeight()) / textureHeight;
  size[0] = clip->m_built.width * clip->repeatScale[0];
  size[1] = textureHeight * clip->repeatScale[1];
  return true;
}

bool CSprite::SetupShader(IGraphEngine* engine, const common::CRect& listRect) {
  ISurface* source = surface.Get();
  if (source == nullptr || engine == nullptr || m_built.texture == nullptr)
    return false;
  // The last argument is true when not repeating, and false when repeating so the texture can
  // tile.
  if (!m_built.texture->Bind(0, linearFilter ? 1 : 0, m_built.mipmap ? 1 : 0, !repeat))
    return false;
  float clipRect[4];
  float clipSize[2];
  float clipHeightRatio = 0.0f;
  // A clipper that is missing, unbuilt or fails to bind is not an error; the sprite is drawn
  // unclipped.
  const bool clipperOn = BindClipper(listRect, clipRect, clipSize, clipHeightRatio);
  // The sprite's alpha becomes the multiply colour's A; the add colour takes its A from
  // addColor[3].
  const uint32_t multiply = PackColor(alpha, multiplyColor[0], multiplyColor[1], multiplyColor[2]);
  const uint32_t add = PackColor(addColor[3], addColor[0], addColor[1], addColor[2]);
  const float sourceLeft = static_cast<float>(sourceRect.position.x);
  const float sourceTop = static_cast<float>(sourceRect.position.y);
  // The source rectangle goes as left, top, right and bottom, with right and bottom taken from its
  // position plus size.
  if (!engine->SetupSpriteDraw(1, true, drawMode, source->HasAlpha(), multiply, add, subtract, movieSource, clipperOn,
                               clipRect[0], clipRect[1], clipRect[2], clipRect[3], clipSize[0], clipSize[1],
                               clipHeightRatio, sourceRectOn, sourceLeft, sourceTop,
                               static_cast<float>(sourceRect.position.x + sourceRect.size.width),
                               static_cast<float>(sourceRect.position.y + sourceRect.size.height),
                               static_cast<float>(listRect.size.width), static_cast<float>(listRect.size.height)))
    return usernotice::Error(SJIS("スプライトレンダラのシェーダ設定に失敗しました"));
  return true;
}

// Runs merge only sprites on the same built texture with the same mipmap setting and every listed
// drawing field equal; an untextured sprite never matches, the clipper is compared by identity,
// and corners are not compared since each sprite has its own vertices.
bool CSprite::IsSameDrawState(const CSprite& other) const {
  if (m_built.texture == nullptr || m_built.texture != other.m_built.texture || m_built.mipmap != other.m_built.mipmap)
    return false;
  return linearFilter == other.linearFilter && repeat == other.repeat &&
         std::equal(multiplyColor, multiplyColor + 4, other.multiplyColor) &&
         std::equal(addColor, addColor + 4, other.addColor) && subtract == other.subtract &&
         drawMode == other.drawMode && alpha == other.alpha && clipper == other.clipper &&
         movieSource == other.movieSource && sourceRectOn == other.sourceRectOn && sourceRect == other.sourceRect;
}

}  // namespace chipmunk
