/*
 * Makes and draws a pixel-space quad in a dynamic four-vertex buffer. Create builds the buffer and
 * fills it in opaque white with U = V = 1. Fill writes the four vertices and remembers its
 * arguments, so Restore can write the same quad again after the engine empties the buffer. Draw
 * binds the buffer and draws it as a strip.
 */
#include "scene3d/render/screenquad.h"

#include <cstring>

#include "interfaces/igraphengine.h"
#include "interfaces/ivertexbuffer.h"

namespace sealengine {

namespace {

constexpr int32_t kCodes[] = {0, 4, 6};  // pre-transformed position, colour, texture coordinates

struct SQuadVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
// Seven 4-byte fields must add up to the declared 28-byte vertex.
static_assert(sizeof(SQuadVertex) == CScreenQuad::kVertexSize);

}  // namespace

CScreenQuad::~CScreenQuad() { m_buffer.Release(); }

void CScreenQuad::Release() {
  m_buffer.Release();
  m_made = 0;
}

bool CScreenQuad::Create(float x, float y, IGraphEngine* engine, float width, float height) {
  m_buffer.Release();
  m_made = 0;
  if (engine == nullptr)
    return false;
  m_buffer = common::AdoptInterface(engine->CreateVertexBuffer());
  // Four vertices, with the three element codes of kCodes.
  if (m_buffer.IsNull() || !m_buffer->CreateDynamic(4, kCodes, 3, false))
    return false;
  if (!Fill(x, y, width, height, 0xFFFFFFFFu, 1.0f, 1.0f))
    return false;
  m_made = 1;
  return true;
}

bool CScreenQuad::Fill(float x, float y, float width, float height, uint32_t color, float u, float v) {
  if (m_buffer.IsNull())
    return false;
  void* memory = m_buffer->Lock();
  if (memory == nullptr)
    return false;
  // For x = 0, y = 0, w = 640, h = 480, the strip runs (0,0), (640,0), (0,480), (640,480), with u
  // and v on the right and bottom edges.
  const SQuadVertex vertices[4] = {{x, y, 0.5f, 1.0f, color, 0.0f, 0.0f},
                                   {x + width, y, 0.5f, 1.0f, color, u, 0.0f},
                                   {x, y + height, 0.5f, 1.0f, color, 0.0f, v},
                                   {x + width, y + height, 0.5f, 1.0f, color, u, v}};
  std::memcpy(memory, vertices, sizeof vertices);
  // The values are kept even when Unlock then fails, so Restore retries the same quad.
  m_x = x;
  m_y = y;
  m_width = width;
  m_height = height;
  m_color = color;
  m_u = u;
  m_v = v;
  return m_buffer->Unlock();
}

bool CScreenQuad::Restore() {
  // There is nothing to restore without a buffer or when it still holds its vertices.
  if (m_buffer.IsNull() || m_buffer->IsFilled())
    return true;
  return Fill(m_x, m_y, m_width, m_height, m_color, m_u, m_v);
}

bool CScreenQuad::Draw() {
  if (m_buffer.IsNull())
    return false;
  return m_buffer->Bind() && m_buffer->DrawStrip();
}

}  // namespace sealengine
