// The effect kinds of the screen transitions.  Each kind owns up to two
// vertex sets (A and B), computes their vertices for a progress from 0.0 to
// 1.0 and draws the two screens with them: "new" is the first target's
// texture (the new screen), "old" the second's (the old screen).  A screen
// is drawn as the player sees it, opaque everywhere: a kind that blends
// weighs it by its vertex colours' alpha only.
//
// Screen vertices are already in target pixels (element codes 0, 4, 6:
// x, y, z 0.5, rhw 1.0, an ARGB colour, u, v).  A quad is a strip of four
// vertices top-left, top-right, bottom-left, bottom-right; a rectangle of a
// list is six: top-left, top-right, bottom-left, top-right, bottom-right,
// bottom-left.  The Rotate and PolyExplosion kinds draw 3D vertices (the
// 88-byte model vertex, codes 1-10) through the engine's 3D draw set-up.
//
// Compute is pure (sizes and progress in, vertices out), so the geometry of
// every kind can be read without a device; Draw computes, writes the sets
// and draws.  Every step of a draw must succeed, else it answers false.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "interfaces/ivertexbuffer.h"

class IGraphEngine;
class ITexture;

namespace viewtrans {

struct SScreenVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(SScreenVertex) == 28, "a screen vertex is 28 bytes");

struct SModelVertex {
  float position[3];
  float normal[3];
  float tangent[3];
  uint32_t color0, color1;
  float uv0[2];
  float uv1[2];
  float uv2[2];
  uint32_t blendIndices;
  float blendWeights[4];
};
static_assert(sizeof(SModelVertex) == 88, "a 3D vertex is 88 bytes");

inline constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// The process's random sequence: x <- x * 214013 + 2531011, R = (x >> 16) &
// 0x7FFF, x starting at 1 and never reseeded.  State gives x as it is now.
int NextRandom();
uint32_t RandomState();

// A script's progress held to 0..1; NaN counts as 0.
inline float ClampProgress(float progress) {
  if (!(progress > 0.0f))
    return 0.0f;
  return progress < 1.0f ? progress : 1.0f;
}

// One vertex buffer with its count and the counts derived from it.
class CVertexSet {
public:
  // Releases the old buffer and makes a dynamic one of `count` vertices.
  bool Create(IGraphEngine* engine, int count, bool model);
  void Release();
  // Writes the vertices (no more than the set holds); false without a buffer
  // or when the buffer cannot be locked.
  bool Write(const void* vertices, size_t bytes);
  IVertexBuffer* Buffer() const { return m_buffer.Get(); }
  int Count() const { return m_count; }
  int Triangles() const { return m_triangles; }
  int StripTriangles() const { return m_stripTriangles; }
  int Halves() const { return m_halves; }

private:
  common::CInterfacePtr<IVertexBuffer> m_buffer;
  int m_count = 0, m_triangles = 0, m_stripTriangles = 0, m_halves = 0;
};

class CDXTransitionType {
public:
  virtual ~CDXTransitionType() = default;

  // Keeps the size and makes the kind's vertex sets.
  bool Create(IGraphEngine* engine, int width, int height);
  bool Release();
  // Computes at the progress held to 0..1 (NaN as 0) and draws.
  bool Draw(IGraphEngine* engine, ITexture* newScreen, ITexture* oldScreen, float progress);

  // The kind's name and parameters ("ZoomStar new-in-star six-points").
  virtual std::string Describe() const = 0;
  // Keeps the size (and what the kind prepares once); no device needed.
  virtual void Prepare(int width, int height);
  // The vertices of both sets at the progress.
  virtual void Compute(float progress) = 0;
  const std::vector<SScreenVertex>& VerticesA() const { return m_a; }
  const std::vector<SScreenVertex>& VerticesB() const { return m_b; }
  const std::vector<SModelVertex>& ModelVertices() const { return m_model; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

protected:
  // The counts of the sets, and whether set B holds 3D vertices.
  virtual int CountA() const = 0;
  virtual int CountB() const = 0;
  virtual bool ModelB() const { return false; }
  virtual bool DrawSets(IGraphEngine* engine, ITexture* newScreen, ITexture* oldScreen) = 0;
  // Writes A and B from the computed vertices.
  virtual bool WriteSets();

  // Draws a set of screen vertices with the texture (stage 0), a screen
  // taken as opaque: its target's alpha is not a picture's coverage.
  bool DrawScreen(IGraphEngine* engine, CVertexSet& set, ITexture* texture, int filter, bool blend, bool strip);
  // Draws set B's 3D vertices with the texture through the 3D draw set-up.
  bool Draw3D(IGraphEngine* engine, ITexture* texture, const math3d::SMatrix& projection, float nearPlane,
              float farPlane, bool strip, bool depth);

  void Quad(std::vector<SScreenVertex>& out, float left, float top, float right, float bottom, uint32_t color,
            float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) const;
  void Rectangle(std::vector<SScreenVertex>& out, float left, float top, float right, float bottom, uint32_t color,
                 float u0, float v0, float u1, float v1) const;

  int m_x = 0, m_y = 0;
  int m_width = 0, m_height = 0;
  CVertexSet m_setA, m_setB;
  std::vector<SScreenVertex> m_a, m_b;
  std::vector<SModelVertex> m_model;
};

// The kind of a type code, with its parameters; null for the codes that are
// refused (outside 1 to 60, and 53).
std::unique_ptr<CDXTransitionType> MakeTransitionType(int code);

// The perspective matrix of the 3D kinds (row vectors): zero but for
// [0][0] = 1, [1][1] = 1 / tan(pi / 8), [2][2] = far / (far - near),
// [2][3] = 1, [3][2] = -far x near / (far - near).
math3d::SMatrix TransitionProjection(float nearPlane, float farPlane);

}  // namespace viewtrans
