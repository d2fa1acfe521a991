// Parts data with a drawing 3D layer, end to end: tazrerun in console mode
// runs a program that puts a 3D layer over a 2D parts, shows a model in the
// layer's scene, saves the parts data ("PartsEngine" SavePartsData), loads
// it back into a fresh scene (LoadPartsData) and reads the screen through
// "SystemService" CaptureScreen before the save and after the load: the
// model shows both times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scene3d/scene/sealengineviewrun.h"
#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/zlbwriter.h"

namespace {

using namespace testsupport::consoleprogram;

// A CallHll line for a SealEngine function, ending with the 0 operand.
std::string Parts3DSeal(const std::string& function) { return "  CallHll SealEngine " + function + " 0\n"; }
std::string Parts3DParts(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }
std::string Parts3DInt(int value) { return "  Push " + std::to_string(value) + "\n"; }
// std::to_string writes six decimals, so -10.0f becomes "-10.000000".
std::string Parts3DFloat(float value) { return "  Push " + std::to_string(value) + "\n"; }
// The text goes between the quotes as given, with no escaping, so callers write any doubled
// backslash themselves.
std::string Parts3DText(const std::string& text) { return "  NewString \"" + text + "\"\n"; }

// Frames while the scene of the plug-in number is busy, at most 1500 of them
// counted in global int `counter`, then two more; shows whether the scene
// is still busy.
std::string Parts3DFramesWhileBusy(const std::string& label, int scene, int counter) {
  // Pushes the global page and the counter's index: the reference pair that Assign, Ref and
  // VariableInc use.
  const std::string counterRef = "  PushGlobalPage\n  Push " + std::to_string(counter) + "\n";
  // Leaves the scene's busy answer on the stack.
  const std::string busy = Parts3DInt(scene) + Parts3DSeal("IsSceneBusy");
  // Sets the counter to 0, then on each pass leaves the loop if the scene is not busy or the
  // counter has reached 1500; otherwise it adds one and steps a frame. After the label come two
  // more frames, then a final busy check whose answer is shown.
  return counterRef + "  Push 0\n  Assign 1\n  Pop\n" + label + ":\n" + busy + "  JumpIfZero " + label + "Done\n" +
         counterRef + "  Ref 1\n  Push 1500\n  IntGreaterEqual\n  JumpIfNotZero " + label + "Done\n" + counterRef +
         "  VariableInc\n" + sealviewrun::Frame() + "  Jump " + label + "\n" + label + "Done:\n" +
         sealviewrun::Frame() + sealviewrun::Frame() + busy + ShowBool();
}

TEST(PartsData3DRun, AModelInA3DLayerShowsAfterThePartsDataIsSavedAndLoaded) {
  // The run draws and reads back pixels, so it needs a GL context.
  TAZRE_REQUIRE_GL();
  testsupport::CConsoleGame game("partsdata3d");
  afawriter::CAFAWriter archive(3);
  polwriter::SPolFile model;
  model.materials.push_back({"paint", 0, {}, {}, {}, {}});
  model.slots.push_back({0, sealviewrun::Square("square", 0, 0.0f, 0.0f, 1.0f)});
  // The model is a single square packed under stat\box, which is the instance name that
  // LoadInstance is given later.
  archive.Add("stat\\box\\box.pol.zlb", zlbwriter::Pack(sealviewrun::PolBytes(model)));
  ASSERT_TRUE(archive.WriteFile(game.Folder().HostPath() + "/3D.afa"));
  afawriter::CAFAWriter cgs(3);
  const sealviewrun::Rgb grey{128, 128, 128};
  // A grey full-screen CG named "under"; any pixel the model does not cover should read close to
  // grey.
  cgs.Add("under",
          imagewriters::WriteQNT(sealviewrun::FlatPicture(sealviewrun::kScreenWidth, sealviewrun::kScreenHeight, grey),
                                 true, true));
  ASSERT_TRUE(cgs.WriteFile(game.Folder().At("codeCG.afa")));

  // The screen pixel where the world origin projects, which the square covers; "away" is a spot it
  // should leave grey.
  const sealviewrun::SPixel modelAt = sealviewrun::Project({}, {0.0f, 0.0f, 0.0f});
  const sealviewrun::SPixel away{40, 680};
  const std::string reads = sealviewrun::ShowPixel(0, modelAt) + sealviewrun::ShowPixel(0, away);
  // Captures the screen into global 0 and shows whether the capture succeeded.
  const std::string capture = PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n" + ShowBool();

  // The steps address the globals by declaration order: pixels is 0, words is 1 and counter is 2.
  // The save and load use words, and the frame loops use counter.
  const std::string declarations = builtinlibsource::PartsEngineLibrary() + builtinlibsource::SealEngineLibrary() +
                                   builtinlibsource::MarmotModelEngineLibrary() +
                                   builtinlibsource::SystemServiceCaptureLibrary() +
                                   "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" +
                                   "global array<int> pixels\nglobal array<int> words\nglobal int counter\n";
  // Steps in order: the grey parts 101 at Z 10 and the 3D layer 102 above it at Z 100; camera,
  // projection and draw mode for scene 0; instance 0 created and loaded; frames until the scene is
  // idle; capture and two pixel reads. Then a compressed save into words and a load, followed by
  // the same waits and reads on scene 1.
  const std::vector<SStep> steps = {
      {Parts3DInt(101) + Parts3DText("under") + Parts3DInt(1) + Parts3DParts("SetPartsCG") + ShowBool() +
           Parts3DInt(101) + Parts3DInt(10) + Parts3DParts("SetPartsZ") + Parts3DInt(102) + Parts3DInt(1) +
           Parts3DParts("CreateParts3DLayer") + ShowBool() + Parts3DInt(102) + Parts3DInt(100) +
           Parts3DParts("SetPartsZ"),
       {"true", "true"}},
      {"  Push 0\n" + Parts3DFloat(0.0f) + Parts3DFloat(0.0f) + Parts3DFloat(-10.0f) + Parts3DSeal("SetCameraPos") +
           ShowBool() + "  Push 0\n" + Parts3DFloat(sealviewrun::kScreenWidth) +
           Parts3DFloat(sealviewrun::kScreenHeight) + Parts3DFloat(1.0f) + Parts3DFloat(100.0f) + Parts3DFloat(60.0f) +
           Parts3DSeal("SetProjection") + ShowBool() + "  Push 0\n  Push 2\n" + Parts3DSeal("SetDrawMode") + ShowBool(),
       {"true", "true", "true"}},
      {"  Push 0\n" + Parts3DSeal("CreateInstance") + ShowInt() + "  Push 0\n  Push 0\n  Push 1\n" +
           Parts3DSeal("SetInstanceKind") + ShowBool() + "  Push 0\n  Push 0\n" + Parts3DText("stat\\\\box") +
           Parts3DSeal("LoadInstance") + ShowBool(),
       {"0", "true", "true"}},
      {Parts3DFramesWhileBusy("before", 0, 2), {"false"}},
      {capture, {"true"}},
      {reads, {"", ""}},
      {PushGlobal(1) + "  Push 1\n" + Parts3DParts("SavePartsData") + ShowBool(), {"true"}},
      {PushGlobal(1) + Parts3DParts("LoadPartsData") + ShowBool(), {"true"}},
      // The loaded layer's plug-in took the next number while the old one
      // was still held.
      {Parts3DFramesWhileBusy("after", 1, 2), {"false"}},
      {capture, {"true"}},
      {reads, {"", ""}},
  };
  const testsupport::SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> expected = ShownBy(steps);
  ASSERT_EQ(run.shown.size(), expected.size()) << run.output;
  std::vector<sealviewrun::Rgb> got;
  // An empty expected entry marks a pixel value to decode; every other shown line must match
  // exactly.
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].empty())
      got.push_back(sealviewrun::Channels(std::stoi(run.shown[i])));
    else
      EXPECT_EQ(run.shown[i], expected[i]) << i << "\n" << run.output;
  }
  // In order: model before save, away before, model after load, away after.
  ASSERT_EQ(got.size(), 4u);
  // More than 30 from grey means the model drew there; 6 or less means the grey parts below shows
  // through.
  EXPECT_GT(sealviewrun::Distance(got[0], grey), 30) << "the model before the save: " << sealviewrun::Text(got[0]);
  EXPECT_LE(sealviewrun::Distance(got[1], grey), 6) << "the parts below: " << sealviewrun::Text(got[1]);
  EXPECT_GT(sealviewrun::Distance(got[2], grey), 30) << "the model after the load: " << sealviewrun::Text(got[2]);
  // The loaded scene must give exactly the same pixel as before the save.
  EXPECT_EQ(got[2], got[0]) << "the same picture";
  EXPECT_LE(sealviewrun::Distance(got[3], grey), 6) << "the parts below: " << sealviewrun::Text(got[3]);
}

}  // namespace
