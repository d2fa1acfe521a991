// What the end-to-end programs that draw into a 3D layer share: flat
// squares for their models, the assembler text of a frame and of pixel reads
// from a captured screen, where the scene's camera, projection and viewport
// put a world point on the screen, colours of captured pixels, and a PNG of
// a saved screen thumbnail for a person to look at.
//
// The screen is 1280 x 720; a captured pixel is an int whose bytes are red,
// green, blue and alpha from the lowest up.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/math3d.h"
#include "interfaces/icgsurface.h"
#include "media/codec/decodecg.h"
#include "media/surface/surface.h"
#include "scene3d/common/camera.h"
#include "scene3d/common/projection.h"
#include "tests/support/gamefolder.h"
#include "tests/support/imagewriters.h"
#include "tests/support/polwriter.h"

namespace sealviewrun {

using Rgb = std::array<int, 3>;

inline constexpr int kScreenWidth = 1280;
inline constexpr int kScreenHeight = 720;
// File units a metre (the readers scale by 0.0254).
inline constexpr float kMetre = 1.0f / 0.0254f;

// A square in the xy plane (facing a camera that looks along +z), centred
// on (x, y) metres with half a side `half` metres, both windings, every
// vertex weighted to `bone`.
inline polwriter::SObject Square(const std::string& name, int32_t material, float x, float y, float half,
                                 int32_t bone = 0) {
  polwriter::SObject object;
  object.name = name;
  object.material = material;
  object.uv1 = {0, 0};
  for (const auto& [dx, dy] : {std::pair{-half, -half}, {half, -half}, {-half, half}, {half, half}})
    object.vertices.push_back({(x + dx) * kMetre, (y + dy) * kMetre, 0.0f, {{bone, 1.0f}}, {}});
  for (const auto& corners : {std::array{0, 1, 2}, {2, 1, 3}, {2, 1, 0}, {3, 1, 2}}) {
    polwriter::SFace face;
    for (int c = 0; c < 3; ++c)
      face.vertices[c] = corners[size_t(c)];
    object.faces.push_back(face);
  }
  return object;
}

inline std::string PolBytes(const polwriter::SPolFile& file) {
  const polwriter::Bytes bytes = polwriter::Write(file);
  return std::string(bytes.begin(), bytes.end());
}

// A whole-screen picture, or a smaller one, of one colour.
inline imagewriters::SPicture FlatPicture(int width, int height, const Rgb& rgb) {
  imagewriters::SPicture picture{width, height, imagewriters::Bytes(size_t(width) * size_t(height) * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = picture.At(x, y);
      p[0] = uint8_t(rgb[0]), p[1] = uint8_t(rgb[1]), p[2] = uint8_t(rgb[2]), p[3] = 255;
    }
  return picture;
}

// One frame: a 16 ms wait, the model engine's update, the parts' and the
// sprite engine's frame.
inline std::string Frame() {
  return "  Push 16\n  CallHll system Wait 0\n  CallHll MarmotModelEngine Update 0\n  Pop\n"
         "  Push 16\n  Push 16\n  Push 1\n  Push 1.0\n  Push 1.0\n  CallHll PartsEngine UpdateFrame 0\n"
         "  CallHll ChipmunkSpriteEngine FrameStep 0\n  Pop\n";
}

// Frames while scene `scene` is busy (loads or view builds), at most
// `limit` of them in global int `counter`, then two more frames; shows
// whether the scene is still busy.  `label` names the loop's labels.
inline std::string FramesWhileBusy(const std::string& label, int counter, int limit = 1500, int scene = 0) {
  const std::string counterRef = "  PushGlobalPage\n  Push " + std::to_string(counter) + "\n";
  const std::string busy = "  Push " + std::to_string(scene) + "\n  CallHll SealEngine IsSceneBusy 0\n";
  return counterRef + "  Push 0\n  Assign 1\n  Pop\n" + label + ":\n" + busy + "  JumpIfZero " + label + "Done\n" +
         counterRef + "  Ref 1\n  Push " + std::to_string(limit) + "\n  IntGreaterEqual\n  JumpIfNotZero " + label +
         "Done\n" + counterRef + "  VariableInc\n" + Frame() + "  Jump " + label + "\n" + label + "Done:\n" + Frame() +
         Frame() + busy;
}

// The camera, projection and viewport of a scene.
struct SView {
  math3d::S3D camera{0.0f, 0.0f, -10.0f};
  float yaw = 0.0f;
  float near = 1.0f, far = 100.0f, fieldOfView = 60.0f;
  int projectionWidth = kScreenWidth, projectionHeight = kScreenHeight;
  int viewportX = 0, viewportY = 0, viewportWidth = kScreenWidth, viewportHeight = kScreenHeight;
};

struct SPixel {
  int x, y;
};

// Where the view puts a world point on the screen.
inline SPixel Project(const SView& view, const math3d::S3D& point) {
  sealengine::SCameraPose pose;
  pose.position = view.camera;
  pose.yaw = view.yaw;
  sealengine::SProjection projection;
  projection.Set(view.projectionWidth, view.projectionHeight, view.near, view.far, view.fieldOfView);
  math3d::SMatrix viewProjection;
  math3d::MultiplyMatrix(viewProjection, sealengine::MakeViewMatrix(pose), projection.matrix);
  const math3d::SMatrix& m = viewProjection;
  const float x = point.x * m.m[0][0] + point.y * m.m[1][0] + point.z * m.m[2][0] + m.m[3][0];
  const float y = point.x * m.m[0][1] + point.y * m.m[1][1] + point.z * m.m[2][1] + m.m[3][1];
  const float w = point.x * m.m[0][3] + point.y * m.m[1][3] + point.z * m.m[2][3] + m.m[3][3];
  return {view.viewportX + static_cast<int>(std::floor((x / w + 1.0f) * 0.5f * float(view.viewportWidth))),
          view.viewportY + static_cast<int>(std::floor((1.0f - y / w) * 0.5f * float(view.viewportHeight)))};
}

// Shows the captured pixel of global int array `global` at (x, y).
inline std::string ShowPixel(int global, const SPixel& p) {
  return testsupport::consoleprogram::PushGlobal(global) + "  Push " + std::to_string(p.y * kScreenWidth + p.x) +
         "\n  Ref 1\n" + testsupport::consoleprogram::ShowInt();
}

inline Rgb Channels(int32_t word) {
  const uint32_t w = uint32_t(word);
  return {int(w & 0xFF), int((w >> 8) & 0xFF), int((w >> 16) & 0xFF)};
}

inline int Distance(const Rgb& a, const Rgb& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

inline std::string Text(const Rgb& c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// Writes the QNT screen thumbnail as `name`.png into the folder that
// TAZRE_SCREENSHOT_DIR names, when it is set.
inline void KeepScreenshot(const std::vector<uint8_t>& qnt, const std::string& name) {
  const char* folder = std::getenv("TAZRE_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0' || qnt.empty())
    return;
  surfacefactory::CSurfaceFactory factory;
  decodecg::CDecodeCG decoder{common::CInterfacePtr<ISurfaceFactory>(&factory)};
  common::CInterfacePtr<ICGSurface> shot(decoder.Decode(qnt.data(), int32_t(qnt.size())), common::AdoptRef);
  if (!shot)
    return;
  const int width = shot->GetWidth(), height = shot->GetHeight();
  imagewriters::SPicture picture{width, height, imagewriters::Bytes(size_t(width) * size_t(height) * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = shot->GetPixelAddress(x, y);
      uint8_t* q = picture.At(x, y);
      q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
    }
  const imagewriters::Bytes png = imagewriters::WritePNG(picture, 6, 8);
  std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

}  // namespace sealviewrun
