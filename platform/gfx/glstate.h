// Private to platform/gfx: one GL context and what the device layer keeps
// beside it (bound objects, the state last sent, linked programs and
// framebuffer objects).  One state exists per window and one for the
// surfaceless context; each is made once and lives until its window goes.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/device.h"

namespace platform::gfx {

// Every GL call of this folder goes through GLCALL, which counts it for the
// state that is current.
void CountGLCall();
#define GLCALL(...) (::platform::gfx::CountGLCall(), __VA_ARGS__)

struct SGLState : std::enable_shared_from_this<SGLState> {
  ~SGLState();

  // Makes this context current; false once its window is gone.
  bool Use();
  void Destroy();

  void* window = nullptr;      // SDL_Window*, null for the surfaceless context
  void* sdlContext = nullptr;  // SDL_GLContext
  void* eglDisplay = nullptr;  // surfaceless context only
  void* eglContext = nullptr;
  bool alive = false;

  SStats stats;
  uint64_t nextId = 1;
  int maxSamples = 1;
  int maxTextureSize = 0;  // the smaller of the texture and renderbuffer side limits
  int maxIntegerSamples = 1;
  bool anisotropic = false;
  int maxUniformBlockSize = 16384;
  std::vector<GLint> binaryFormats;  // program binary formats the driver offers
  std::string driverName;            // GL_RENDERER and GL_VERSION
  std::string shaderLog;
  GLuint vao = 0;

  // Linked programs by (vertex shader id, pixel shader id); 0 marks a pair
  // that failed to link, so it is not tried on every draw.
  std::map<std::pair<uint64_t, uint64_t>, GLuint> programs;
  // Framebuffer objects by (colour texture id, depth texture id); 0 for none.
  std::map<std::pair<uint64_t, uint64_t>, GLuint> framebuffers;
  // Each linked program's "InstanceCopies" uniform: its location (-1 for
  // programs without it) and the value it holds (a new program's is 0s).
  // The value stays after a copied draw; the next draw of the program that
  // does not copy sets it back to 0s.
  struct SCopiesUniform {
    GLint location = -1;
    GLint value[3] = {0, 0, 0};
  };
  std::map<GLuint, SCopiesUniform> copyUniforms;
  int programsCopying = 0;  // programs whose "InstanceCopies" is not 0s
  // Forgets a deleted program's "InstanceCopies".
  void ForgetCopiesUniform(GLuint linked);

  // A small indexed piece of immutable buffers laid out `copies` times one
  // after another, so that one instance of a draw covers that many: copy k
  // holds the piece's vertices lowest first, its indices (32-bit) point into
  // copy k.  Made on the first instanced draw of the piece.
  struct SCopiedPiece {
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    uint32_t vertexCount = 0;  // vertices of one copy
    uint32_t copies = 0;       // 0: the piece is not copied (too large, or unreadable)
    uint64_t serial = 0;       // names the piece for attributesPiece
  };
  struct SPieceKey {
    uint64_t vertexBuffer, indexBuffer;
    uint32_t stride, vertexOffset, indexOffset, indexCount;
    int32_t baseVertex;
    bool wideIndices;
    auto operator<=>(const SPieceKey&) const = default;
  };
  std::map<SPieceKey, SCopiedPiece> copiedPieces;

  // The GL textures of released objects whose every level's pixels were
  // given at their making, kept a little while for the next texture of the
  // same shape: it uploads its pixels into one instead of having the driver
  // make new storage.  Pictures made and dropped every frame (a movie's,
  // several movies' at once) then cost no new storage to map and fault in.
  // Oldest first.
  struct SSpareTexture {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    int mipLevels = 0;
    EFormat format = EFormat::kUnknown;
    uint64_t keptAt = 0;  // the present count when it was kept
  };
  std::vector<SSpareTexture> spareTextures;
  uint64_t presents = 0;
  // Keeps a released texture as a spare (the oldest spares go when there
  // are too many), or deletes it when it is too large to keep.
  void KeepSpareTexture(SSpareTexture spare);
  // A spare of the description's shape, taken out of the list; 0 for none.
  GLuint TakeSpareTexture(const STexture2DDesc& desc);
  // Counts a present and deletes the spares no texture took since a few
  // presents before it.
  void CountPresent();
  void DeleteSpareTextures();

  // ---- what the context has bound (each holds one reference) ---------------
  CRenderTargetView* target = nullptr;
  CDepthStencilView* depth = nullptr;
  CShaderResourceView* views[8] = {};
  CSamplerState* samplers[8] = {};
  CVertexShader* vertexShader = nullptr;
  CPixelShader* pixelShader = nullptr;
  CInputLayout* layout = nullptr;
  CBuffer* vertexBuffer = nullptr;
  uint32_t stride = 0;
  uint32_t vertexOffset = 0;
  CBuffer* indexBuffer = nullptr;
  EFormat indexFormat = EFormat::kR16Uint;
  uint32_t indexOffset = 0;
  CBuffer* vertexConstants[4] = {};
  CBuffer* pixelConstants = nullptr;
  ETopology topology = ETopology::kUndefined;
  SViewport viewport;
  bool hasViewport = false;

  // ---- what was last sent to GL ----------------------------------------------
  GLuint boundFramebuffer = 0;
  GLuint program = 0;
  bool attributesDirty = true;
  // The serial of the copied piece the attribute pointers read, with the
  // bound layout (0: none).  Copied draws of one piece in a row point them
  // once.
  uint64_t attributesPiece = 0;
  // The serial of the copied piece whose indices are bound in place of
  // indexBuffer's (0: none).
  uint64_t elementsPiece = 0;
  uint32_t enabledAttributes = 0;  // bit per location
  uint8_t colorMask = 0x0F;
  bool depthMask = true;
  bool scissor = false;
  int activeUnit = 0;

  // The framebuffer object for a colour and a depth texture (either may be
  // null); made on first use.
  GLuint Framebuffer(CTexture2D* color, CTexture2D* depthTexture);
  // The program of a shader pair, linked on first use and kept; 0 when the
  // pair does not link (its log goes to shaderLog).  The failure is kept only
  // when keepFailure is set; a failure kept earlier is tried again when not.
  GLuint Link(CVertexShader* vs, CPixelShader* ps, bool keepFailure, bool retrievable = false);
  // Takes a linked program as the pair's: binds its samplers and constant
  // blocks to their units and slots.
  GLuint Adopt(CVertexShader* vs, CPixelShader* ps, GLuint linked);
  // Forgets the framebuffer objects and programs that use an object.
  void ForgetTexture(uint64_t id);
  void ForgetShader(uint64_t id);
  // Forgets the copied pieces made from a buffer.
  void ForgetBuffer(uint64_t id);
  void ForgetCopiedPieces();
  // Binds the current output again after a temporary framebuffer was used.
  void RebindOutput();
  void SetColorMask(uint8_t mask);
  void SetDepthMask(bool on);
  void SetScissor(bool on);
  void SetActiveUnit(int unit);
  void ReleaseBindings();
};

// The state behind a window (made on first use) or the surfaceless one.
std::shared_ptr<SGLState> AcquireState(void* nativeWindow);

// Ends the surfaceless context and its display, so the driver's worker
// threads are joined before the process ends (test binaries call it after
// their last test; a leak check at exit then finds no thread mid-exit).
// Devices made afterwards start a fresh context.
void EndSurfacelessContext();

struct SFormatGL {
  GLenum internal = 0;
  GLenum format = 0;
  GLenum type = 0;
  int components = 0;
  bool normalized = false;
  bool integer = false;
};
// False for formats that have no GL form.
bool FormatToGL(EFormat format, SFormatGL& out);

}  // namespace platform::gfx
