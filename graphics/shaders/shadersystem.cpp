// The shader system.
#include "graphics/shaders/shadersystem.h"

#include <algorithm>
#include <cstring>

#include "base/file.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "graphics/engine/graphengine.h"
#include "graphics/shaders/glslfiles.h"
#include "graphics/shaders/shaderconstants.h"
#include "graphics/shaders/shaderkeys.h"
#include "interfaces/idrawparam.h"
#include "interfaces/irenderparam.h"
#include "interfaces/ishaderparam.h"
#include "platform/files.h"

namespace graphengined3d11 {

namespace {

// Together with debug mode, the presence of this folder turns on compile mode. Program files are
// then read from its Filter, ShadowMap or Renderer subfolder, chosen by FolderOf.
constexpr char kSourceRoot[] = "DebugData\\01_First\\Shader";
// Init reads this archive only when it exists in the current directory. ProgramText consults it
// second, after source files and before built-in programs.
constexpr char kShaderArchive[] = "Data\\Shader.slk";
// 4u << 20 is 4 MiB. It is the limit passed to ReadFileToVector for each file read in compile
// mode.
constexpr uint32_t kMaxProgramFileBytes = 4u << 20;

// These are the byte sizes of the eleven buffers made by Init. The digit in each model and caster
// name matches the vertex slot it binds to in SetupModel and SetupCaster. kModel3Bytes is also the
// smallest uniform block SetupDraw requires for instanced model draws.
constexpr int kModel0Bytes = 112;
constexpr int kModel1Bytes = 384;
constexpr int kModel2Bytes = 12288;
constexpr int kModel3Bytes = 20480;
constexpr int kModelPixelBytes = 208;
constexpr int kCaster0Bytes = 64;
// Like model2, it receives a zeroed 12288-byte bone palette, which is 3072 floats of m_scratch.
constexpr int kCaster1Bytes = 12288;
// 4096 bytes hold 64 instance matrices of 16 floats (64 bytes) each, as written by SetupCaster.
constexpr int kCaster3Bytes = 4096;
constexpr int kCasterPixelBytes = 16;
constexpr int kFilterVertexBytes = 16;
// SetupFilter always sends all 512 bytes, which is 128 floats. The FilterPixel arrays below are
// sized to match.
constexpr int kFilterPixelBytes = 512;

// These are the vertex input layouts handed to the cache with a vertex key. ObtainVertex picks the
// filter list when its filterLayout argument is true.
const std::vector<int32_t> kModelLayout = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const std::vector<int32_t> kFilterLayout = {0, 4, 6};

// The filter number sits in bits 4 to 7, so it ranges from 0 to 15. For example, a key whose bits
// 4 to 7 hold 0x3 gives 3.
uint32_t Family(uint32_t key) { return key & kFamilyMask; }
bool IsPixelKey(uint32_t key) { return (key & kPixelStageBit) != 0; }
int FilterNumber(uint32_t key) { return static_cast<int>((key >> 4) & 15); }

// Every family other than filter and shadow map maps to "Renderer". ProgramText only calls this
// for a nonzero family.
const char* FolderOf(uint32_t family) {
  switch (family) {
    case kFamilyFilter:
      return "Filter";
    case kFamilyShadowMap:
      return "ShadowMap";
    default:
      return "Renderer";
  }
}

// For example, a shadow-map pixel key reads "shadowmap_output.glsl" and then "shadowmap_ps.glsl".
const char* BuiltInStemOf(uint32_t family) {
  switch (family) {
    case kFamilyFilter:
      return "filter";
    case kFamilyShadowMap:
      return "shadowmap";
    default:
      return "renderer";
  }
}

// The program file of a key in the source folder, without its extension;
// empty for a key of no family.
std::string SourceFileOf(uint32_t key) {
  // Filter pixel programs are indexed by filter number minus one: number 1 gives ps_bicubic and 13
  // gives ps_shadeoff15w. Numbers 0, 14 and 15 have no entry.
  static const char* const kFilterFiles[] = {
      "ps_bicubic",   "ps_ssao",      "ps_dof",        "ps_shadeoff3",  "ps_shadeoff3w",
      "ps_shadeoff5", "ps_shadeoff5g", "ps_shadeoff5w", "ps_shadeoff7",  "ps_shadeoff9",
      "ps_shadeoff11", "ps_shadeoff11w", "ps_shadeoff15w",
  };
  // The stage is computed once; every family branch below depends on it.
  const bool pixel = IsPixelKey(key);
  switch (Family(key)) {
    case kFamilyFilter: {
      // All filter vertex keys share the single "vs" file.
      if (!pixel)
        return "vs";
      const int number = FilterNumber(key);
      return number >= 1 && number <= 13 ? kFilterFiles[number - 1] : "";
    }
    case kFamilyShadowMap:
      // A shadow-map vertex key takes the _blend file exactly when bit 14 of the key is set.
      return pixel ? "ps_shadowmap" : ((key & (1u << 14)) != 0 ? "vs_shadowmap_blend" : "vs_shadowmap");
    case kFamilyRenderer:
      return pixel ? "shader_ps" : "shader_vs";
    default:
      return {};
  }
}

// The lines every program of the key begins with.
std::string Preamble(uint32_t key) {
  // Filter pixel programs also get their number. For example, filter 3 adds "#define
  // FILTER_PROGRAM 3" after the switch lines.
  std::string lines = SwitchDefines(key);
  if (Family(key) == kFamilyFilter && IsPixelKey(key))
    lines += common::FormatString("#define FILTER_PROGRAM %d\n", FilterNumber(key));
  return lines;
}

// The && chain short-circuits. It is true only when the path converts to a native one, resolves to
// an existing entry, and that entry is a folder.
bool FolderExistsInGameFolder(const std::string& name) {
  std::string native, resolved;
  platform::SFileInfo info;
  return filesystem::ToNativePath(filesystem::MakeCurrentDirectoryPath(name), native) &&
         platform::ResolveExisting(native, resolved) && platform::GetFileInfo(resolved, info) && info.isFolder;
}

// The bytes are copied one for one, with no text decoding.
std::string ToText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The filter constants' 512 bytes as floats.
using FilterPixel = float[kFilterPixelFloats];

}  // namespace

// The result is empty for a key of no family, for a filter pixel key numbered 0, 14 or 15, or when
// either embedded GLSL file is missing.
std::string BuiltInShaderProgram(uint32_t key) {
  const uint32_t family = Family(key);
  if (family == 0 || (family == kFamilyFilter && IsPixelKey(key) && SourceFileOf(key).empty()))
    return {};
  const std::string stem = BuiltInStemOf(family);
  const std::string_view outputs = GlslFile(stem + "_output.glsl");
  const std::string_view program = GlslFile(stem + (IsPixelKey(key) ? "_ps.glsl" : "_vs.glsl"));
  if (outputs.empty() || program.empty())
    return {};
  std::string text = Preamble(key);
  text += "#line 1\n";
  text += outputs;
  text += "#line 1\n";
  text += program;
  return text;
}

// ---------------------------------------------------------------------------
// Construction and buffers

CShaderSystem::CShaderSystem(CGraphEngine& engine, uintptr_t, bool debugMode)
    : m_engine(engine),
      m_compileMode(debugMode && FolderExistsInGameFolder(kSourceRoot)),
      m_cache(engine, "shader system"),
      m_model0(engine),
      m_model1(engine),
      m_model2(engine),
      m_model3(engine),
      m_modelPixel(engine),
      m_caster0(engine),
      m_caster1(engine),
      m_caster3(engine),
      m_casterPixel(engine),
      m_filterVertex(engine),
      m_filterPixel(engine) {
  // The cache loads linked pairs from m_store and keeps new ones in it. The store is a member of
  // this object, so the pointer stays valid for the system's lifetime.
  m_cache.SetProgramStore(&m_store);
}

// The destructor drops the selection, buffers, cached programs and archive table.
CShaderSystem::~CShaderSystem() { ReleaseAll(); }

bool CShaderSystem::Init() {
  // Starting from ReleaseAll lets Init be called again. The old selection, buffers, programs and
  // archive table go before anything is remade.
  ReleaseAll();
  const std::pair<CConstantBuffer*, int> buffers[] = {
      {&m_model0, kModel0Bytes},     {&m_model1, kModel1Bytes},         {&m_model2, kModel2Bytes},
      {&m_model3, kModel3Bytes},     {&m_modelPixel, kModelPixelBytes}, {&m_caster0, kCaster0Bytes},
      {&m_caster1, kCaster1Bytes},   {&m_caster3, kCaster3Bytes},       {&m_casterPixel, kCasterPixelBytes},
      {&m_filterVertex, kFilterVertexBytes}, {&m_filterPixel, kFilterPixelBytes},
  };
  // Init returns false at the first buffer that cannot be made. Buffers made before it remain
  // until the next ReleaseAll.
  for (const auto& [buffer, bytes] : buffers)
    if (!buffer->Create(bytes))
      return false;
  // A missing archive is not an error. Only an archive that exists but cannot be read fails Init.
  if (filesystem::FileExistsInCurrentDirectory(kShaderArchive) && !m_archive.ReadFromFile(kShaderArchive))
    return false;
  return true;
}

void CShaderSystem::ReleaseAll() {
  // Deselect drops the references to the selected pair and clears m_current before the cache that
  // built those shaders is cleared.
  Deselect();
  for (CConstantBuffer* buffer : {&m_model0, &m_model1, &m_model2, &m_model3, &m_modelPixel, &m_caster0, &m_caster1,
                                  &m_caster3, &m_casterPixel, &m_filterVertex, &m_filterPixel})
    buffer->Release();
  // Programs are rebuilt on their next use. The archive table is reread by the next Init.
  m_cache.Clear();
  m_archive.Clear();
}

// ---------------------------------------------------------------------------
// Programs

std::string CShaderSystem::ProgramText(uint32_t key, bool pixel, ESource& source) {
  // The source stays kNone on every path that returns empty text without reaching a source.
  source = ESource::kNone;
  const uint32_t family = Family(key);
  // In compile mode, a key of no family fails without a message. Outside compile mode it falls
  // through to the archive, then to the built-in program, which is empty, and so reaches the miss
  // message.
  if (family == 0 && m_compileMode)
    return {};
  if (family != 0 && m_compileMode) {
    // For example, a renderer pixel key resolves to
    // "DebugData\01_First\Shader\Renderer\shader_ps.glsl".
    const std::string folder = std::string(kSourceRoot) + "\\" + FolderOf(family) + "\\";
    const std::string file = folder + SourceFileOf(key) + ".glsl";
    // When the program file is absent, the key falls through to the archive and the built-in
    // program, as it would outside compile mode.
    if (filesystem::FileExistsInCurrentDirectory(file)) {
      // The source is set before the reads, so a failed read returns empty text with kFile. The
      // read message below is then the only report, because ObtainVertex and ObtainPixel only add
      // compile messages for non-empty text.
      source = ESource::kFile;
      std::vector<uint8_t> outputs, program;
      // The outputs file is read first, and it is always "shader_vs_output.glsl" of the same
      // folder, for pixel keys too.
      for (const auto& [name, bytes] : {std::pair<std::string, std::vector<uint8_t>*>{folder + "shader_vs_output.glsl",
                                                                                      &outputs},
                                        {file, &program}}) {
        const std::string path = filesystem::MakeCurrentDirectoryPath(name);
        // If either read fails, the path is reported and nothing is returned. The archive and
        // built-in program are not tried.
        if (!filesystem::ReadFileToVector(path, *bytes, kMaxProgramFileBytes)) {
          usernotice::Error(
              common::FormatString(SJIS("シェーダファイル【 %s 】\nの読み込みに失敗しました"), path.c_str()));
          return {};
        }
      }
      return Preamble(key) + "#line 1\n" + ToText(outputs) + "\n#line 1\n" + ToText(program);
    }
  }
  // The bicubic filter is the engine's own: never read from the archive.
  const bool bicubic = family == kFamilyFilter && pixel && FilterNumber(key) == 1;
  std::vector<uint8_t> entry;
  // The archive is used only when it has a source and holds the key. An entry whose converted text
  // is empty is skipped in favour of the built-in program.
  if (!bicubic && m_archive.GetSource() != graphengine::CShaderArchive::ESource::kNone &&
      m_archive.ReadEntry(key, entry)) {
    // The namespace qualifier selects the free function that converts an entry's bytes, not this
    // member.
    std::string text = graphengined3d11::ProgramText(entry);
    if (!text.empty()) {
      source = ESource::kArchive;
      return text;
    }
  }
  std::string text = BuiltInShaderProgram(key);
  if (!text.empty()) {
    source = ESource::kBuiltIn;
    return text;
  }
  // This is reached by any key with no file text, no usable archive entry and no built-in program.
  // The message shows the key as eight hex digits and names the stage.
  usernotice::Error(common::FormatString(pixel ? SJIS("ピクセルシェーダ【 0x%08x 】の作成に失敗しました")
                                               : SJIS("頂点シェーダ【 0x%08x 】の作成に失敗しました"),
                                         key));
  return {};
}

CVertexShader* CShaderSystem::ObtainVertex(uint32_t key, bool filterLayout) {
  ESource source = ESource::kNone;
  bool built = false;
  // The lambda runs only when the cache must build the key. On a cache hit, built stays false and
  // source stays kNone.
  CVertexShader* shader = m_cache.Vertex(key, filterLayout ? kFilterLayout : kModelLayout, [&] {
    std::string text = ProgramText(key, false, source);
    built = !text.empty();
    return text;
  });
  // A compile log is shown only for file text that failed to build. Read and miss failures were
  // already reported by ProgramText, and archive or built-in compile failures show nothing here.
  if (shader == nullptr && built && source == ESource::kFile) {
    // With no device, the log part of the message is empty.
    gfx::CDevice* device = m_engine.Holder().GetDevice();
    usernotice::Error(common::FormatString(SJIS("頂点シェーダファイル【 %s 】\nのコンパイルに失敗しました\n%s"), "",
                                           device != nullptr ? device->LastShaderLog().c_str() : ""));
  }
  return shader;
}

CPixelShader* CShaderSystem::ObtainPixel(uint32_t key) {
  ESource source = ESource::kNone;
  std::string text;
  // The text is kept outside the lambda so a failed file build can show its full source next to
  // the log.
  CPixelShader* shader = m_cache.Pixel(key, [&] {
    text = ProgramText(key, true, source);
    return text;
  });
  // A null shader with non-empty text means the build failed. Empty text was already reported by
  // ProgramText.
  if (shader == nullptr && !text.empty()) {
    gfx::CDevice* device = m_engine.Holder().GetDevice();
    const std::string log = device != nullptr ? device->LastShaderLog() : std::string();
    if (source == ESource::kFile)
      usernotice::Error(common::FormatString(SJIS("ピクセルシェーダファイルのコンパイルに失敗しました\n%s\n%s"),
                                             log.c_str(), text.c_str()));
    else if (source == ESource::kArchive)
      usernotice::Error(SJIS("ピクセルシェーダの作成に失敗しました"));
  }
  return shader;
}

// ---------------------------------------------------------------------------
// Selection

bool CShaderSystem::SelectVertexShader(const graphengine::CShaderParam& switches) {
  // The method refuses while a vertex shader is selected, so callers Deselect first, as Select
  // does.
  if (m_currentVertex.IsNotNull())
    return false;
  const uint32_t key = VertexShaderKey(switches);
  // Kinds 2 through 5 inclusive take the filter input layout.
  const bool filter = switches.GetKind() >= 2 && switches.GetKind() <= 5;
  CVertexShader* shader = ObtainVertex(key, filter);
  if (shader == nullptr)
    return false;
  m_currentVertex = common::CInterfacePtr<CVertexShader>(shader);
  // The key is kept for SelectPixelShader, which links the pair by both keys.
  m_vertexKey = key;
  // The pair stays recorded even when Bind fails. The bind failure is reported, and Error's result
  // becomes the answer.
  if (!shader->Bind())
    return usernotice::Error(SJIS("シェーダの開始に失敗しました"));
  return true;
}

bool CShaderSystem::SelectPixelShader(const graphengine::CShaderParam& switches) {
  // Like the vertex stage, this refuses while a pixel shader is selected.
  if (m_currentPixel.IsNotNull())
    return false;
  const uint32_t key = PixelShaderKey(switches);
  CPixelShader* shader = ObtainPixel(key);
  if (shader == nullptr)
    return false;
  // The pair is linked (or loaded from the store) before its first draw.
  if (m_currentVertex.IsNotNull() && !m_cache.Link(m_vertexKey, key))
    return false;
  m_currentPixel = common::CInterfacePtr<CPixelShader>(shader);
  return shader->Bind();
}

bool CShaderSystem::Deselect() {
  // Deselect always answers true. Clearing m_current means the fast path of Select cannot match
  // until a full pair is selected again.
  m_currentPixel.Release();
  m_currentVertex.Release();
  m_current = graphengine::CShaderParam();
  m_vertexKey = 0;
  return true;
}

bool CShaderSystem::Select(const graphengine::CShaderParam& switches) {
  // The fast path needs both stages and equal switches. It computes no key, touches no cache and
  // does not count a selection.
  if (m_currentVertex.IsNotNull() && m_currentPixel.IsNotNull() && switches.Equals(m_current)) {
    // The same pair: set again through the engine's cached setters, which
    // send nothing unless another draw bound other programs meanwhile.
    return m_currentVertex->Bind() && m_currentPixel->Bind();
  }
  // The counter counts only slow-path selections; GetSelectionCount reports it.
  ++m_selections;
  // Deselect is needed here because SelectVertexShader and SelectPixelShader refuse while their
  // slot is occupied.
  Deselect();
  if (!SelectVertexShader(switches) || !SelectPixelShader(switches)) {
    // A failure in either stage clears both stages, so no half pair is left and the next Select
    // takes the slow path.
    Deselect();
    return false;
  }
  // The switches are copied only after both stages succeed, so the fast path matches only a
  // complete pair.
  m_current.CopyFrom(switches);
  return true;
}

// ---------------------------------------------------------------------------
// 3D draws

bool CShaderSystem::SetupDraw(IRenderParam* render, IDrawParam* draw, IShaderParam* switches, bool alphaTest,
                              float alphaReference, float exponentFactor) {
  // The interface pointers are checked before they are dereferenced below.
  if (render == nullptr || draw == nullptr || switches == nullptr)
    return false;
  const graphengine::CShaderParam params(*switches, alphaTest);
  const int instances = draw->GetInstanceCount();
  // Instance counts must fall between 0 and kMaxInstances inclusive; negative counts are rejected.
  if (instances < 0 || instances > kMaxInstances)
    return false;
  // Only model draws with instances, or with the instancing switch, need the device to allow a
  // uniform block of at least kModel3Bytes (20480 bytes). A null device fails such a draw.
  if (!params.IsShadowCaster() && (instances > 0 || params.GetDrawInstancing())) {
    // The instance records need a uniform block beyond what GL 3.3 promises.
    gfx::CDevice* device = m_engine.Holder().GetDevice();
    if (device == nullptr || device->MaxConstantBufferBytes() < kModel3Bytes)
      return false;
  }
  // The program pair is selected before any constant buffer is filled or bound.
  if (!Select(params))
    return false;
  // The caster path receives the alpha-test flag directly. The model path receives the combined
  // switches.
  return params.IsShadowCaster() ? SetupCaster(*render, *draw, alphaTest, alphaReference)
                                 : SetupModel(*render, *draw, params, alphaReference, exponentFactor);
}

bool CShaderSystem::SetupCaster(const IRenderParam& render, const IDrawParam& draw, bool alphaTest,
                                float alphaReference) {
  math3d::SMatrix identity;
  math3d::SetIdentity(identity);
  // A missing matrix is replaced by the local identity. The returned reference stays valid while
  // SetupCaster runs.
  auto orIdentity = [&identity](const math3d::SMatrix* m) -> const math3d::SMatrix& {
    return m != nullptr ? *m : identity;
  };
  const math3d::SMatrix& view = orIdentity(render.GetViewMatrix());
  const math3d::SMatrix& projection = orIdentity(render.GetProjectionMatrix());
  float matrix[16];
  // World, view and projection are combined into the 16 floats sent to slot 0.
  TransposedProduct(matrix, orIdentity(draw.GetWorldMatrix()), &view, &projection);
  if (!m_caster0.Update(matrix, sizeof(matrix)))
    return false;
  // The caster path asks the draw for its vertex operation, while SetupModel asks the switches.
  // The 3072 floats are zeroed first, so palette slots the draw leaves unwritten stay zero.
  if (draw.GetVertexOperation() != 0) {
    m_scratch.assign(kCaster1Bytes / sizeof(float), 0.0f);
    int count = 0;
    if (!BonePaletteConstants(draw, m_scratch.data(), count) ||
        !m_caster1.Update(m_scratch.data(), kCaster1Bytes))
      return false;
  }
  const int instances = draw.GetInstanceCount();
  if (instances >= 1) {
    // The scratch has room for 1024 floats, which is 64 instance matrices of 16 floats.
    m_scratch.resize(kCaster3Bytes / sizeof(float));
    for (int i = 0; i < instances; ++i) {
      const math3d::SMatrix* world = draw.GetInstanceMatrix(i);
      // A missing instance matrix fails the whole draw.
      if (world == nullptr)
        return false;
      TransposedProduct(m_scratch.data() + i * 16, *world, &view, &projection);
    }
    // Only the written part is sent. For example, 3 instances send 3 × 16 × 4 = 192 bytes.
    if (!m_caster3.UpdatePrefix(m_scratch.data(), static_cast<size_t>(instances) * 16 * sizeof(float)))
      return false;
  }
  // The three buffers are bound to vertex slots 0, 1 and 3, in that order; the first failure stops
  // the chain.
  if (!m_caster0.BindVertex(0) || !m_caster1.BindVertex(1) || !m_caster3.BindVertex(3))
    return false;
  if (alphaTest) {
    // The reference occupies the first of four floats, the 16 bytes of kCasterPixelBytes. The
    // pixel buffer is updated and bound only for alpha-tested casters.
    const float reference[4] = {alphaReference, 0, 0, 0};
    if (!m_casterPixel.Update(reference, sizeof(reference)) || !m_casterPixel.BindPixel())
      return false;
  }
  return true;
}

bool CShaderSystem::SetupModel(const IRenderParam& render, const IDrawParam& draw,
                               const graphengine::CShaderParam& switches, float alphaReference, float exponentFactor) {
  float view[kModelViewFloats];
  // The view constants go to slot 0 on every model draw.
  ModelViewConstants(render, view);
  if (!m_model0.Update(view, sizeof(view)))
    return false;
  math3d::SMatrix identity;
  math3d::SetIdentity(identity);
  // A draw without a world matrix uses the identity.
  const math3d::SMatrix& world = draw.GetWorldMatrix() != nullptr ? *draw.GetWorldMatrix() : identity;
  float perDraw[kModelDrawFloats];
  // The shadow mode and edge switches feed the per-draw constants. A failure in building or in
  // sending them fails the draw.
  if (!ModelDrawConstants(render, draw, world, switches.GetShadowMode(), switches.GetEdge(), perDraw) ||
      !m_model1.Update(perDraw, sizeof(perDraw)))
    return false;
  if (switches.GetVertexOperation()) {
    // 12288 / 4 gives 3072 zeroed floats, the same palette size the caster path uses.
    m_scratch.assign(kModel2Bytes / sizeof(float), 0.0f);
    int count = 0;
    if (!BonePaletteConstants(draw, m_scratch.data(), count) || !m_model2.Update(m_scratch.data(), kModel2Bytes))
      return false;
  }
  const int instances = draw.GetInstanceCount();
  if (instances >= 1) {
    // The view's part is read once; only the records the draw reads are
    // written and sent.
    SModelTransformFrame frame;
    // The frame is built once from the render parameters and shadow mode, then reused for every
    // instance.
    if (!ModelTransformFrame(render, switches.GetShadowMode(), frame))
      return false;
    // 20480 / 4 gives room for 5120 floats.
    m_scratch.resize(kModel3Bytes / sizeof(float));
    for (int i = 0; i < instances; ++i) {
      const math3d::SMatrix* instanceWorld = draw.GetInstanceMatrix(i);
      if (instanceWorld == nullptr)
        return false;
      // Each instance record is kModelInstanceFloats wide and starts at i × kModelInstanceFloats.
      ModelTransforms(frame, *instanceWorld, m_scratch.data() + i * kModelInstanceFloats);
    }
    // Each batch carries new worlds: sent without a compare.
    if (!m_model3.WritePrefix(m_scratch.data(), static_cast<size_t>(instances) * kModelInstanceFloats * sizeof(float)))
      return false;
  }
  float pixel[kModelPixelFloats];
  // The pixel constants combine render and draw state with the alpha reference and exponent
  // factor.
  ModelPixelConstants(render, draw, alphaReference, exponentFactor, pixel);
  if (!m_modelPixel.Update(pixel, sizeof(pixel)))
    return false;
  // The chain stops at the first bind that fails.
  return m_model0.BindVertex(0) && m_model1.BindVertex(1) && m_model2.BindVertex(2) && m_model3.BindVertex(3) &&
         m_modelPixel.BindPixel();
}

// ---------------------------------------------------------------------------
// Filters

bool CShaderSystem::SetupFilter(const graphengine::CShaderParam& switches, float width, float height,
                                const float* pixel) {
  float vertex[4];
  // The vertex constants are built before Select, so bad sizes fail without changing the selected
  // pair.
  if (!FilterVertexConstants(width, height, vertex) || !Select(switches))
    return false;
  // The pixel pointer must hold at least kFilterPixelBytes. The FilterPixel arrays of the four
  // callers meet this.
  return m_filterVertex.Update(vertex, sizeof(vertex)) && m_filterPixel.Update(pixel, kFilterPixelBytes) &&
         m_filterVertex.BindVertex(0) && m_filterPixel.BindPixel();
}

bool CShaderSystem::SetupShadeOff(bool gVariant, bool wVariant, int taps, bool horizontal, int width, int height) {
  FilterPixel pixel;
  // Direction, width and height reach only the constants, because SetShadeOff takes just the
  // variants and taps. Horizontal and vertical passes therefore share one program pair and hit the
  // fast path of Select.
  if (!ShadeOffConstants(wVariant, taps, horizontal, width, height, pixel))
    return false;
  graphengine::CShaderParam switches;
  switches.SetShadeOff(gVariant, wVariant, taps);
  return SetupFilter(switches, static_cast<float>(width), static_cast<float>(height), pixel);
}

bool CShaderSystem::SetupDepthOfField(float p1, float p2, float p3, float p4, float width, float height) {
  FilterPixel pixel;
  // All depth-of-field parameters go into the constants; the switches only name the filter.
  if (!DepthOfFieldConstants(p1, p2, p3, p4, width, height, pixel))
    return false;
  graphengine::CShaderParam switches;
  switches.SetDepthOfField();
  return SetupFilter(switches, width, height, pixel);
}

bool CShaderSystem::SetupSsao(int a, int b, float fieldOfView, float p4, float p5, float p6, float turns,
                              float minRadius, float maxRadius, float nearPlane, float farPlane, int width,
                              int height) {
  FilterPixel pixel;
  // Every SSAO argument goes into the constants. The integer size is also converted to floats for
  // the vertex constants.
  if (!SsaoConstants(a, b, fieldOfView, p4, p5, p6, turns, minRadius, maxRadius, nearPlane, farPlane, width, height,
                     pixel))
    return false;
  graphengine::CShaderParam switches;
  switches.SetSsao();
  return SetupFilter(switches, static_cast<float>(width), static_cast<float>(height), pixel);
}

bool CShaderSystem::SetupBicubic(int targetWidth, int targetHeight, int sourceWidth, int sourceHeight) {
  FilterPixel pixel;
  // The pixel constants come from the source size, while the vertex constants below use the target
  // size.
  if (!BicubicConstants(sourceWidth, sourceHeight, pixel))
    return false;
  graphengine::CShaderParam switches;
  switches.SetBicubic();
  return SetupFilter(switches, static_cast<float>(targetWidth), static_cast<float>(targetHeight), pixel);
}

}  // namespace graphengined3d11
