// The device, its objects and the swap chain over GL.
#include "platform/gfx/device.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gfx/glstate.h"

namespace platform::gfx {

// ---------------------------------------------------------------------------
// Objects

int32_t CObject::Release() {
  // The count is read back from the local copy because after `delete this` the member no longer
  // exists; a return of 0 tells the caller the object has just been freed.
  const int32_t count = --m_count;
  if (count == 0)
    delete this;
  return count;
}

// Members initialise in declaration order, so `m_gl` is already moved in when `m_id` reads it.
// Every resource on the same state takes the next value of the shared counter, so ids on one state
// do not repeat.
CResource::CResource(std::shared_ptr<SGLState> gl) : m_gl(std::move(gl)), m_id(m_gl->nextId++) {}

CTexture2D::~CTexture2D() {
  // When the context cannot be made current, the GL names are neither kept nor deleted.
  if (!m_gl->Use())
    return;
  m_gl->ForgetTexture(m_id);
  // Only a texture whose every level was uploaded is marked reusable. Its storage goes to the
  // state's spare list with the size, mip count and format that a later `TakeSpareTexture` matches
  // against; any other texture's storage is deleted.
  if (m_texture != 0 && m_reusable)
    m_gl->KeepSpareTexture({m_texture, m_desc.width, m_desc.height, m_desc.mipLevels, m_desc.format});
  else if (m_texture != 0)
    GLCALL(glDeleteTextures(1, &m_texture));
  if (m_renderbuffer != 0)
    GLCALL(glDeleteRenderbuffers(1, &m_renderbuffer));
}

CBuffer::~CBuffer() {
  if (m_buffer != 0 && m_gl->Use()) {
    // Only immutable buffers tell the state to drop its record of this id; every buffer's GL name
    // is deleted.
    if (m_desc.usage == EUsage::kImmutable)
      m_gl->ForgetBuffer(m_id);
    GLCALL(glDeleteBuffers(1, &m_buffer));
  }
}

CSamplerState::~CSamplerState() {
  if (m_sampler != 0 && m_gl->Use())
    GLCALL(glDeleteSamplers(1, &m_sampler));
}

CShader::~CShader() {
  if (!m_gl->Use())
    return;
  // The state drops what it keeps under this shader's id before the GL shader goes.
  m_gl->ForgetShader(m_id);
  if (m_shader != 0)
    GLCALL(glDeleteShader(m_shader));
}

// ---------------------------------------------------------------------------
// Device creation

bool CDevice::Create(void* nativeWindow, CDevice** device, CContext** context) {
  *device = nullptr;
  *context = nullptr;
  // The device and the context made below share this one state, and with it the same GL context
  // and caches.
  std::shared_ptr<SGLState> state = AcquireState(nativeWindow);
  if (!state || !state->Use())
    return false;
  *device = new CDevice(state);
  *context = new CContext(state);
  return true;
}

void CDevice::EndSurfaceless() { EndSurfacelessContext(); }

int CDevice::MaxSamples() const { return m_gl->maxSamples; }

bool CDevice::IsWindowMinimized() const {
  // A null window is the surfaceless context, which has nothing to minimise.
  if (m_gl->window == nullptr)
    return false;
  return (SDL_GetWindowFlags(static_cast<SDL_Window*>(m_gl->window)) & SDL_WINDOW_MINIMIZED) != 0;
}

// The counters are returned as a copy, so later work does not change a value already taken.
SStats CDevice::Stats() const { return m_gl->stats; }

const std::string& CDevice::LastShaderLog() const { return m_gl->shaderLog; }

std::vector<uint32_t> CDevice::TakeErrors() {
  std::vector<uint32_t> errors;
  if (!m_gl->Use())
    return errors;
  // A bounded loop: a lost context can answer an error for ever.
  for (int i = 0; i < 32; ++i) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
      break;
    errors.push_back(error);
  }
  // At most 32 codes are returned; any further ones stay queued for the next call.
  return errors;
}

bool CDevice::CheckMultisampleQualityLevels(EFormat format, int sampleCount, uint32_t* levels) {
  *levels = 0;
  SFormatGL gl;
  if (!FormatToGL(format, gl) || sampleCount < 1)
    return false;
  // Integer formats have their own, possibly lower, limit. With maxSamples 8 and maxIntegerSamples
  // 4, kR32Uint at 8 samples returns true with levels left at 0, while kR8G8B8A8Unorm at 8 gets
  // levels 1.
  const int limit = gl.integer ? m_gl->maxIntegerSamples : m_gl->maxSamples;
  // One sample always counts as supported, even when the reported limit is 0.
  if (sampleCount == 1 || sampleCount <= limit)
    *levels = 1;
  return true;
}

// ---------------------------------------------------------------------------
// Textures and views

CTexture2D* CDevice::CreateTexture2D(const STexture2DDesc& desc, const SSubresourceData* initial) {
  SFormatGL gl;
  if (desc.width < 1 || desc.height < 1 || desc.mipLevels < 1 || desc.sampleCount < 1 || !FormatToGL(desc.format, gl) ||
      !m_gl->Use())
    return nullptr;
  // Sides the device cannot hold are refused here, not left to a GL error.
  if (desc.width > m_gl->maxTextureSize || desc.height > m_gl->maxTextureSize)
    return nullptr;
  const bool depth = desc.format == EFormat::kD24UnormS8Uint;
  // A multisampled texture must have exactly one level and no more samples than the device offers.
  // With maxSamples 0, `max` still lets 1 through but refuses 2.
  if (desc.sampleCount > 1 && (desc.mipLevels != 1 || desc.sampleCount > std::max(m_gl->maxSamples, 1)))
    return nullptr;
  if (desc.usage == EUsage::kImmutable && initial == nullptr)
    return nullptr;
  CTexture2D* texture = new CTexture2D(m_gl, desc);
  // A staging texture has no GL object, only a packed CPU copy of the top level. For example,
  // 64x32 RGBA8 gives 64*32*4 = 8192 bytes, and the copy counts once as texture storage.
  if (desc.usage == EUsage::kStaging) {
    ++m_gl->stats.textureStorage;
    texture->m_cpu.resize(static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height) *
                          static_cast<size_t>(FormatBytes(desc.format)));
    return texture;
  }
  // Depth and multisampled textures live in a renderbuffer. They get no `m_texture`, so
  // `CreateShaderResourceView` refuses them.
  if (depth || desc.sampleCount > 1) {
    ++m_gl->stats.textureStorage;
    GLCALL(glGenRenderbuffers(1, &texture->m_renderbuffer));
    GLCALL(glBindRenderbuffer(GL_RENDERBUFFER, texture->m_renderbuffer));
    if (desc.sampleCount > 1)
      GLCALL(glRenderbufferStorageMultisample(GL_RENDERBUFFER, desc.sampleCount, gl.internal, desc.width, desc.height));
    else
      GLCALL(glRenderbufferStorage(GL_RENDERBUFFER, gl.internal, desc.width, desc.height));
    // The renderbuffer binding goes back to 0 so that later code does not find this one bound.
    GLCALL(glBindRenderbuffer(GL_RENDERBUFFER, 0));
  } else {
    m_gl->SetActiveUnit(0);
    const int bytes = FormatBytes(desc.format);
    for (int level = 0; initial != nullptr && level < desc.mipLevels; ++level) {
      // The row length counts pixels: a pitch that is no whole number of
      // pixels cannot be described and is refused.
      const uint32_t pitch = initial[level].rowPitch;
      // Level widths halve but never reach 0: a width of 100 gives 12 at level 3 and 1 at level 7.
      // With RGBA8 at level 3, a pitch of 48 or 52 passes, while 50 (not a whole pixel) and 44
      // (shorter than the row) are refused.
      const uint32_t width = static_cast<uint32_t>(std::max(desc.width >> level, 1));
      if (initial[level].data != nullptr &&
          (pitch % static_cast<uint32_t>(bytes) != 0 || pitch < width * static_cast<uint32_t>(bytes))) {
        // The texture still holds its single reference, so this `Release` deletes it before any GL
        // object was made for it.
        texture->Release();
        return nullptr;
      }
    }
    const bool whole = initial != nullptr && std::all_of(initial, initial + desc.mipLevels, [](const auto& level) {
      return level.data != nullptr;
    });
    // Only a texture all of whose pixels are uploaded may take a spare's
    // storage: nothing of the texture that had it shows through.
    const GLuint spare = whole ? m_gl->TakeSpareTexture(desc) : 0;
    // A texture with any null level or no initial data is never reusable, so its storage is
    // deleted rather than handed on.
    texture->m_reusable = whole;
    // A spare already has storage and level limits for this description, so its levels are only
    // overwritten with `glTexSubImage2D` below.
    if (spare != 0) {
      texture->m_texture = spare;
      GLCALL(glBindTexture(GL_TEXTURE_2D, spare));
    } else {
      ++m_gl->stats.textureStorage;
      GLCALL(glGenTextures(1, &texture->m_texture));
      GLCALL(glBindTexture(GL_TEXTURE_2D, texture->m_texture));
      GLCALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0));
      // Capping the max level at mipLevels - 1 lets a texture with fewer levels than a full chain
      // be complete for sampling.
      GLCALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, desc.mipLevels - 1));
    }
    for (int level = 0; level < desc.mipLevels; ++level) {
      const int width = std::max(desc.width >> level, 1);
      const int height = std::max(desc.height >> level, 1);
      // A null level leaves `glTexImage2D` allocating that level with undefined contents.
      const void* data = initial != nullptr ? initial[level].data : nullptr;
      const uint32_t pitch = initial != nullptr ? initial[level].rowPitch : 0;
      // The row length is given in pixels: a pitch of 48 with 4-byte pixels gives 12. A value of 0
      // means the rows are packed at the level's own width.
      GLCALL(glPixelStorei(GL_UNPACK_ROW_LENGTH, data != nullptr ? static_cast<GLint>(pitch) / bytes : 0));
      if (spare != 0)
        GLCALL(glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, gl.format, gl.type, data));
      else
        GLCALL(glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(gl.internal), width, height, 0, gl.format,
                            gl.type, data));
    }
    // The row length is reset so that later uploads elsewhere read packed rows.
    GLCALL(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
    // The unit's binding goes back to what the context bound there.
    CShaderResourceView* bound = m_gl->views[0];
    // The view bound on stage 0 is rebound, or 0 when there is none, so the context's record of
    // that unit stays true.
    GLCALL(glBindTexture(GL_TEXTURE_2D, bound != nullptr ? bound->Texture()->m_texture : 0));
  }
  return texture;
}

CShaderResourceView* CDevice::CreateShaderResourceView(CTexture2D* texture) {
  // Only textures with a GL texture object qualify, which excludes staging, depth and multisampled
  // textures.
  if (texture == nullptr || texture->m_texture == 0 || (texture->Desc().bindFlags & kBindShaderResource) == 0)
    return nullptr;
  return new CShaderResourceView(texture);
}

CRenderTargetView* CDevice::CreateRenderTargetView(CTexture2D* texture) {
  // Staging textures have no GL storage to render into. Both renderbuffer-backed and
  // texture-backed targets pass.
  if (texture == nullptr || (texture->Desc().bindFlags & kBindRenderTarget) == 0 ||
      texture->Desc().usage == EUsage::kStaging)
    return nullptr;
  return new CRenderTargetView(texture);
}

CDepthStencilView* CDevice::CreateDepthStencilView(CTexture2D* texture) {
  // A depth view needs renderbuffer storage, so only the depth format or a multisampled texture
  // can have one.
  if (texture == nullptr || (texture->Desc().bindFlags & kBindDepthStencil) == 0 || texture->m_renderbuffer == 0)
    return nullptr;
  return new CDepthStencilView(texture);
}

// ---------------------------------------------------------------------------
// Buffers and states

CBuffer* CDevice::CreateBuffer(const SBufferDesc& desc, const void* initial) {
  // A zero-sized buffer is refused before anything is made.
  if (desc.byteWidth == 0 || !m_gl->Use())
    return nullptr;
  if (desc.usage == EUsage::kImmutable && initial == nullptr)
    return nullptr;
  CBuffer* buffer = new CBuffer(m_gl, desc);
  GLCALL(glGenBuffers(1, &buffer->m_buffer));
  // The copy target touches no binding the context keeps.
  GLCALL(glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->m_buffer));
  // Default, immutable and staging buffers all get the static hint; only dynamic ones are marked
  // for frequent updates.
  const GLenum usage = desc.usage == EUsage::kDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  // With a null `initial`, the storage is allocated with undefined contents.
  GLCALL(glBufferData(GL_COPY_WRITE_BUFFER, desc.byteWidth, initial, usage));
  GLCALL(glBindBuffer(GL_COPY_WRITE_BUFFER, 0));
  return buffer;
}

// Blend, depth-stencil and rasterizer states make no GL object: they only keep their descriptions
// for the context to apply.
CBlendState* CDevice::CreateBlendState(const SBlendDesc& desc) { return new CBlendState(desc); }

CDepthStencilState* CDevice::CreateDepthStencilState(const SDepthStencilDesc& desc) {
  return new CDepthStencilState(desc);
}

CRasterizerState* CDevice::CreateRasterizerState(const SRasterizerDesc& desc) { return new CRasterizerState(desc); }

CSamplerState* CDevice::CreateSamplerState(const SSamplerDesc& desc) {
  if (!m_gl->Use())
    return nullptr;
  CSamplerState* state = new CSamplerState(m_gl, desc);
  GLCALL(glGenSamplers(1, &state->m_sampler));
  const GLuint s = state->m_sampler;
  const bool point = desc.filter == EFilter::kPoint;
  // The minifying filter always goes through mipmaps, so `minLod` and `maxLod` bound which levels
  // are read. kAnisotropic counts as linear here.
  GLCALL(glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR));
  GLCALL(glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR));
  // Any address mode other than wrap clamps to the edge.
  const GLint wrap = desc.address == EAddress::kWrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  GLCALL(glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap));
  GLCALL(glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap));
  // W gets the same mode as U and V, as the description documents.
  GLCALL(glSamplerParameteri(s, GL_TEXTURE_WRAP_R, wrap));
  GLCALL(glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, desc.mipLodBias));
  GLCALL(glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, desc.minLod));
  GLCALL(glSamplerParameterf(s, GL_TEXTURE_MAX_LOD, desc.maxLod));
  GLCALL(glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, desc.border));
  // Without the anisotropy extension, an anisotropic sampler stays plain trilinear.
  if (desc.filter == EFilter::kAnisotropic && m_gl->anisotropic)
    GLCALL(glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(desc.maxAnisotropy)));
  return state;
}

// ---------------------------------------------------------------------------
// Shaders

namespace {

constexpr char kVertexPrelude[] =
    "#version 330 core\n"
    "#define TAZRE_VERTEX_SHADER 1\n"
    "vec4 TazreClip(vec4 p) { return vec4(p.x, -p.y, 2.0 * p.z - p.w, p.w); }\n"
    "#line 1\n";
constexpr char kPixelPrelude[] =
    "#version 330 core\n"
    "#define TAZRE_PIXEL_SHADER 1\n"
    "#line 1\n";

// It reads a shader's or a program's info log, depending on `program`.
std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  GLCALL(program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
                 : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length));
  // At least one byte is kept so that `data()` is writable even when the driver reports a length
  // of 0.
  std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
  GLCALL(program ? glGetProgramInfoLog(object, length, nullptr, log.data())
                 : glGetShaderInfoLog(object, length, nullptr, log.data()));
  // The reported length includes the terminating NUL, so the string is cut at the first NUL.
  log.resize(std::strlen(log.c_str()));
  return log;
}

}  // namespace

// A program binary depends on the texts the device adds to each shader too.
std::string CDevice::DriverName() const { return m_gl->driverName + "\n" + kVertexPrelude + kPixelPrelude; }

template <class T>
T* CDevice::CreateShader(const void* code, size_t size, bool vertex) {
  // Sizes beyond `0x7FFFFFFF` do not fit the `GLint` length passed below and are refused.
  if (code == nullptr || size == 0 || size > 0x7FFFFFFF || !m_gl->Use())
    return nullptr;
  const GLuint shader = GLCALL(glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER));
  const char* sources[2] = {vertex ? kVertexPrelude : kPixelPrelude, static_cast<const char*>(code)};
  // A length of -1 reads the prelude up to its NUL. The caller's code has an explicit length, so
  // it need not be NUL-terminated.
  const GLint lengths[2] = {-1, static_cast<GLint>(size)};
  GLCALL(glShaderSource(shader, 2, sources, lengths));
  GLCALL(glCompileShader(shader));
  GLint compiled = GL_FALSE;
  GLCALL(glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled));
  // A failed compile keeps its log in the shared state for `LastShaderLog` and deletes the GL
  // shader, so nothing is left behind.
  if (compiled != GL_TRUE) {
    m_gl->shaderLog = InfoLog(shader, false);
    GLCALL(glDeleteShader(shader));
    return nullptr;
  }
  T* object = new T(m_gl);
  object->m_shader = shader;
  return object;
}

CVertexShader* CDevice::CreateVertexShader(const void* code, size_t size) {
  return CreateShader<CVertexShader>(code, size, true);
}

CPixelShader* CDevice::CreatePixelShader(const void* code, size_t size) {
  return CreateShader<CPixelShader>(code, size, false);
}

bool CDevice::LinkProgram(CVertexShader* vs, CPixelShader* ps, bool retrievable) {
  if (vs == nullptr || ps == nullptr || vs->m_shader == 0 || ps->m_shader == 0 || !m_gl->Use())
    return false;
  // `Link` answers the program's GL name, with 0 when linking failed.
  return m_gl->Link(vs, ps, false, retrievable) != 0;
}

bool CDevice::SupportsProgramBinary() const { return !m_gl->binaryFormats.empty(); }

int CDevice::MaxConstantBufferBytes() const { return m_gl->maxUniformBlockSize; }

bool CDevice::GetProgramBinary(CVertexShader* vs, CPixelShader* ps, uint32_t& format, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (vs == nullptr || ps == nullptr || m_gl->binaryFormats.empty() || !m_gl->Use())
    return false;
  // Programs are found by the pair of shader ids, so the same two shaders always find the same
  // program.
  const auto found = m_gl->programs.find({vs->Id(), ps->Id()});
  // An entry holding 0 is treated the same as no entry.
  if (found == m_gl->programs.end() || found->second == 0)
    return false;
  GLint length = 0;
  GLCALL(glGetProgramiv(found->second, GL_PROGRAM_BINARY_LENGTH, &length));
  // A driver's binary runs to a few megabytes at most.
  if (length <= 0 || length > (64 << 20))
    return false;
  bytes.resize(static_cast<size_t>(length));
  GLsizei written = 0;
  GLenum binaryFormat = 0;
  GLCALL(glGetProgramBinary(found->second, length, &written, &binaryFormat, bytes.data()));
  // A binary is returned only when the driver wrote between 1 and `length` bytes; otherwise
  // `bytes` is left empty.
  if (written <= 0 || written > length) {
    bytes.clear();
    return false;
  }
  // The buffer shrinks to what was written, since the driver may write less than it announced.
  bytes.resize(static_cast<size_t>(written));
  format = binaryFormat;
  return true;
}

bool CDevice::LoadProgramBinary(CVertexShader* vs, CPixelShader* ps, uint32_t format, const void* data, size_t size) {
  if (vs == nullptr || ps == nullptr || data == nullptr || size == 0 || size > 0x7FFFFFFF || !m_gl->Use())
    return false;
  // A format the driver does not offer would raise a GL error: refused here.
  const auto& formats = m_gl->binaryFormats;
  // The format is checked against those the driver listed.
  if (std::find(formats.begin(), formats.end(), static_cast<GLint>(format)) == formats.end())
    return false;
  const GLuint program = GLCALL(glCreateProgram());
  GLCALL(glProgramBinary(program, format, data, static_cast<GLsizei>(size)));
  GLint linked = GL_FALSE;
  GLCALL(glGetProgramiv(program, GL_LINK_STATUS, &linked));
  if (linked != GL_TRUE) {
    GLCALL(glDeleteProgram(program));
    return false;
  }
  // The state takes the loaded program as the pair's program, the same as one linked by `Link`.
  m_gl->Adopt(vs, ps, program);
  return true;
}

CInputLayout* CDevice::CreateInputLayout(const SInputElement* elements, int count, const void* code, size_t size) {
  // A count of 0 with null elements is accepted and gives an empty layout.
  if (count < 0 || (count > 0 && elements == nullptr) || code == nullptr || size == 0)
    return nullptr;
  // The elements are copied, so the caller's array need not outlive the call.
  std::vector<SInputElement> list(elements, elements + count);
  for (const SInputElement& element : list) {
    SFormatGL gl;
    // The depth format cannot be a vertex format, and locations run 0..15, the 16 attributes GL
    // 3.3 guarantees.
    if (!FormatToGL(element.format, gl) || element.format == EFormat::kD24UnormS8Uint || element.location >= 16)
      return nullptr;
  }
  return new CInputLayout(std::move(list));
}

// ---------------------------------------------------------------------------
// Swap chain

namespace {

PresentedFrameObserver& PresentedObserver() {
  // The observer is made on first use and lives to the end of the process.
  static PresentedFrameObserver observer;
  return observer;
}

// Reads the window's framebuffer (GL's row 0 is its bottom) top row first
// and hands it to the observer.
void ShowPresented(int width, int height) {
  if (width < 1 || height < 1)
    return;
  // Each row is four bytes, R, G, B and A, per pixel.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
  GLCALL(glBindFramebuffer(GL_READ_FRAMEBUFFER, 0));
  GLCALL(glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data()));
  std::vector<uint8_t> pixels(bottomUp.size());
  // The rows are reversed: with height 3, output row 0 is GL row 2.
  for (int y = 0; y < height; ++y)
    std::memcpy(pixels.data() + static_cast<size_t>(y) * row,
                bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row);
  // The pixel pointer is only valid during this call; the vector is freed on return.
  PresentedObserver()(SPresentedFrame{width, height, pixels.data()});
}

}  // namespace

void SetPresentedFrameObserver(PresentedFrameObserver observer) { PresentedObserver() = std::move(observer); }

CSwapChain* CDevice::CreateSwapChain(const SSwapChainDesc& desc) {
  // The other fields keep their defaults (one level, default usage, no CPU access), and no initial
  // data is given.
  STexture2DDesc buffer;
  buffer.width = desc.width;
  buffer.height = desc.height;
  buffer.format = desc.format;
  buffer.sampleCount = desc.sampleCount;
  buffer.sampleQuality = desc.sampleQuality;
  buffer.bindFlags = kBindRenderTarget | kBindShaderResource;
  CTexture2D* texture = CreateTexture2D(buffer, nullptr);
  if (texture == nullptr)
    return nullptr;
  CSwapChain* chain = new CSwapChain(m_gl, this);
  chain->m_buffer = texture;
  // A multisampled back buffer gets a single-sampled copy of the same size that `Present` resolves
  // into.
  if (desc.sampleCount > 1) {
    buffer.sampleCount = 1;
    buffer.sampleQuality = 0;
    chain->m_resolve = CreateTexture2D(buffer, nullptr);
    if (chain->m_resolve == nullptr) {
      // Releasing the chain runs its destructor, which also releases the back buffer taken above.
      chain->Release();
      return nullptr;
    }
  }
  return chain;
}

// The chain holds one reference to each of its textures and gives it back here.
CSwapChain::~CSwapChain() {
  if (m_buffer != nullptr)
    m_buffer->Release();
  if (m_resolve != nullptr)
    m_resolve->Release();
}

CTexture2D* CSwapChain::GetBuffer() {
  // The caller gets its own reference and must release it; the chain keeps its own.
  m_buffer->AddRef();
  return m_buffer;
}

EPresent CSwapChain::Present() {
  // The result is taken first, so a pending reset is reported even when nothing is shown.
  const EPresent result = m_device->m_resetPending ? EPresent::kDeviceReset : EPresent::kOk;
  SGLState& gl = *m_gl;
  if (!gl.Use())
    return result;
  // The present is counted before the window check, so surfaceless presents count too.
  gl.CountPresent();
  if (gl.window == nullptr)
    return result;
  ++gl.stats.commands;
  const STexture2DDesc& desc = m_buffer->Desc();
  CTexture2D* shown = m_buffer;
  // The scissor test also clips blits, so it is turned off first.
  gl.SetScissor(false);
  if (m_resolve != nullptr) {
    // The resolve copies at the same size with nearest filtering, which a multisample resolve blit
    // requires.
    const GLuint read = gl.Framebuffer(m_buffer, nullptr);
    const GLuint draw = gl.Framebuffer(m_resolve, nullptr);
    GLCALL(glBindFramebuffer(GL_READ_FRAMEBUFFER, read));
    GLCALL(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw));
    GLCALL(glBlitFramebuffer(0, 0, desc.width, desc.height, 0, 0, desc.width, desc.height, GL_COLOR_BUFFER_BIT,
                             GL_NEAREST));
    shown = m_resolve;
  }
  int width = 0, height = 0;
  // The drawable can differ from the back buffer, for example after a resize or on a high-density
  // display.
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(gl.window), &width, &height);
  const GLuint read = gl.Framebuffer(shown, nullptr);
  GLCALL(glBindFramebuffer(GL_READ_FRAMEBUFFER, read));
  GLCALL(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0));
  // Row 0 (the top) goes to the window's top, which is GL's last row.
  const bool same = width == desc.width && height == desc.height;
  // Destination y runs from `height` down to 0, which turns the picture upright. An 800x600 buffer
  // into an 800x600 drawable is copied with nearest filtering; into 1600x1200 it is scaled
  // linearly.
  GLCALL(glBlitFramebuffer(0, 0, desc.width, desc.height, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                           same ? GL_NEAREST : GL_LINEAR));
  // The window's framebuffer is read before the swap, while it still holds this frame.
  if (PresentedObserver())
    ShowPresented(width, height);
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(gl.window));
  // The bindings were changed directly above, so the cached framebuffer is marked unknown;
  // otherwise the next bind could be skipped as already current.
  gl.boundFramebuffer = static_cast<GLuint>(-1);
  // The context's own render targets are bound again after the blits.
  gl.RebindOutput();
  return result;
}

}  // namespace platform::gfx
