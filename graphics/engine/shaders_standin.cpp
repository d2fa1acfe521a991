// STAND-IN: the one built-in transformed-sprite program (see
// shaders_standin.h).
#include "graphics/engine/shaders_standin.h"

#include <cstring>

#include "graphics/engine/graphengine.h"
#include "graphics/engine/shaderobjects.h"

namespace graphengined3d11 {

namespace {

// Locations 0, 4 and 6 match the element codes Init gives the layout. pixelToClip holds the
// 2/width and 2/height factors Setup writes, so pixel x 0 maps to -1 and pixel y 0 to +1.
constexpr char kVertexShader[] =
    "layout(std140) uniform VSConstants0 { vec4 pixelToClip; };\n"
    "layout(location = 0) in vec4 position;\n"
    "layout(location = 4) in vec4 color;\n"
    "layout(location = 6) in vec2 uv;\n"
    "out vec4 vColor;\n"
    "out vec2 vUv;\n"
    "void main() {\n"
    "  vColor = color.bgra;  // ARGB words arrive as bytes B, G, R, A\n"
    "  vUv = uv;\n"
    "  gl_Position = TazreClip(vec4(position.x * pixelToClip.x - 1.0, 1.0 - position.y * pixelToClip.y,\n"
    "                               position.z, 1.0));\n"
    "}\n";
constexpr char kPixelShader[] =
    "layout(std140) uniform PSConstants0 { vec4 tint; };\n"
    "uniform sampler2D Texture0;\n"
    "in vec4 vColor;\n"
    "in vec2 vUv;\n"
    "layout(location = 0) out vec4 result;\n"
    "void main() { result = texture(Texture0, vUv) * vColor * tint; }\n";

}  // namespace

// Holds one program's two shaders by reference and its two constant buffers; destroying the set
// releases all four.
struct SShaderSet {
  explicit SShaderSet(CGraphEngine& engine) : vertexConstants(engine), pixelConstants(engine) {}
  common::CInterfacePtr<CVertexShader> vertexShader;
  common::CInterfacePtr<CPixelShader> pixelShader;
  CConstantBuffer vertexConstants;
  CConstantBuffer pixelConstants;
};

CTransformedSpriteShader::CTransformedSpriteShader(CGraphEngine& engine) : m_engine(engine) {}

CTransformedSpriteShader::~CTransformedSpriteShader() = default;

bool CTransformedSpriteShader::Init(uintptr_t) {
  // The old set goes first, so a failed Init leaves no set and Setup then returns false.
  ReleaseAll();
  auto set = std::make_unique<SShaderSet>(m_engine);
  set->vertexShader = m_engine.NewVertexShader();
  set->pixelShader = m_engine.NewPixelShader();
  // sizeof minus one leaves out each string's terminating NUL; the element codes match the
  // shader's input locations.
  if (!set->vertexShader->Create(kVertexShader, sizeof(kVertexShader) - 1, {0, 4, 6}) ||
      !set->pixelShader->Create(kPixelShader, sizeof(kPixelShader) - 1))
    return false;
  // The set is kept once both shaders are made, even if making the buffers then fails.
  m_set = std::move(set);
  return CreateBuffers();
}

void CTransformedSpriteShader::ReleaseAll() { m_set.reset(); }

bool CTransformedSpriteShader::ReleaseBuffers() {
  if (m_set) {
    m_set->vertexConstants.Release();
    m_set->pixelConstants.Release();
  }
  return true;
}

bool CTransformedSpriteShader::CreateBuffers() {
  // 16 bytes each: one std140 vec4, pixelToClip for the vertex stage and tint for the pixel stage.
  return m_set && m_set->vertexConstants.Create(16) && m_set->pixelConstants.Create(16);
}

bool CTransformedSpriteShader::Setup(bool, bool, bool, int width, int height, uint32_t color) {
  if (!m_set || width < 1 || height < 1)
    return false;
  // For example, width 800 and x = 400 give 400 * 0.0025 - 1 = 0, the clip-space centre.
  const float toClip[4] = {2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height), 0, 0};
  // The ARGB colour is reordered to RGBA in 0-1; 0x80FF0000 gives (1, 0, 0, 128/255).
  const float tint[4] = {static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                         static_cast<float>((color >> 8) & 0xFF) / 255.0f, static_cast<float>(color & 0xFF) / 255.0f,
                         static_cast<float>((color >> 24) & 0xFF) / 255.0f};
  // Stops at the first step that fails, so a false return may leave earlier buffers already bound.
  return m_set->vertexConstants.Update(toClip) && m_set->pixelConstants.Update(tint) &&
         m_set->vertexConstants.BindVertex(0) && m_set->pixelConstants.BindPixel() && m_set->vertexShader->Bind() &&
         m_set->pixelShader->Bind();
}

}  // namespace graphengined3d11
