// "SealEngine" debug lines and skeleton lines end to end: tazrerun in console
// mode runs a program that places a model with a chain of bones, poses it
// with a motion, gives one line-list instance of a 3D layer lines of its own
// and has another draw the model's skeleton; it reads their colours back
// through "SystemService" CaptureScreen and shows them, the model's counts,
// names and box through "system" ErrorBox.  With TAZRE_SCREENSHOT_DIR set
// the screen is written there as sealengine_lines.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/scene3d/scene/sealengineviewrun.h"
#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/imagewriters.h"
#include "tests/support/motwriter.h"
#include "tests/support/polwriter.h"
#include "tests/support/zlbwriter.h"

namespace {

using namespace testsupport::consoleprogram;
using namespace sealviewrun;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

std::string LinesSeal(const std::string& function) { return "  CallHll SealEngine " + function + " 0\n"; }
std::string LinesAt(int instance) { return "  Push 0\n  Push " + std::to_string(instance) + "\n"; }
std::string LinesInt(int value) { return "  Push " + std::to_string(value) + "\n"; }
std::string LinesFloat(float value) { return "  Push " + std::to_string(value) + "\n"; }
std::string LinesPoint(const math3d::S3D& p) { return LinesFloat(p.x) + LinesFloat(p.y) + LinesFloat(p.z); }
std::string LinesShowFloat(int global) { return PushGlobal(global) + "  ToString 11\n" + Show(); }

// Bones root - spine - head (a chain) and tail (a second root), all at the
// origin until a motion poses them; objects "body" (material "skin") and
// "badge" (material "cloth"), small squares away from the bones.
std::string LinesHeroPol() {
  polwriter::SPolFile file;
  file.materials.push_back({"skin", 0, {}, {}, {}, {}});
  file.materials.push_back({"cloth", 0, {}, {}, {}, {}});
  file.slots.push_back({0, Square("body", 0, -2.0f, 0.5f, 0.25f)});
  file.slots.push_back({0, Square("badge", 1, 2.5f, 2.5f, 0.125f)});
  const struct {
    const char* name;
    int32_t parent;
  } bones[] = {{"root", -1}, {"spine", 0}, {"head", 1}, {"tail", -1}};
  for (int32_t i = 0; i < 4; ++i) {
    polwriter::SBone bone;
    bone.name = bones[i].name;
    bone.id = i;
    bone.parentId = bones[i].parent;
    file.bones.push_back(bone);
  }
  return PolBytes(file);
}

// The pose: spine 1 m above the root, head 1 m above the spine, tail 1 m
// along x; each bone's own x axis points along the world's.
std::string LinesHeroPose() {
  motwriter::SMotFile file;
  const struct {
    const char* name;
    int32_t parent;
    float x, y;
  } tracks[] = {{"root", -1, 0.0f, 0.0f}, {"spine", 0, 0.0f, 1.0f}, {"head", 1, 0.0f, 1.0f}, {"tail", -1, 1.0f, 0.0f}};
  for (int32_t i = 0; i < 4; ++i) {
    motwriter::STrack track;
    track.name = tracks[i].name;
    track.id = i;
    track.parentId = tracks[i].parent;
    for (int frame = 0; frame < 2; ++frame) {
      motwriter::SKey key;
      key.x = tracks[i].x * kMetre;
      key.y = tracks[i].y * kMetre;
      track.keys.push_back(key);
    }
    file.tracks.push_back(track);
  }
  const motwriter::Bytes bytes = motwriter::Write(file);
  return std::string(bytes.begin(), bytes.end());
}

// A run of pixels across a line (a column for a level line, a row for an
// upright one) and the colour one of them should show; with `absent` none
// of them may differ from the part under the layer.
struct SLinesProbe {
  std::string what;
  math3d::S3D world;
  bool upright;
  Rgb colour;
  bool absent;
};
constexpr int kLinesProbeReach = 3;  // pixels to each side

TEST(SealEngineLinesRun, AProgramDrawsDebugLinesAndAPosedSkeletonInTheirColours) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("seallines");
  afawriter::CAFAWriter archive(3);
  archive.Add("chara\\hero\\hero.pol.zlb", zlbwriter::Pack(LinesHeroPol()));
  archive.Add("chara\\hero\\walk.mot.zlb", zlbwriter::Pack(LinesHeroPose()));
  ASSERT_TRUE(archive.WriteFile(game.Folder().HostPath() + "/3D.afa"));
  const Rgb under{40, 80, 40};
  afawriter::CAFAWriter cgs(3);
  cgs.Add("under", imagewriters::WriteQNT(FlatPicture(kScreenWidth, kScreenHeight, under), true, true));
  ASSERT_TRUE(cgs.WriteFile(game.Folder().At("codeCG.afa")));

  SView view;
  view.camera = {0.0f, 1.0f, -10.0f};
  // Lines of instance 1, in colours written as A8R8G8B8 ints: magenta
  // (cleared before it is drawn), yellow upright, red fading to green.
  const int32_t magenta = int32_t(0xFFFF00FFu), yellow = int32_t(0xFFFFFF00u), red = int32_t(0xFFFF0000u),
                green = int32_t(0xFF00FF00u);
  auto addLine = [](const math3d::S3D& from, int32_t fromColour, const math3d::S3D& to, int32_t toColour) {
    return LinesAt(1) + LinesPoint(from) + LinesInt(fromColour) + LinesPoint(to) + LinesInt(toColour) +
           LinesSeal("AddDebugLine") + ShowBool();
  };
  // The skeleton's colours: bone a (the spine) blue, bone b (the root) red,
  // the others grey; their alpha bytes are 0.
  const Rgb boneA{0x00, 0x00, 0xC0}, boneB{0xFF, 0x00, 0x00}, boneOther{0xC0, 0xC0, 0xC0};
  const std::vector<SLinesProbe> probes = {
      {"the cleared magenta line", {0.0f, -0.5f, 0.0f}, false, {}, true},
      {"the yellow line", {-3.0f, 1.0f, 0.0f}, true, {255, 255, 0}, false},
      {"the red end of the fading line", {-1.8f, -1.5f, 0.0f}, false, {242, 13, 0}, false},
      {"the middle of the fading line", {0.0f, -1.5f, 0.0f}, false, {128, 128, 0}, false},
      {"the green end of the fading line", {1.8f, -1.5f, 0.0f}, false, {13, 242, 0}, false},
      {"the root toward its last child, the spine", {0.5f, 0.0f, 0.0f}, false, boneB, false},
      {"the spine toward the head", {0.5f, 1.0f, 0.0f}, false, boneA, false},
      {"the head, 0.1 m long", {0.05f, 2.0f, 0.0f}, false, boneOther, false},
      {"the tail, 0.1 m long", {1.06f, 0.0f, 0.0f}, false, boneOther, false},
      {"above the spine's tip, where no bone lies", {1.0f, 1.5f, 0.0f}, false, {}, true},
  };
  std::string reads;
  std::vector<std::string> readsShown;
  for (const SLinesProbe& probe : probes) {
    const SPixel at = Project(view, probe.world);
    for (int k = -kLinesProbeReach; k <= kLinesProbeReach; ++k) {
      reads += ShowPixel(0, probe.upright ? SPixel{at.x + k, at.y} : SPixel{at.x, at.y + k});
      readsShown.push_back("");
    }
  }
  // And the model's body, drawn where the root holds it.
  reads += ShowPixel(0, Project(view, {-2.0f, 0.5f, 0.0f}));
  readsShown.push_back("");

  // Globals: 0 the screen, 1 a frame counter, 2 a name, 3 a bone number,
  // 4 to 9 floats.
  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + builtinlibsource::SealEngineLibrary() +
      builtinlibsource::MarmotModelEngineLibrary() + builtinlibsource::SystemServiceCaptureLibrary() +
      "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n"
      "global array<int> pixels\nglobal int frames\nglobal string name\nglobal int bone\n"
      "global float f0\nglobal float f1\nglobal float f2\nglobal float f3\nglobal float f4\nglobal float f5\n";
  std::string floats6;
  for (int g = 4; g < 10; ++g)
    floats6 += RefGlobal(g);
  const std::vector<SStep> steps = {
      {"  Push 101\n  NewString \"under\"\n  Push 1\n  CallHll PartsEngine SetPartsCG 0\n" + ShowBool() +
           "  Push 101\n  Push 10\n  CallHll PartsEngine SetPartsZ 0\n  Push 102\n  Push 1\n"
           "  CallHll PartsEngine CreateParts3DLayer 0\n" +
           ShowBool() + "  Push 102\n  Push 100\n  CallHll PartsEngine SetPartsZ 0\n",
       {"true", "true"}},
      // Draw mode 2: at 1 the 3D shaders draw nothing.
      {"  Push 0\n" + LinesPoint(view.camera) + LinesSeal("SetCameraPos") + ShowBool() + "  Push 0\n" +
           LinesFloat(float(kScreenWidth)) + LinesFloat(float(kScreenHeight)) + LinesFloat(view.near) +
           LinesFloat(view.far) + LinesFloat(view.fieldOfView) + LinesSeal("SetProjection") + ShowBool() +
           "  Push 0\n  Push 2\n" + LinesSeal("SetDrawMode") + ShowBool(),
       {"true", "true", "true"}},
      // Instance 0 the model, 1 and 2 line lists.
      {"  Push 0\n" + LinesSeal("CreateInstance") + ShowInt() + "  Push 0\n" + LinesSeal("CreateInstance") +
           ShowInt() + "  Push 0\n" + LinesSeal("CreateInstance") + ShowInt() + LinesAt(0) + "  Push 2\n" +
           LinesSeal("SetInstanceKind") + ShowBool() + LinesAt(1) + "  Push 9\n" + LinesSeal("SetInstanceKind") +
           ShowBool() + LinesAt(2) + "  Push 9\n" + LinesSeal("SetInstanceKind") + ShowBool() + LinesAt(0) +
           "  NewString \"chara\\\\hero\"\n" + LinesSeal("LoadInstance") + ShowBool() +
           FramesWhileBusy("ModelLoads", 1) + ShowBool(),
       {"0", "1", "2", "true", "true", "true", "true", "false"}},
      {LinesAt(0) + "  NewString \"walk\"\n" + LinesSeal("LoadMotion") + ShowBool() +
           FramesWhileBusy("MotionLoads", 1) + ShowBool(),
       {"true", "false"}},
      {addLine({-2.0f, -0.5f, 0.0f}, magenta, {2.0f, -0.5f, 0.0f}, magenta) + LinesAt(1) +
           LinesSeal("ClearDebugLines") + ShowBool() +
           addLine({-3.0f, -1.0f, 0.0f}, yellow, {-3.0f, 3.0f, 0.0f}, yellow) +
           addLine({-2.0f, -1.5f, 0.0f}, red, {2.0f, -1.5f, 0.0f}, green),
       {"true", "true", "true", "true"}},
      // Instance 2 gets the skeleton of instance 0: bone a the spine, bone b
      // the root.
      {"  Push 0\n  Push 2\n  Push 0\n  Push 1\n  Push 0\n" + LinesSeal("DrawSkeletonLines") + ShowBool() +
           FramesWhileBusy("LinesBuild", 1) + ShowBool(),
       {"true", "false"}},
      {PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n" + ShowBool() + reads, [&] {
         std::vector<std::string> shown = {"true"};
         shown.insert(shown.end(), readsShown.begin(), readsShown.end());
         return shown;
       }()},
      {"  NewString \"lines.qnt\"\n" + LinesInt(kScreenWidth) + "  CallHll PartsEngine SaveScreenThumbnail 0\n" +
           ShowBool(),
       {"true"}},
      // Counts and names.
      {LinesAt(0) + LinesSeal("GetBoneCount") + ShowInt() + LinesAt(0) + "  Push 2\n" + PushGlobal(2) +
           LinesSeal("GetBoneName") + ShowBool() + ShowGlobalString(2) + LinesAt(0) + "  Push 2\n" + RefGlobal(3) +
           LinesSeal("GetBoneParent") + ShowBool() + PushGlobal(3) + ShowInt() + LinesAt(0) + "  Push 3\n" +
           RefGlobal(3) + LinesSeal("GetBoneParent") + ShowBool() + PushGlobal(3) + ShowInt() + LinesAt(0) +
           "  NewString \"tail\"\n" + LinesSeal("FindMotionTrack") + ShowInt(),
       {"4", "true", "head", "true", "1", "true", "-1", "3"}},
      {LinesAt(0) + LinesSeal("GetObjectCount") + ShowInt() + LinesAt(0) + "  Push 1\n" + PushGlobal(2) +
           LinesSeal("GetObjectName") + ShowBool() + ShowGlobalString(2) + LinesAt(0) + "  Push 1\n" +
           LinesSeal("GetObjectMaterial1") + ShowInt() + LinesAt(0) + LinesSeal("GetMaterialCount") + ShowInt() +
           LinesAt(0) + "  Push 1\n" + PushGlobal(2) + LinesSeal("GetMaterialName") + ShowBool() +
           ShowGlobalString(2) + LinesAt(0) + LinesSeal("GetPolygonCount") + ShowInt() + LinesAt(0) +
           LinesSeal("GetVertexCount") + ShowInt() + LinesAt(1) + LinesSeal("GetBoneCount") + ShowInt(),
       {"2", "true", "badge", "1", "2", "true", "cloth", "8", "8", "0"}},
      // The box of the model's vertices, minima first; a line list has none.
      {LinesAt(0) + floats6 + LinesSeal("GetBoundingBox") + ShowBool() + LinesShowFloat(4) + LinesShowFloat(5) +
           LinesShowFloat(6) + LinesShowFloat(7) + LinesShowFloat(8) + LinesShowFloat(9) + LinesAt(1) + floats6 +
           LinesSeal("GetBoundingBox") + ShowBool(),
       {"true", "-2.250000", "0.250000", "0.000000", "2.625000", "2.625000", "0.000000", "false"}},
      // The head's point half a metre along its x axis, as posed.
      {LinesAt(0) + "  Push 2\n  Push 0.5\n  Push 0.0\n  Push 0.0\n" + RefGlobal(4) + RefGlobal(5) + RefGlobal(6) +
           LinesSeal("TransformBonePoint") + ShowBool() + LinesShowFloat(4) + LinesShowFloat(5) + LinesShowFloat(6),
       {"true", "0.500000", "2.000000", "0.000000"}},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> expected = ShownBy(steps);
  ASSERT_EQ(run.shown.size(), expected.size()) << run.output;
  std::vector<Rgb> seen;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].empty())
      seen.push_back(Channels(std::stoi(run.shown[i])));
    else
      EXPECT_EQ(run.shown[i], expected[i]) << i << "\n" << run.output;
  }
  KeepScreenshot(game.Folder().Get("lines.qnt"), "sealengine_lines");
  const size_t run7 = 2 * kLinesProbeReach + 1;
  ASSERT_EQ(seen.size(), probes.size() * run7 + 1);

  for (size_t p = 0; p < probes.size(); ++p) {
    std::string pixels;
    int nearest = 1 << 20;
    int worst = 0;
    for (size_t k = 0; k < run7; ++k) {
      const Rgb& got = seen[p * run7 + k];
      pixels += " " + Text(got);
      nearest = std::min(nearest, Distance(got, probes[p].colour));
      worst = std::max(worst, Distance(got, under));
    }
    if (probes[p].absent)
      EXPECT_LE(worst, 6) << probes[p].what << ":" << pixels;
    else
      EXPECT_LE(nearest, 24) << probes[p].what << ": none near " << Text(probes[p].colour) << ":" << pixels;
  }
  EXPECT_GT(Distance(seen.back(), under), 30) << "the body: " << Text(seen.back());
}

}  // namespace
