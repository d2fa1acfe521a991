// The first 3D pictures end to end: tazrerun in console mode runs a program
// that puts a 3D layer between two 2D parts, and in its scene a static
// model, a skinned model playing a looping motion, a billboard and a line
// list; after some frames it reads the screen back through "SystemService"
// CaptureScreen.  Every file comes from the game's 3D archive as a game lays
// it out: data files packed as name + ".zlb", images as name + ".qnt".  Each object shows where the scene's camera and projection
// put it, the 2D part above covers the 3D picture and the one below shows
// around it.  With TAZRE_SCREENSHOT_DIR set the frame is written there.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/math3d.h"
#include "interfaces/icgsurface.h"
#include "media/codec/decodecg.h"
#include "media/surface/surface.h"
#include "scene3d/common/camera.h"
#include "scene3d/common/projection.h"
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
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;
using ViewRunRgb = sealviewrun::Rgb;

// The screen size in pixels; it also sizes the projection, the PNG buffer, the thumbnail and the
// flat index p.y * kViewRunWidth + p.x used to read the captured pixels array.
constexpr int kViewRunWidth = 1280;
constexpr int kViewRunHeight = 720;
// File units a metre.
constexpr float kViewRunMetre = 1.0f / 0.0254f;

// These helpers emit lines of program text; each adds exactly the stack pushes or the call it
// names, so a step's text is built by concatenating them in argument order.
std::string ViewRunSeal(const std::string& function) { return "  CallHll SealEngine " + function + " 0\n"; }
std::string ViewRunParts(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }
// Pushes 0 and then the instance number, the pair that every per-instance SealEngine call below
// starts with.
std::string ViewRunAt(int instance) { return "  Push 0\n  Push " + std::to_string(instance) + "\n"; }
// std::to_string prints six decimals, so 1.0f becomes "1.000000" and the pushed literal always
// carries a decimal point, unlike ViewRunInt.
std::string ViewRunFloat(float value) { return "  Push " + std::to_string(value) + "\n"; }
std::string ViewRunInt(int value) { return "  Push " + std::to_string(value) + "\n"; }
std::string ViewRunText(const std::string& text) { return "  NewString \"" + text + "\"\n"; }

// A square facing the camera (the xy plane), half a side `half` metres,
// both windings, every vertex weighted to bone 0 when the model has bones.
std::string ViewRunSquareModel(float half, bool withBone) {
  polwriter::SPolFile file;
  file.materials.push_back({"paint", 0, {}, {}, {}, {}});
  polwriter::SObject object;
  object.name = "square";
  object.uv1 = {0, 0};
  // In file units: a half side of 1.0 m gives h = 1 / 0.0254, about 39.37.
  const float h = half * kViewRunMetre;
  // Corners in the order 0 (-h,-h), 1 (h,-h), 2 (-h,h), 3 (h,h); each vertex carries the weight
  // pair {0, 1.0}, which only matters when a bone is added.
  for (const auto& [x, y] : {std::pair{-h, -h}, {h, -h}, {-h, h}, {h, h}})
    object.vertices.push_back({x, y, 0.0f, {{0, 1.0f}}, {}});
  // {0,1,2} and {2,1,3} cover the square, and {2,1,0} and {3,1,2} repeat it with the opposite
  // winding so it shows from either side.
  for (const auto& corners : {std::array{0, 1, 2}, {2, 1, 3}, {2, 1, 0}, {3, 1, 2}}) {
    polwriter::SFace face;
    for (int c = 0; c < 3; ++c)
      face.vertices[c] = corners[size_t(c)];
    object.faces.push_back(face);
  }
  file.slots.push_back({0, object});
  // Only the skinned copy gets the "root" bone, which is the name the motion's track animates.
  if (withBone) {
    polwriter::SBone bone;
    bone.name = "root";
    file.bones.push_back(bone);
  }
  // Returned as a std::string because zlbwriter::Pack takes the raw file text.
  const polwriter::Bytes bytes = polwriter::Write(file);
  return std::string(bytes.begin(), bytes.end());
}

// The root bone bobbing up and down by 0.1 m over 20 frames.
std::string ViewRunBobMotion() {
  motwriter::SMotFile file;
  motwriter::STrack track;
  track.name = "root";
  // Twenty keys with y = 0.1 m * sin(frame * 0.314159), about one full sine period: frame 5 peaks
  // near +0.1 m (about 3.94 units) and frame 15 bottoms near -0.1 m.
  for (int frame = 0; frame < 20; ++frame) {
    motwriter::SKey key;
    key.y = 0.1f * kViewRunMetre * std::sin(static_cast<float>(frame) * 0.314159f);
    track.keys.push_back(key);
  }
  file.tracks.push_back(track);
  const motwriter::Bytes bytes = motwriter::Write(file);
  return std::string(bytes.begin(), bytes.end());
}

// Where the scene's camera and projection (the view's defaults) put a world
// point on the screen.
sealviewrun::SPixel ViewRunProject(const math3d::S3D& point) { return sealviewrun::Project({}, point); }

// One pixel the test reads back and checks, either a world point projected through ViewRunProject
// or a fixed screen position.
struct SViewRunProbe {
  const char* what;
  math3d::S3D world;  // or, with screen set, the pixel itself
  sealviewrun::SPixel screen;
  // Selects screen over world; the unused one is left default-constructed.
  bool useScreen;
};

void SaveViewRunScreenshot(ICGSurface* shot, const std::string& name) {
  // Writes nothing unless the variable is set and non-empty, so normal runs leave no files behind.
  const char* folder = std::getenv("TAZRE_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0')
    return;
  imagewriters::SPicture picture{kViewRunWidth, kViewRunHeight,
                                 imagewriters::Bytes(size_t(kViewRunWidth) * kViewRunHeight * 4)};
  for (int y = 0; y < kViewRunHeight; ++y)
    for (int x = 0; x < kViewRunWidth; ++x) {
      const uint8_t* p = shot->GetPixelAddress(x, y);
      uint8_t* q = picture.At(x, y);
      // Copies the first three channels as stored and forces alpha to 255, so the PNG is opaque
      // whatever the surface's fourth byte holds.
      q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
    }
  const imagewriters::Bytes png = imagewriters::WritePNG(picture, 6, 8);
  std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

TEST(InstanceViewRun, AProgramShowsAModelASkinnedModelABillboardAndLinesBetweenTwo2DParts) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("instanceviews");
  afawriter::CAFAWriter archive(3);
  // The C++ literal holds single backslashes, giving the archive entry stat\box\box.pol.zlb, which
  // is the name the program loads plus the game's file and ".zlb" suffix.
  archive.Add("stat\\box\\box.pol.zlb", zlbwriter::Pack(ViewRunSquareModel(1.0f, false)));
  archive.Add("chara\\bob\\bob.pol.zlb", zlbwriter::Pack(ViewRunSquareModel(1.0f, true)));
  archive.Add("chara\\bob\\swing.mot.zlb", zlbwriter::Pack(ViewRunBobMotion()));
  // The billboard's one frame, fx\glow\glow.png, stored as an image entry.
  const ViewRunRgb magenta{255, 0, 255};
  archive.Add("fx\\glow\\glow.png.qnt", imagewriters::WriteQNT(sealviewrun::FlatPicture(16, 16, magenta), true, true));
  ASSERT_TRUE(archive.WriteFile(game.Folder().HostPath() + "/3D.afa"));
  afawriter::CAFAWriter cgs(3);
  const ViewRunRgb grey{128, 128, 128}, cyan{0, 255, 255};
  // "under" fills the whole screen with grey, so any pixel the 3D layer leaves uncovered reads
  // grey; "over" is a 24-pixel cyan square.
  cgs.Add("under", imagewriters::WriteQNT(sealviewrun::FlatPicture(kViewRunWidth, kViewRunHeight, grey), true, true));
  cgs.Add("over", imagewriters::WriteQNT(sealviewrun::FlatPicture(24, 24, cyan), true, true));
  ASSERT_TRUE(cgs.WriteFile(game.Folder().At("codeCG.afa")));

  const math3d::S3D model{-4.0f, 0.0f, 0.0f}, skinned{-1.2f, 0.0f, 0.0f}, glow{1.5f, 0.0f, 0.0f};
  // The billboard's half side in metres along the camera's right and up.
  constexpr float kGlowHalf = 0.6f;
  const math3d::S3D lineFrom{3.5f, -1.5f, 0.0f}, lineTo{5.5f, 1.5f, 0.0f};
  // Used twice: to centre the cyan part over the static model and as a probe read straight from
  // the screen.
  const sealviewrun::SPixel modelAt = ViewRunProject(model);

  // Instance 0 the model, 1 the skinned model, 2 the billboard, 3 the lines.
  auto load = [](int instance, int kind, const std::string& name, const math3d::S3D& at) {
    // Every call is followed by ShowBool, so a load with a name shows three values and one without
    // shows two; the step expectations below count on this.
    std::string text = ViewRunAt(instance) + ViewRunInt(kind) + ViewRunSeal("SetInstanceKind") + ShowBool();
    if (!name.empty())
      text += ViewRunAt(instance) + ViewRunText(name) + ViewRunSeal("LoadInstance") + ShowBool();
    return text + ViewRunAt(instance) + ViewRunFloat(at.x) + ViewRunFloat(at.y) + ViewRunFloat(at.z) +
           ViewRunSeal("SetPos") + ShowBool();
  };
  // Twenty frames of wait and engine updates; they show nothing, so they add no expected values.
  std::string frames;
  for (int frame = 0; frame < 20; ++frame)
    frames += "  Push 16\n  CallHll system Wait 0\n  CallHll MarmotModelEngine Update 0\n  Pop\n"
              "  Push 16\n  Push 16\n  Push 1\n  Push 1.0\n  Push 1.0\n" +
              ViewRunParts("UpdateFrame") + "  CallHll ChipmunkSpriteEngine FrameStep 0\n  Pop\n";

  // The probe order sets both the reading order and the indexes got[0] to got[6] checked below.
  const std::vector<SViewRunProbe> probes = {
      {"the static model beside the part above", {model.x + 0.7f, model.y - 0.7f, 0.0f}, {}, false},
      {"the part above the static model", {}, modelAt, true},
      {"the skinned model", skinned, {}, false},
      {"the billboard's centre", glow, {}, false},
      {"the billboard near a corner", {glow.x + 0.5f, glow.y + 0.5f, glow.z}, {}, false},
      {"just outside the billboard", {glow.x + 0.75f, glow.y, glow.z}, {}, false},
      {"the part below, far from everything", {}, {40, 680}, true},
  };
  // Corner 0 is (-0.6,-0.6), 1 is (0.6,-0.6), 2 is (-0.6,0.6) and 3 is (0.6,0.6), the same order
  // as the square's vertices, each a SetCornerPos on instance 2 that shows one value.
  std::string corners;
  for (int corner = 0; corner < 4; ++corner)
    corners += ViewRunAt(2) + ViewRunInt(corner) + ViewRunFloat(corner % 2 == 0 ? -kGlowHalf : kGlowHalf) +
               ViewRunFloat(corner < 2 ? -kGlowHalf : kGlowHalf) + ViewRunFloat(0.0f) + ViewRunSeal("SetCornerPos") +
               ShowBool();
  std::string reads;
  std::vector<std::string> readsShown;
  for (const SViewRunProbe& probe : probes) {
    const sealviewrun::SPixel p = probe.useScreen ? probe.screen : ViewRunProject(probe.world);
    // Reads pixels[p.y * 1280 + p.x]; the fixed probe (40,680), for example, reads index 680 *
    // 1280 + 40 = 870440.
    reads += PushGlobal(0) + ViewRunInt(p.y * kViewRunWidth + p.x) + "  Ref 1\n" + ShowInt();
    // An empty expectation marks this shown value as a pixel to decode later rather than text to
    // compare.
    readsShown.push_back("");
  }

  // The global pixels array is what CaptureScreen fills and the reads index into.
  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + builtinlibsource::SealEngineLibrary() +
      builtinlibsource::MarmotModelEngineLibrary() + builtinlibsource::SystemServiceCaptureLibrary() +
      "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" + "global array<int> pixels\n";
  // Each step pairs its program text with the values its Show calls must print, in order; calls
  // whose results are not shown, such as SetPartsZ and SetPartsPos, add nothing.
  const std::vector<SStep> steps = {
      {ViewRunInt(101) + ViewRunText("under") + ViewRunInt(1) + ViewRunParts("SetPartsCG") + ShowBool() +
           ViewRunInt(101) + ViewRunInt(10) + ViewRunParts("SetPartsZ") + ViewRunInt(102) + ViewRunInt(1) +
           ViewRunParts("CreateParts3DLayer") + ShowBool() + ViewRunInt(102) + ViewRunInt(100) +
           ViewRunParts("SetPartsZ") + ViewRunInt(103) + ViewRunText("over") + ViewRunInt(1) +
           ViewRunParts("SetPartsCG") + ShowBool() + ViewRunInt(103) + ViewRunInt(200) + ViewRunParts("SetPartsZ") +
           ViewRunInt(103) + "  Push " + std::to_string(modelAt.x - 12) + ".0\n  Push " +
           std::to_string(modelAt.y - 12) + ".0\n" + ViewRunParts("SetPartsPos"),
       {"true", "true", "true"}},
      {"  Push 0\n" + ViewRunFloat(0.0f) + ViewRunFloat(0.0f) + ViewRunFloat(-10.0f) + ViewRunSeal("SetCameraPos") +
           ShowBool() + "  Push 0\n" + ViewRunFloat(kViewRunWidth) + ViewRunFloat(kViewRunHeight) +
           ViewRunFloat(1.0f) + ViewRunFloat(100.0f) + ViewRunFloat(60.0f) + ViewRunSeal("SetProjection") +
           ShowBool() + "  Push 0\n  Push 2\n" + ViewRunSeal("SetDrawMode") + ShowBool(),
       {"true", "true", "true"}},
      {"  Push 0\n" + ViewRunSeal("CreateInstance") + "  Pop\n  Push 0\n" + ViewRunSeal("CreateInstance") +
           "  Pop\n  Push 0\n" + ViewRunSeal("CreateInstance") + "  Pop\n  Push 0\n" +
           ViewRunSeal("CreateInstance") + ShowInt(),
       {"3"}},
      {load(0, 1, "stat\\\\box", model), {"true", "true", "true"}},
      {load(1, 2, "chara\\\\bob", skinned), {"true", "true", "true"}},
      {load(2, 3, "fx\\\\glow", glow) + corners, {"true", "true", "true", "true", "true", "true", "true"}},
      {load(3, 9, "", {0, 0, 0}) + ViewRunAt(3) + ViewRunFloat(lineFrom.x) + ViewRunFloat(lineFrom.y) +
           ViewRunFloat(lineFrom.z) + "  Push -256\n" + ViewRunFloat(lineTo.x) + ViewRunFloat(lineTo.y) +
           ViewRunFloat(lineTo.z) + "  Push -256\n" + ViewRunSeal("AddDebugLine") + ShowBool(),
       {"true", "true", "true"}},
      {frames + ViewRunAt(1) + ViewRunText("swing") + ViewRunSeal("LoadMotion") + ShowBool() + frames +
           ViewRunAt(1) + ViewRunFloat(0.0f) + ViewRunFloat(19.0f) + ViewRunSeal("SetMotionFrameRange") +
           "  Pop\n" + ViewRunAt(1) + ViewRunFloat(0.0f) + ViewRunFloat(19.0f) + ViewRunSeal("SetMotionLoopRange") +
           "  Pop\n" + ViewRunAt(1) + "  Push 2\n" + ViewRunSeal("SetMotionState") + ShowBool() + frames,
       {"true", "true"}},
      {PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n" + ShowBool(), {"true"}},
      {reads, readsShown},
      {ViewRunText("shot.qnt") + ViewRunInt(kViewRunWidth) + ViewRunParts("SaveScreenThumbnail") + ShowBool(),
       {"true"}},
  };
  // The doubled backslashes in the load names become single ones once the program's own string
  // literals are read.
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> expected = ShownBy(steps);
  ASSERT_EQ(run.shown.size(), expected.size()) << run.output;
  std::vector<ViewRunRgb> got;
  // Non-empty expectations are compared as text; the others are parsed as packed pixels and
  // appended to got in probe order.
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].empty())
      got.push_back(sealviewrun::Channels(std::stoi(run.shown[i])));
    else
      EXPECT_EQ(run.shown[i], expected[i]) << i << "\n" << run.output;
  }
  ASSERT_EQ(got.size(), probes.size());
  auto seen = [&](size_t i) {
    return std::string(probes[i].what) + ": " + std::to_string(got[i][0]) + "," + std::to_string(got[i][1]) + "," +
           std::to_string(got[i][2]);
  };
  // A distance above 30 from grey only says something covered the background, without fixing the
  // model's colour; the other checks need a near-exact match within 6.
  EXPECT_GT(sealviewrun::Distance(got[0], grey), 30) << seen(0);
  EXPECT_LE(sealviewrun::Distance(got[1], cyan), 6) << seen(1);
  EXPECT_GT(sealviewrun::Distance(got[2], grey), 30) << seen(2);
  EXPECT_LE(sealviewrun::Distance(got[3], magenta), 6) << seen(3);
  EXPECT_LE(sealviewrun::Distance(got[4], magenta), 6) << seen(4);
  // This point is 0.75 m right of the billboard's centre, past its 0.6 m half side, and left of
  // where the line starts at x 3.5, so only the grey background should show.
  EXPECT_LE(sealviewrun::Distance(got[5], grey), 6) << seen(5);
  EXPECT_LE(sealviewrun::Distance(got[6], grey), 6) << seen(6);

  surfacefactory::CSurfaceFactory factory;
  decodecg::CDecodeCG decoder{common::CInterfacePtr<ISurfaceFactory>(&factory)};
  const std::vector<uint8_t> file = game.Folder().Get("shot.qnt");
  ASSERT_FALSE(file.empty()) << run.output;
  // AdoptRef takes over the reference Decode returns instead of adding another one.
  common::CInterfacePtr<ICGSurface> shot(decoder.Decode(file.data(), int32_t(file.size())), common::AdoptRef);
  ASSERT_TRUE(shot);
  SaveViewRunScreenshot(shot.Get(), "instanceview_run");
  // The line: yellow pixels near its middle.
  const sealviewrun::SPixel middle =
      ViewRunProject({(lineFrom.x + lineTo.x) / 2, (lineFrom.y + lineTo.y) / 2, (lineFrom.z + lineTo.z) / 2});
  // Counts pixels in the 7 by 7 window around the projected middle of the line that have red and
  // green above 200 and blue below 80; a single hit passes.
  int yellow = 0;
  for (int y = middle.y - 3; y <= middle.y + 3; ++y)
    for (int x = middle.x - 3; x <= middle.x + 3; ++x) {
      const uint8_t* p = shot->GetPixelAddress(x, y);
      yellow += p[0] > 200 && p[1] > 200 && p[2] < 80;
    }
  EXPECT_GT(yellow, 0) << middle.x << "," << middle.y;
}

}  // namespace
