// The graphics device: a Direct3D-shaped device, immediate context and swap
// chain over an OpenGL 3.3 core context.  This folder is the only code that
// includes OpenGL.
//
// Conventions every caller relies on:
//   - Row 0 is the top of every texture and target: texture data is given top
//     row first, read-backs return the top row first, viewports count their
//     top from the top edge.  Vertex shaders negate clip-space y (TazreClip in
//     the shader prelude), which keeps this true inside framebuffer objects;
//     the winding flips with it and the rasterizer states account for that.
//   - Clip-space z is 0..1; TazreClip maps it to GL's -1..1.
//   - Shader "bytecode" is GLSL 330 source without its #version line.  A
//     vertex shader reads element code N at attribute location N; samplers
//     named Texture0..Texture7 read stages 0..7; uniform blocks named
//     VSConstants0..VSConstants3 and PSConstants0 read constant-buffer slots
//     0..3 of the vertex stage and slot 0 of the pixel stage.  A vertex and
//     pixel shader pair is linked once, at its first draw, and kept.
//   - The back buffer is a framebuffer object of our own; Present blits it,
//     flipped, into the window and swaps.  The GL context of a window is made
//     once and kept for the window's life: releasing and re-creating devices
//     (resets, anti-aliasing changes) never makes a new one.
//   - Without a window (native window null) the context is an EGL surfaceless
//     one: everything works except that Present shows nothing.
//   - GL has no device loss; SimulateDeviceReset makes the next Present report
//     a reset so that restore paths can be exercised.
//
// Every object is reference counted like the engine's interfaces (born with
// one reference; the last Release deletes it), so the engine holds them in
// its interface pointers.  Everything runs on the thread that made the
// device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::gfx {

struct SGLState;

class CObject {
public:
  CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  int32_t AddRef() { return ++m_count; }
  int32_t Release();

protected:
  virtual ~CObject() = default;

private:
  int32_t m_count = 1;
};

// ---------------------------------------------------------------------------
// Descriptions

enum class EFormat {
  kUnknown,
  kR8G8B8A8Unorm,
  kR16G16B16A16Float,
  kR16G16Float,
  kR32Float,
  kD24UnormS8Uint,
  kR32G32B32A32Float,
  kR32G32B32Float,
  kR32G32Float,
  kR8G8B8A8Uint,
  kR32Sint,
  kR16Uint,
  kR32Uint,
};

// Bytes of one pixel or element of the format (0 for kUnknown).
int FormatBytes(EFormat format);

enum class EUsage { kDefault, kImmutable, kDynamic, kStaging };

enum EBindFlag : uint32_t {
  kBindVertexBuffer = 0x1,
  kBindIndexBuffer = 0x2,
  kBindConstantBuffer = 0x4,
  kBindShaderResource = 0x8,
  kBindRenderTarget = 0x20,
  kBindDepthStencil = 0x40,
};

enum ECpuAccess : uint32_t { kCpuWrite = 0x10000, kCpuRead = 0x20000 };

struct STexture2DDesc {
  int width = 0;
  int height = 0;
  int mipLevels = 1;
  EFormat format = EFormat::kUnknown;
  int sampleCount = 1;
  int sampleQuality = 0;
  EUsage usage = EUsage::kDefault;
  uint32_t bindFlags = 0;
  uint32_t cpuAccess = 0;
};

// One level of initial texture data: its first row (the top) and the bytes
// from one row to the next.
struct SSubresourceData {
  const void* data = nullptr;
  uint32_t rowPitch = 0;
};

struct SBufferDesc {
  uint32_t byteWidth = 0;
  EUsage usage = EUsage::kDefault;
  uint32_t bindFlags = 0;
  uint32_t cpuAccess = 0;
};

enum class EBlend { kZero, kOne, kSrcColor, kInvSrcColor, kSrcAlpha, kInvSrcAlpha, kDestColor, kInvDestColor };
enum class EBlendOp { kAdd };

struct SBlendDesc {
  bool alphaToCoverage = false;
  bool enable = false;
  EBlend src = EBlend::kOne;
  EBlend dest = EBlend::kZero;
  EBlendOp op = EBlendOp::kAdd;
  EBlend srcAlpha = EBlend::kOne;
  EBlend destAlpha = EBlend::kZero;
  EBlendOp opAlpha = EBlendOp::kAdd;
  uint8_t writeMask = 0x0F;  // bit 0 red .. bit 3 alpha
};

enum class EFilter { kPoint, kLinear, kAnisotropic };
enum class EAddress { kWrap, kClamp };
enum class ECompare { kNever, kLessEqual };

struct SSamplerDesc {
  EFilter filter = EFilter::kLinear;
  EAddress address = EAddress::kClamp;  // on U, V and W alike
  float mipLodBias = 0;
  uint32_t maxAnisotropy = 1;
  ECompare compare = ECompare::kNever;
  float border[4] = {0, 0, 0, 0};
  float minLod = -3.402823466e38f;
  float maxLod = 3.402823466e38f;
};

struct SDepthStencilDesc {
  bool depthEnable = true;
  bool depthWrite = true;
  ECompare depthFunc = ECompare::kLessEqual;
  bool stencilEnable = false;
  uint8_t stencilReadMask = 0xFF;
  uint8_t stencilWriteMask = 0xFF;
};

enum class ECull { kNone, kFront, kBack };

struct SRasterizerDesc {
  ECull cull = ECull::kBack;
  bool frontCounterClockwise = false;
  int depthBias = 0;
  float depthBiasClamp = 0;
  float slopeScaledDepthBias = 0;
  bool depthClip = true;
  bool scissor = false;
  bool multisample = false;
  bool antialiasedLine = false;
};

struct SViewport {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
  float minDepth = 0;
  float maxDepth = 1;
};

// One vertex element: read at attribute location `location`, `offset` bytes
// into the vertex.  Integer formats reach the shader as integers.
struct SInputElement {
  uint32_t location = 0;
  EFormat format = EFormat::kUnknown;
  uint32_t offset = 0;
};

enum class ETopology { kUndefined = 0, kLineList = 2, kTriangleList = 4, kTriangleStrip = 5 };

struct SMapped {
  void* data = nullptr;
  uint32_t rowPitch = 0;
};

// What a present reports.
enum class EPresent { kOk, kDeviceReset };

// Counters of the work that reached the context: commands (one per context
// operation called), GL calls made for them, and draws that reached GL; and
// the pieces of texture storage the device made (textures, render buffers
// and staging copies; a texture that takes a released one's storage makes
// none).
struct SStats {
  uint64_t commands = 0;
  uint64_t glCalls = 0;
  uint64_t draws = 0;
  uint64_t textureStorage = 0;
};

// ---------------------------------------------------------------------------
// Objects

class CTexture2D;
class CDevice;

class CResource : public CObject {
public:
  uint64_t Id() const { return m_id; }

protected:
  explicit CResource(std::shared_ptr<SGLState> gl);
  std::shared_ptr<SGLState> m_gl;
  uint64_t m_id;
};

class CTexture2D final : public CResource {
public:
  const STexture2DDesc& Desc() const { return m_desc; }

private:
  friend class CDevice;
  friend class CContext;
  friend class CSwapChain;
  friend struct SGLState;
  CTexture2D(std::shared_ptr<SGLState> gl, const STexture2DDesc& desc) : CResource(std::move(gl)), m_desc(desc) {}
  ~CTexture2D() override;

  STexture2DDesc m_desc;
  uint32_t m_texture = 0;       // GL texture (single-sampled, not depth)
  uint32_t m_renderbuffer = 0;  // GL renderbuffer (multisampled or depth)
  std::vector<uint8_t> m_cpu;   // staging texture bytes, rows packed
  bool m_reusable = false;      // every level's pixels were given: the GL texture may serve again
  // A depth texture's last clear value while every depth value still holds
  // it: set by a depth clear, dropped by any draw that may write depth into
  // it.  A clear to the value it already holds is not sent again.
  bool m_depthCleared = false;
  float m_depthClearValue = 0.0f;
};

// A view keeps its texture alive.
class CView : public CObject {
public:
  CTexture2D* Texture() const { return m_texture; }

protected:
  explicit CView(CTexture2D* texture) : m_texture(texture) { m_texture->AddRef(); }
  ~CView() override { m_texture->Release(); }

private:
  CTexture2D* m_texture;
};

class CShaderResourceView final : public CView {
  friend class CDevice;
  using CView::CView;
};

class CRenderTargetView final : public CView {
  friend class CDevice;
  friend class CSwapChain;
  using CView::CView;
};

class CDepthStencilView final : public CView {
  friend class CDevice;
  using CView::CView;
};

class CBuffer final : public CResource {
public:
  const SBufferDesc& Desc() const { return m_desc; }

private:
  friend class CDevice;
  friend class CContext;
  CBuffer(std::shared_ptr<SGLState> gl, const SBufferDesc& desc) : CResource(std::move(gl)), m_desc(desc) {}
  ~CBuffer() override;

  SBufferDesc m_desc;
  uint32_t m_buffer = 0;
  bool m_mapped = false;
};

class CBlendState final : public CObject {
public:
  const SBlendDesc& Desc() const { return m_desc; }

private:
  friend class CDevice;
  explicit CBlendState(const SBlendDesc& desc) : m_desc(desc) {}
  SBlendDesc m_desc;
};

class CSamplerState final : public CResource {
public:
  const SSamplerDesc& Desc() const { return m_desc; }

private:
  friend class CDevice;
  friend class CContext;
  CSamplerState(std::shared_ptr<SGLState> gl, const SSamplerDesc& desc) : CResource(std::move(gl)), m_desc(desc) {}
  ~CSamplerState() override;
  SSamplerDesc m_desc;
  uint32_t m_sampler = 0;
};

class CDepthStencilState final : public CObject {
public:
  const SDepthStencilDesc& Desc() const { return m_desc; }

private:
  friend class CDevice;
  explicit CDepthStencilState(const SDepthStencilDesc& desc) : m_desc(desc) {}
  SDepthStencilDesc m_desc;
};

class CRasterizerState final : public CObject {
public:
  const SRasterizerDesc& Desc() const { return m_desc; }

private:
  friend class CDevice;
  explicit CRasterizerState(const SRasterizerDesc& desc) : m_desc(desc) {}
  SRasterizerDesc m_desc;
};

// A compiled vertex or pixel shader.
class CShader : public CResource {
protected:
  friend class CDevice;
  friend class CContext;
  friend struct SGLState;
  explicit CShader(std::shared_ptr<SGLState> gl) : CResource(std::move(gl)) {}
  ~CShader() override;
  uint32_t m_shader = 0;
};

class CVertexShader final : public CShader {
  friend class CDevice;
  using CShader::CShader;
};

class CPixelShader final : public CShader {
  friend class CDevice;
  using CShader::CShader;
};

class CInputLayout final : public CObject {
public:
  const std::vector<SInputElement>& Elements() const { return m_elements; }

private:
  friend class CDevice;
  explicit CInputLayout(std::vector<SInputElement> elements) : m_elements(std::move(elements)) {}
  std::vector<SInputElement> m_elements;
};

struct SSwapChainDesc {
  int width = 0;
  int height = 0;
  EFormat format = EFormat::kR8G8B8A8Unorm;
  int sampleCount = 1;
  int sampleQuality = 0;
};

class CSwapChain final : public CResource {
public:
  // Buffer 0 with a new reference.
  CTexture2D* GetBuffer();
  // Shows the back buffer in the window (sync interval 0) and swaps.
  EPresent Present();

private:
  friend class CDevice;
  CSwapChain(std::shared_ptr<SGLState> gl, CDevice* device) : CResource(std::move(gl)), m_device(device) {}
  ~CSwapChain() override;

  CDevice* m_device;  // not owned: a swap chain is released before its device
  CTexture2D* m_buffer = nullptr;
  CTexture2D* m_resolve = nullptr;  // single-sampled copy of a multisampled buffer
};

// ---------------------------------------------------------------------------
// Device

class CContext;

class CDevice final : public CObject {
public:
  // The window's context (made on first use) or, for a null window, the
  // surfaceless one.  False when no GL 3.3 core context can be had.
  [[nodiscard]] static bool Create(void* nativeWindow, CDevice** device, CContext** context);
  // Ends the surfaceless context and its display, joining the driver's
  // worker threads; devices still holding it draw nothing from then on.
  // For the end of a process that used it (the test binaries).
  static void EndSurfaceless();

  // Each answers a new object with one reference, or null (textures: also
  // for sides beyond the device's limit).
  CTexture2D* CreateTexture2D(const STexture2DDesc& desc, const SSubresourceData* initial);
  CShaderResourceView* CreateShaderResourceView(CTexture2D* texture);
  CRenderTargetView* CreateRenderTargetView(CTexture2D* texture);
  CDepthStencilView* CreateDepthStencilView(CTexture2D* texture);
  CBuffer* CreateBuffer(const SBufferDesc& desc, const void* initial);
  CBlendState* CreateBlendState(const SBlendDesc& desc);
  CSamplerState* CreateSamplerState(const SSamplerDesc& desc);
  CDepthStencilState* CreateDepthStencilState(const SDepthStencilDesc& desc);
  CRasterizerState* CreateRasterizerState(const SRasterizerDesc& desc);
  CVertexShader* CreateVertexShader(const void* code, size_t size);
  CPixelShader* CreatePixelShader(const void* code, size_t size);
  // Links the pair now, as its first draw would, and keeps the program for
  // its draws.  False when it does not link (see LastShaderLog); a failure is
  // not kept, so the next call links again.  `retrievable` asks the driver
  // to keep the program's binary for GetProgramBinary.
  bool LinkProgram(CVertexShader* vs, CPixelShader* ps, bool retrievable = false);

  // Program binaries (GL_ARB_get_program_binary), when the driver offers a
  // binary format.  DriverName names the renderer and its version: a binary
  // is only good for the driver that wrote it.
  bool SupportsProgramBinary() const;
  std::string DriverName() const;
  // The binary of the pair's linked program; false when the pair is not
  // linked or the driver gives none.
  bool GetProgramBinary(CVertexShader* vs, CPixelShader* ps, uint32_t& format, std::vector<uint8_t>& bytes);
  // Makes the pair's program from a binary instead of linking it.  False
  // (and nothing kept) when the driver refuses the binary: the caller links.
  bool LoadProgramBinary(CVertexShader* vs, CPixelShader* ps, uint32_t format, const void* data, size_t size);
  // The largest uniform block a shader may declare, in bytes.
  int MaxConstantBufferBytes() const;
  // Elements must use formats a vertex can hold; null otherwise.
  CInputLayout* CreateInputLayout(const SInputElement* elements, int count, const void* code, size_t size);
  CSwapChain* CreateSwapChain(const SSwapChainDesc& desc);

  // True with levels 1 when the format can be rendered with that many
  // samples (at most GL_MAX_SAMPLES); true with levels 0 when not.
  bool CheckMultisampleQualityLevels(EFormat format, int sampleCount, uint32_t* levels);
  int MaxSamples() const;
  // True when the window is minimised (never for the surfaceless context).
  bool IsWindowMinimized() const;

  // Test hook: the next Present of this device's swap chains reports a reset.
  void SimulateDeviceReset() { m_resetPending = true; }
  // The GL errors raised since the last call, oldest first (empty when none).
  std::vector<uint32_t> TakeErrors();
  SStats Stats() const;
  // The info log of the last shader that failed to compile or link.
  const std::string& LastShaderLog() const;

private:
  friend class CSwapChain;
  explicit CDevice(std::shared_ptr<SGLState> gl) : m_gl(std::move(gl)) {}
  ~CDevice() override = default;
  template <class T>
  T* CreateShader(const void* code, size_t size, bool vertex);

  std::shared_ptr<SGLState> m_gl;
  bool m_resetPending = false;
};

// ---------------------------------------------------------------------------
// Immediate context

class CContext final : public CObject {
public:
  void OMSetRenderTargets(CRenderTargetView* target, CDepthStencilView* depth);
  // The bound pair, each with a new reference (null when none).
  void OMGetRenderTargets(CRenderTargetView** target, CDepthStencilView** depth);
  void OMSetBlendState(CBlendState* state);                // null: blending off, all writes
  void OMSetDepthStencilState(CDepthStencilState* state);  // null: test and writes on, less
  void RSSetState(CRasterizerState* state);                // null: cull back, front clockwise
  void RSSetViewports(const SViewport& viewport);
  // False when no viewport was set.
  bool RSGetViewports(SViewport& viewport);
  void ClearRenderTargetView(CRenderTargetView* target, const float rgba[4]);
  void ClearDepthStencilView(CDepthStencilView* depth, float value);

  void PSSetShaderResources(int stage, CShaderResourceView* view);
  void PSSetSamplers(int stage, CSamplerState* sampler);
  void VSSetShader(CVertexShader* shader);
  void PSSetShader(CPixelShader* shader);
  void IASetInputLayout(CInputLayout* layout);
  void IASetVertexBuffers(CBuffer* buffer, uint32_t stride, uint32_t offset);
  void IASetIndexBuffer(CBuffer* buffer, EFormat format, uint32_t offset);
  void IASetPrimitiveTopology(ETopology topology);
  void VSSetConstantBuffers(int slot, CBuffer* buffer);
  void PSSetConstantBuffers(int slot, CBuffer* buffer);

  // Draws are skipped (with nothing sent) while no shader pair can be used.
  void Draw(uint32_t vertexCount, uint32_t firstVertex);
  void DrawIndexed(uint32_t indexCount, uint32_t firstIndex, int32_t baseVertex);
  void DrawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t firstIndex, int32_t baseVertex,
                            uint32_t firstInstance);

  // Dynamic buffers: write-discard; staging textures: read.
  bool Map(CResource* resource, SMapped& mapped);
  void Unmap(CResource* resource);
  // Whole buffer from data.
  void UpdateSubresource(CBuffer* buffer, const void* data);
  // The buffer's first `bytes` bytes from data (clamped to its size); the
  // rest keeps its contents.
  void UpdateSubresourcePrefix(CBuffer* buffer, const void* data, uint32_t bytes);
  // Same size and format; into a staging texture this reads the pixels back.
  void CopyResource(CTexture2D* dest, CTexture2D* source);
  // The rectangle (x, y, width, height) of a single-sampled texture that is
  // no staging texture, read into dest in its format, rows packed, top row
  // first: part of a picture read back without a copy of the whole.  False
  // for a rectangle that is empty or not inside it.
  bool ReadPixels(CTexture2D* source, int x, int y, int width, int height, void* dest);
  void ResolveSubresource(CTexture2D* dest, CTexture2D* source, EFormat format);
  // Unbinds everything and returns every state to its default.
  void ClearState();

private:
  friend class CDevice;
  explicit CContext(std::shared_ptr<SGLState> gl) : m_gl(std::move(gl)) {}
  ~CContext() override;
  static uint32_t Program(SGLState& gl);
  static bool Ready(SGLState& gl);
  static bool ReadyProgram(SGLState& gl);
  static void ReadyPlain(SGLState& gl);
  static bool DrawCopied(SGLState& gl, uint32_t indexCount, uint32_t instanceCount, uint32_t firstIndex,
                         int32_t baseVertex);

  std::shared_ptr<SGLState> m_gl;
};

// What a window shows, for tests that look at it as a player does: after
// each Present into a window the observer gets the picture just put into
// the window's own framebuffer, read back from it before the swap (the
// drawable's size, top row first, four bytes R, G, B, A a pixel).  Only
// tests set one; while none is set nothing is read back.  Main thread only;
// an empty function removes it.
struct SPresentedFrame {
  int width = 0;
  int height = 0;
  const uint8_t* pixels = nullptr;
};
using PresentedFrameObserver = std::function<void(const SPresentedFrame&)>;
void SetPresentedFrameObserver(PresentedFrameObserver observer);

// The SDL attributes a window must be created with to carry our context (the
// window code calls this before SDL_CreateWindow).
void PrepareWindowAttributes();
// A window was made: a device may be made for it.
void RegisterWindow(void* nativeWindow);
// The window is going away: its context is destroyed with it.  Objects made
// on it that are released later send nothing, and no device can be made for
// it any more.
void ForgetWindow(void* nativeWindow);

}  // namespace platform::gfx
