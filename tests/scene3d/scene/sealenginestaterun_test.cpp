// "SealEngine" scene state end to end: tazrerun in console mode runs a
// program that makes a 3D layer, switches its scene to drawing, counts the
// colours of its off-screen frame at two viewport sizes, suspends and
// resumes it, sets light parameters and the loading switch, and reads the
// screen back through "SystemService" CaptureScreen before and after moving
// the camera; the answers go through "system" ErrorBox.  A second program
// shows a model and follows its pixels as the camera moves, the viewport
// shrinks and the scene is suspended and resumed.  A third loads a model in
// draw mode 1, which draws nothing and reports nothing, saves and loads the
// parts data holding that mode, and switches the loaded scene to mode 2,
// which shows the model.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/imagewriters.h"
#include "tests/support/polwriter.h"
#include "tests/support/zlbwriter.h"
#include "tests/scene3d/scene/sealengineviewrun.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

std::string StateSeal(const std::string& function) { return "  CallHll SealEngine " + function + " 0\n"; }
std::string StateScene() { return "  Push 0\n"; }
std::string StateInt(int value) { return "  Push " + std::to_string(value) + "\n"; }
std::string StateElement(int global, int element) {
  return PushGlobal(global) + StateInt(element) + "  Ref 1\n" + ShowInt();
}
std::string StateShowFloat() { return "  ToString 11\n" + Show(); }
std::string StateViewport(int width, int height) {
  return StateScene() + StateInt(0) + StateInt(0) + StateInt(width) + StateInt(height) + StateSeal("SetViewport") +
         ShowBool();
}
// The histogram into global 0: its answer, its size and bins 0, 128, 255.
std::string StateHistogram() {
  return StateScene() + PushGlobal(0) + StateSeal("GetFrameHistogram") + ShowBool() + PushGlobal(0) +
         "  ArrayNumof\n" + ShowInt() + StateElement(0, 0) + StateElement(0, 128) + StateElement(0, 255);
}
// One frame of the parts and the sprite engine, then the screen into
// global 2 and the pixel at (8, 8) of it.
std::string StateFrameAndPixel() {
  return "  Push 16\n  Push 16\n  Push 1\n  Push 1.0\n  Push 1.0\n  CallHll PartsEngine UpdateFrame 0\n"
         "  CallHll ChipmunkSpriteEngine FrameStep 0\n  Pop\n" +
         PushGlobal(2) + "  CallHll SystemService CaptureScreen 0\n" + ShowBool() + StateElement(2, 8 * 1280 + 8);
}

// "SystemService" as far as SaveScreenBitmap: a program binds a library's
// functions by position.
std::string StateSystemService() {
  std::string text = builtinlibsource::SystemServiceCaptureLibrary();
  text.erase(text.rfind("end"));
  return text +
         "  function CaptureScreenReduced bool ref array<int> int\n  function SetViewFollowsWindow void bool\n"
         "  function IsViewFollowingWindow bool\n  function SaveScreenBitmap bool string int int int int\nend\n";
}

// Runs the steps as the game's program and checks every answer that has an
// expected text; the answers without one (pixels, counts), in order.  None,
// with a failure, when the run failed or gave another number of answers (a
// failed frame shows its message among them).
std::vector<std::string> StateRun(const CConsoleGame& game, const std::string& declarations,
                                  const std::vector<SStep>& steps) {
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  const std::vector<std::string> expected = ShownBy(steps);
  if (run.status != 0 || run.shown.size() != expected.size()) {
    ADD_FAILURE() << "status " << run.status << ", " << run.shown.size() << " answers for " << expected.size() << "\n"
                  << run.output;
    return {};
  }
  std::vector<std::string> unchecked;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].empty())
      unchecked.push_back(run.shown[i]);
    else
      EXPECT_EQ(run.shown[i], expected[i]) << i << "\n" << run.output;
  }
  return unchecked;
}

TEST(SealEngineStateRun, AProgramCountsItsFrameSuspendsResumesAndReadsTheScreen) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("sealstate");
  afawriter::CAFAWriter archive(3);
  archive.Add("chara\\none\\HasMotion", "");
  ASSERT_TRUE(archive.WriteFile(game.Folder().HostPath() + "/3D.afa"));

  // Globals: 0 the bins, 1 an array of strings, 2 the screen.
  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + builtinlibsource::SealEngineLibrary() + StateSystemService() +
      "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n"
      "global array<int> bins\nglobal array<string> texts\nglobal array<int> pixels\n";
  const std::vector<SStep> steps = {
      {"  Push 102\n  Push 1\n  CallHll PartsEngine CreateParts3DLayer 0\n" + ShowBool() + StateScene() +
           StateInt(1) + StateSeal("SetDrawMode") + ShowBool() + StateScene() + StateSeal("GetDrawMode") + ShowInt(),
       {"true", "true", "1"}},
      // An empty scene: every byte of the 64 x 48 frame is 0.
      {StateViewport(64, 48) + StateHistogram(), {"true", "true", "256", "9216", "0", "0"}},
      {StateViewport(32, 16) + StateHistogram(), {"true", "true", "256", "1536", "0", "0"}},
      {StateScene() + PushGlobal(1) + StateSeal("GetFrameHistogram") + ShowBool() + PushGlobal(1) +
           "  ArrayNumof\n" + ShowInt(),
       {"false", "0"}},
      {StateScene() + StateSeal("IsSceneBusy") + ShowBool() + StateScene() + StateSeal("SuspendScene") + ShowBool() +
           StateScene() + StateSeal("SuspendScene") + ShowBool() + StateScene() + StateSeal("IsSceneSuspended") +
           ShowBool() + StateScene() + PushGlobal(0) + StateSeal("GetFrameHistogram") + ShowBool(),
       {"false", "true", "true", "true", "false"}},
      {StateScene() + StateSeal("ResumeScene") + ShowBool() + StateScene() + StateSeal("IsSceneSuspended") +
           ShowBool() + StateHistogram(),
       {"true", "false", "true", "256", "1536", "0", "0"}},
      {StateScene() + StateInt(40) + "  Push 0.5\n" + StateSeal("SetLightParam") + ShowBool() + StateScene() +
           StateInt(40) + StateSeal("GetLightParam") + StateShowFloat() + StateScene() + StateInt(41) +
           "  Push 0.5\n" + StateSeal("SetLightParam") + ShowBool() + StateScene() + StateSeal("ResetLightParams") +
           ShowBool() + StateScene() + StateInt(40) + StateSeal("GetLightParam") + StateShowFloat(),
       {"true", "0.500000", "false", "true", "0.000000"}},
      {StateScene() + StateInt(0) + StateSeal("SetBackgroundLoading") + ShowBool() + StateScene() +
           StateSeal("IsBackgroundLoading") + ShowBool() + StateScene() + StateSeal("CreateInstance") + ShowInt() +
           StateScene() + StateSeal("CreateInstance") + ShowInt() + StateScene() +
           StateSeal("GetInstanceSlotCount") + ShowInt() + StateScene() + StateSeal("ClearResourceCaches") +
           ShowBool(),
       {"true", "false", "0", "1", "2", "true"}},
      {StateViewport(320, 240) + StateFrameAndPixel(), {"true", "true", ""}},
      {StateScene() + "  Push 0.0\n  Push 2.0\n  Push -6.0\n" + StateSeal("SetCameraPos") + ShowBool() +
           StateScene() + "  Push 30.0\n" + StateSeal("SetCameraYaw") + ShowBool() + StateViewport(160, 120) +
           StateFrameAndPixel() + "  NewString \"sealstate.bmp\"\n" + StateInt(0) + StateInt(0) + StateInt(320) +
           StateInt(240) + "  CallHll SystemService SaveScreenBitmap 0\n" + ShowBool(),
       {"true", "true", "true", "true", "", "true"}},
  };
  const std::vector<std::string> pixels = StateRun(game, declarations, steps);
  // Without instance views the scene draws no model: the layer's place
  // shows the same before and after the camera moved.
  ASSERT_EQ(pixels.size(), 2u);
  EXPECT_EQ(pixels[0], pixels[1]);
  // TAZRE_KEEP_SCREENSHOT names a folder that keeps the screen's picture.
  if (const char* keep = std::getenv("TAZRE_KEEP_SCREENSHOT")) {
    std::error_code error;
    std::filesystem::copy_file(game.Folder().At("sealstate.bmp"), std::filesystem::path(keep) / "sealstate.bmp",
                               std::filesystem::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << error.message();
  }
}

// ---- a model under a moving camera, a smaller viewport, suspend and resume ----

// What a probe of the screen should show: the model, or the part under the
// 3D layer.
enum class EStateProbe { kModel, kUnder };
struct SStateProbe {
  std::string what;
  sealviewrun::SPixel at;
  EStateProbe expect;
};

std::string StateFloat(float value) { return "  Push " + std::to_string(value) + "\n"; }
std::string StateCamera(const math3d::S3D& at) {
  return StateScene() + StateFloat(at.x) + StateFloat(at.y) + StateFloat(at.z) + StateSeal("SetCameraPos") +
         ShowBool();
}

// The game's files: a square 2 m wide facing the camera, without bones, as
// "stat\box" in the 3D archive, and "under", a picture of the whole screen
// in one colour.
void StateModelGame(const CConsoleGame& game, const sealviewrun::Rgb& under) {
  polwriter::SPolFile box;
  box.materials.push_back({"paint", 0, {}, {}, {}, {}});
  box.slots.push_back({0, sealviewrun::Square("square", 0, 0.0f, 0.0f, 1.0f)});
  afawriter::CAFAWriter archive(3);
  archive.Add("stat\\box\\box.pol.zlb", zlbwriter::Pack(sealviewrun::PolBytes(box)));
  ASSERT_TRUE(archive.WriteFile(game.Folder().HostPath() + "/3D.afa"));
  afawriter::CAFAWriter cgs(3);
  cgs.Add("under",
          imagewriters::WriteQNT(sealviewrun::FlatPicture(sealviewrun::kScreenWidth, sealviewrun::kScreenHeight, under),
                                 true, true));
  ASSERT_TRUE(cgs.WriteFile(game.Folder().At("codeCG.afa")));
}

// A parts (101) showing "under" at z 10 and a 3D layer (102) over it at z
// 100, whose plug-in is scene 0.
SStep StateLayerOverPicture() {
  return {StateInt(101) + "  NewString \"under\"\n" + StateInt(1) + "  CallHll PartsEngine SetPartsCG 0\n" +
              ShowBool() + StateInt(101) + StateInt(10) + "  CallHll PartsEngine SetPartsZ 0\n" + StateInt(102) +
              StateInt(1) + "  CallHll PartsEngine CreateParts3DLayer 0\n" + ShowBool() + StateInt(102) +
              StateInt(100) + "  CallHll PartsEngine SetPartsZ 0\n",
          {"true", "true"}};
}

// Scene 0 makes instance 0, of kind 1, and loads "stat\box" into it; frames
// until it is loaded.
std::string StateLoadBox(const std::string& label) {
  return StateScene() + StateSeal("CreateInstance") + ShowInt() + StateScene() + StateInt(0) + StateInt(1) +
         StateSeal("SetInstanceKind") + ShowBool() + StateScene() + StateInt(0) + "  NewString \"stat\\\\box\"\n" +
         StateSeal("LoadInstance") + ShowBool() + sealviewrun::FramesWhileBusy(label, 2) + ShowBool();
}

TEST(SealEngineStateRun, AModelsPixelsFollowTheCameraTheViewportAndSuspendResume) {
  TAZRE_REQUIRE_GL();
  using namespace sealviewrun;
  CConsoleGame game("sealstatemodel");
  const Rgb under{128, 128, 128};
  StateModelGame(game, under);
  if (HasFatalFailure())
    return;

  // The camera 10 m before the model, then 3 m to the right of that; then
  // back, with the viewport the top left quarter of the screen.
  SView start;
  SView moved = start;
  moved.camera.x = 3.0f;
  SView quarter = start;
  quarter.viewportWidth = kScreenWidth / 2;
  quarter.viewportHeight = kScreenHeight / 2;
  const math3d::S3D centre{0.0f, 0.0f, 0.0f}, corner{0.8f, 0.8f, 0.0f}, lower{0.8f, -0.8f, 0.0f};
  const SPixel screenCentre{kScreenWidth / 2, kScreenHeight / 2};
  const SPixel nowhere{40, 680};

  // Globals: 0 the screen, 1 the bins, 2 a frame counter, 3 the sum of the
  // bins, 4 a bin index.
  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + builtinlibsource::SealEngineLibrary() +
      builtinlibsource::MarmotModelEngineLibrary() + builtinlibsource::SystemServiceCaptureLibrary() +
      "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n"
      "global array<int> pixels\nglobal array<int> bins\nglobal int frames\nglobal int sum\nglobal int bin\n";

  std::vector<SStateProbe> probes;
  std::vector<std::string> shots;
  // A capture of the screen, its thumbnail kept as `name`, and the probes'
  // pixels shown.
  auto capture = [&](const std::string& name, const std::vector<SStateProbe>& looks) {
    SStep step{PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n" + ShowBool(), {"true"}};
    for (const SStateProbe& probe : looks) {
      step.code += ShowPixel(0, probe.at);
      step.shown.push_back("");
      probes.push_back(probe);
    }
    step.code += "  NewString \"" + name + ".qnt\"\n" + StateInt(kScreenWidth) +
                 "  CallHll PartsEngine SaveScreenThumbnail 0\n" + ShowBool();
    step.shown.push_back("true");
    shots.push_back(name);
    return step;
  };
  const std::string sumOfBins = RefGlobal(3) + "  Push 0\n  Assign 1\n  Pop\n" + RefGlobal(4) +
                                "  Push 0\n  Assign 1\n  Pop\nSumBins:\n" + RefGlobal(3) + PushGlobal(1) +
                                PushGlobal(4) + "  Ref 1\n  IntPlusAssign\n  Pop\n" + RefGlobal(4) +
                                "  VariableInc\n" + PushGlobal(4) + "  Push 256\n  IntLess\n  JumpIfNotZero SumBins\n" +
                                PushGlobal(3) + ShowInt();

  const std::vector<SStep> steps = {
      StateLayerOverPicture(),
      // Draw mode 2: at 1 the 3D shaders draw nothing.
      {StateCamera(start.camera) + StateScene() + StateFloat(float(kScreenWidth)) + StateFloat(float(kScreenHeight)) +
           StateFloat(start.near) + StateFloat(start.far) + StateFloat(start.fieldOfView) + StateSeal("SetProjection") +
           ShowBool() + StateScene() + StateInt(2) + StateSeal("SetDrawMode") + ShowBool(),
       {"true", "true", "true"}},
      {StateLoadBox("BoxLoads"), {"0", "true", "true", "false"}},
      capture("state_start", {{"the model's centre", Project(start, centre), EStateProbe::kModel},
                              {"near the model's corner", Project(start, corner), EStateProbe::kModel},
                              {"3 m left of the model", Project(start, {-3.0f, 0.0f, 0.0f}), EStateProbe::kUnder},
                              {"far from the model", nowhere, EStateProbe::kUnder}}),
      {StateCamera(moved.camera) + Frame() + Frame(), {"true"}},
      capture("state_camera", {{"the model's centre, moved left", Project(moved, centre), EStateProbe::kModel},
                               {"near its lower corner", Project(moved, lower), EStateProbe::kModel},
                               {"the screen's centre, where it was", screenCentre, EStateProbe::kUnder}}),
      {StateCamera(start.camera) + StateViewport(quarter.viewportWidth, quarter.viewportHeight) + Frame() + Frame(),
       {"true", "true"}},
      capture("state_viewport",
              {{"the model's centre in the viewport", Project(quarter, centre), EStateProbe::kModel},
               {"near its corner in the viewport", Project(quarter, corner), EStateProbe::kModel},
               {"where its corner was on the whole screen", Project(start, corner), EStateProbe::kUnder},
               {"the screen's centre, outside the viewport", screenCentre, EStateProbe::kUnder},
               {"the model's centre mirrored downwards",
                {Project(quarter, centre).x, kScreenHeight - 1 - Project(quarter, centre).y},
                EStateProbe::kUnder}}),
      {StateScene() + StateSeal("SuspendScene") + ShowBool() + StateScene() + StateSeal("IsSceneSuspended") +
           ShowBool() + Frame() + Frame(),
       {"true", "true"}},
      capture("state_suspended",
              {{"the model's centre while suspended", Project(quarter, centre), EStateProbe::kUnder}}),
      {StateScene() + StateSeal("ResumeScene") + ShowBool() + StateScene() + StateSeal("IsSceneSuspended") +
           ShowBool() + FramesWhileBusy("ViewsRebuild", 2) + ShowBool(),
       {"true", "false", "false"}},
      capture("state_resumed", {{"the model's centre after resuming", Project(quarter, centre), EStateProbe::kModel},
                                {"the screen's centre after resuming", screenCentre, EStateProbe::kUnder}}),
      // The histogram of the viewport's frame with the model in it: three
      // counts a pixel, not all of them 0.
      {StateScene() + PushGlobal(1) + StateSeal("GetFrameHistogram") + ShowBool() + PushGlobal(1) + "  ArrayNumof\n" +
           ShowInt() + sumOfBins + StateElement(1, 0),
       {"true", "256", std::to_string(3 * quarter.viewportWidth * quarter.viewportHeight), ""}},
  };
  std::vector<int32_t> seen;
  for (const std::string& answer : StateRun(game, declarations, steps))
    seen.push_back(std::stoi(answer));
  for (const std::string& name : shots)
    KeepScreenshot(game.Folder().Get(name + ".qnt"), name);
  ASSERT_EQ(seen.size(), probes.size() + 1);

  // The model's colour is that of its centre in the first picture; every
  // probe of the model shows it, every other probe the part under the layer.
  const Rgb model = Channels(seen[0]);
  EXPECT_GT(Distance(model, under), 30) << Text(model);
  for (size_t i = 0; i < probes.size(); ++i) {
    const Rgb got = Channels(seen[i]);
    const Rgb& want = probes[i].expect == EStateProbe::kModel ? model : under;
    EXPECT_LE(Distance(got, want), 6) << probes[i].what << " at " << probes[i].at.x << "," << probes[i].at.y
                                      << ": " << Text(got) << ", not " << Text(want);
  }
  const int32_t zeros = seen.back();
  EXPECT_LT(zeros, 3 * quarter.viewportWidth * quarter.viewportHeight - 1000) << "the model adds no colour";
}

// ---- draw mode 1, saved and loaded, then 2 ----

TEST(SealEngineStateRun, AModelInDrawModeOneShowsNothingWithoutAMessageAlsoAfterALoadAndModeTwoShowsIt) {
  TAZRE_REQUIRE_GL();
  using namespace sealviewrun;
  CConsoleGame game("sealstatemode");
  const Rgb under{128, 128, 128};
  StateModelGame(game, under);
  if (HasFatalFailure())
    return;

  const SView view;
  const SPixel centre = Project(view, {0.0f, 0.0f, 0.0f});
  const SPixel corner = Project(view, {0.8f, 0.8f, 0.0f});
  const SPixel away{40, 680};
  // Frames while scene 1 (the loaded layer's) is busy.
  const auto framesWhileBusy = [](const std::string& label) { return FramesWhileBusy(label, 2, 1500, 1) + ShowBool(); };
  // The screen, and its pixels at the model's centre and corner and away
  // from it.
  const std::string capture = PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n" + ShowBool() +
                              ShowPixel(0, centre) + ShowPixel(0, corner) + ShowPixel(0, away);
  const std::vector<std::string> captured = {"true", "", "", ""};

  // Globals: 0 the screen, 1 the saved parts data, 2 a frame counter.
  const std::string declarations = builtinlibsource::PartsEngineLibrary() + builtinlibsource::SealEngineLibrary() +
                                   builtinlibsource::MarmotModelEngineLibrary() +
                                   builtinlibsource::SystemServiceCaptureLibrary() +
                                   "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n"
                                   "global array<int> pixels\nglobal array<int> words\nglobal int frames\n";
  const auto drawMode = [](int scene, int mode) {
    return StateInt(scene) + StateInt(mode) + StateSeal("SetDrawMode") + ShowBool() + StateInt(scene) +
           StateSeal("GetDrawMode") + ShowInt();
  };
  const std::vector<SStep> steps = {
      StateLayerOverPicture(),
      {StateCamera(view.camera) + StateScene() + StateFloat(float(kScreenWidth)) + StateFloat(float(kScreenHeight)) +
           StateFloat(view.near) + StateFloat(view.far) + StateFloat(view.fieldOfView) + StateSeal("SetProjection") +
           ShowBool() + drawMode(0, 1),
       {"true", "true", "true", "1"}},
      {StateLoadBox("ModeOneLoads") + Frame() + Frame(), {"0", "true", "true", "false"}},
      {capture, captured},
      // The parts data holds the scene in draw mode 1; loaded back, the
      // layer's plug-in takes the next number.
      {PushGlobal(1) + "  Push 1\n  CallHll PartsEngine SavePartsData 0\n" + ShowBool() + PushGlobal(1) +
           "  CallHll PartsEngine LoadPartsData 0\n" + ShowBool() + framesWhileBusy("Loaded") + StateInt(1) +
           StateSeal("GetDrawMode") + ShowInt() + Frame() + Frame(),
       {"true", "true", "false", "1"}},
      {capture, captured},
      {drawMode(1, 2) + framesWhileBusy("ModeTwo") + Frame() + Frame(), {"true", "2", "false"}},
      {capture, captured},
  };
  // A failed frame would show its message among the answers.
  std::vector<Rgb> seen;
  for (const std::string& answer : StateRun(game, declarations, steps))
    seen.push_back(Channels(std::stoi(answer)));
  ASSERT_EQ(seen.size(), 9u);
  const char* const stages[] = {"mode 1", "mode 1 loaded", "mode 2"};
  const char* const places[] = {"centre", "corner", "away"};
  for (size_t i = 0; i < seen.size(); ++i) {
    const bool model = i >= 6 && i % 3 != 2;
    const std::string what = std::string(stages[i / 3]) + ", the model's " + places[i % 3] + ": " + Text(seen[i]);
    if (model)
      EXPECT_GT(Distance(seen[i], under), 30) << what;
    else
      EXPECT_LE(Distance(seen[i], under), 6) << what;
  }
}

}  // namespace
