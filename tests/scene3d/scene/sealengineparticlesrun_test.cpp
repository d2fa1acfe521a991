// A particle effect end to end: tazrerun in console mode (debug mode, so
// that a text may give the effect its emitters) runs a program that plays a
// kind-8 instance in a 3D layer over a dark 2D part.  Its one emitter moves
// from left to right over its keys and its billboard particle follows it
// (additive, a white texture).  At two frames the program shows the
// emitter's position through "system" ErrorBox and reads the screen back
// through "SystemService" CaptureScreen: the billboard lights the pixels
// where the emitter stands and leaves the other place dark.  With
// TAZRE_SCREENSHOT_DIR set both frames are written there.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/math3d.h"
#include "interfaces/icgsurface.h"
#include "media/codec/decodecg.h"
#include "media/surface/surface.h"
#include "scene3d/scene/camera.h"
#include "scene3d/scene/projection.h"
#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/debuggame.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/imagewriters.h"
#include "tests/support/sealdefinitionwriter.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;
using ParticlesRunRgb = std::array<int, 3>;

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

imagewriters::SPicture ParticlesRunFlat(int width, int height, ParticlesRunRgb rgb) {
  imagewriters::SPicture picture{width, height, imagewriters::Bytes(size_t(width) * size_t(height) * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = picture.At(x, y);
      p[0] = uint8_t(rgb[0]), p[1] = uint8_t(rgb[1]), p[2] = uint8_t(rgb[2]), p[3] = 255;
    }
  return picture;
}

ParticlesRunRgb ParticlesRunChannels(int32_t word) {
  const uint32_t w = uint32_t(word);
  return {int(w & 0xFF), int((w >> 8) & 0xFF), int((w >> 16) & 0xFF)};
}

int ParticlesRunDistance(const ParticlesRunRgb& a, const ParticlesRunRgb& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

struct SParticlesRunPixel {
  int x, y;
};
// Where the program's camera and projection put a world point.
SParticlesRunPixel ParticlesRunProject(const math3d::S3D& point) {
  sealengine::SCameraPose pose;
  pose.position = {0.0f, 0.0f, -10.0f};
  sealengine::SProjection projection;
  projection.Set(kParticlesRunWidth, kParticlesRunHeight, 1.0f, 100.0f, 60.0f);
  math3d::SMatrix viewProjection;
  math3d::MultiplyMatrix(viewProjection, sealengine::MakeViewMatrix(pose), projection.matrix);
  const math3d::SMatrix& m = viewProjection;
  const float x = point.x * m.m[0][0] + point.y * m.m[1][0] + point.z * m.m[2][0] + m.m[3][0];
  const float y = point.x * m.m[0][1] + point.y * m.m[1][1] + point.z * m.m[2][1] + m.m[3][1];
  const float w = point.x * m.m[0][3] + point.y * m.m[1][3] + point.z * m.m[2][3] + m.m[3][3];
  return {static_cast<int>((x / w + 1.0f) * 0.5f * kParticlesRunWidth),
          static_cast<int>((1.0f - y / w) * 0.5f * kParticlesRunHeight)};
}

void SaveParticlesRunScreenshot(ICGSurface* shot, const std::string& name) {
  const char* folder = std::getenv("TAZRE_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0')
    return;
  imagewriters::SPicture picture{kParticlesRunWidth, kParticlesRunHeight,
                                 imagewriters::Bytes(size_t(kParticlesRunWidth) * kParticlesRunHeight * 4)};
  for (int y = 0; y < kParticlesRunHeight; ++y)
    for (int x = 0; x < kParticlesRunWidth; ++x) {
      const uint8_t* p = shot->GetPixelAddress(x, y);
      uint8_t* q = picture.At(x, y);
      q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
    }
  const imagewriters::Bytes png = imagewriters::WritePNG(picture, 6, 8);
  std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

TEST(SealEngineParticlesRun, AProgramPlaysAnEffectAndItsEmitterMovesBetweenTwoFrames) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("sealparticles");
  afawriter::CAFAWriter archive(3);
  archive.Add("fx\\glow\\glow.png", imagewriters::WritePNG(ParticlesRunFlat(8, 8, {255, 255, 255}), 6, 8));
  ASSERT_TRUE(archive.WriteFile(game.Folder().HostPath() + "/3D.afa"));
  afawriter::CAFAWriter cgs(3);
  const ParticlesRunRgb dark{32, 32, 32};
  cgs.Add("under", imagewriters::WriteQNT(ParticlesRunFlat(kParticlesRunWidth, kParticlesRunHeight, dark), true, true));
  ASSERT_TRUE(cgs.WriteFile(game.Folder().At("codeCG.afa")));

  // One additive billboard of one metre that follows its emitter, which
  // goes from (-3, 0, 0) at frame 0 to (3, 0, 0) at frame 60.
  const std::string effect = sealdefinitionwriter::CDefinitionText()
                                 .Line("エミッタリスト * \"1\"")
                                 .Line("** 個数 = 1")
                                 .Line("** 寿命 = [200, 0]")
                                 .Line("** サイズ = [1]")
                                 .Line("** テクスチャ = \"glow\"")
                                 .Line("** ブレンドタイプ = 1")
                                 .Line("** エミッタ連動タイプ = 1")
                                 .Line("** 位置リスト(int f, int m, float x, float y = 0, float z = 0)")
                                 .Line("{")
                                 .Line("  0, 0, -3, 0, 0")
                                 .Line("  60, 0, 3, 0, 0")
                                 .Line("}")
                                 .Build();
  const math3d::S3D left{-3.0f, 0.0f, 0.0f}, right{3.0f, 0.0f, 0.0f};
  const SParticlesRunPixel leftAt = ParticlesRunProject(left), rightAt = ParticlesRunProject(right);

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
  // At a frame: its emitter's position shown, the screen captured and the
  // pixels at both places shown, and the screen saved as `shot`.
  const auto atFrame = [&](float frame, const std::string& shot) {
    std::string text = ParticlesRunAt(0) + ParticlesRunFloat(frame) + ParticlesRunSeal("SetMotionFrame") +
                       ShowBool() + frames + ParticlesRunAt(0) + "  Push 0\n" + RefGlobal(1) + RefGlobal(2) +
                       RefGlobal(3) + ParticlesRunSeal("GetEmitterPosition") + ShowBool() + PushGlobal(1) +
                       ParticlesRunShowFloat() + PushGlobal(2) + ParticlesRunShowFloat() + PushGlobal(3) +
                       ParticlesRunShowFloat() + PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n" +
                       ShowBool();
    for (const SParticlesRunPixel& p : {leftAt, rightAt})
      text += PushGlobal(0) + ParticlesRunInt(p.y * kParticlesRunWidth + p.x) + "  Ref 1\n" + ShowInt();
    return text + ParticlesRunText(shot) + ParticlesRunInt(kParticlesRunWidth) +
           ParticlesRunParts("SaveScreenThumbnail") + ShowBool();
  };

  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + builtinlibsource::SealEngineLibrary() +
      builtinlibsource::MarmotModelEngineLibrary() + builtinlibsource::SystemServiceCaptureLibrary() +
      "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" +
      "global array<int> pixels\nglobal float x\nglobal float y\nglobal float z\n";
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
      {atFrame(0.0f, "left.qnt"), {"true", "true", "-3.000000", "0.000000", "0.000000", "true", "", "", "true"}},
      {atFrame(60.0f, "right.qnt"), {"true", "true", "3.000000", "0.000000", "0.000000", "true", "", "", "true"}},
  };
  const std::string source = MainProgram(declarations, BodyOf(steps));
  std::string error;
  ASSERT_TRUE(testsupport::WriteDebugInfo(game.Folder(), source, {}, &error)) << error;
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, source);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> expected = ShownBy(steps);
  ASSERT_EQ(run.shown.size(), expected.size()) << run.output;
  std::vector<ParticlesRunRgb> got;  // left and right at frame 0, then at frame 60
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].empty())
      got.push_back(ParticlesRunChannels(std::stoi(run.shown[i])));
    else
      EXPECT_EQ(run.shown[i], expected[i]) << i << "\n" << run.output.substr(0, 4000);
  }
  ASSERT_EQ(got.size(), 4u);
  const auto seen = [&](size_t i) {
    return std::to_string(got[i][0]) + "," + std::to_string(got[i][1]) + "," + std::to_string(got[i][2]);
  };
  EXPECT_GT(ParticlesRunDistance(got[0], dark), 100) << "frame 0, left: " << seen(0);
  EXPECT_LE(ParticlesRunDistance(got[1], dark), 6) << "frame 0, right: " << seen(1);
  EXPECT_LE(ParticlesRunDistance(got[2], dark), 6) << "frame 60, left: " << seen(2);
  EXPECT_GT(ParticlesRunDistance(got[3], dark), 100) << "frame 60, right: " << seen(3);

  surfacefactory::CSurfaceFactory factory;
  decodecg::CDecodeCG decoder{common::CInterfacePtr<ISurfaceFactory>(&factory)};
  for (const char* name : {"left", "right"}) {
    const std::vector<uint8_t> file = game.Folder().Get(std::string(name) + ".qnt");
    ASSERT_FALSE(file.empty()) << name << "\n" << run.output;
    common::CInterfacePtr<ICGSurface> shot(decoder.Decode(file.data(), int32_t(file.size())), common::AdoptRef);
    ASSERT_TRUE(shot) << name;
    SaveParticlesRunScreenshot(shot.Get(), std::string("particles_run_") + name);
  }
}

}  // namespace
