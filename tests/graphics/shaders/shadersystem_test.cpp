// The shader system on the device: every program builds, links and draws;
// the sources a key is taken from and the messages of keys nothing serves;
// the selection's fast path; the program store.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "base/file.h"
#include "graphics/engine/graphengine.h"
#include "graphics/shaders/shaderkeys.h"
#include "graphics/shaders/shadersystem.h"
#include "interfaces/ivertexbuffer.h"
#include "tests/graphics/enginefixture.h"
#include "tests/graphics/shaders/shaderdraw.h"
#include "tests/support/fake3dparams.h"
#include "tests/support/notices.h"
#include "tests/support/slkwriter.h"
#include "tests/support/tempfolder.h"

namespace graphtest {
namespace {

using graphengined3d11::CShaderSystem;
using testsupport::CFakeDrawParam;
using testsupport::CFakeRenderParam;
using testsupport::CFakeShaderParam;

// The model switches as (name, values) with a setter; the alpha-test state
// counts as one more switch.
struct SSwitch {
  // Label of the switch.
  const char* name;
  // How many settings the switch takes; cases use 0 to values - 1.
  int values;
  // Applies setting value to the shader switches, or to the separate alpha-test flag.
  void (*set)(CFakeShaderParam&, bool& alphaTest, int value);
};
// Nineteen entries: bump and lapping take 4 settings, debug takes 5, and the rest take 2.
const SSwitch kModelSwitches[] = {
    {"shadow", 2, [](auto& s, bool&, int v) { s.shadow = v != 0; }},
    {"bump", 4, [](auto& s, bool&, int v) { s.bump = v; }},
    {"fog", 2, [](auto& s, bool&, int v) { s.fog = v != 0; }},
    {"light map", 2, [](auto& s, bool&, int v) { s.lightMap = v != 0; }},
    {"z", 2, [](auto& s, bool&, int v) { s.z = v != 0; }},
    {"lighting", 2, [](auto& s, bool&, int v) { s.lighting = v != 0; }},
    {"soft fog edge", 2, [](auto& s, bool&, int v) { s.softFog = v != 0; }},
    {"lapping", 4, [](auto& s, bool&, int v) { s.lapping = v; }},
    {"texture", 2, [](auto& s, bool&, int v) { s.texture = v != 0; }},
    {"debug", 5, [](auto& s, bool&, int v) { s.debug = v; }},
    {"vertex operation", 2, [](auto& s, bool&, int v) { s.vertexOp = v != 0; }},
    {"env mapping", 2, [](auto& s, bool&, int v) { s.envMap = v != 0; }},
    {"specular", 2, [](auto& s, bool&, int v) { s.specular = v != 0; }},
    {"sky dome", 2, [](auto& s, bool&, int v) { s.skyDome = v != 0; }},
    {"z offset", 2, [](auto& s, bool&, int v) { s.zOffset = v != 0; }},
    {"grayscale", 2, [](auto& s, bool&, int v) { s.grayscale = v != 0; }},
    {"edge", 2, [](auto& s, bool&, int v) { s.edge = v != 0; }},
    {"instancing", 2, [](auto& s, bool&, int v) { s.instancing = v != 0; }},
    {"alpha test", 2, [](auto&, bool& alphaTest, int v) { alphaTest = v != 0; }},
};
constexpr size_t kSwitchCount = std::size(kModelSwitches);
using SwitchValues = std::array<int, kSwitchCount>;

// Each switch alone at each of its values, then a covering set of pairs:
// every two switches take every two of their values together in some case
// (chosen greedily among random candidates, with a fixed seed).
std::vector<SwitchValues> ModelSwitchCases() {
  // Case 0 has every switch at 0.
  std::vector<SwitchValues> cases(1, SwitchValues{});
  // One case for each nonzero setting of each switch: 16 two-way switches give 16, bump and
  // lapping 3 each, debug 4, so 26 more.
  for (size_t i = 0; i < kSwitchCount; ++i)
    for (int v = 1; v < kModelSwitches[i].values; ++v) {
      SwitchValues alone{};
      alone[i] = v;
      cases.push_back(alone);
    }
  // Each pair of switches i < j at every pair of settings. Shadow with bump alone gives 2 x 4 = 8
  // entries.
  std::set<std::tuple<size_t, int, size_t, int>> uncovered;
  for (size_t i = 0; i < kSwitchCount; ++i)
    for (size_t j = i + 1; j < kSwitchCount; ++j)
      for (int a = 0; a < kModelSwitches[i].values; ++a)
        for (int b = 0; b < kModelSwitches[j].values; ++b)
          uncovered.insert({i, a, j, b});
  // Counts the still-uncovered pairs a candidate would cover; the most any case can cover is the
  // 171 pairs of 19 switches.
  auto covers = [&](const SwitchValues& c) {
    int count = 0;
    for (size_t i = 0; i < kSwitchCount; ++i)
      for (size_t j = i + 1; j < kSwitchCount; ++j)
        count += static_cast<int>(uncovered.count({i, c[i], j, c[j]}));
    return count;
  };
  // A fixed seed with mt19937's standard output sequence gives the same case list on every run, so
  // the two halves of ModelKeyTest always split it the same way.
  std::mt19937 random(19);
  while (!uncovered.empty()) {
    SwitchValues best{};
    int bestCount = -1;
    // The best of 40 random candidates is taken each round.
    for (int candidate = 0; candidate < 40; ++candidate) {
      SwitchValues c;
      for (size_t i = 0; i < kSwitchCount; ++i)
        c[i] = static_cast<int>(random() % static_cast<unsigned>(kModelSwitches[i].values));
      // Start from a pair still missing, so that every round covers one.
      const auto& [i, a, j, b] = *std::next(uncovered.begin(), static_cast<long>(random() % uncovered.size()));
      c[i] = a;
      c[j] = b;
      const int count = covers(c);
      // A strict comparison keeps the earliest candidate on ties.
      if (count > bestCount)
        best = c, bestCount = count;
    }
    // Removes every pair the chosen case covers, not only the forced one.
    for (size_t i = 0; i < kSwitchCount; ++i)
      for (size_t j = i + 1; j < kSwitchCount; ++j)
        uncovered.erase({i, best[i], j, best[j]});
    cases.push_back(best);
  }
  return cases;
}

class ShaderSystemTest : public ShaderDrawTest {};

// Builds and draws every filter program and eight caster variants on one system; no error notice
// or GL error may follow.
TEST_F(ShaderSystemTest, EveryFilterAndCasterKeyBuildsLinksAndDraws) {
  testsupport::CNoticeCapture notices;
  CShaderSystem system(Engine(), 0, false);
  ASSERT_TRUE(system.Init());
  // Filters: every program of the table.
  const struct {
    bool g, w;
    int taps;
  } shadeOffs[] = {{false, false, 3}, {false, true, 3},  {false, false, 5}, {true, false, 5},  {false, true, 5},
                   {false, false, 7}, {false, false, 9}, {false, false, 11}, {false, true, 11}, {false, true, 15}};
  for (const auto& s : shadeOffs)
    EXPECT_TRUE(DrawFilter([&] { return system.SetupShadeOff(s.g, s.w, s.taps, true, kWidth, kHeight); }))
        << s.taps << (s.g ? "g" : "") << (s.w ? "w" : "");
  EXPECT_TRUE(DrawFilter([&] { return system.SetupDepthOfField(0, 1, 1, 1, kWidth, kHeight); }));
  EXPECT_TRUE(DrawFilter([&] { return system.SetupSsao(kWidth, kHeight, 90, 0, 1, 1, 1, 0, 1, 1, 10, kWidth, kHeight); }));
  EXPECT_TRUE(DrawFilter([&] { return system.SetupBicubic(kWidth, kHeight, 16, 16); }));
  // Ten shade-offs plus depth of field, SSAO and bicubic make 13 pixel programs; all the filters
  // share the single vertex program.
  EXPECT_EQ(system.Cache().GetPixelCount(), 13u);
  EXPECT_EQ(system.Cache().GetVertexCount(), 1u);

  // Casters: plain, skinned, instanced, with alpha test.
  CFakeRenderParam render;
  SBoneFixture bones;
  // Bit 0 turns on vertexOp, bit 1 instancing and bit 2 the alpha test, so the eight variants
  // cover every combination.
  for (int variant = 0; variant < 8; ++variant) {
    CFakeShaderParam s;
    s.kind = 1;
    s.vertexOp = (variant & 1) != 0;
    s.instancing = (variant & 2) != 0;
    // The bone fixture's draw, built according to whether vertexOp is on.
    CFakeDrawParam draw = bones.Draw(s.vertexOp);
    if (s.instancing)
      draw.instances.assign(2, testsupport::IdentityMatrix());
    EXPECT_TRUE(DrawModel(Quad(), [&] {
      return system.SetupDraw(&render, &draw, &s, (variant & 4) != 0, 0.5f, 32);
    })) << "caster variant " << variant;
  }

  EXPECT_TRUE(notices.Errors().empty());
  ExpectNoGLErrors();
}

// The model keys: each switch alone and a pairwise covering set, in two
// halves that can run side by side.
class ModelKeyTest : public ShaderSystemTest, public testing::WithParamInterface<int> {};

// Builds and draws every other case of ModelSwitchCases, starting at the parameter. With the light
// and shadow present in render, the switches that need them can be set up.
TEST_P(ModelKeyTest, BuildsLinksAndDraws) {
  testsupport::CNoticeCapture notices;
  CShaderSystem system(Engine(), 0, false);
  ASSERT_TRUE(system.Init());
  CFakeRenderParam render;
  SBoneFixture bones;
  render.light = testsupport::DefaultLightParams();
  render.hasShadow = true;
  const std::vector<SwitchValues> cases = ModelSwitchCases();
  // Half 0 takes the even indices and half 1 the odd ones; together they cover every case once.
  for (size_t index = static_cast<size_t>(GetParam()); index < cases.size(); index += 2) {
    CFakeShaderParam s;
    bool alphaTest = false;
    for (size_t i = 0; i < kSwitchCount; ++i)
      kModelSwitches[i].set(s, alphaTest, cases[index][i]);
    CFakeDrawParam draw = bones.Draw(s.vertexOp);
    if (s.instancing)
      draw.instances.assign(2, testsupport::IdentityMatrix());
    // On failure, the message names the vertex and pixel keys in hex, computed from the same
    // switches and alpha-test flag.
    EXPECT_TRUE(DrawModel(Quad(), [&] { return system.SetupDraw(&render, &draw, &s, alphaTest, 0.5f, 32); }))
        << "vertex key 0x" << std::hex << graphengined3d11::VertexShaderKey({s, alphaTest}) << " pixel key 0x"
        << graphengined3d11::PixelShaderKey({s, alphaTest});
  }
  EXPECT_TRUE(notices.Errors().empty());
  ExpectNoGLErrors();
}

INSTANTIATE_TEST_SUITE_P(Halves, ModelKeyTest, testing::Values(0, 1));

// SetupDraw with switches equal to the current selection selects nothing; only a changed switch,
// such as the alpha test, counts a new selection.
TEST_F(ShaderSystemTest, EqualSwitchesSelectOnceAndTouchNoCache) {
  CShaderSystem system(Engine(), 0, false);
  ASSERT_TRUE(system.Init());
  CFakeRenderParam render;
  CFakeDrawParam draw;
  CFakeShaderParam switches;
  switches.texture = true;
  ASSERT_TRUE(system.SetupDraw(&render, &draw, &switches, false, 0, 32));
  // Count after the first selection, to check that the alpha-test change later adds no vertex
  // program.
  const size_t vertexShaders = system.Cache().GetVertexCount();
  ASSERT_TRUE(system.SetupDraw(&render, &draw, &switches, false, 0, 32));
  EXPECT_EQ(system.GetSelectionCount(), 1u);
  // The alpha-test state is part of the switches.
  ASSERT_TRUE(system.SetupDraw(&render, &draw, &switches, true, 0, 32));
  EXPECT_EQ(system.GetSelectionCount(), 2u);
  EXPECT_EQ(system.Cache().GetVertexCount(), vertexShaders);  // the vertex key is the same
  // A second selection without Deselect is refused; Deselect starts over.
  const graphengine::CShaderParam params(switches, true);
  // Refused because the last SetupDraw left a selection current.
  EXPECT_FALSE(system.SelectVertexShader(params));
  EXPECT_TRUE(system.Deselect());
  EXPECT_TRUE(system.SelectVertexShader(params));
  // A second Select without Deselect is refused again.
  EXPECT_FALSE(system.SelectVertexShader(params));
}

// For both kinds, palette indices and instance counts past the limits this test sets make
// SetupDraw fail. A shadow-receiving draw without shadow data fails too.
TEST_F(ShaderSystemTest, DrawsBeyondTheBuffersFailInsteadOfOverrunning) {
  CShaderSystem system(Engine(), 0, false);
  ASSERT_TRUE(system.Init());
  CFakeRenderParam render;
  SBoneFixture bones;
  for (int kind : {0, 1}) {
    CFakeShaderParam s;
    s.kind = kind;
    s.vertexOp = true;
    CFakeDrawParam draw = bones.Draw(true);
    EXPECT_TRUE(system.SetupDraw(&render, &draw, &s, false, 0, 32)) << kind;
    bones.palette.indices.push_back(2);  // equal to the bone count
    EXPECT_FALSE(system.SetupDraw(&render, &draw, &s, false, 0, 32)) << kind;
    // 257 entries are refused, though each index 0 is valid: the count alone exceeds the limit.
    bones.palette.indices.assign(257, 0);
    EXPECT_FALSE(system.SetupDraw(&render, &draw, &s, false, 0, 32)) << kind;
    // Back to two valid indices, so the instancing checks below fail only on the instance count.
    bones.palette.indices = {0, 1};
    s.vertexOp = false;
    s.instancing = true;
    draw.instances.assign(64, testsupport::IdentityMatrix());
    // 64 instances are accepted and 65 refused.
    EXPECT_TRUE(system.SetupDraw(&render, &draw, &s, false, 0, 32)) << kind;
    draw.instances.assign(65, testsupport::IdentityMatrix());
    EXPECT_FALSE(system.SetupDraw(&render, &draw, &s, false, 0, 32)) << kind;
  }
  // A shadow-receiving draw without the view's shadow map.
  CFakeShaderParam receiving;
  receiving.shadow = true;
  CFakeDrawParam draw;
  // m_render here never sets hasShadow; a null render parameter fails the same way.
  EXPECT_FALSE(system.SetupDraw(&render, &draw, &receiving, false, 0, 32));
  EXPECT_FALSE(system.SetupDraw(nullptr, &draw, &receiving, false, 0, 32));
  ExpectNoGLErrors();
}

// ---------------------------------------------------------------------------
// Sources and messages

class ShaderSourceTest : public ShaderDrawTest {
protected:
  // Points the global game folder at the temporary folder, so the archive and source files the
  // tests write are the ones read; TearDown puts the saved folder back.
  void SetUp() override {
    ShaderDrawTest::SetUp();
    m_savedGame = globals::GameFolder();
    globals::GameFolder() = m_game.EnginePath();
  }
  void TearDown() override {
    globals::GameFolder() = m_savedGame;
    ShaderDrawTest::TearDown();
  }

  testsupport::CTempFolder m_game{"tazre-shadergame"};
  std::string m_savedGame;
};

// Writes opaque red, so a draw shows whether this text was served.
constexpr char kRedShadeOff[] =
    "layout(location = 0) out vec4 result;\n"
    "void main() { result = vec4(1.0, 0.0, 0.0, 1.0); }\n";

TEST_F(ShaderSourceTest, ArchiveProgramTextServesItsKeyAndBytecodeCountsAsMissing) {
  // The low bits hold 5 and the program number sits above bit 4: 5 | 4 << 4 is 69, and shadeOff5
  // below is 101.
  const uint32_t shadeOff3 = 5 | 4u << 4;  // "ps_shadeoff3.fx"
  const uint32_t shadeOff5 = 5 | 6u << 4;
  // Three entries: text for shadeOff3, bytes starting "DXBC" for shadeOff5, and text under the
  // bicubic key.
  m_game.Put("Data/Shader.slk", slkwriter::WriteEntries({slkwriter::Entry(shadeOff3, kRedShadeOff),
                                                         slkwriter::Entry(shadeOff5, "DXBC\x01\x02"),
                                                         slkwriter::Entry(5 | 1u << 4, kRedShadeOff)}));
  testsupport::CNoticeCapture notices;
  CShaderSystem system(Engine(), 0, true);  // debug mode, but no source folder
  // Debug mode alone does not give compile mode without the source folder.
  EXPECT_FALSE(system.IsCompileMode());
  ASSERT_TRUE(system.Init());
  CShaderSystem::ESource source;
  EXPECT_EQ(system.ProgramText(shadeOff3, true, source).find("vec4(1.0, 0.0, 0.0, 1.0)") != std::string::npos, true);
  EXPECT_EQ(source, CShaderSystem::ESource::kArchive);
  // The bytecode entry is skipped and the built-in program used instead.
  system.ProgramText(shadeOff5, true, source);
  EXPECT_EQ(source, CShaderSystem::ESource::kBuiltIn);
  system.ProgramText(5 | 1u << 4, true, source);  // the bicubic filter is never read from the archive
  EXPECT_EQ(source, CShaderSystem::ESource::kBuiltIn);
  const SRGBA red = {255, 0, 0, 255};
  // Red output shows that the archive text was compiled and drawn.
  auto surface = DrawFilterTo([&] { return system.SetupShadeOff(false, false, 3, true, kWidth, kHeight); });
  ExpectPixel(surface.Get(), 3, 3, red);

  // Tap count 4 names no program: key 0, which nothing serves.
  EXPECT_FALSE(system.SetupShadeOff(false, false, 4, true, kWidth, kHeight));
  // One notice for key 0, formatted as eight hex digits.
  EXPECT_EQ(notices.Errors(), (std::vector<std::string>{"ピクセルシェーダ【 0x00000000 】の作成に失敗しました"}));
  EXPECT_FALSE(system.SetupShadeOff(false, false, 4, true, kWidth, kHeight));  // reported again
  // A refused key is reported on every call, so the notices build up.
  EXPECT_EQ(notices.Errors().size(), 2u);
}

// Twelve 0x55 bytes are no valid archive, so Init fails.
TEST_F(ShaderSourceTest, ADamagedArchiveFailsInitAndTheMainViewFallsBackToLinear) {
  m_game.Put("Data/Shader.slk", std::vector<uint8_t>(12, 0x55));
  CShaderSystem system(Engine(), 0, false);
  EXPECT_FALSE(system.Init());
  // The engine's own system fails too, so its bicubic setup is refused.
  EXPECT_FALSE(Engine().SetupBicubic(0, 0, 16, 16));
  // The failed start is remembered: mended files are not read again on
  // every filtered frame, only after the next device reset.
  m_game.Put("Data/Shader.slk", slkwriter::WriteEntries({slkwriter::Entry(5 | 4u << 4, kRedShadeOff)}));
  EXPECT_FALSE(Engine().SetupBicubic(0, 0, 16, 16));
  EXPECT_FALSE(Engine().SetupShadeOff(false, false, 3, true, kWidth, kHeight));
  // Only a reset and restore re-read the mended archive. Bicubic then comes from the built-in
  // program, since the archive is never read for it.
  ASSERT_TRUE(Engine().ResetDeviceObjects());
  ASSERT_TRUE(Engine().RestoreDeviceObjects());
  EXPECT_TRUE(Engine().SetupBicubic(kWidth, kHeight, 16, 16));
}

// In compile mode, program text comes from the DebugData folder; failures to read or compile it
// are reported with the path or with the source text.
TEST_F(ShaderSourceTest, CompileModeReadsTheSourceFolderAndReportsItsFailures) {
  const std::string root = "DebugData/01_First/Shader/";
  // The outputs file shared by the Filter programs; it is placed ahead of each program body.
  m_game.PutText(root + "Filter/shader_vs_output.glsl", "// nothing shared\n");
  m_game.PutText(root + "Filter/ps_shadeoff3.glsl", kRedShadeOff);
  m_game.PutText(root + "Filter/ps_shadeoff5.glsl", "this is not GLSL");
  m_game.PutText(root + "ShadowMap/vs_shadowmap_blend.glsl", "void main() {}");  // no outputs file
  testsupport::CNoticeCapture notices;
  // Without debug mode, compile mode stays off even though the folder exists.
  CShaderSystem notDebug(Engine(), 0, false);
  EXPECT_FALSE(notDebug.IsCompileMode());
  CShaderSystem system(Engine(), 0, true);
  ASSERT_TRUE(system.IsCompileMode());
  ASSERT_TRUE(system.Init());
  CShaderSystem::ESource source;
  // The folder's file when it exists, with the switches and outputs first.
  const std::string text = system.ProgramText(5 | 4u << 4, true, source);
  EXPECT_EQ(source, CShaderSystem::ESource::kFile);
  EXPECT_NE(text.find("#define FILTER_PROGRAM 4\n"), std::string::npos);
  EXPECT_LT(text.find("// nothing shared"), text.find("void main"));
  // Otherwise the built-in program.
  system.ProgramText(1, false, source);
  EXPECT_EQ(source, CShaderSystem::ESource::kBuiltIn);
  system.ProgramText(2, false, source);  // vs_shadowmap: absent
  EXPECT_EQ(source, CShaderSystem::ESource::kBuiltIn);
  // A missing program file is not an error, only a missing outputs file is.
  EXPECT_TRUE(notices.Errors().empty());
  system.ProgramText(2 | 1u << 14, false, source);  // vs_shadowmap_blend: its outputs file is missing
  ASSERT_EQ(notices.Errors().size(), 1u);
  // The path in the message uses a backslash separator.
  EXPECT_NE(notices.Errors()[0].find("ShadowMap\\shader_vs_output.glsl 】\nの読み込みに失敗しました"),
            std::string::npos)
      << notices.Errors()[0];
  // Cleared so the counts below start from zero.
  notices.Clear();

  auto surface = DrawFilterTo([&] { return system.SetupShadeOff(false, false, 3, true, kWidth, kHeight); });
  ExpectPixel(surface.Get(), 3, 3, {255, 0, 0, 255});
  EXPECT_FALSE(system.SetupShadeOff(false, false, 5, true, kWidth, kHeight));
  ASSERT_EQ(notices.Errors().size(), 1u);
  // rfind from position 0 finds the text only as a prefix, so this checks how the message starts.
  EXPECT_EQ(notices.Errors()[0].rfind("ピクセルシェーダファイルのコンパイルに失敗しました\n", 0), 0u);
  EXPECT_NE(notices.Errors()[0].find("this is not GLSL"), std::string::npos);  // the whole source follows
  notices.Clear();
  // Key 0 in compile mode fails without a message.
  EXPECT_FALSE(system.SetupShadeOff(false, false, 4, true, kWidth, kHeight));
  EXPECT_TRUE(notices.Errors().empty());
}

// ---------------------------------------------------------------------------
// The program store

TEST_F(ShaderSystemTest, LinkedProgramsAreKeptAndLoadedAgain) {
  // Programs can only be stored when the driver can hand out linked binaries.
  if (!Device()->SupportsProgramBinary())
    GTEST_SKIP() << "the driver offers no program binary format";
  testsupport::CTempFolder store("tazre-programs");
  // Each run builds a fresh system that uses the shared store folder from before Init, draws
  // shade-off 3 and bicubic, and reports how many programs were loaded and how many linked.
  auto run = [&](int& loaded, int& linked) {
    CShaderSystem system(Engine(), 0, false);
    system.Store().SetFolder(store.HostPath());
    EXPECT_TRUE(system.Init());
    auto surface = DrawFilterTo([&] { return system.SetupShadeOff(false, false, 3, true, kWidth, kHeight); });
    EXPECT_TRUE(DrawFilter([&] { return system.SetupBicubic(kWidth, kHeight, 4, 4); }));
    loaded = system.Cache().GetLoadedCount();
    linked = system.Cache().GetLinkedCount();
    return surface;
  };
  int loaded = 0, linked = 0;
  auto first = run(loaded, linked);
  // First run: the store is empty, so both pairs are linked and written.
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(linked, 2);
  std::vector<platform::SFolderEntry> files;
  ASSERT_TRUE(platform::ListFolder(store.HostPath(), files));
  // One file for each linked pair.
  ASSERT_EQ(files.size(), 2u);
  auto second = run(loaded, linked);
  // Second run: both pairs come from the store, none is linked, and the output is identical.
  EXPECT_EQ(loaded, 2);
  EXPECT_EQ(linked, 0);
  EXPECT_EQ(first->Bytes(), second->Bytes());

  // A damaged binary is dropped and the pair linked and kept again.
  for (const auto& file : files) {
    std::vector<uint8_t> bytes = store.Get(file.name);
    // Flipping the last byte of each file damages every stored binary.
    bytes.back() ^= 0xFF;
    store.Put(file.name, bytes);
  }
  auto third = run(loaded, linked);
  // Both damaged files are dropped and linked afresh, and the drawing is unchanged.
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(linked, 2);
  EXPECT_EQ(first->Bytes(), third->Bytes());
  run(loaded, linked);
  // The fourth run loads both again, so the third run wrote them anew.
  EXPECT_EQ(loaded, 2);
  ExpectNoGLErrors();
}

}  // namespace
}  // namespace graphtest
