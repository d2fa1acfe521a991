// GL contexts: one per SDL window, or one surfaceless EGL context, each made
// once and kept; the framebuffer objects and programs made on them.
#include "platform/gfx/glstate.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/egl.h>
#include <link.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string_view>
#include <vector>

namespace platform::gfx {

namespace {

// The state whose context was last made current through Use or AcquireState. CountGLCall charges
// calls to it, and Use skips the make-current call when it already matches. It is null when there
// is none or after that state is destroyed.
SGLState* g_current = nullptr;

// Every state by native window pointer, with the surfaceless state under null. Within this file,
// AcquireState adds entries, and EndSurfacelessContext and ForgetWindow remove them.
std::map<void*, std::shared_ptr<SGLState>>& States() {
  static auto* states = new std::map<void*, std::shared_ptr<SGLState>>();  // kept to the end of the process
  return *states;
}

// Windows that were made and not yet destroyed: a device for any other
// pointer would dereference a window that is gone.
std::set<void*>& LiveWindows() {
  // Filled by RegisterWindow, emptied by ForgetWindow and read by AcquireState; allocated once and
  // never freed, like States().
  static auto* windows = new std::set<void*>();
  return *windows;
}

// The slot is cleared before the reference is given up, so the slot never points at an object it
// no longer holds. A null slot is left alone.
template <class T>
void ReleaseSlot(T*& slot) {
  if (T* old = std::exchange(slot, nullptr))
    old->Release();
}

// The driver a window or its context loaded (Mesa's "*_dri.so") is unloaded
// with the last window and leaves allocations behind as the libraries of
// PrepareWindowAttributes do: it is kept loaded for the life of the process.
void PinLoadedDrivers() {
  // Walks every loaded shared object and opens again each one whose path ends in "_dri.so".
  // RTLD_NOLOAD loads nothing new, and RTLD_NODELETE keeps the object mapped after every dlclose.
  // The handle returned is not kept, because the flag alone pins the object.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // A null name is treated as empty, which the suffix test then skips.
        const std::string_view path = info->dlpi_name != nullptr ? info->dlpi_name : "";
        // Needs more than the 7 suffix characters: "/usr/lib/x_dri.so" matches, but a bare
        // "_dri.so" does not.
        if (path.size() > 7 && path.substr(path.size() - 7) == "_dri.so")
          dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        // Returning 0 keeps the walk going through all objects.
        return 0;
      },
      nullptr);
}

// Makes the GL context of the window held in state.window. PrepareWindowAttributes has to run
// first, because SDL reads the attributes when the context is made. Drivers are pinned only after
// success, since making the context is what loads them.
bool MakeSDLContext(SGLState& state) {
  PrepareWindowAttributes();
  SDL_Window* window = static_cast<SDL_Window*>(state.window);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr)
    return false;
  PinLoadedDrivers();
  state.sdlContext = context;
  // Made current so that AcquireState can check the version and SetDefaults can query this
  // context. Swap interval 0 turns off waiting for vertical sync.
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(0);
  return true;
}

// A headless context: a display with no window system, and a 3.3 core context made with no config
// and current with no surfaces. Every failure after eglInitialize terminates the display, so
// nothing is left half-made.
bool MakeSurfacelessContext(SGLState& state) {
  EGLDisplay display = EGL_NO_DISPLAY;
  // The platform extension is a client extension, so it is queried on EGL_NO_DISPLAY. Without it
  // the display stays EGL_NO_DISPLAY and the function fails.
  if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
    display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY)
    return false;
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor))
    return false;
  // eglInitialize is what loads the driver, so pinning follows it directly.
  PinLoadedDrivers();
  // The surfaceless extension is what lets eglMakeCurrent below pass EGL_NO_SURFACE.
  // EGL_OPENGL_API selects desktop GL rather than GLES.
  if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context") || !eglBindAPI(EGL_OPENGL_API)) {
    eglTerminate(display);
    return false;
  }
  // Key and value pairs ending in EGL_NONE: version 3.3 with the core profile, the same as the SDL
  // attributes in PrepareWindowAttributes.
  const EGLint attributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) {
    eglTerminate(display);
    return false;
  }
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    eglDestroyContext(display, context);
    eglTerminate(display);
    return false;
  }
  // Stored only once every step has succeeded, so a failed attempt leaves the state's EGL fields
  // null.
  state.eglDisplay = display;
  state.eglContext = context;
  return true;
}

// The state every context starts in: Direct3D's defaults.
void SetDefaults(SGLState& state) {
  // A core profile context draws nothing without a bound vertex array. One is therefore made here,
  // kept bound for the context's life, and deleted by Destroy.
  GLCALL(glGenVertexArrays(1, &state.vao));
  GLCALL(glBindVertexArray(state.vao));
  GLCALL(glGetIntegerv(GL_MAX_SAMPLES, &state.maxSamples));
  GLCALL(glGetIntegerv(GL_MAX_INTEGER_SAMPLES, &state.maxIntegerSamples));
  GLint textureSize = 0, renderbufferSize = 0;
  GLCALL(glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize));
  GLCALL(glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize));
  // The smaller of the two limits, so any allowed size works both as a texture and as a
  // renderbuffer. For example, limits of 16384 and 8192 give 8192.
  state.maxTextureSize = std::min(textureSize, renderbufferSize);
  state.anisotropic = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                      epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
  GLint blockSize = 0;
  GLCALL(glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &blockSize));
  // Never below 16384: a smaller reported value, or a query that leaves 0, gives 16384.
  state.maxUniformBlockSize = std::max(blockSize, 16384);
  // libepoxy reports the version as major times ten plus minor, so 41 means GL 4.1, where program
  // binaries are core.
  if (epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_get_program_binary")) {
    GLint count = 0;
    GLCALL(glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count));
    // A count outside 1 to 63 leaves binaryFormats empty, which keeps the resize bounded.
    if (count > 0 && count < 64) {
      state.binaryFormats.resize(static_cast<size_t>(count));
      GLCALL(glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, state.binaryFormats.data()));
    }
  }
  const auto* renderer = reinterpret_cast<const char*>(GLCALL(glGetString(GL_RENDERER)));
  const auto* version = reinterpret_cast<const char*>(GLCALL(glGetString(GL_VERSION)));
  // The renderer and version strings are joined by a newline; a null string becomes empty.
  state.driverName = std::string(renderer != nullptr ? renderer : "") + "\n" + (version != nullptr ? version : "");
  // Rows are read and written tightly packed: a 3-pixel R16 row of 6 bytes is not padded to 8.
  GLCALL(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
  GLCALL(glPixelStorei(GL_PACK_ALIGNMENT, 1));
  GLCALL(glEnable(GL_MULTISAMPLE));
  GLCALL(glDisable(GL_DITHER));
}

}  // namespace

// GLCALL evaluates this before the wrapped call through the comma operator, so a call is counted
// even when it fails. With no current state, the call goes uncounted.
void CountGLCall() {
  if (g_current != nullptr)
    ++g_current->stats.glCalls;
}

void PrepareWindowAttributes() {
  // SDL loads the GL library for every GL window and unloads it with the
  // last one; Mesa leaves allocations behind when it is unloaded.  Loaded
  // once here and never unloaded, it stays for the life of the process.
  static const bool pinned = [] {
    // dlopen of a library that is not present just returns null, and the loop goes on.
    for (const char* name : {"libEGL.so.1", "libGL.so.1", "libGLX_mesa.so.0"})
      dlopen(name, RTLD_LAZY | RTLD_NODELETE);
    return true;
  }();
  (void)pinned;
  // SDL reads these at the next SDL_GL_CreateContext. The window has no depth or stencil because
  // depth comes from renderbuffers that Framebuffer attaches.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// Returns the kept state, or makes one. A non-null window must first be registered, and null means
// the surfaceless state. A failed attempt stores nothing, so the next call tries again.
std::shared_ptr<SGLState> AcquireState(void* nativeWindow) {
  auto& states = States();
  if (auto found = states.find(nativeWindow); found != states.end())
    return found->second;
  // An unregistered or forgotten window gets no state.
  if (nativeWindow != nullptr && LiveWindows().count(nativeWindow) == 0)
    return nullptr;
  auto state = std::make_shared<SGLState>();
  state->window = nativeWindow;
  const bool made = nativeWindow != nullptr ? MakeSDLContext(*state) : MakeSurfacelessContext(*state);
  if (!made)
    return nullptr;
  // Set before the version check, so that Destroy below actually tears the context down.
  state->alive = true;
  // The make functions already made the context current, so g_current is set to match before any
  // GLCALL counts.
  g_current = state.get();
  // A context below 3.3 core cannot run our shaders.
  if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0) {
    state->Destroy();
    return nullptr;
  }
  SetDefaults(*state);
  // Stored only after SetDefaults, so the map never holds a half-set state.
  states[nativeWindow] = state;
  return state;
}

void EndSurfacelessContext() {
  auto& states = States();
  auto found = states.find(nullptr);
  if (found == states.end())
    return;
  // Read before erasing, because erasing may drop the last reference to the state. Termination
  // comes after Destroy, which still needs the display.
  const EGLDisplay display = found->second->eglDisplay;
  found->second->Destroy();
  states.erase(found);
  eglTerminate(display);
  // Frees the calling thread's EGL state as well.
  eglReleaseThread();
}

void RegisterWindow(void* nativeWindow) {
  // Null stands for the surfaceless context, which is never registered.
  if (nativeWindow == nullptr)
    return;
  LiveWindows().insert(nativeWindow);
  // Making a GL window may already have loaded the driver (an EGL display):
  // a start that fails before any context is made unloads it too.
  PinLoadedDrivers();
}

void ForgetWindow(void* nativeWindow) {
  // Erased first, so AcquireState makes no new state for this window. A null window never drops
  // the surfaceless state here; EndSurfacelessContext does that.
  LiveWindows().erase(nativeWindow);
  auto& states = States();
  auto found = states.find(nativeWindow);
  if (found == states.end() || nativeWindow == nullptr)
    return;
  // Others holding the shared_ptr keep an object whose alive flag is false, so their Use returns
  // false.
  found->second->Destroy();
  states.erase(found);
}

// ---------------------------------------------------------------------------
// SGLState

SGLState::~SGLState() { Destroy(); }

bool SGLState::Use() {
  if (!alive)
    return false;
  // The skip relies on g_current naming the context that GL actually has current.
  if (g_current == this)
    return true;
  if (window != nullptr)
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), static_cast<SDL_GLContext>(sdlContext));
  else
    eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext);
  g_current = this;
  return true;
}

// Runs once: after it, alive is false, so the destructor's call returns at once.
void SGLState::Destroy() {
  if (!alive)
    return;
  ReleaseBindings();
  // GL deletes act on the current context, so this one is made current first. Use requires alive,
  // which is why alive is cleared only after the deletions.
  Use();
  for (auto& [key, program] : programs)
    if (program != 0)
      GLCALL(glDeleteProgram(program));
  for (auto& [key, framebuffer] : framebuffers)
    GLCALL(glDeleteFramebuffers(1, &framebuffer));
  programs.clear();
  framebuffers.clear();
  copyUniforms.clear();
  // Reset along with copyUniforms, since every program it counted is gone.
  programsCopying = 0;
  ForgetCopiedPieces();
  DeleteSpareTextures();
  if (vao != 0)
    GLCALL(glDeleteVertexArrays(1, &vao));
  alive = false;
  if (window != nullptr) {
    // The context is released from the window before it is deleted.
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext));
  } else {
    eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(eglDisplay, eglContext);
  }
  if (g_current == this)
    g_current = nullptr;
}

void SGLState::ReleaseBindings() {
  ReleaseSlot(target);
  ReleaseSlot(depth);
  for (auto& view : views)
    ReleaseSlot(view);
  for (auto& sampler : samplers)
    ReleaseSlot(sampler);
  ReleaseSlot(vertexShader);
  ReleaseSlot(pixelShader);
  ReleaseSlot(layout);
  ReleaseSlot(vertexBuffer);
  ReleaseSlot(indexBuffer);
  for (auto& buffer : vertexConstants)
    ReleaseSlot(buffer);
  ReleaseSlot(pixelConstants);
  // The next draw points the attributes again, and no copied piece is recorded as pointed at.
  attributesDirty = true;
  attributesPiece = 0;
}

GLuint SGLState::Framebuffer(CTexture2D* color, CTexture2D* depthTexture) {
  // A missing texture is keyed as 0: colour id 5 with no depth gives (5, 0).
  const std::pair<uint64_t, uint64_t> key(color ? color->Id() : 0, depthTexture ? depthTexture->Id() : 0);
  // A cached object is returned without being bound; only a new one leaves itself bound.
  if (auto found = framebuffers.find(key); found != framebuffers.end())
    return found->second;
  GLuint framebuffer = 0;
  GLCALL(glGenFramebuffers(1, &framebuffer));
  GLCALL(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer));
  // Kept in step with the bind above, so RebindOutput sees what GL has bound.
  boundFramebuffer = framebuffer;
  if (color != nullptr) {
    // A colour texture backed by a renderbuffer attaches that; otherwise level 0 of its texture is
    // attached.
    if (color->m_renderbuffer != 0)
      GLCALL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color->m_renderbuffer));
    else
      GLCALL(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->m_texture, 0));
    GLCALL(glDrawBuffer(GL_COLOR_ATTACHMENT0));
    GLCALL(glReadBuffer(GL_COLOR_ATTACHMENT0));
  } else {
    // A depth-only framebuffer needs its draw and read buffers set to none to be complete.
    GLCALL(glDrawBuffer(GL_NONE));
    GLCALL(glReadBuffer(GL_NONE));
  }
  // Depth is always attached from the texture's renderbuffer, as depth and stencil together.
  if (depthTexture != nullptr)
    GLCALL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                     depthTexture->m_renderbuffer));
  framebuffers[key] = framebuffer;
  return framebuffer;
}

void SGLState::ForgetTexture(uint64_t id) {
  for (auto it = framebuffers.begin(); it != framebuffers.end();) {
    if (it->first.first != id && it->first.second != id) {
      ++it;
      continue;
    }
    // GL falls back to framebuffer 0 when a bound framebuffer is deleted, and the record follows
    // it.
    if (boundFramebuffer == it->second)
      boundFramebuffer = 0;
    GLCALL(glDeleteFramebuffers(1, &it->second));
    // erase returns the next entry, so the walk goes on without skipping any.
    it = framebuffers.erase(it);
  }
}

void SGLState::ForgetShader(uint64_t id) {
  for (auto it = programs.begin(); it != programs.end();) {
    if (it->first.first != id && it->first.second != id) {
      ++it;
      continue;
    }
    // A failed pair has no program and is simply erased, so the pair can be linked again later.
    if (it->second != 0) {
      if (program == it->second) {
        GLCALL(glUseProgram(0));
        program = 0;
      }
      GLCALL(glDeleteProgram(it->second));
      // Keeps programsCopying in step with the programs that remain.
      ForgetCopiesUniform(it->second);
    }
    it = programs.erase(it);
  }
}

namespace {

void DeleteCopiedPiece(SGLState::SCopiedPiece& piece) {
  if (piece.vertexBuffer != 0)
    GLCALL(glDeleteBuffers(1, &piece.vertexBuffer));
  if (piece.indexBuffer != 0)
    GLCALL(glDeleteBuffers(1, &piece.indexBuffer));
  // Reset to {}, so copies reads 0 and the piece counts as not copied.
  piece = {};
}

}  // namespace

void SGLState::ForgetBuffer(uint64_t id) {
  for (auto it = copiedPieces.begin(); it != copiedPieces.end();) {
    if (it->first.vertexBuffer != id && it->first.indexBuffer != id) {
      ++it;
      continue;
    }
    DeleteCopiedPiece(it->second);
    it = copiedPieces.erase(it);
  }
}

void SGLState::ForgetCopiesUniform(GLuint linked) {
  const auto found = copyUniforms.find(linked);
  if (found == copyUniforms.end())
    return;
  const GLint* value = found->second.value;
  // Only a value that is not all zeros was counted. For example, {2, 0, 0} decrements the count,
  // and {0, 0, 0} does not.
  if (value[0] != 0 || value[1] != 0 || value[2] != 0)
    --programsCopying;
  copyUniforms.erase(found);
}

void SGLState::ForgetCopiedPieces() {
  for (auto& [key, piece] : copiedPieces)
    DeleteCopiedPiece(piece);
  copiedPieces.clear();
}

namespace {

// Spares kept at most (the pictures of eight movies playing at once, and
// more), the most bytes they hold together (two pictures of a large screen
// taking turns fit), and the presents a spare waits for a texture to take
// it.
constexpr size_t kMaxSpareTextures = 16;
// 64 MiB, which is 67108864 bytes.
constexpr int64_t kMaxSpareBytes = int64_t{64} << 20;
constexpr uint64_t kSparePresents = 30;

int64_t SpareBytes(const SGLState::SSpareTexture& spare) {
  // The levels below the first add at most a third.
  const int64_t first = int64_t{spare.width} * spare.height * FormatBytes(spare.format);
  // For example, 256 by 256 RGBA8 gives 262144 bytes, or 349525 with mips. An unknown format gives
  // 0.
  return spare.mipLevels > 1 ? first * 4 / 3 : first;
}

void DeleteSpares(std::vector<SGLState::SSpareTexture>& spares, size_t count) {
  for (size_t i = 0; i < count; ++i)
    GLCALL(glDeleteTextures(1, &spares[i].texture));
  // Removes the first count entries, which are the oldest.
  spares.erase(spares.begin(), spares.begin() + static_cast<ptrdiff_t>(count));
}

}  // namespace

void SGLState::KeepSpareTexture(SSpareTexture spare) {
  int64_t bytes = SpareBytes(spare);
  // A spare larger than the limit on its own is deleted instead of kept.
  if (bytes > kMaxSpareBytes) {
    GLCALL(glDeleteTextures(1, &spare.texture));
    return;
  }
  for (const SSpareTexture& kept : spareTextures)
    bytes += SpareBytes(kept);
  size_t drop = 0;
  // Counts the new spare too. With 16 kept, one of the oldest goes, leaving room for the new one;
  // then the oldest go until the total fits 64 MiB.
  while (drop < spareTextures.size() && (spareTextures.size() - drop >= kMaxSpareTextures || bytes > kMaxSpareBytes))
    bytes -= SpareBytes(spareTextures[drop++]);
  DeleteSpares(spareTextures, drop);
  // Stamped with the present count, so spares stay ordered by keptAt and CountPresent can age
  // them.
  spare.keptAt = presents;
  spareTextures.push_back(spare);
}

GLuint SGLState::TakeSpareTexture(const STexture2DDesc& desc) {
  // The latest kept first: the most likely to be in the caches still.
  for (auto it = spareTextures.rbegin(); it != spareTextures.rend(); ++it) {
    if (it->width != desc.width || it->height != desc.height || it->mipLevels != desc.mipLevels ||
        it->format != desc.format)
      continue;
    const GLuint texture = it->texture;
    // std::next(it).base() is the forward iterator to the same element. The texture is taken out
    // of the list so it is no longer deleted as a spare.
    spareTextures.erase(std::next(it).base());
    return texture;
  }
  return 0;
}

void SGLState::CountPresent() {
  ++presents;
  size_t old = 0;
  // Spares are ordered by keptAt, so the scan stops at the first one young enough. At presents 41,
  // a spare kept at 10 (age 31) goes, and one kept at 11 stays.
  while (old < spareTextures.size() && presents - spareTextures[old].keptAt > kSparePresents)
    ++old;
  DeleteSpares(spareTextures, old);
}

void SGLState::DeleteSpareTextures() { DeleteSpares(spareTextures, spareTextures.size()); }

void SGLState::RebindOutput() {
  // With no target and no depth, 0 binds the window's own framebuffer. Framebuffer may bind a new
  // object itself and update boundFramebuffer, in which case the check below returns early.
  const GLuint wanted = target != nullptr || depth != nullptr
                            ? Framebuffer(target ? target->Texture() : nullptr, depth ? depth->Texture() : nullptr)
                            : 0;
  if (boundFramebuffer == wanted)
    return;
  GLCALL(glBindFramebuffer(GL_FRAMEBUFFER, wanted));
  boundFramebuffer = wanted;
}

void SGLState::SetColorMask(uint8_t mask) {
  if (colorMask == mask)
    return;
  // Bits 1, 2, 4 and 8 are red, green, blue and alpha: 0x0F writes all of them, and 0x07 leaves
  // alpha untouched.
  GLCALL(glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0));
  colorMask = mask;
}

void SGLState::SetDepthMask(bool on) {
  if (depthMask == on)
    return;
  GLCALL(glDepthMask(on ? GL_TRUE : GL_FALSE));
  depthMask = on;
}

void SGLState::SetScissor(bool on) {
  if (scissor == on)
    return;
  GLCALL(on ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST));
  scissor = on;
}

void SGLState::SetActiveUnit(int unit) {
  if (activeUnit == unit)
    return;
  // Unit 3 selects GL_TEXTURE3.
  GLCALL(glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit)));
  activeUnit = unit;
}

// ---------------------------------------------------------------------------
// Formats

bool FormatToGL(EFormat format, SFormatGL& out) {
  // Fields in SFormatGL order: internal format, format, type, components, normalized, integer.
  // Integer formats use the *_INTEGER pixel formats.
  switch (format) {
    case EFormat::kR8G8B8A8Unorm:
      out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, true, false};
      return true;
    case EFormat::kR16G16B16A16Float:
      out = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 4, false, false};
      return true;
    case EFormat::kR16G16Float:
      out = {GL_RG16F, GL_RG, GL_HALF_FLOAT, 2, false, false};
      return true;
    case EFormat::kR32Float:
      out = {GL_R32F, GL_RED, GL_FLOAT, 1, false, false};
      return true;
    case EFormat::kD24UnormS8Uint:
      out = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 1, false, false};
      return true;
    case EFormat::kR32G32B32A32Float:
      out = {GL_RGBA32F, GL_RGBA, GL_FLOAT, 4, false, false};
      return true;
    case EFormat::kR32G32B32Float:
      out = {GL_RGB32F, GL_RGB, GL_FLOAT, 3, false, false};
      return true;
    case EFormat::kR32G32Float:
      out = {GL_RG32F, GL_RG, GL_FLOAT, 2, false, false};
      return true;
    case EFormat::kR8G8B8A8Uint:
      out = {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4, false, true};
      return true;
    case EFormat::kR32Sint:
      out = {GL_R32I, GL_RED_INTEGER, GL_INT, 1, false, true};
      return true;
    case EFormat::kR16Uint:
      out = {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 1, false, true};
      return true;
    case EFormat::kR32Uint:
      out = {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 1, false, true};
      return true;
    case EFormat::kUnknown:
      break;
  }
  return false;
}

int FormatBytes(EFormat format) {
  // Bytes per pixel. It is 0 for kUnknown, which makes SpareBytes 0.
  switch (format) {
    case EFormat::kR8G8B8A8Unorm:
    case EFormat::kR16G16Float:
    case EFormat::kR32Float:
    case EFormat::kD24UnormS8Uint:
    case EFormat::kR8G8B8A8Uint:
    case EFormat::kR32Sint:
    case EFormat::kR32Uint:
      return 4;
    case EFormat::kR16G16B16A16Float:
    case EFormat::kR32G32Float:
      return 8;
    case EFormat::kR32G32B32Float:
      return 12;
    case EFormat::kR32G32B32A32Float:
      return 16;
    case EFormat::kR16Uint:
      return 2;
    case EFormat::kUnknown:
      break;
  }
  return 0;
}

}  // namespace platform::gfx
