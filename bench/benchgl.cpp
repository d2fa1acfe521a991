/*
 * Resolves the GL entry points through EGL's eglGetProcAddress, and saves and restores the
 * fixed-function and blend state the benchmark loops change. SFunctions::Load fills the function
 * pointers; SDrawState and SBlendState then Read from the current context before a loop and Apply
 * the saved values after it, calling through those pointers, so Load must have succeeded first.
 */
#include "bench/benchgl.h"

#include <dlfcn.h>

#include <type_traits>

namespace benchgl {

bool SFunctions::Load() {
  // The library handle is not closed here, so the addresses resolved through it stay usable after
  // Load returns.
  void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
  using GetProc = void* (*)(const char*);
  auto* getProc = egl != nullptr ? reinterpret_cast<GetProc>(dlsym(egl, "eglGetProcAddress")) : nullptr;
  // A missing library or loader symbol returns before any entry is set, so every pointer stays
  // null.
  if (getProc == nullptr)
    return false;
  bool all = true;
  // Casts the looked-up address to the entry's own pointer type; `all` turns false on the first
  // null entry, but loading goes on, so every name is still tried.
  const auto load = [&](auto& entry, const char* name) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(getProc(name));
    all = all && entry != nullptr;
  };
  load(GetIntegerv, "glGetIntegerv");
  load(GetIntegeri_v, "glGetIntegeri_v");
  load(IsEnabled, "glIsEnabled");
  load(Enable, "glEnable");
  load(Disable, "glDisable");
  load(DepthFunc, "glDepthFunc");
  load(DepthMask, "glDepthMask");
  load(CullFace, "glCullFace");
  load(FrontFace, "glFrontFace");
  load(BlendFuncSeparate, "glBlendFuncSeparate");
  load(BlendEquationSeparate, "glBlendEquationSeparate");
  load(ActiveTexture, "glActiveTexture");
  load(BindTexture, "glBindTexture");
  load(BindSampler, "glBindSampler");
  load(BindVertexArray, "glBindVertexArray");
  load(GetProgramiv, "glGetProgramiv");
  load(GetActiveUniformBlockiv, "glGetActiveUniformBlockiv");
  load(GenBuffers, "glGenBuffers");
  load(DeleteBuffers, "glDeleteBuffers");
  load(BindBuffer, "glBindBuffer");
  load(BindBufferBase, "glBindBufferBase");
  load(BindBufferRange, "glBindBufferRange");
  load(BufferData, "glBufferData");
  load(BufferSubData, "glBufferSubData");
  load(GetBufferSubData, "glGetBufferSubData");
  load(GetBufferParameteriv, "glGetBufferParameteriv");
  load(UseProgram, "glUseProgram");
  load(DrawArrays, "glDrawArrays");
  load(DrawElements, "glDrawElements");
  load(ClearBufferfv, "glClearBufferfv");
  return all;
}

void SDrawState::Read(const SFunctions& gl) {
  depthTest = gl.IsEnabled(kDepthTest) != 0;
  blend = gl.IsEnabled(kBlend) != 0;
  cull = gl.IsEnabled(kCullFace) != 0;
  depthFunc = gl.Integer(kDepthFunc);
  depthWrite = gl.Integer(kDepthWriteMask);
  cullMode = gl.Integer(kCullFaceMode);
  frontFace = gl.Integer(kFrontFace);
}

// Each flag picks Enable or Disable by pointer and calls it on its capability, putting back
// exactly the saved on or off state.
void SDrawState::Apply(const SFunctions& gl) const {
  (depthTest ? gl.Enable : gl.Disable)(kDepthTest);
  (blend ? gl.Enable : gl.Disable)(kBlend);
  (cull ? gl.Enable : gl.Disable)(kCullFace);
  gl.DepthFunc(static_cast<GLenum>(depthFunc));
  // The saved depth write mask is an integer; any nonzero value becomes GL true.
  gl.DepthMask(static_cast<GLboolean>(depthWrite != 0));
  gl.CullFace(static_cast<GLenum>(cullMode));
  gl.FrontFace(static_cast<GLenum>(frontFace));
}

void SBlendState::Read(const SFunctions& gl) {
  on = gl.IsEnabled(kBlend) != 0;
  srcRgb = gl.Integer(kBlendSrcRgb);
  dstRgb = gl.Integer(kBlendDstRgb);
  srcAlpha = gl.Integer(kBlendSrcAlpha);
  dstAlpha = gl.Integer(kBlendDstAlpha);
  equationRgb = gl.Integer(kBlendEquationRgb);
  equationAlpha = gl.Integer(kBlendEquationAlpha);
}

void SBlendState::Apply(const SFunctions& gl) const {
  (on ? gl.Enable : gl.Disable)(kBlend);
  // RGB and alpha factors are restored separately, keeping the distinct pairs Read captured.
  gl.BlendFuncSeparate(static_cast<GLenum>(srcRgb), static_cast<GLenum>(dstRgb), static_cast<GLenum>(srcAlpha),
                       static_cast<GLenum>(dstAlpha));
  gl.BlendEquationSeparate(static_cast<GLenum>(equationRgb), static_cast<GLenum>(equationAlpha));
}

}  // namespace benchgl
