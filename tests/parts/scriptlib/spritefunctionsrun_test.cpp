// The "PartsEngine" flat, construction and parts data functions end to end:
// tazrerun in console mode runs programs that paint a drawing program and
// read it off the screen, build one on the worker while waiting on the busy
// test, play and seek a flat from the game's flat archive, and save, change
// and load back the parts data.  Findings are shown through "system"
// ErrorBox.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/parts/flat/flatplaytest.h"
#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/imagewriters.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

// Each helper here returns lines of program text, each ending in a newline, which MainProgram and
// BodyOf assemble into the run.
std::string PartsCall(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }
std::string PushInt(int32_t value) { return "  Push " + std::to_string(value) + "\n"; }

// The sprite engine's frame step (after "SystemService" as far as
// CaptureScreen).
constexpr const char kFrameStepLibrary[] = R"(
library ChipmunkSpriteEngine
  function FrameStep int
end
)";

// One parts frame of 100 ms, drawn.
std::string FrameOf100() {
  // The five pushes are UpdateFrame's arguments; FrameStep's result is popped so the stack is left
  // as it was.
  return "  Push 100\n  Push 100\n  Push 1\n  Push 1.0\n  Push 1.0\n" + PartsCall("UpdateFrame") +
         "  CallHll ChipmunkSpriteEngine FrameStep 0\n  Pop\n";
}

// Global array `index` made with `count` elements.
std::string AllocGlobal(int index, int count) {
  // ArrayAlloc takes the global page, the index and the count; the final Pop drops whatever it
  // leaves behind.
  return "  PushGlobalPage\n" + PushInt(index) + PushInt(count) + "  ArrayAlloc 1\n  Pop\n";
}
std::string SetElement(int index, int element, int32_t value) {
  // Assign leaves the assigned value on the stack, and Pop drops it.
  return PushGlobal(index) + PushInt(element) + PushInt(value) + "  Assign 1\n  Pop\n";
}
std::string ShowElement(int index, int element) {
  return PushGlobal(index) + PushInt(element) + "  Ref 1\n" + ShowInt();
}

// The step arrays are globals 0 to 3 (ints, floats, strings, points).
constexpr const char kStepGlobals[] =
    "global array<int> ints\nglobal array<float> floats\nglobal array<string> strings\nglobal array<int> points\n";

// Global 0 gets 40 ints for AddStep's fields; the float, string and point arrays get two elements
// each and stay unset.
std::string AllocStepArrays() { return AllocGlobal(0, 40) + AllocGlobal(1, 2) + AllocGlobal(2, 2) + AllocGlobal(3, 2); }

// A step of the kind over DestRect x, y, width, height and colour 1.
std::string AddStep(int32_t parts, int32_t kind, std::vector<int32_t> rect, std::vector<int32_t> colour) {
  // All 40 ints are zeroed first, so fields set by an earlier step do not carry into this one.
  std::string code;
  for (int i = 0; i < 40; ++i)
    code += SetElement(0, i, 0);
  // Element 0 is the kind, element 1 is set to 1, elements 6 and 7 are x and y, 10 and 11 are the
  // width and height, and the colour starts at 12.
  code += SetElement(0, 0, kind) + SetElement(0, 1, 1) + SetElement(0, 6, rect[0]) + SetElement(0, 7, rect[1]) +
          SetElement(0, 10, rect[2]) + SetElement(0, 11, rect[3]);
  for (size_t i = 0; i < colour.size(); ++i)
    code += SetElement(0, 12 + int(i), colour[i]);
  // The parts number, the four step arrays and a trailing 1 are the call's arguments.
  return code + PushInt(parts) + PushGlobal(0) + PushGlobal(1) + PushGlobal(2) + PushGlobal(3) + PushInt(1) +
         PartsCall("AddPartsConstructionStep");
}

struct SRgb {
  int r, g, b;
};
SRgb RgbOf(const std::string& shown) {
  // Going through stoll to uint32_t keeps a negative shown int as its 32-bit pattern; red is the
  // low byte. For example, 0x5A28C8 gives r 200, g 40 and b 90.
  const auto word = uint32_t(std::stoll(shown));
  return {int(word & 0xFF), int((word >> 8) & 0xFF), int((word >> 16) & 0xFF)};
}

TEST(PartsEngineSpritesRun, ADrawingProgramIsBuiltAndReadOffTheScreen) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("construction");
  const std::string declarations = builtinlibsource::PartsEngineLibrary() +
                                   builtinlibsource::SystemServiceCaptureLibrary() + kFrameStepLibrary + kStepGlobals +
                                   "global array<int> pixels\n";
  // The parts at (60, 40): a black 40 x 30 surface with a 20 x 10
  // rectangle at (10, 5).
  const int kInside = (40 + 8) * 1280 + (60 + 15);
  // Point (2, 2) inside the parts is off the rectangle, on the black surface.
  const int kOutside = (40 + 2) * 1280 + (60 + 2);
  // The count reads 2 before the build and the width reads 0; after the build the width is 40, and
  // the step read back is the rectangle (kind 3, red 200, width 20). A "*" marks a pixel that is
  // checked by colour below rather than by text.
  const std::vector<SStep> steps = {
      {AllocStepArrays() + AddStep(100, 0, {0, 0, 40, 30}, {}) + AddStep(100, 3, {10, 5, 20, 10}, {200, 40, 90}) +
           "  Push 100\n  Push 1\n" + PartsCall("GetPartsConstructionStepCount") + ShowInt() +
           "  Push 100\n  Push 1\n" + PartsCall("GetPartsWidth") + ShowInt(),
       {"2", "0"}},
      {"  Push 100\n  Push 1\n" + PartsCall("BuildPartsConstruction") + ShowBool() + "  Push 100\n  Push 1\n" +
           PartsCall("GetPartsWidth") + ShowInt(),
       {"true", "40"}},
      {"  Push 100\n  Push 1\n" + PushGlobal(0) + PushGlobal(1) + PushGlobal(2) + PushGlobal(3) + PushInt(1) +
           PartsCall("GetPartsConstructionStep") + ShowElement(0, 0) + ShowElement(0, 12) + ShowElement(0, 10),
       {"3", "200", "20"}},
      {"  Push 100\n  Push 60.0\n  Push 40.0\n" + PartsCall("SetPartsPos") + FrameOf100() + PushGlobal(4) +
           "  CallHll SystemService CaptureScreen 0\n" + ShowBool(),
       {"true"}},
      {ShowElement(4, kInside) + ShowElement(4, kOutside), {"*", "*"}},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> expected = ShownBy(steps);
  ASSERT_EQ(run.shown.size(), expected.size()) << run.output;
  // Every value except the last two shown values is compared as text; those two are the pixels.
  for (size_t i = 0; i + 2 < expected.size(); ++i)
    EXPECT_EQ(run.shown[i], expected[i]) << i;
  const SRgb inside = RgbOf(run.shown[expected.size() - 2]);
  const SRgb outside = RgbOf(run.shown[expected.size() - 1]);
  EXPECT_NEAR(inside.r, 200, 2);
  EXPECT_NEAR(inside.g, 40, 2);
  EXPECT_NEAR(inside.b, 90, 2);
  // The outside pixel passes only if its three channels sum to at most 6.
  EXPECT_LE(outside.r + outside.g + outside.b, 6) << "the black surface";
}

TEST(PartsEngineSpritesRun, AnAsynchronousBuildIsWaitedForThroughTheBusyTest) {
  CConsoleGame game("constructionasync");
  const std::string declarations = builtinlibsource::PartsEngineLibrary() + kStepGlobals;
  const std::vector<SStep> steps = {
      {AllocStepArrays() + AddStep(101, 0, {0, 0, 16, 4}, {}) + AddStep(101, 3, {0, 0, 16, 4}, {1, 2, 3}) +
           "  Push 101\n  Push 1\n" + PartsCall("BuildPartsConstructionAsync") + ShowBool(),
       {"true"}},
      {"Waiting:\n" + PartsCall("IsPartsEngineLoading") + "  JumpIfNotZero Waiting\n" + "  Push 101\n  Push 1\n" +
           PartsCall("GetPartsWidth") + ShowInt() + PartsCall("IsPartsEngineLoading") + ShowBool(),
       {"16", "false"}},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;
}

// Frames 0 .. 19 at 10 fps; the label "mid" at frame 12.
flatwriter::Bytes RunFlat() {
  // The body layer spans frames 0 to 19, which is why the last frame reads 19.
  flatwriter::STimeLine root;
  root.layers.push_back(flattest::GraphicLayer("body", "img", 0, 20));
  root.layers.push_back(flattest::ScriptLayer({flattest::Label(12, "mid")}));
  return flattest::BuildFlat(root, [](flatwriter::CFlatWriter& w) {
    return std::vector<flatwriter::SEntry>{w.Image("img", flattest::Picture(8, 8))};
  });
}

TEST(PartsEngineSpritesRun, AFlatFromTheArchivePlaysAndSeeks) {
  CConsoleGame game("flatplay");
  // The flat is stored as "walk" in the game folder's codeFlat.afa, where ExistsFlat and
  // SetPartsFlat look it up.
  ASSERT_TRUE(afawriter::CAFAWriter(3).Add("walk", RunFlat()).WriteFile(game.Folder().At("codeFlat.afa")));
  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n";
  const std::string frame = "  Push 100\n  Push 1\n" + PartsCall("GetPartsFlatFrame") + ShowInt();
  // Three frames of 100 ms show frames 0, 1 and 2. After a seek, the frame shows the target at
  // once and keeps it for one more frame before advancing: 12 then 12, and 3, 3 then 4.
  const std::vector<SStep> steps = {
      {"  NewString \"walk\"\n" + PartsCall("ExistsFlat") + ShowBool() + "  NewString \"run\"\n" +
           PartsCall("ExistsFlat") + ShowBool(),
       {"true", "false"}},
      {"  Push 100\n  NewString \"walk\"\n  Push 1\n" + PartsCall("SetPartsFlat") + ShowBool() +
           "  Push 100\n  Push 1\n" + PartsCall("GetPartsFlatLastFrame") + ShowInt() + "  Push 100\n  Push 1\n" +
           PartsCall("GetPartsFlatViewWidth") + ShowInt(),
       {"true", "19", "64"}},
      {FrameOf100() + frame + FrameOf100() + frame + FrameOf100() + frame, {"0", "1", "2"}},
      {"  Push 100\n  Push 12\n  Push 1\n" + PartsCall("SeekPartsFlat") + ShowBool() + frame + FrameOf100() + frame,
       {"true", "12", "12"}},
      {"  Push 100\n  Push 3\n  Push 1\n" + PartsCall("SeekPartsFlat") + ShowBool() + frame + FrameOf100() + frame +
           FrameOf100() + frame,
       {"true", "3", "3", "4"}},
      {"  Push 100\n  NewString \"mid\"\n  Push 1\n" + PartsCall("GetPartsFlatLabelFrame") + ShowInt() +
           "  Push 100\n  Push 1\n" + PartsCall("SeekPartsFlatToEnd") + ShowBool() + "  Push 100\n  Push 1\n" +
           PartsCall("IsPartsFlatAtEnd") + ShowBool(),
       {"12", "true", "true"}},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;
}

// 200 layer objects, frames 0 .. 699 at 10 fps: a body over every frame,
// 198 layers of frame 0 only, and a white 64 x 64 marker at (200, 100) on
// frame 600 alone.
flatwriter::Bytes ManyLayerRunFlat() {
  flatwriter::STimeLine root;
  root.layers.push_back(flattest::GraphicLayer("body", "img", 0, 700));
  // The marker exists only on frame 600, keyed at (200, 100) inside the parts.
  flatwriter::SLayer marker = flattest::GraphicLayer("marker", "white", 600, 1);
  marker.keys = {{flattest::KeyAt(200, 100)}};
  root.layers.push_back(marker);
  // The 198 still layers, with the body and the marker, make 200 layers.
  for (int i = 0; i < 198; ++i)
    root.layers.push_back(flattest::GraphicLayer("still" + std::to_string(i), "img", 0, 1));
  return flattest::BuildFlat(root, [](flatwriter::CFlatWriter& w) {
    // An RGBA picture with every byte 255 is opaque white.
    imagewriters::SPicture white{64, 64, imagewriters::Bytes(64 * 64 * 4, 255)};
    return std::vector<flatwriter::SEntry>{w.Image("img", flattest::Picture(8, 8)),
                                           w.Image("white", imagewriters::WriteQNT(white, true, true))};
  });
}

// A forward seek in a flat of many layers lands on its frame, playing or
// paused, and after a stall longer than a tick may step the flat catches
// up with its clock: each time the screen shows frame 600's marker.
TEST(PartsEngineSpritesRun, AFlatOfManyLayersSeeksAndCatchesUpToItsFrame) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("flatwide");
  ASSERT_TRUE(afawriter::CAFAWriter(3).Add("wide", ManyLayerRunFlat()).WriteFile(game.Folder().At("codeFlat.afa")));
  const std::string declarations = builtinlibsource::PartsEngineLibrary() +
                                   builtinlibsource::SystemServiceCaptureLibrary() + kFrameStepLibrary +
                                   "global array<int> pixels\n";
  const std::string frame = "  Push 100\n  Push 1\n" + PartsCall("GetPartsFlatFrame") + ShowInt();
  // The marker's middle: the parts at (100, 100), the marker 200, 100 into it.
  const std::string marker = PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n  Pop\n" +
                             ShowElement(0, (200 + 32) * 1280 + (300 + 32));
  const std::string seek600 = "  Push 100\n  Push 600\n  Push 1\n" + PartsCall("SeekPartsFlat") + "  Pop\n";
  const std::string seek0 = "  Push 100\n  Push 0\n  Push 1\n" + PartsCall("SeekPartsFlat") + "  Pop\n";
  // A frame that took 59.9 seconds: 599 flat frames at once.
  const std::string stall = "  Push 59900\n  Push 59900\n  Push 1\n  Push 1.0\n  Push 1.0\n" + PartsCall("UpdateFrame") +
                            "  CallHll ChipmunkSpriteEngine FrameStep 0\n  Pop\n";
  // Steps are seeking while playing, seeking back to 0, seeking while paused, and stalling from 0;
  // each ends by capturing the marker, except the return to 0.
  const std::vector<SStep> steps = {
      {"  Push 100\n  NewString \"wide\"\n  Push 1\n" + PartsCall("SetPartsFlat") + ShowBool() +
           "  Push 100\n  Push 100.0\n  Push 100.0\n" + PartsCall("SetPartsPos") + FrameOf100() + frame + marker,
       {"true", "0", "*"}},
      {seek600 + FrameOf100() + frame + marker, {"600", "*"}},
      {seek0 + FrameOf100() + frame, {"0"}},
      {"  Push 100\n  Push 1\n" + PartsCall("PausePartsFlat") + "  Pop\n" + seek600 + FrameOf100() + frame + marker +
           "  Push 100\n  Push 1\n" + PartsCall("ResumePartsFlat") + "  Pop\n",
       {"600", "*"}},
      {seek0 + FrameOf100() + frame + stall + FrameOf100() + frame + marker, {"0", "600", "*"}},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> expected = ShownBy(steps);
  ASSERT_EQ(run.shown.size(), expected.size()) << run.output;
  for (size_t i = 0; i < expected.size(); ++i) {
    // Frames are compared as text; each "*" is a pixel judged by colour.
    if (expected[i] != "*") {
      EXPECT_EQ(run.shown[i], expected[i]) << i;
      continue;
    }
    // No marker before the seek; frame 600's white one each time after it.
    const SRgb rgb = RgbOf(run.shown[i]);
    // Each channel must be at least 253 to count as white.
    const bool white = rgb.r >= 253 && rgb.g >= 253 && rgb.b >= 253;
    // Shown value 2 is the first step's capture on frame 0, before any seek, so it alone must not
    // be white.
    EXPECT_EQ(white, i != 2) << i << ": " << rgb.r << ", " << rgb.g << ", " << rgb.b;
  }
}

TEST(PartsEngineSpritesRun, PartsDataIsSavedChangedAndLoadedBack) {
  CConsoleGame game("partsdata");
  const std::string declarations = builtinlibsource::PartsEngineLibrary() + "global array<int> data\n";
  const auto alpha = [](int32_t parts) { return PushInt(parts) + PartsCall("GetPartsAlpha") + ShowInt(); };
  // Alpha 120 and engine id 1 come before the save. Alpha 9 and parts 101 come after it, and
  // loading undoes both while the next id is still 2, so the load leaves the id counter alone.
  const std::vector<SStep> steps = {
      {"  Push 100\n  Push 120\n" + PartsCall("SetPartsAlpha") + PartsCall("AllocateEngineId") + ShowInt() +
           PushGlobal(0) + "  Push 1\n" + PartsCall("SavePartsData") + ShowBool(),
       {"1", "true"}},
      {"  Push 100\n  Push 9\n" + PartsCall("SetPartsAlpha") + "  Push 101\n  Push 30\n" + PartsCall("SetPartsAlpha") +
           alpha(100) + "  Push 101\n" + PartsCall("ExistsParts") + ShowBool(),
       {"9", "true"}},
      {PushGlobal(0) + PartsCall("LoadPartsData") + ShowBool() + alpha(100) + "  Push 101\n" +
           PartsCall("ExistsParts") + ShowBool() + PartsCall("AllocateEngineId") + ShowInt(),
       {"true", "120", "false", "2"}},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;
}

}  // namespace
