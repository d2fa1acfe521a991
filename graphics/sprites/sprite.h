// The sprite record: everything the sprite engine needs to draw one picture.
//
// A record belongs to its owner in the parts sprites, which writes the
// drawing fields directly each frame and pushes the record onto the current
// draw list while it is visible.  Records are always made with
// std::make_shared and shared by the owner, the draw lists and the sprites
// that use one as their alpha clipper.  Main thread only.
//
// Coordinates: the corners are the quad's corners in the owner's projection
// (homogeneous x, y, z, w), in the order top-left, top-right, bottom-left,
// bottom-right; x / w runs 0..2 and y / w runs 0..-2 across the view, so the
// screen corners (x·s·Vw/2, -y·s·Vh/2, z·s, w with s = 1/w) are view pixels
// from the top left.  Texel coordinates count source-surface pixels.
//
// Textures: BuildTexture makes the texture from the source surface through
// the graphics engine's texture cache and keeps it until the surface object
// or the mipmap flag changes.  An owner that changes pixels replaces the
// surface object first.
#pragma once

#include <cstdint>
#include <memory>

#include "base/interfaceptr.h"
#include "base/types.h"
#include "interfaces/idrawd3dplugin.h"
#include "interfaces/isurface.h"
#include "interfaces/itexture.h"

class IGraphEngine;

namespace chipmunk {

// One vertex of the sprite vertex buffer (element codes 1, 6, 7): clip-space
// x and y already multiplied by w, z; u, v; w and 0.
struct SSpriteVertex {
  float x;
  float y;
  float z;
  float u;
  float v;
  float w;
  float zero;
};
static_assert(sizeof(SSpriteVertex) == 28, "a sprite vertex is seven floats");

inline constexpr int kVerticesPerSprite = 6;
inline constexpr int32_t kSpriteVertexCodes[] = {1, 6, 7};

// The texture built from a source surface, and what it was built with.
struct CSpriteTexture {
  common::CInterfacePtr<ITexture> texture;
  common::CInterfacePtr<ISurface> surface;
  bool mipmap = false;
};

class CSprite {
public:
  CSprite();
  // A new record already showing the surface (a reference added): what
  // SetSurface on a new record gives, without guarding a pointer nobody
  // else can reach yet.
  explicit CSprite(ISurface* shownSurface);
  // The snapshot copy: every drawing field; the surfaces, clipper and 3D
  // plug-in are shared; the second screen corners, the texture, the
  // built-from surface, the first vertex and the no-texture flag start empty.
  CSprite(const CSprite& other);
  CSprite& operator=(const CSprite&) = delete;
  ~CSprite();
  // Makes this record the snapshot copy of another, as the copy constructor
  // does (the snapshot reuses its records from frame to frame).
  void CopyFrom(const CSprite& other);

  // ---- what the owner calls ---------------------------------------------------
  // Takes the surface (empty allowed) and drops the texture; the next build
  // makes a new one when the object differs from the one it was built from.
  void SetSurface(ISurface* surface);
  int32_t GetSurfaceWidth() const;
  int32_t GetSurfaceHeight() const;
  // Drops the texture and sets the no-texture flag (the owner clears it).
  void ReleaseTexture();
  // corners and secondCorners: four (x, y, z, w) each; texels: (u, v) per
  // corner in source pixels; viewSize: the projection's size.
  void SetTransform(const float corners[16], const float secondCorners[16], const float texels[8],
                    const common::CSize& viewSize);
  void SetClipper(std::shared_ptr<CSprite> clipper);
  void ReleaseDrawPluginIfSame(IDrawD3DPlugin* plugin);
  // True without a 3D plug-in; otherwise the plug-in's build.  A failure is
  // reported once, then not again until a build has succeeded.
  bool BuildD3DPlugin();

  // ---- what the draw lists call -------------------------------------------------
  // False only when the texture cache gives nothing (reported) or without an
  // engine.
  bool BuildTexture(IGraphEngine* engine);
  // Writes the six vertices of a textured sprite at *out (advancing it) and
  // records its first vertex; a sprite without texture writes nothing.
  void WriteVertices(SSpriteVertex*& out, int& vertexCount, const common::CRect& listRect);
  // Binds the texture (and clipper) and sets up the sprite shader.
  bool SetupShader(IGraphEngine* engine, const common::CRect& listRect);
  // Binds the clipper's texture at stage 1; false when there is none.
  // rect: left, top, right, bottom; size: texture width and height scaled.
  bool BindClipper(const common::CRect& listRect, float rect[4], float size[2], float& heightRatio);
  // Both textured with the same texture and every value that shapes the
  // shader and blend equal: one draw call can take both.
  bool IsSameDrawState(const CSprite& other) const;

  bool HasTexture() const { return m_built.texture != nullptr; }
  ITexture* GetTexture() const { return m_built.texture; }
  int32_t GetFirstVertex() const { return m_firstVertex; }

  // ---- drawing fields (written by the owner) ----------------------------------------
  int32_t zValue = 0;
  int32_t alpha = 255;
  int32_t drawMode = 0;  // 0 normal, 1 additive, 2 multiply, 3 screen
  std::shared_ptr<CSprite> clipper;
  bool visible = true;
  bool sourceRectOn = false;
  common::CRect sourceRect;  // view pixels
  float corners[4][4];
  float screenCorners[4][4];
  float secondScreenCorners[4][4];
  common::CSize viewSize;
  float texels[8] = {};
  int32_t multiplyColor[4] = {255, 255, 255, 255};
  int32_t addColor[4] = {0, 0, 0, 0};
  bool subtract = false;
  float repeatScale[2] = {1.0f, 1.0f};
  bool linearFilter = true;
  bool repeat = false;
  bool movieSource = false;
  bool mipmap = false;
  common::CInterfacePtr<ISurface> surface;
  common::CInterfacePtr<IDrawD3DPlugin> drawPlugin;
  bool noTexture = false;

private:
  // What the per-frame work reads of the texture record, kept beside it so
  // that a frame touches the record only when the texture changes: raw
  // pointers valid while the record holds its objects (all null without
  // record), the texture's size (it never changes) and the mipmap flag.
  struct STextureUse {
    ITexture* texture = nullptr;
    ISurface* surface = nullptr;
    float width = 0.0f;
    float height = 0.0f;
    bool mipmap = false;
  };

  void ResetCorners();
  void DropTexture() {
    m_texture.reset();
    m_built = STextureUse();
  }

  std::unique_ptr<CSpriteTexture> m_texture;
  STextureUse m_built;
  common::CInterfacePtr<ISurface> m_builtFrom;
  int32_t m_firstVertex = 0;
  // A failed plug-in build has been reported and none has succeeded since.
  bool m_buildFailureShown = false;
};

// Forgets that the message on textures wider or higher than 2048 pixels was
// shown (tests only: in a run it is shown once per process).
void ResetLargeTextureNoticeForTest();

}  // namespace chipmunk
