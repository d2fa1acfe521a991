// The few GL 3.3 entry points and names the benchmarks' plain GL reference
// loops use, resolved from the driver at run time through EGL (the
// benchmarks include no GL header).  The loops run on the GL context the
// graph engine made current, and put back what they change.
#pragma once

#include <cstddef>

namespace benchgl {

using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLboolean = unsigned char;
using GLintptr = std::ptrdiff_t;
using GLsizeiptr = std::ptrdiff_t;

constexpr GLenum kTriangles = 0x0004;
constexpr GLenum kUnsignedShort = 0x1403;
constexpr GLenum kUnsignedInt = 0x1405;
constexpr GLenum kCullFace = 0x0B44;
constexpr GLenum kCullFaceMode = 0x0B45;
constexpr GLenum kFrontFace = 0x0B46;
constexpr GLenum kDepthTest = 0x0B71;
constexpr GLenum kDepthWriteMask = 0x0B72;
constexpr GLenum kDepthFunc = 0x0B74;
constexpr GLenum kBlend = 0x0BE2;
constexpr GLenum kTexture2D = 0x0DE1;
constexpr GLenum kBlendEquationRgb = 0x8009;
constexpr GLenum kTextureBinding2D = 0x8069;
constexpr GLenum kBlendDstRgb = 0x80C8;
constexpr GLenum kBlendSrcRgb = 0x80C9;
constexpr GLenum kBlendDstAlpha = 0x80CA;
constexpr GLenum kBlendSrcAlpha = 0x80CB;
constexpr GLenum kTexture0 = 0x84C0;
constexpr GLenum kActiveTexture = 0x84E0;
constexpr GLenum kVertexArrayBinding = 0x85B5;
constexpr GLenum kBufferSize = 0x8764;
constexpr GLenum kBlendEquationAlpha = 0x883D;
constexpr GLenum kArrayBuffer = 0x8892;
constexpr GLenum kElementArrayBuffer = 0x8893;
constexpr GLenum kArrayBufferBinding = 0x8894;
constexpr GLenum kStreamDraw = 0x88E0;
constexpr GLenum kDynamicDraw = 0x88E8;
constexpr GLenum kSamplerBinding = 0x8919;
constexpr GLenum kUniformBuffer = 0x8A11;
constexpr GLenum kUniformBufferBinding = 0x8A28;
constexpr GLenum kUniformBufferStart = 0x8A29;
constexpr GLenum kUniformBufferSize = 0x8A2A;
constexpr GLenum kActiveUniformBlocks = 0x8A36;
constexpr GLenum kUniformBlockBinding = 0x8A3F;
constexpr GLenum kUniformBlockDataSize = 0x8A40;
constexpr GLenum kCurrentProgram = 0x8B8D;
constexpr GLenum kCopyReadBuffer = 0x8F36;
constexpr GLenum kColor = 0x1800;
constexpr GLenum kDepth = 0x1801;

struct SFunctions {
  void (*GetIntegerv)(GLenum, GLint*) = nullptr;
  void (*GetIntegeri_v)(GLenum, GLuint, GLint*) = nullptr;
  GLboolean (*IsEnabled)(GLenum) = nullptr;
  void (*Enable)(GLenum) = nullptr;
  void (*Disable)(GLenum) = nullptr;
  void (*DepthFunc)(GLenum) = nullptr;
  void (*DepthMask)(GLboolean) = nullptr;
  void (*CullFace)(GLenum) = nullptr;
  void (*FrontFace)(GLenum) = nullptr;
  void (*BlendFuncSeparate)(GLenum, GLenum, GLenum, GLenum) = nullptr;
  void (*BlendEquationSeparate)(GLenum, GLenum) = nullptr;
  void (*ActiveTexture)(GLenum) = nullptr;
  void (*BindTexture)(GLenum, GLuint) = nullptr;
  void (*BindSampler)(GLuint, GLuint) = nullptr;
  void (*BindVertexArray)(GLuint) = nullptr;
  void (*GetProgramiv)(GLuint, GLenum, GLint*) = nullptr;
  void (*GetActiveUniformBlockiv)(GLuint, GLuint, GLenum, GLint*) = nullptr;
  void (*GenBuffers)(GLsizei, GLuint*) = nullptr;
  void (*DeleteBuffers)(GLsizei, const GLuint*) = nullptr;
  void (*BindBuffer)(GLenum, GLuint) = nullptr;
  void (*BindBufferBase)(GLenum, GLuint, GLuint) = nullptr;
  void (*BindBufferRange)(GLenum, GLuint, GLuint, GLintptr, GLsizeiptr) = nullptr;
  void (*BufferData)(GLenum, GLsizeiptr, const void*, GLenum) = nullptr;
  void (*BufferSubData)(GLenum, GLintptr, GLsizeiptr, const void*) = nullptr;
  void (*GetBufferSubData)(GLenum, GLintptr, GLsizeiptr, void*) = nullptr;
  void (*GetBufferParameteriv)(GLenum, GLenum, GLint*) = nullptr;
  void (*UseProgram)(GLuint) = nullptr;
  void (*DrawArrays)(GLenum, GLint, GLsizei) = nullptr;
  void (*DrawElements)(GLenum, GLsizei, GLenum, const void*) = nullptr;
  void (*ClearBufferfv)(GLenum, GLint, const float*) = nullptr;

  // False when the driver's loader or an entry point is missing.
  bool Load();

  GLint Integer(GLenum name) const {
    GLint value = 0;
    GetIntegerv(name, &value);
    return value;
  }
  GLint IndexedInteger(GLenum name, GLuint index) const {
    GLint value = 0;
    GetIntegeri_v(name, index, &value);
    return value;
  }
};

// The fixed-function state the draws need, read from GL and put back.
struct SDrawState {
  bool depthTest = false, blend = false, cull = false;
  GLint depthFunc = 0, depthWrite = 0, cullMode = 0, frontFace = 0;

  void Read(const SFunctions& gl);
  void Apply(const SFunctions& gl) const;
};

// The blend function and equation, read from GL and put back.
struct SBlendState {
  bool on = false;
  GLint srcRgb = 0, dstRgb = 0, srcAlpha = 0, dstAlpha = 0, equationRgb = 0, equationAlpha = 0;

  void Read(const SFunctions& gl);
  void Apply(const SFunctions& gl) const;
  bool operator==(const SBlendState&) const = default;
};

// A uniform buffer binding point as the engine left it.
struct SBlockBinding {
  GLuint buffer = 0;
  GLint start = 0;
  GLint size = 0;
};

}  // namespace benchgl
