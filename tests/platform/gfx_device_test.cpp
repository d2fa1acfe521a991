// The GL device's conventions: row 0 is the top of every target and read-
// back, viewports count from the top, depth is 0..1, winding is Direct3D's,
// multisampled targets resolve, and a simulated reset reaches Present.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "tests/support/glcontext.h"

namespace platform::gfx {
namespace {

template <class T>
struct SRef {
  T* p = nullptr;
  explicit SRef(T* object = nullptr) : p(object) {}
  ~SRef() {
    if (p)
      p->Release();
  }
  SRef(const SRef&) = delete;
  SRef& operator=(const SRef&) = delete;
  T* operator->() const { return p; }
  T* get() const { return p; }
};

// A picture texture: RGBA bytes given at its making, sampled only.
STexture2DDesc PictureDesc(int width, int height) {
  STexture2DDesc desc;
  desc.width = width;
  desc.height = height;
  desc.format = EFormat::kR8G8B8A8Unorm;
  desc.usage = EUsage::kImmutable;
  desc.bindFlags = kBindShaderResource;
  return desc;
}

// Positions in clip space (x, y, z, w) drawn in one colour.
constexpr char kVertexShader[] =
    "layout(location = 0) in vec4 position;\n"
    "void main() { gl_Position = TazreClip(position); }\n";
constexpr char kPixelShader[] =
    "layout(std140) uniform PSConstants0 { vec4 color; };\n"
    "layout(location = 0) out vec4 result;\n"
    "void main() { result = color; }\n";

class GfxDeviceTest : public ::testing::Test {
protected:
  static constexpr int kSize = 8;

  void SetUp() override {
    TAZRE_REQUIRE_GL();
    ASSERT_TRUE(CDevice::Create(nullptr, &m_device.p, &m_context.p));
    STexture2DDesc desc;
    desc.width = desc.height = kSize;
    desc.format = EFormat::kR8G8B8A8Unorm;
    desc.bindFlags = kBindRenderTarget | kBindShaderResource;
    m_texture.p = m_device->CreateTexture2D(desc, nullptr);
    m_target.p = m_device->CreateRenderTargetView(m_texture.get());
    desc.format = EFormat::kD24UnormS8Uint;
    desc.bindFlags = kBindDepthStencil;
    m_depthTexture.p = m_device->CreateTexture2D(desc, nullptr);
    m_depth.p = m_device->CreateDepthStencilView(m_depthTexture.get());
    m_vs.p = m_device->CreateVertexShader(kVertexShader, sizeof(kVertexShader) - 1);
    m_ps.p = m_device->CreatePixelShader(kPixelShader, sizeof(kPixelShader) - 1);
    ASSERT_NE(m_vs.get(), nullptr) << m_device->LastShaderLog();
    ASSERT_NE(m_ps.get(), nullptr) << m_device->LastShaderLog();
    const SInputElement element{0, EFormat::kR32G32B32A32Float, 0};
    m_layout.p = m_device->CreateInputLayout(&element, 1, kVertexShader, sizeof(kVertexShader));
    SBufferDesc constants;
    constants.byteWidth = 16;
    constants.bindFlags = kBindConstantBuffer;
    m_constants.p = m_device->CreateBuffer(constants, nullptr);
    ASSERT_NE(m_depth.get(), nullptr);

    m_context->OMSetRenderTargets(m_target.get(), m_depth.get());
    SViewport viewport;
    viewport.width = viewport.height = kSize;
    m_context->RSSetViewports(viewport);
    m_context->VSSetShader(m_vs.get());
    m_context->PSSetShader(m_ps.get());
    m_context->IASetInputLayout(m_layout.get());
    m_context->PSSetConstantBuffers(0, m_constants.get());
    m_context->IASetPrimitiveTopology(ETopology::kTriangleList);
    const float black[4] = {0, 0, 0, 1};
    m_context->ClearRenderTargetView(m_target.get(), black);
    m_context->ClearDepthStencilView(m_depth.get(), 1.0f);
  }

  // Draws triangles (clip-space corners) in a colour.
  void DrawTriangles(const std::vector<float>& corners, const float color[4]) {
    SBufferDesc desc;
    desc.byteWidth = static_cast<uint32_t>(corners.size() * sizeof(float));
    desc.usage = EUsage::kImmutable;
    desc.bindFlags = kBindVertexBuffer;
    SRef<CBuffer> buffer(m_device->CreateBuffer(desc, corners.data()));
    m_context->UpdateSubresource(m_constants.get(), color);
    m_context->IASetVertexBuffers(buffer.get(), 16, 0);
    m_context->Draw(static_cast<uint32_t>(corners.size() / 4), 0);
  }

  // The red byte of each pixel, row 0 first.
  std::vector<uint8_t> ReadRed(CTexture2D* texture) {
    STexture2DDesc desc = texture->Desc();
    desc.usage = EUsage::kStaging;
    desc.bindFlags = 0;
    desc.cpuAccess = kCpuRead;
    SRef<CTexture2D> staging(m_device->CreateTexture2D(desc, nullptr));
    m_context->CopyResource(staging.get(), texture);
    SMapped mapped;
    EXPECT_TRUE(m_context->Map(staging.get(), mapped));
    std::vector<uint8_t> red;
    for (int y = 0; y < desc.height; ++y)
      for (int x = 0; x < desc.width; ++x)
        red.push_back(static_cast<const uint8_t*>(mapped.data)[y * mapped.rowPitch + x * 4]);
    m_context->Unmap(staging.get());
    return red;
  }

  SRef<CDevice> m_device;
  SRef<CContext> m_context;
  SRef<CTexture2D> m_texture, m_depthTexture;
  SRef<CRenderTargetView> m_target;
  SRef<CDepthStencilView> m_depth;
  SRef<CVertexShader> m_vs;
  SRef<CPixelShader> m_ps;
  SRef<CInputLayout> m_layout;
  SRef<CBuffer> m_constants;
};

constexpr float kRed[4] = {1, 0, 0, 1};

// A quad over clip-space y from `bottom` to `top` (full width) at depth z,
// counter-clockwise as seen on screen when `ccw`.
std::vector<float> Band(float bottom, float top, float z = 0.5f, bool ccw = false) {
  std::vector<float> quad = {-1, top, z, 1, 1, top,    z, 1, -1, bottom, z, 1,  // clockwise on screen
                             1,  top, z, 1, 1, bottom, z, 1, -1, bottom, z, 1};
  if (ccw)
    for (size_t t = 0; t < quad.size(); t += 12)
      for (size_t i = 0; i < 4; ++i)
        std::swap(quad[t + 4 + i], quad[t + 8 + i]);
  return quad;
}

TEST_F(GfxDeviceTest, UpperHalfOfClipSpaceIsRowZeroOnward) {
  m_context->RSSetState(nullptr);
  DrawTriangles(Band(0, 1), kRed);
  const std::vector<uint8_t> red = ReadRed(m_texture.get());
  EXPECT_EQ(red.front(), 255);  // row 0, the top
  EXPECT_EQ(red[(kSize / 2 - 1) * kSize], 255);
  EXPECT_EQ(red[(kSize / 2) * kSize], 0);
  EXPECT_EQ(red.back(), 0);
  EXPECT_TRUE(m_device->TakeErrors().empty());
}

TEST_F(GfxDeviceTest, ViewportTopCountsFromTheTop) {
  SViewport viewport;
  viewport.top = 2;
  viewport.width = kSize;
  viewport.height = 2;
  m_context->RSSetViewports(viewport);
  SRef<CRasterizerState> none(m_device->CreateRasterizerState(SRasterizerDesc{ECull::kNone}));
  m_context->RSSetState(none.get());
  DrawTriangles(Band(-1, 1), kRed);
  const std::vector<uint8_t> red = ReadRed(m_texture.get());
  for (int row = 0; row < kSize; ++row)
    EXPECT_EQ(red[row * kSize], row == 2 || row == 3 ? 255 : 0) << row;
}

TEST_F(GfxDeviceTest, WindingFollowsTheRasterizerState) {
  // Direct3D's default culls counter-clockwise triangles; front
  // counter-clockwise with back culling keeps them.
  const struct {
    bool frontCounterClockwise;
    bool ccw;
    bool drawn;
  } cases[] = {{false, false, true}, {false, true, false}, {true, true, true}, {true, false, false}};
  for (const auto& c : cases) {
    const float black[4] = {0, 0, 0, 1};
    m_context->ClearRenderTargetView(m_target.get(), black);
    SRasterizerDesc desc;
    desc.frontCounterClockwise = c.frontCounterClockwise;
    SRef<CRasterizerState> state(m_device->CreateRasterizerState(desc));
    m_context->RSSetState(state.get());
    DrawTriangles(Band(-1, 1, 0.5f, c.ccw), kRed);
    EXPECT_EQ(ReadRed(m_texture.get())[0], c.drawn ? 255 : 0) << c.frontCounterClockwise << c.ccw;
  }
}

TEST_F(GfxDeviceTest, DepthRunsFromZeroToOne) {
  SDepthStencilDesc desc;  // test and writes on, less or equal
  SRef<CDepthStencilState> depth(m_device->CreateDepthStencilState(desc));
  m_context->OMSetDepthStencilState(depth.get());
  m_context->RSSetState(nullptr);
  const float green[4] = {0, 1, 0, 1};
  DrawTriangles(Band(-1, 1, 0.0f), kRed);  // z 0 is the nearest depth
  DrawTriangles(Band(-1, 1, 0.01f), green);
  EXPECT_EQ(ReadRed(m_texture.get())[0], 255);
  DrawTriangles(Band(-1, 1, 1.5f), green);  // beyond the far plane: clipped
  EXPECT_EQ(ReadRed(m_texture.get())[0], 255);
}

// A depth clear after depth writes must reach the buffer even when the value
// is the one of the last clear, whichever view of the texture the writes
// went through; a clear to the value the buffer still holds sends nothing.
TEST_F(GfxDeviceTest, DepthClearsFollowDepthWrites) {
  SRef<CDepthStencilView> otherView(m_device->CreateDepthStencilView(m_depthTexture.get()));
  ASSERT_NE(otherView.get(), nullptr);
  SDepthStencilDesc desc;  // test and writes on, less or equal
  SRef<CDepthStencilState> depth(m_device->CreateDepthStencilState(desc));
  m_context->RSSetState(nullptr);
  const float green[4] = {0, 1, 0, 1};
  for (CDepthStencilView* writer : {m_depth.get(), otherView.get()}) {
    m_context->OMSetDepthStencilState(depth.get());
    m_context->OMSetRenderTargets(m_target.get(), writer);
    DrawTriangles(Band(-1, 1, 0.2f), kRed);
    m_context->OMSetRenderTargets(m_target.get(), m_depth.get());
    m_context->ClearDepthStencilView(m_depth.get(), 1.0f);
    DrawTriangles(Band(-1, 1, 0.5f), green);
    EXPECT_EQ(ReadRed(m_texture.get())[0], 0) << (writer == m_depth.get() ? "same view" : "other view");

    // Writes off: the buffer keeps the clear, and clearing again sends no GL
    // call; another value does.
    desc.depthWrite = false;
    SRef<CDepthStencilState> readOnly(m_device->CreateDepthStencilState(desc));
    desc.depthWrite = true;
    m_context->OMSetDepthStencilState(readOnly.get());
    m_context->ClearDepthStencilView(m_depth.get(), 1.0f);
    DrawTriangles(Band(-1, 1, 0.7f), kRed);
    const uint64_t calls = m_device->Stats().glCalls;
    m_context->ClearDepthStencilView(m_depth.get(), 1.0f);
    EXPECT_EQ(m_device->Stats().glCalls, calls);
    m_context->ClearDepthStencilView(m_depth.get(), 0.0f);
    EXPECT_GT(m_device->Stats().glCalls, calls);
    m_context->ClearDepthStencilView(m_depth.get(), 1.0f);
  }
  EXPECT_TRUE(m_device->TakeErrors().empty());
}

TEST_F(GfxDeviceTest, MultisampleCountsAreCheckedAndTargetsResolve) {
  const int most = m_device->MaxSamples();
  uint32_t levels = 0;
  ASSERT_TRUE(m_device->CheckMultisampleQualityLevels(EFormat::kR8G8B8A8Unorm, most, &levels));
  EXPECT_EQ(levels, 1u);
  ASSERT_TRUE(m_device->CheckMultisampleQualityLevels(EFormat::kR8G8B8A8Unorm, most + 1, &levels));
  EXPECT_EQ(levels, 0u);
  if (most < 2)
    GTEST_SKIP() << "the device has no multisampling";
  STexture2DDesc desc = m_texture->Desc();
  desc.sampleCount = most;
  SRef<CTexture2D> multisampled(m_device->CreateTexture2D(desc, nullptr));
  SRef<CRenderTargetView> target(m_device->CreateRenderTargetView(multisampled.get()));
  desc.sampleCount = 65;
  EXPECT_EQ(m_device->CreateTexture2D(desc, nullptr), nullptr);
  const float red[4] = {1, 0, 0, 1};
  m_context->ClearRenderTargetView(target.get(), red);
  m_context->ResolveSubresource(m_texture.get(), multisampled.get(), EFormat::kR8G8B8A8Unorm);
  EXPECT_EQ(ReadRed(m_texture.get())[kSize * kSize - 1], 255);
  EXPECT_TRUE(m_device->TakeErrors().empty());
}

TEST_F(GfxDeviceTest, TextureDataIsTakenTopRowFirstAtItsPitch) {
  // Two rows of 2 pixels, 12 bytes apart: red on top, then blue.
  std::vector<uint8_t> bytes(24, 0xEE);
  const uint8_t top[4] = {255, 0, 0, 255}, bottom[4] = {0, 0, 255, 255};
  for (int x = 0; x < 2; ++x) {
    std::memcpy(&bytes[x * 4], top, 4);
    std::memcpy(&bytes[12 + x * 4], bottom, 4);
  }
  STexture2DDesc desc;
  desc.width = desc.height = 2;
  desc.format = EFormat::kR8G8B8A8Unorm;
  desc.usage = EUsage::kImmutable;
  desc.bindFlags = kBindShaderResource | kBindRenderTarget;
  const SSubresourceData data{bytes.data(), 12};
  SRef<CTexture2D> texture(m_device->CreateTexture2D(desc, &data));
  ASSERT_NE(texture.get(), nullptr);
  EXPECT_EQ(ReadRed(texture.get()), (std::vector<uint8_t>{255, 255, 0, 0}));
  const SSubresourceData ragged{bytes.data(), 10};  // no whole number of pixels
  EXPECT_EQ(m_device->CreateTexture2D(desc, &ragged), nullptr);
  desc.usage = EUsage::kDefault;
  desc.width = 1 << 20;  // beyond any device's limit
  EXPECT_EQ(m_device->CreateTexture2D(desc, nullptr), nullptr);
  EXPECT_TRUE(m_device->TakeErrors().empty());
}

// Pictures made and dropped one after another (a movie's frames) take the
// storage the one before left instead of new storage from the driver, and
// show only their own pixels.  A texture given no pixels (one drawn into)
// never takes a spare, and a spare that nothing took for a while goes.
TEST_F(GfxDeviceTest, APictureTakesTheStorageTheLastOneOfItsShapeLeft) {
  // A shape no other test of this context makes.
  constexpr int kWidth = 24, kHeight = 12;
  STexture2DDesc desc = PictureDesc(kWidth, kHeight);
  std::vector<uint8_t> bytes(size_t{kWidth} * kHeight * 4);
  // A new picture of one red; whether the driver made storage for it.
  const auto picture = [&](uint8_t red, bool& made) {
    for (size_t i = 0; i < bytes.size(); i += 4)
      bytes[i] = red;
    const SSubresourceData data{bytes.data(), uint32_t(desc.width) * 4};
    const uint64_t before = m_device->Stats().textureStorage;
    CTexture2D* texture = m_device->CreateTexture2D(desc, &data);
    made = m_device->Stats().textureStorage != before;
    return texture;
  };
  bool made = false;
  SRef<CTexture2D>(picture(1, made));
  EXPECT_TRUE(made);
  for (uint8_t red = 2; red < 40; ++red) {
    SRef<CTexture2D> frame(picture(red, made));
    ASSERT_NE(frame.get(), nullptr);
    EXPECT_FALSE(made) << int(red);
    EXPECT_EQ(ReadRed(frame.get()), std::vector<uint8_t>(size_t{kWidth} * kHeight, red));
  }
  // Another shape, or a texture of that shape drawn into, has storage of its
  // own; the spare stays for the next picture.
  desc.width = kWidth + 1;
  bytes.resize(size_t{kWidth + 1} * kHeight * 4);
  SRef<CTexture2D>(picture(50, made));
  EXPECT_TRUE(made);
  desc.width = kWidth;
  bytes.resize(size_t{kWidth} * kHeight * 4);
  STexture2DDesc drawn = desc;
  drawn.usage = EUsage::kDefault;
  drawn.bindFlags = kBindShaderResource | kBindRenderTarget;
  const uint64_t before = m_device->Stats().textureStorage;
  SRef<CTexture2D>(m_device->CreateTexture2D(drawn, nullptr));
  EXPECT_EQ(m_device->Stats().textureStorage, before + 1);
  // A spare waits for some presents, then goes.
  SSwapChainDesc chainDesc;
  chainDesc.width = chainDesc.height = kSize;
  SRef<CSwapChain> chain(m_device->CreateSwapChain(chainDesc));
  ASSERT_NE(chain.get(), nullptr);
  for (int i = 0; i < 5; ++i)
    chain->Present();
  SRef<CTexture2D>(picture(60, made));
  EXPECT_FALSE(made);
  for (int i = 0; i < 40; ++i)
    chain->Present();
  SRef<CTexture2D> late(picture(70, made));
  EXPECT_TRUE(made);
  EXPECT_EQ(ReadRed(late.get()), std::vector<uint8_t>(size_t{kWidth} * kHeight, 70));
  EXPECT_TRUE(m_device->TakeErrors().empty());
}

// Eight movies playing at once make eight pictures a frame and drop the
// frame's before: every picture of the next frame takes a spare.
TEST_F(GfxDeviceTest, EightPicturesAFrameAllTakeTheStorageTheFrameBeforeLeft) {
  constexpr int kWidth = 20, kHeight = 10, kPictures = 8;
  const STexture2DDesc desc = PictureDesc(kWidth, kHeight);
  const std::vector<uint8_t> bytes(size_t{kWidth} * kHeight * 4, 9);
  const SSubresourceData data{bytes.data(), uint32_t(kWidth) * 4};
  std::list<SRef<CTexture2D>> frame;  // SRef does not move
  for (int i = 0; i < kPictures; ++i)
    frame.emplace_back(m_device->CreateTexture2D(desc, &data));
  for (int round = 0; round < 3; ++round) {
    frame.clear();
    const uint64_t before = m_device->Stats().textureStorage;
    for (int i = 0; i < kPictures; ++i)
      frame.emplace_back(m_device->CreateTexture2D(desc, &data));
    EXPECT_EQ(m_device->Stats().textureStorage, before) << "round " << round;
  }
  EXPECT_TRUE(m_device->TakeErrors().empty());
}

TEST_F(GfxDeviceTest, ASimulatedResetIsReportedByPresent) {
  SSwapChainDesc desc;
  desc.width = desc.height = kSize;
  SRef<CSwapChain> chain(m_device->CreateSwapChain(desc));
  ASSERT_NE(chain.get(), nullptr);
  EXPECT_EQ(chain->Present(), EPresent::kOk);
  m_device->SimulateDeviceReset();
  EXPECT_EQ(chain->Present(), EPresent::kDeviceReset);
}

}  // namespace
}  // namespace platform::gfx
