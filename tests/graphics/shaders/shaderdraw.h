// Drawing through the shader system in tests: model quads and cubes of the
// 88-byte model vertex, full-screen filter quads, pixel checks and, when
// TAZRE_SCREENSHOT_DIR names a folder, screenshots written there as PNG.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "interfaces/iindexbuffer.h"
#include "interfaces/irendertexture.h"
#include "interfaces/itexture.h"
#include "interfaces/ivertexbuffer.h"
#include "tests/graphics/enginefixture.h"
#include "tests/support/fake3dparams.h"
#include "tests/support/imagewriters.h"
#include "tests/support/testsurface.h"

namespace graphtest {

// Helpers for tests that draw through the engine and check the pixels they get back. SModelVertex
// and STransformedVertex are the vertex layouts that kModelCodes and kFilterCodes describe to
// CreateStatic. Quad, Cube and PixelQuad build triangle lists in those layouts, and SBoneFixture
// supplies a two-bone skeleton for skinned draws. ShaderDrawTest creates fresh target and buffer
// objects on each call, begins a frame, sets the render state, runs the caller's setup, draws only
// if setup returned true, ends, and reads the target back into a CTestSurface for ExpectPixel.
// WriteScreenshot writes a PNG only when the environment variable names a folder.
struct SModelVertex {
  float position[3];
  float normal[3];
  float tangent[3];
  uint32_t color0;
  uint32_t color1;
  float uv0[2];
  float uv1[2];
  float uv2[2];
  uint8_t bones[4];
  float weights[4];
};
// 12 + 12 + 12 + 4 + 4 + 8 + 8 + 8 + 4 + 16 = 88 bytes with no padding, which is the layout the
// ten element codes describe.
static_assert(sizeof(SModelVertex) == 88, "the model vertex is 88 bytes");

// A pre-transformed vertex: x and y in target pixels, rhw 1, one color and one UV pair. Its three
// element codes are in kFilterCodes.
struct STransformedVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};

// int channels let expectations be written as 0 to 255 without casts. TextureOf narrows them to
// bytes.
struct SRGBA {
  int r, g, b, a;
};

// Passed together with their counts, 10 and 3, to CreateStatic.
inline constexpr int32_t kModelCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
inline constexpr int32_t kFilterCodes[] = {0, 4, 6};

inline SModelVertex ModelVertex(float x, float y, float z, float u, float v, float nx = 0, float ny = 0,
                                float nz = -1, uint8_t bone = 0) {
  // Defaults are a -z normal, an x tangent, white in both colors, the same UV in all three sets
  // and weight 1 on one bone. A skinned draw therefore moves each vertex entirely by that bone.
  return {{x, y, z}, {nx, ny, nz}, {1, 0, 0}, 0xFFFFFFFF, 0xFFFFFFFF, {u, v}, {u, v}, {u, v}, {bone, 0, 0, 0},
          {1, 0, 0, 0}};
}

// Two triangles from (left, top) to (right, bottom) in clip units at depth z,
// facing -z; `rightBone` is the bone of the right-hand corners.
inline std::vector<SModelVertex> Quad(float left = -1, float top = 1, float right = 1, float bottom = -1,
                                      float z = 0.5f, uint8_t rightBone = 0) {
  // a is top-left, b top-right, c bottom-left and d bottom-right, with v growing downward. Only
  // the right-hand corners take rightBone.
  const SModelVertex a = ModelVertex(left, top, z, 0, 0), b = ModelVertex(right, top, z, 1, 0, 0, 0, -1, rightBone),
                     c = ModelVertex(left, bottom, z, 0, 1), d = ModelVertex(right, bottom, z, 1, 1, 0, 0, -1, rightBone);
  // The two triangles share the b–c diagonal.
  return {a, b, c, c, b, d};
}

// A cube of side 2 about the origin, each face with its own normal and the
// whole texture.
inline std::vector<SModelVertex> Cube() {
  std::vector<SModelVertex> out;
  const float faces[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (const auto& n : faces) {
    // Two axes across the face.
    const float u[3] = {n[2] != 0 ? 1.0f : 0.0f, 0, n[0] != 0 ? 1.0f : 0.0f};
    const float v[3] = {0, n[1] != 0 ? 0.0f : -1.0f, n[1] != 0 ? 1.0f : 0.0f};
    // A corner sits at the face centre n plus su·u + sv·v, with su and sv at ±1. Its UV is (s + 1)
    // / 2, so -1 maps to 0 and 1 maps to 1.
    auto corner = [&](float su, float sv) {
      return ModelVertex(n[0] + su * u[0] + sv * v[0], n[1] + su * u[1] + sv * v[1], n[2] + su * u[2] + sv * v[2],
                         (su + 1) / 2, (sv + 1) / 2, n[0], n[1], n[2]);
    };
    const SModelVertex a = corner(-1, -1), b = corner(1, -1), c = corner(-1, 1), d = corner(1, 1);
    // Same triangle order as Quad.
    out.insert(out.end(), {a, b, c, c, b, d});
  }
  return out;
}

inline std::vector<STransformedVertex> PixelQuad(float width, float height) {
  // Covers the target from pixel (0, 0) to (width, height) at depth 0.5, with UV 0 to 1 across it.
  const STransformedVertex corners[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                         {width, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                         {0, height, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                         {width, height, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
  return {corners[0], corners[1], corners[2], corners[2], corners[1], corners[3]};
}

// Bone 0 stays, bone 1 moves by (0.5, 0, 0); the palette maps slot k to
// bone k.
struct SBoneFixture {
  // Two bones, so any palette index of 2 or more would lie outside the skeleton.
  SBoneFixture() {
    bones.matrices = {testsupport::IdentityMatrix(), testsupport::Translation(0.5f, 0, 0)};
    palette.indices = {0, 1};
  }
  // Without skinning the lists stay null. With it, the draw points at this fixture's lists, so it
  // must not outlive the fixture.
  testsupport::CFakeDrawParam Draw(bool skinned) {
    testsupport::CFakeDrawParam draw;
    if (skinned) {
      draw.vertexOperation = 1;
      draw.bones = &bones;
      draw.palette = &palette;
    }
    return draw;
  }
  testsupport::CFakeMatrixList bones;
  testsupport::CFakeMatrixIndexList palette;
};

// Writes the read-back, each pixel `scale` x `scale`, as
// <TAZRE_SCREENSHOT_DIR>/<name>.png when the variable names a folder (for
// looking at by hand; tests never set it).
inline void WriteScreenshot(testsupport::CTestSurface* surface, const std::string& name, int scale = 8) {
  const char* folder = std::getenv("TAZRE_SCREENSHOT_DIR");
  // Unset or empty means nothing is written.
  if (folder == nullptr || folder[0] == '\0')
    return;
  imagewriters::SPicture picture;
  // Each source pixel becomes a scale × scale block. For example, a 16 × 16 surface at scale 8
  // gives 128 × 128.
  picture.width = surface->GetWidth() * scale;
  picture.height = surface->GetHeight() * scale;
  picture.rgba.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      // Integer division picks the source pixel, so enlarging repeats pixels without blending.
      const std::vector<uint8_t> p = surface->Pixel(x / scale, y / scale);
      std::copy(p.begin(), p.end(), picture.At(x, y));
      // Alpha is forced opaque so transparent read-backs stay visible in the picture.
      picture.At(x, y)[3] = 255;
    }
  const imagewriters::Bytes png = imagewriters::WritePNG(picture, 6, 8);
  std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// Every helper uses EXPECT rather than ASSERT, so a failed step still returns the surface. Objects
// come from AdoptInterface and are released when each call ends.
class ShaderDrawTest : public EngineTest {
protected:
  // Draws the vertices (one instance, or `instances`) after `setup` into a
  // cleared target of the view's size with a depth buffer; the read-back.
  common::CInterfacePtr<testsupport::CTestSurface> DrawModelTo(const std::vector<SModelVertex>& vertices,
                                                               const std::function<bool()>& setup, bool* ok = nullptr,
                                                               int instances = 1, uint32_t clear = 0xFF000000,
                                                               bool depthTest = false) {
    // Index i draws vertex i, so vertices are drawn in order. uint16_t limits a draw to 65536
    // vertices.
    std::vector<uint16_t> indices(vertices.size());
    for (size_t i = 0; i < indices.size(); ++i)
      indices[i] = static_cast<uint16_t>(i);
    auto target = common::AdoptInterface(Engine().CreateRenderTexture());
    auto surface = common::AdoptInterface(new testsupport::CTestSurface(kWidth, kHeight));
    auto buffer = common::AdoptInterface(Engine().CreateVertexBuffer());
    auto indexBuffer = common::AdoptInterface(Engine().CreateIndexBuffer());
    EXPECT_TRUE(target->Create(kWidth, kHeight, 0, 1, 0, false));
    EXPECT_TRUE(buffer->CreateStatic(static_cast<int>(vertices.size()), kModelCodes, 10, vertices.data()));
    EXPECT_TRUE(indexBuffer->CreateStatic(static_cast<int>(indices.size()), false, indices.data()));
    EXPECT_TRUE(Engine().BeginFrame());
    EXPECT_TRUE(target->Begin());
    EXPECT_TRUE(Engine().ClearWithDepth(clear, 1.0f));
    // The depth test and depth write follow one flag together. By default depth is neither tested
    // nor written.
    EXPECT_TRUE(Engine().SetZTest(depthTest));
    EXPECT_TRUE(Engine().SetZWrite(depthTest));
    EXPECT_TRUE(Engine().SetCullMode(0));
    // Runs after the state calls, so setup can override them.
    const bool set = setup();
    // Short-circuiting means a false setup or bind skips the draw. vertices.size() / 3 triangles
    // are drawn, `instances` times.
    const bool drawn = set && indexBuffer->Bind() && buffer->Bind() &&
                       buffer->DrawIndexedInstanced(0, 0, 0, 0, static_cast<int>(vertices.size()) / 3, instances);
    if (ok != nullptr)
      *ok = drawn;
    // End comes before ReadBack, so the read-back sees the finished target.
    EXPECT_TRUE(target->End());
    EXPECT_TRUE(target->ReadBack(surface.Get()));
    return surface;
  }
  // Keeps only whether the draw ran and drops the image.
  bool DrawModel(const std::vector<SModelVertex>& vertices, const std::function<bool()>& setup) {
    bool ok = false;
    DrawModelTo(vertices, setup, &ok);
    return ok;
  }

  // A full-target filter quad after `setup`, with `source` (when given)
  // bound at stage 0 with the filter kind; the read-back.
  common::CInterfacePtr<testsupport::CTestSurface> DrawFilterTo(const std::function<bool()>& setup,
                                                                bool* ok = nullptr, int width = kWidth,
                                                                int height = kHeight) {
    const std::vector<STransformedVertex> quad = PixelQuad(static_cast<float>(width), static_cast<float>(height));
    auto target = common::AdoptInterface(Engine().CreateRenderTexture());
    auto surface = common::AdoptInterface(new testsupport::CTestSurface(width, height));
    auto buffer = common::AdoptInterface(Engine().CreateVertexBuffer());
    EXPECT_TRUE(target->Create(width, height, 0, 1, 0, false));
    EXPECT_TRUE(buffer->CreateStatic(static_cast<int>(quad.size()), kFilterCodes, 3, quad.data()));
    EXPECT_TRUE(Engine().BeginFrame());
    EXPECT_TRUE(target->Begin());
    // Filters get an opaque black clear and no depth clear.
    EXPECT_TRUE(Engine().Clear(0xFF000000));
    EXPECT_TRUE(Engine().SetCullMode(0));
    // The quad is two triangles from vertex 0.
    const bool drawn = setup() && buffer->Bind() && buffer->DrawTriangles(0, 2);
    if (ok != nullptr)
      *ok = drawn;
    EXPECT_TRUE(target->End());
    EXPECT_TRUE(target->ReadBack(surface.Get()));
    return surface;
  }
  bool DrawFilter(const std::function<bool()>& setup) {
    bool ok = false;
    DrawFilterTo(setup, &ok);
    return ok;
  }

  // A texture of the picture's pixels (red, green, blue, alpha).
  common::CInterfacePtr<ITexture> TextureOf(int width, int height,
                                            const std::function<SRGBA(int x, int y)>& pixel) {
    // Fills a CPU surface first, then uploads it as a texture.
    auto surface = common::AdoptInterface(new testsupport::CTestSurface(width, height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const SRGBA p = pixel(x, y);
        surface->SetPixel(x, y, static_cast<uint8_t>(p.r), static_cast<uint8_t>(p.g), static_cast<uint8_t>(p.b),
                          static_cast<uint8_t>(p.a));
      }
    auto texture = common::AdoptInterface(Engine().CreateTexture());
    EXPECT_TRUE(texture->CreateFromSurface(surface.Get(), false));
    return texture;
  }

  // The default tolerance of 1 per channel absorbs rounding. The message prints all four channels
  // of the actual pixel.
  static void ExpectPixel(testsupport::CTestSurface* surface, int x, int y, const SRGBA& want, int tolerance = 1) {
    const std::vector<uint8_t> got = surface->Pixel(x, y);
    const int expected[4] = {want.r, want.g, want.b, want.a};
    for (int channel = 0; channel < 4; ++channel)
      EXPECT_NEAR(got[channel], expected[channel], tolerance)
          << "pixel (" << x << ", " << y << ") channel " << channel << ": got " << int(got[0]) << ", " << int(got[1])
          << ", " << int(got[2]) << ", " << int(got[3]);
  }

  static void Screenshot(testsupport::CTestSurface* surface, const std::string& name, int scale = 8) {
    WriteScreenshot(surface, name, scale);
  }
};

}  // namespace graphtest
