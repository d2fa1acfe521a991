// A particle effect end to end: tazrerun in console mode (debug mode, so
// that a text may give the effect its emitters) runs a program that plays a
// kind-8 instance in a 3D layer.  Its one emitter moves from left to right
// over its keys; at two frames the program shows the emitter's position
// through "system" ErrorBox, and reads back through SystemService
// CaptureScreen that the particle's magenta billboard follows it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/debuggame.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/imagewriters.h"
#include "tests/support/sealdefinitionwriter.h"
#include "tests/scene3d/scene/sealengineviewrun.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;
using ParticlesRunRgb = sealviewrun::Rgb;

constexpr int kParticlesRunWidth = 1280;
constexpr int kParticlesRunHeight = 720;

std::string ParticlesRunSeal(const std::string& function) { return "  CallHll SealEngine " + function + " 0\n"; }
std::string ParticlesRunParts(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }
std::string ParticlesRunAt(int instance) { return "  Push 0\n  Push " + std::to_string(instance) + "\n"; }
std::string ParticlesRunFloat(float value) { return "  Push " + std::to_string(value) + "\n"; }
std::string ParticlesRunInt(int value) { return "  Push " + std::to_string(value) + "\n"; }
std::string ParticlesRunText(const std::string& text) { return "  NewString \"" + text + "\"\n"; }
std::string ParticlesRunShowFloat() { return "  ToString 11\n" + Show(); }

// The bytes as an assembler string literal.
std::string ParticlesRunLiteral(const std::string& bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\' || u < 0x20 || u >= 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

TEST(SealEngineParticlesRun, AProgramPlaysAnEffectAndItsEmitterMovesBetweenTwoFrames) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("sealparticles");
  // The 3D archive the engine opens; the effect's emitters come from text.
  afawriter::CAFAWriter archive(3);
  archive.Add("fx\\glow\\HasMotion", "");
  // The billboard's texture, fx\glow\glow.png, stored as an image entry.
  archive.Add("fx\\glow\\glow.png.qnt",
              imagewriters::WriteQNT(sealviewrun::FlatPicture(16, 16, ParticlesRunRgb{255, 0, 255}), true, true));
  ASSERT_TRUE(archive.WriteFile(game.Folder().HostPath() + "/3D.afa"));
  afawriter::CAFAWriter cgs(3);
  const ParticlesRunRgb dark{32, 32, 32};
  cgs.Add("under", imagewriters::WriteQNT(sealviewrun::FlatPicture(kParticlesRunWidth, kParticlesRunHeight, dark), true, true));
  ASSERT_TRUE(cgs.WriteFile(game.Folder().At("codeCG.afa")));

  // One billboard particle that follows its emitter, which goes from
  // (-3, 0, 0) at frame 0 to (3, 0, 0) at frame 60.
  const std::string effect = sealdefinitionwriter::CDefinitionText()
                                 .Line("エミッタリスト * \"1\"")
                                 .Line("** 個数 = 1")
                                 .Line("** 寿命 = [200, 0]")
                                 .Line("** サイズ = [1]")
                                 .Line("** ブレンドタイプ = 1")
                                 .Line("** テクスチャ = \"glow\"")
                                 .Line("** エミッタ連動タイプ = 1")
                                 .Line("** 位置リスト(int f, int m, float x, float y = 0, float z = 0)")
                                 .Line("{")
                                 .Line("  0, 0, -3, 0, 0")
                                 .Line("  60, 0, 3, 0, 0")
                                 .Line("}")
                                 .Build();

  std::string frames;
  for (int frame = 0; frame < 8; ++frame)
    frames += "  Push 16\n  CallHll system Wait 0\n  CallHll MarmotModelEngine Update 0\n  Pop\n"
              "  Push 16\n  Push 16\n  Push 1\n  Push 1.0\n  Push 1.0\n" +
              ParticlesRunParts("UpdateFrame") + "  CallHll ChipmunkSpriteEngine FrameStep 0\n  Pop\n";
  // Frames while the instance loads.
  const auto whileLoading = [&](const std::string& label) {
    return label + ":\n" + ParticlesRunAt(0) + ParticlesRunSeal("IsInstanceLoading") + "  JumpIfZero " + label +
           "Done\n" + frames + "  Jump " + label + "\n" + label + "Done:\n";
  };
  // At a frame: its emitter's position shown.
  const auto atFrame = [&](float frame) {
    std::string text = ParticlesRunAt(0) + ParticlesRunFloat(frame) + ParticlesRunSeal("SetMotionFrame") +
                       ShowBool() + frames + ParticlesRunAt(0) + "  Push 0\n" + RefGlobal(1) + RefGlobal(2) +
                       RefGlobal(3) + ParticlesRunSeal("GetEmitterPosition") + ShowBool() + PushGlobal(1) +
                       ParticlesRunShowFloat() + PushGlobal(2) + ParticlesRunShowFloat() + PushGlobal(3) +
                       ParticlesRunShowFloat();
    return text;
  };

  // The screen captured at a frame: the pixel at the emitter's place and at
  // its place at the other frame shown, the thumbnail kept as `name`.
  const sealviewrun::SView view;  // the camera and projection set below
  const math3d::S3D left{-3.0f, 0.0f, 0.0f}, right{3.0f, 0.0f, 0.0f};
  std::vector<std::string> shots;
  const auto capture = [&](const std::string& name, const math3d::S3D& lit, const math3d::S3D& unlit) {
    shots.push_back(name);
    return PushGlobal(4) + "  CallHll SystemService CaptureScreen 0\n" + ShowBool() +
           sealviewrun::ShowPixel(4, sealviewrun::Project(view, lit)) +
           sealviewrun::ShowPixel(4, sealviewrun::Project(view, unlit)) + "  NewString \"" + name + ".qnt\"\n" +
           ParticlesRunInt(kParticlesRunWidth) + ParticlesRunParts("SaveScreenThumbnail") + ShowBool();
  };

  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + builtinlibsource::SealEngineLibrary() +
      builtinlibsource::MarmotModelEngineLibrary() + builtinlibsource::SystemServiceCaptureLibrary() +
      "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" +
      "global int unused\nglobal float x\nglobal float y\nglobal float z\nglobal array<int> pixels\n";
  const std::vector<SStep> steps = {
      {ParticlesRunInt(101) + ParticlesRunText("under") + ParticlesRunInt(1) + ParticlesRunParts("SetPartsCG") +
           ShowBool() + ParticlesRunInt(101) + ParticlesRunInt(10) + ParticlesRunParts("SetPartsZ") +
           ParticlesRunInt(102) + ParticlesRunInt(1) + ParticlesRunParts("CreateParts3DLayer") + ShowBool() +
           ParticlesRunInt(102) + ParticlesRunInt(100) + ParticlesRunParts("SetPartsZ"),
       {"true", "true"}},
      {"  Push 0\n" + ParticlesRunFloat(0.0f) + ParticlesRunFloat(0.0f) + ParticlesRunFloat(-10.0f) +
           ParticlesRunSeal("SetCameraPos") + ShowBool() + "  Push 0\n" + ParticlesRunFloat(kParticlesRunWidth) +
           ParticlesRunFloat(kParticlesRunHeight) + ParticlesRunFloat(1.0f) + ParticlesRunFloat(100.0f) +
           ParticlesRunFloat(60.0f) + ParticlesRunSeal("SetProjection") + ShowBool() + "  Push 0\n  Push 2\n" +
           ParticlesRunSeal("SetDrawMode") + ShowBool(),
       {"true", "true", "true"}},
      {"  Push 0\n" + ParticlesRunSeal("CreateInstance") + ShowInt() + ParticlesRunAt(0) + "  Push 8\n" +
           ParticlesRunSeal("SetInstanceKind") + ShowBool() + ParticlesRunAt(0) + ParticlesRunText("fx\\\\glow") +
           ParticlesRunSeal("LoadInstance") + ShowBool() + whileLoading("EffectLoads") + ParticlesRunAt(0) + "  NewString " +
           ParticlesRunLiteral(effect) + "\n" + ParticlesRunSeal("ReloadParticleEffectText") + ShowBool() +
           whileLoading("TextLoads"),
       {"0", "true", "true", "true"}},
      {atFrame(0.0f) + capture("particles_frame0", left, right),
       {"true", "true", "-3.000000", "0.000000", "0.000000", "true", "", "", "true"}},
      {atFrame(60.0f) + capture("particles_frame60", right, left),
       {"true", "true", "3.000000", "0.000000", "0.000000", "true", "", "", "true"}},
  };
  const std::string source = MainProgram(declarations, BodyOf(steps));
  std::string error;
  ASSERT_TRUE(testsupport::WriteDebugInfo(game.Folder(), source, {}, &error)) << error;
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, source);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> expected = ShownBy(steps);
  ASSERT_EQ(run.shown.size(), expected.size()) << run.output;
  std::vector<sealviewrun::Rgb> pixels;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].empty())
      pixels.push_back(sealviewrun::Channels(std::stoi(run.shown[i])));
    else
      EXPECT_EQ(run.shown[i], expected[i]) << i << "\n" << run.output.substr(0, 4000);
  }
  for (const std::string& name : shots)
    sealviewrun::KeepScreenshot(game.Folder().Get(name + ".qnt"), name);

  // At each frame the additive magenta billboard lights the emitter's place
  // (red and blue up, green as the part under it) and leaves the other
  // place as the part under the layer.
  ASSERT_EQ(pixels.size(), 4u);
  const char* const what[] = {"frame 0 at (-3, 0, 0)", "frame 0 at (3, 0, 0)", "frame 60 at (3, 0, 0)",
                              "frame 60 at (-3, 0, 0)"};
  for (size_t i = 0; i < pixels.size(); ++i) {
    const sealviewrun::Rgb& got = pixels[i];
    if (i % 2 == 0) {
      EXPECT_GT(got[0], dark[0] + 60) << what[i] << ": " << sealviewrun::Text(got);
      EXPECT_GT(got[2], dark[2] + 60) << what[i] << ": " << sealviewrun::Text(got);
      EXPECT_LE(std::abs(got[1] - dark[1]), 6) << what[i] << ": " << sealviewrun::Text(got);
    } else {
      EXPECT_LE(sealviewrun::Distance(got, dark), 6) << what[i] << ": " << sealviewrun::Text(got);
    }
  }
}

}  // namespace
