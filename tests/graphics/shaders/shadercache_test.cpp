// The shader cache: shaders built on first use and kept, failures built and
// noted again, pairs linked on first use.
#include <gtest/gtest.h>

#include <string>

#include "base/sjis.h"
#include "graphics/shaders/shadercache.h"
#include "tests/graphics/enginefixture.h"
#include "tests/support/notices.h"

namespace graphtest {
namespace {

using graphengined3d11::CShaderCache;

constexpr char kVertex[] =
    "layout(location = 0) in vec4 position;\n"
    "out vec2 vUv;\n"
    "void main() { vUv = position.xy; gl_Position = TazreClip(position); }\n";
constexpr char kPixel[] =
    "in vec2 vUv;\n"
    "layout(location = 0) out vec4 result;\n"
    "void main() { result = vec4(vUv, 0.0, 1.0); }\n";
// Reads an output the vertex shader does not write as it is declared.
constexpr char kMismatchedPixel[] =
    "in vec3 vUv;\n"
    "layout(location = 0) out vec4 result;\n"
    "void main() { result = vec4(vUv, 1.0); }\n";

class ShaderCacheTest : public EngineTest {
protected:
  // How often each key's program was asked for.
  auto Maker(const char* code, int& calls) {
    return [code, &calls] {
      ++calls;
      return std::string(code);
    };
  }
  int NotesAbout(const std::string& text) {
    int count = 0;
    for (const std::string& line : m_notices.Lines())
      count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
  }

  testsupport::CNoticeCapture m_notices;
};

TEST_F(ShaderCacheTest, BuildsOnFirstUseAndKeepsWhatWasBuilt) {
  CShaderCache cache(Engine(), "test cache");
  int vertexCalls = 0, pixelCalls = 0;
  auto* vertex = cache.Vertex(10, {0}, Maker(kVertex, vertexCalls));
  auto* pixel = cache.Pixel(11, Maker(kPixel, pixelCalls));
  ASSERT_NE(vertex, nullptr);
  ASSERT_NE(pixel, nullptr);
  EXPECT_EQ(cache.Vertex(10, {0}, Maker(kVertex, vertexCalls)), vertex);
  EXPECT_EQ(cache.Pixel(11, Maker(kPixel, pixelCalls)), pixel);
  EXPECT_EQ(vertexCalls + pixelCalls, 2);
  EXPECT_TRUE(cache.Link(10, 11));
  EXPECT_TRUE(cache.Link(10, 11));
  EXPECT_FALSE(cache.Link(10, 12));  // no such pixel shader
  EXPECT_TRUE(m_notices.SawNothing());

  // The cache holds its shaders: a purge keeps them; Clear lets them go.
  const size_t registered = Engine().Registry().pixelShaders.Size();
  Engine().PurgeResources();
  EXPECT_EQ(Engine().Registry().pixelShaders.Size(), registered);
  cache.Clear();
  EXPECT_EQ(cache.GetPixelCount(), 0u);
  Engine().PurgeResources();
  EXPECT_EQ(Engine().Registry().pixelShaders.Size(), registered - 1);
}

TEST_F(ShaderCacheTest, FailedBuildsAreNotKeptAndAreNotedEachTime) {
  CShaderCache cache(Engine(), "test cache");
  int calls = 0;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    EXPECT_EQ(cache.Pixel(7, Maker("this is not a program", calls)), nullptr);
    EXPECT_EQ(cache.Vertex(8, {0}, Maker("", calls)), nullptr);
    EXPECT_EQ(calls, 2 * attempt);
    EXPECT_EQ(NotesAbout("test cache: pixel shader 0x00000007 not built"), attempt);
    EXPECT_EQ(NotesAbout("test cache: vertex shader 0x00000008 not built: no program"), attempt);
  }
  EXPECT_EQ(cache.GetPixelCount(), 0u);
  EXPECT_EQ(cache.GetVertexCount(), 0u);
  // A later build that succeeds is kept.
  EXPECT_NE(cache.Pixel(7, Maker(kPixel, calls)), nullptr);
  EXPECT_EQ(cache.GetPixelCount(), 1u);
}

TEST_F(ShaderCacheTest, PairsThatDoNotLinkAreTriedAndNotedAgain) {
  CShaderCache cache(Engine(), "test cache");
  int calls = 0;
  ASSERT_NE(cache.Vertex(1, {0}, Maker(kVertex, calls)), nullptr);
  ASSERT_NE(cache.Pixel(2, Maker(kMismatchedPixel, calls)), nullptr);  // compiles alone
  ASSERT_NE(cache.Pixel(3, Maker(kPixel, calls)), nullptr);
  EXPECT_FALSE(cache.Link(1, 2));
  EXPECT_FALSE(cache.Link(1, 2));
  EXPECT_EQ(NotesAbout("test cache: shaders 0x00000001 and 0x00000002 do not link"), 2);
  EXPECT_TRUE(cache.Link(1, 3));
}

}  // namespace
}  // namespace graphtest
