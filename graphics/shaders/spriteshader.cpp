// The sprite and transformed-sprite shader sets.
#include "graphics/shaders/spriteshader.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "graphics/engine/graphengine.h"
#include "graphics/shaders/glslfiles.h"

namespace graphengined3d11 {

namespace {

// One 16-byte vertex block is shared by both sets. The sprite pixel block holds the 16 floats of
// SpritePixelConstants, and the transformed one holds the 4-float tint.
constexpr int kVertexConstantBytes = 16;
constexpr int kSpritePixelConstantBytes = 64;
constexpr int kTransformedPixelConstantBytes = 16;
// These are the vertex input layouts handed to the cache with each vertex key.
const std::vector<int32_t> kSpriteLayout = {1, 6, 7};
const std::vector<int32_t> kTransformedLayout = {0, 4, 6};

// The result is the byte at shift, scaled by 1/255. For example, shift 16 of 0x80FF0000 takes 0xFF
// and gives about 1.0.
float Channel(uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFF) * kByteToUnit; }

using SSwitch = std::pair<const char*, uint32_t>;

// The switches as #define lines, then the program file.
std::string Program(const char* file, std::initializer_list<SSwitch> switches) {
  const std::string_view text = GlslFile(file);
  // A missing embedded file makes the cache receive empty text.
  if (text.empty())
    return {};
  std::string program;
  for (const auto& [name, value] : switches)
    program += "#define " + std::string(name) + " " + std::to_string(value) + "\n";
  // The marker restarts line counting, so messages number the program file's lines from 1.
  program += "#line 1\n";
  program += text;
  return program;
}

uint32_t Bit(uint32_t key, int bit) { return (key >> bit) & 1; }

}  // namespace

// ---------------------------------------------------------------------------
// Keys, constants and programs

uint32_t SpritePixelKey(const SSpriteShaderParams& params) {
  // Bits 0 and 1 hold the draw mode masked to 2 bits. For example, drawMode 1 with multiplyColor
  // 0x80FFFFFF and nothing else set gives 1 | 4 = 5.
  uint32_t key = static_cast<uint32_t>(params.drawMode) & 3;
  if ((params.multiplyColor >> 24) < 0xFF)
    key |= 4;
  if (params.sourceAlpha)
    key |= 8;
  if ((params.addColor & 0xFFFFFF) != 0)
    key |= 16;
  if ((params.multiplyColor & 0xFFFFFF) != 0xFFFFFF)
    key |= 32;
  if (params.clipperOn)
    key |= 64;
  if (params.movieSource)
    key |= 128;
  // Bit 8 is set whenever either rectangle is in use, so SPRITE_RECT covers both cases.
  if (params.clipperOn || params.sourceRectOn)
    key |= 256;
  return key;
}

// Floats 0 to 3 hold the multiply colour as RGBA and 4 to 6 the add colour's RGB. Float 7 is -1
// when subtracting and +1 otherwise.
void SpritePixelConstants(const SSpriteShaderParams& params, float out[16]) {
  out[0] = Channel(params.multiplyColor, 16);
  out[1] = Channel(params.multiplyColor, 8);
  out[2] = Channel(params.multiplyColor, 0);
  out[3] = Channel(params.multiplyColor, 24);
  out[4] = Channel(params.addColor, 16);
  out[5] = Channel(params.addColor, 8);
  out[6] = Channel(params.addColor, 0);
  out[7] = params.subtract ? -1.0f : 1.0f;
  const float* clip = params.clipperRect;
  const float* source = params.sourceRect;
  // With only one rectangle on, that one is used. Otherwise, including when both are off, the
  // intersection is taken: clip {0,0,100,100} and source {10,-5,120,80} give {10,0,100,80}.
  if (params.clipperOn && !params.sourceRectOn) {
    std::copy(clip, clip + 4, out + 8);
  } else if (params.sourceRectOn && !params.clipperOn) {
    std::copy(source, source + 4, out + 8);
  } else {
    out[8] = std::max(clip[0], source[0]);
    out[9] = std::max(clip[1], source[1]);
    out[10] = std::min(clip[2], source[2]);
    out[11] = std::min(clip[3], source[3]);
  }
  // A zero clipper size gives 0 instead of dividing by zero.
  out[12] = params.clipperSize[0] != 0 ? 1.0f / params.clipperSize[0] : 0.0f;
  out[13] = params.clipperSize[1] != 0 ? 1.0f / params.clipperSize[1] : 0.0f;
  // The clipper origin is written even when the clipper is off.
  out[14] = clip[0];
  out[15] = clip[1];
}

uint32_t TransformedPixelKey(bool flagA, bool flagB, bool blend, bool flagD, uint32_t color) {
  // The bits are flagA 16, flagB 8, blend 4, flagD 2, and 1 for any colour other than opaque
  // white, so keys run from 0 to 31.
  return (flagA ? 16u : 0u) | (flagB ? 8u : 0u) | (blend ? 4u : 0u) | (flagD ? 2u : 0u) |
         (color != 0xFFFFFFFF ? 1u : 0u);
}

std::string SpriteProgram(uint32_t key) {
  // Bit 0 of the vertex key becomes SPRITE_PERSPECTIVE.
  if (key == kSpriteVertexKey || key == kSpritePerspectiveVertexKey)
    return Program("sprite_vs.glsl", {{"SPRITE_PERSPECTIVE", Bit(key, 0)}});
  // Any other key at or above kSpriteVertexKey has no program, so pixel keys must stay below it.
  if (key >= kSpriteVertexKey)
    return {};
  // Each bit of the pixel key becomes one define, in the same positions SpritePixelKey sets.
  return Program("sprite_ps.glsl", {{"SPRITE_DRAW_MODE", key & 3},
                                    {"SPRITE_MULTIPLY_ALPHA", Bit(key, 2)},
                                    {"SPRITE_SOURCE_ALPHA", Bit(key, 3)},
                                    {"SPRITE_ADD", Bit(key, 4)},
                                    {"SPRITE_MULTIPLY_COLOR", Bit(key, 5)},
                                    {"SPRITE_CLIPPER", Bit(key, 6)},
                                    {"SPRITE_MOVIE", Bit(key, 7)},
                                    {"SPRITE_RECT", Bit(key, 8)}});
}

std::string TransformedProgram(uint32_t key) {
  if (key == kTransformedVertexKey)
    return Program("transformed_vs.glsl", {});
  if (key > kTransformedVertexKey)
    return {};
  // The defines follow the same bit positions that TransformedPixelKey uses.
  return Program("transformed_ps.glsl", {{"TRANSFORMED_TEXTURE", Bit(key, 4)},
                                         {"TRANSFORMED_FLAG_B", Bit(key, 3)},
                                         {"TRANSFORMED_BLEND", Bit(key, 2)},
                                         {"TRANSFORMED_FLAG_D", Bit(key, 1)},
                                         {"TRANSFORMED_COLOR", Bit(key, 0)}});
}

// ---------------------------------------------------------------------------
// CBuiltInShaderSet

CBuiltInShaderSet::CBuiltInShaderSet(CGraphEngine& engine, const char* name, ProgramOf programOf,
                                     int pixelConstantBytes)
    : m_cache(engine, name),
      m_programOf(programOf),
      m_vertexConstants(engine),
      m_pixelConstants(engine),
      m_pixelConstantBytes(pixelConstantBytes) {}

void CBuiltInShaderSet::ReleaseAll() {
  // ReleaseAll drops the buffers and links first, then every cached program.
  ReleaseBuffers();
  m_cache.Clear();
}

void CBuiltInShaderSet::ReleaseBuffers() {
  m_vertexConstants.Release();
  m_pixelConstants.Release();
  // The shaders come back as new device objects: they link again.
  m_cache.ForgetLinks();
  // Clearing the key stops BindPixel from linking until a vertex program is bound again.
  m_vertexKey.reset();
}

bool CBuiltInShaderSet::CreateBuffers() {
  // The pixel block size differs per set; the && chain stops at the first buffer that cannot be
  // made.
  return m_vertexConstants.Create(kVertexConstantBytes) && m_pixelConstants.Create(m_pixelConstantBytes);
}

bool CBuiltInShaderSet::BindVertex(uint32_t key, const std::vector<int32_t>& layout, const float* constants) {
  // A program is built on first use from the set's program function.
  CVertexShader* shader = m_cache.Vertex(key, layout, [&] { return m_programOf(key); });
  // The buffer is bound to slot 0 even when no constants are given. Null constants skip the
  // update.
  if (shader == nullptr || !shader->Bind() || !m_vertexConstants.BindVertex(0))
    return false;
  if (constants != nullptr && !m_vertexConstants.Update(constants, kVertexConstantBytes))
    return false;
  // The key is recorded only after success, so BindPixel links only with a bound vertex program.
  m_vertexKey = key;
  return true;
}

bool CBuiltInShaderSet::BindPixel(uint32_t key, const float* constants) {
  CPixelShader* shader = m_cache.Pixel(key, [&] { return m_programOf(key); });
  if (shader == nullptr || (m_vertexKey && !m_cache.Link(*m_vertexKey, key)))
    return false;
  // The full m_pixelConstantBytes are sent from constants, so the caller must supply that many
  // bytes.
  return shader->Bind() && m_pixelConstants.BindPixel() && m_pixelConstants.Update(constants, static_cast<size_t>(m_pixelConstantBytes));
}

// ---------------------------------------------------------------------------
// CSpriteShader

CSpriteShader::CSpriteShader(CGraphEngine& engine)
    : m_set(engine, "sprite shader", &SpriteProgram, kSpritePixelConstantBytes) {}

bool CSpriteShader::Init(uintptr_t) {
  ReleaseAll();
  // Init fails when either embedded file is missing, before any buffer is made.
  if (GlslFile("sprite_vs.glsl").empty() || GlslFile("sprite_ps.glsl").empty())
    return false;
  return CreateBuffers();
}

bool CSpriteShader::BindVertexShader(bool perspective) {
  // The vertex constants are bound as made: the sprite programs read none.
  return m_set.BindVertex(perspective ? kSpritePerspectiveVertexKey : kSpriteVertexKey, kSpriteLayout, nullptr);
}

bool CSpriteShader::BindPixelShader(const SSpriteShaderParams& params) {
  // 16 floats fill the 64-byte sprite pixel block.
  float constants[16];
  SpritePixelConstants(params, constants);
  return m_set.BindPixel(SpritePixelKey(params), constants);
}

// ---------------------------------------------------------------------------
// CTransformedSpriteShader

CTransformedSpriteShader::CTransformedSpriteShader(CGraphEngine& engine)
    : m_set(engine, "transformed-sprite shader", &TransformedProgram, kTransformedPixelConstantBytes) {}

bool CTransformedSpriteShader::Init(uintptr_t) {
  ReleaseAll();
  if (GlslFile("transformed_vs.glsl").empty() || GlslFile("transformed_ps.glsl").empty())
    return false;
  return CreateBuffers();
}

bool CTransformedSpriteShader::BindVertexShader(int width, int height) {
  // Rejecting non-positive sizes avoids dividing by zero below.
  if (width < 1 || height < 1)
    return false;
  // For example, a width of 640 and a height of 480 give {0.003125, -0.0041667, -1, 1}.
  const float pixelToClip[4] = {2.0f / static_cast<float>(width), -2.0f / static_cast<float>(height), -1.0f, 1.0f};
  return m_set.BindVertex(kTransformedVertexKey, kTransformedLayout, pixelToClip);
}

bool CTransformedSpriteShader::BindPixelShader(bool flagA, bool flagB, bool blend, bool flagD, uint32_t color) {
  // The tint is RGBA from the ARGB colour. Opaque white gives four 1.0 values and clears bit 0 of
  // the key.
  const float tint[4] = {Channel(color, 16), Channel(color, 8), Channel(color, 0), Channel(color, 24)};
  return m_set.BindPixel(TransformedPixelKey(flagA, flagB, blend, flagD, color), tint);
}

}  // namespace graphengined3d11
