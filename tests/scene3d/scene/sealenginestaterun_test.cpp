// "SealEngine" scene state end to end: tazrerun in console mode runs a
// program that makes a 3D layer, switches its scene to drawing, counts the
// colours of its off-screen frame at two viewport sizes, suspends and
// resumes it, sets light parameters and the loading switch, and reads the
// screen back through "SystemService" CaptureScreen before and after moving
// the camera; the answers go through "system" ErrorBox.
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
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> expected = ShownBy(steps);
  ASSERT_EQ(run.shown.size(), expected.size()) << run.output;
  std::vector<std::string> pixels;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].empty())
      pixels.push_back(run.shown[i]);
    else
      EXPECT_EQ(run.shown[i], expected[i]) << i << "\n" << run.output;
  }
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

}  // namespace
