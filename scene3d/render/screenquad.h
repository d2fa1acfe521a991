// A four-vertex, pre-transformed quad in pixel coordinates, drawn as a
// triangle strip: the full-screen and sprite passes of the renderer.
//
// Vertex (28 bytes, element codes 0, 4, 6): x, y, z = 0.5, rhw = 1.0; the
// colour (ARGB); u, v.  Strip order: (x, y) (0, 0); (x + w, y) (U, 0);
// (x, y + h) (0, V); (x + w, y + h) (U, V).
#pragma once

#include <cstdint>

#include "base/interfaceptr.h"
#include "interfaces/ivertexbuffer.h"

class IGraphEngine;

namespace sealengine {

class CScreenQuad {
public:
  static constexpr int kVertexSize = 28;

  CScreenQuad() = default;
  ~CScreenQuad();
  CScreenQuad(const CScreenQuad&) = delete;
  CScreenQuad& operator=(const CScreenQuad&) = delete;

  // A new buffer filled for the rectangle in opaque white with U = V = 1.
  bool Create(float x, float y, IGraphEngine* engine, float width, float height);
  // Writes the four vertices; the values are kept for Restore.
  bool Fill(float x, float y, float width, float height, uint32_t color, float u, float v);
  // Refills a buffer that the engine made again empty; true when there is
  // nothing to do.
  bool Restore();
  // Binds the buffer and draws the strip; false without a buffer.
  bool Draw();
  // Lets the buffer go and clears the made flag.
  void Release();

  bool IsMade() const { return m_made != 0; }

private:
  common::CInterfacePtr<IVertexBuffer> m_buffer;
  float m_x = 0.0f;
  float m_y = 0.0f;
  float m_width = 0.0f;
  float m_height = 0.0f;
  uint32_t m_color = 0;
  float m_u = 0.0f;
  float m_v = 0.0f;
  int m_made = 0;
};

}  // namespace sealengine
