// The immediate context over GL: bindings, states, draws, maps and copies.
// Every operation counts as one command; the GL calls it makes are counted
// apart (SStats).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/glstate.h"

namespace platform::gfx {

namespace {

// Takes the new reference before dropping the old one, so passing the object already in the slot
// keeps it alive: its count goes up and then back down, never through zero. A null object just
// empties the slot and releases whatever it held.
template <class T>
void Hold(T*& slot, T* object) {
  if (object != nullptr)
    object->AddRef();
  if (T* old = std::exchange(slot, object))
    old->Release();
}

// Any value outside the listed cases falls through to GL_ONE.
GLenum BlendFactor(EBlend blend) {
  switch (blend) {
    case EBlend::kZero:
      return GL_ZERO;
    case EBlend::kOne:
      return GL_ONE;
    case EBlend::kSrcColor:
      return GL_SRC_COLOR;
    case EBlend::kInvSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case EBlend::kSrcAlpha:
      return GL_SRC_ALPHA;
    case EBlend::kInvSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case EBlend::kDestColor:
      return GL_DST_COLOR;
    case EBlend::kInvDestColor:
      return GL_ONE_MINUS_DST_COLOR;
  }
  return GL_ONE;
}

// kUndefined is the topology ClearState leaves behind, so a draw issued before any
// IASetPrimitiveTopology draws triangle lists.
GLenum Topology(ETopology topology) {
  switch (topology) {
    case ETopology::kLineList:
      return GL_LINES;
    case ETopology::kTriangleStrip:
      return GL_TRIANGLE_STRIP;
    case ETopology::kTriangleList:
    case ETopology::kUndefined:
      break;
  }
  return GL_TRIANGLES;
}

// Issues the GL toggle on every call without comparing against earlier state, so each call adds
// one GL call.
void Enable(GLenum cap, bool on) { GLCALL(on ? glEnable(cap) : glDisable(cap)); }

}  // namespace

// ClearState runs only while the GL side reports alive. It calls ReleaseBindings and then resets
// GL bindings and the default states.
CContext::~CContext() {
  if (m_gl->alive)
    ClearState();
}

// ---------------------------------------------------------------------------
// Output merger and rasterizer

void CContext::OMSetRenderTargets(CRenderTargetView* target, CDepthStencilView* depth) {
  // Every operation counts itself first, even when it later returns early, so stats.commands
  // counts calls rather than effects.
  ++m_gl->stats.commands;
  // The references are taken before Use is checked, so the binding is recorded on the CPU side
  // even when no GL work follows.
  Hold(m_gl->target, target);
  Hold(m_gl->depth, depth);
  if (m_gl->Use())
    m_gl->RebindOutput();
}

// Each non-null object handed out gets an AddRef, so the caller owns one reference per returned
// view. A null out pointer skips that output.
void CContext::OMGetRenderTargets(CRenderTargetView** target, CDepthStencilView** depth) {
  ++m_gl->stats.commands;
  if (target != nullptr) {
    *target = m_gl->target;
    if (*target != nullptr)
      (*target)->AddRef();
  }
  if (depth != nullptr) {
    *depth = m_gl->depth;
    if (*depth != nullptr)
      (*depth)->AddRef();
  }
}

void CContext::OMSetBlendState(CBlendState* state) {
  ++m_gl->stats.commands;
  if (!m_gl->Use())
    return;
  // A null state draws its values from a default-constructed desc, the same path ClearState uses
  // to restore the defaults.
  const SBlendDesc desc = state != nullptr ? state->Desc() : SBlendDesc{};
  Enable(GL_BLEND, desc.enable);
  if (desc.enable) {
    GLCALL(glBlendFuncSeparate(BlendFactor(desc.src), BlendFactor(desc.dest), BlendFactor(desc.srcAlpha),
                               BlendFactor(desc.destAlpha)));
    // The equation is always addition for both colour and alpha. Only the factors come from the
    // desc.
    GLCALL(glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD));
  }
  Enable(GL_SAMPLE_ALPHA_TO_COVERAGE, desc.alphaToCoverage);
  // Only the four low bits, one per channel, reach SetColorMask. The cached gl.colorMask is what
  // the clears save and restore.
  m_gl->SetColorMask(desc.writeMask & 0x0F);
}

void CContext::OMSetDepthStencilState(CDepthStencilState* state) {
  ++m_gl->stats.commands;
  if (!m_gl->Use())
    return;
  const SDepthStencilDesc desc = state != nullptr ? state->Desc() : SDepthStencilDesc{};
  Enable(GL_DEPTH_TEST, desc.depthEnable);
  GLCALL(glDepthFunc(desc.depthFunc == ECompare::kLessEqual ? GL_LEQUAL : GL_NEVER));
  // SetDepthMask keeps gl.depthMask current. ReadyProgram reads it to decide whether a draw
  // invalidates a cleared depth buffer.
  m_gl->SetDepthMask(desc.depthWrite);
  Enable(GL_STENCIL_TEST, desc.stencilEnable);
}

void CContext::RSSetState(CRasterizerState* state) {
  ++m_gl->stats.commands;
  if (!m_gl->Use())
    return;
  const SRasterizerDesc desc = state != nullptr ? state->Desc() : SRasterizerDesc{};
  Enable(GL_CULL_FACE, desc.cull != ECull::kNone);
  if (desc.cull != ECull::kNone)
    GLCALL(glCullFace(desc.cull == ECull::kBack ? GL_BACK : GL_FRONT));
  // Clip-space y is negated, which mirrors every triangle: what Direct3D
  // calls clockwise reaches GL counter-clockwise.
  GLCALL(glFrontFace(desc.frontCounterClockwise ? GL_CW : GL_CCW));
  // Turning depth clipping off is expressed as depth clamping.
  Enable(GL_DEPTH_CLAMP, !desc.depthClip);
  // The scissor flag is cached in gl.scissor, which the clears and resolves save, override and
  // restore.
  m_gl->SetScissor(desc.scissor);
  // Polygon offset is enabled when either bias is nonzero. The slope-scaled bias becomes GL's
  // factor and the constant bias its units.
  const bool offset = desc.depthBias != 0 || desc.slopeScaledDepthBias != 0;
  Enable(GL_POLYGON_OFFSET_FILL, offset);
  if (offset)
    GLCALL(glPolygonOffset(desc.slopeScaledDepthBias, static_cast<float>(desc.depthBias)));
}

void CContext::RSSetViewports(const SViewport& viewport) {
  ++m_gl->stats.commands;
  // The viewport is stored, and hasViewport set, before Use is checked, so RSGetViewports returns
  // it even when GL was not reached.
  m_gl->viewport = viewport;
  m_gl->hasViewport = true;
  if (!m_gl->Use())
    return;
  // GL's row 0 is our top row: the top edge is GL's y.
  GLCALL(glViewport(static_cast<GLint>(std::lround(viewport.left)), static_cast<GLint>(std::lround(viewport.top)),
                    static_cast<GLsizei>(std::lround(viewport.width)),
                    static_cast<GLsizei>(std::lround(viewport.height))));
  GLCALL(glDepthRange(viewport.minDepth, viewport.maxDepth));
}

bool CContext::RSGetViewports(SViewport& viewport) {
  ++m_gl->stats.commands;
  // Returns false until the first RSSetViewports call, and again after ClearState resets
  // hasViewport.
  if (!m_gl->hasViewport)
    return false;
  viewport = m_gl->viewport;
  return true;
}

void CContext::ClearRenderTargetView(CRenderTargetView* target, const float rgba[4]) {
  ++m_gl->stats.commands;
  if (target == nullptr || !m_gl->Use())
    return;
  SGLState& gl = *m_gl;
  // When the target is not the bound output, a framebuffer for it alone is bound. boundFramebuffer
  // is set to -1 so the tracked binding no longer matches, and RebindOutput afterwards restores
  // the real output.
  const bool bound = gl.target == target;
  if (!bound) {
    GLCALL(glBindFramebuffer(GL_FRAMEBUFFER, gl.Framebuffer(target->Texture(), nullptr)));
    gl.boundFramebuffer = static_cast<GLuint>(-1);
  }
  // A clear ignores the write mask and the scissor, as Direct3D's does.
  const uint8_t mask = gl.colorMask;
  const bool scissor = gl.scissor;
  // The overrides go through the caching setters, and restoring the saved values afterwards leaves
  // the cache and GL in agreement.
  gl.SetColorMask(0x0F);
  gl.SetScissor(false);
  GLCALL(glClearBufferfv(GL_COLOR, 0, rgba));
  gl.SetColorMask(mask);
  gl.SetScissor(scissor);
  if (!bound)
    gl.RebindOutput();
}

void CContext::ClearDepthStencilView(CDepthStencilView* depth, float value) {
  ++m_gl->stats.commands;
  if (depth == nullptr || !m_gl->Use())
    return;
  // Example: two clears of the same buffer to 1.0 with no depth-writing draw between them issue
  // only one GL clear.
  CTexture2D* texture = depth->Texture();
  // Depth is only written by clears and by draws with depth writes on (which
  // drop the flag), so a buffer cleared to this value still holds it.
  if (texture->m_depthCleared && texture->m_depthClearValue == value)
    return;
  SGLState& gl = *m_gl;
  const bool bound = gl.depth == depth;
  if (!bound) {
    // Only the depth attachment is given. The stale marker and the rebind below work as in
    // ClearRenderTargetView.
    GLCALL(glBindFramebuffer(GL_FRAMEBUFFER, gl.Framebuffer(nullptr, texture)));
    gl.boundFramebuffer = static_cast<GLuint>(-1);
  }
  const bool mask = gl.depthMask;
  const bool scissor = gl.scissor;
  gl.SetDepthMask(true);
  gl.SetScissor(false);
  GLCALL(glClearBufferfv(GL_DEPTH, 0, &value));
  gl.SetDepthMask(mask);
  gl.SetScissor(scissor);
  if (!bound)
    gl.RebindOutput();
  // The flag and the value are recorded only after a real clear. ReadyProgram drops the flag when
  // a draw may write depth.
  texture->m_depthCleared = true;
  texture->m_depthClearValue = value;
}

// ---------------------------------------------------------------------------
// Shader stages and input

void CContext::PSSetShaderResources(int stage, CShaderResourceView* view) {
  ++m_gl->stats.commands;
  // Stages outside 0..7 are ignored but still counted as a command.
  if (stage < 0 || stage > 7)
    return;
  Hold(m_gl->views[stage], view);
  if (!m_gl->Use())
    return;
  // The texture binding lands on the active unit, so the unit must be selected first. A null view
  // binds texture 0 there.
  m_gl->SetActiveUnit(stage);
  GLCALL(glBindTexture(GL_TEXTURE_2D, view != nullptr ? view->Texture()->m_texture : 0));
}

void CContext::PSSetSamplers(int stage, CSamplerState* sampler) {
  ++m_gl->stats.commands;
  if (stage < 0 || stage > 7)
    return;
  Hold(m_gl->samplers[stage], sampler);
  if (m_gl->Use())
    GLCALL(glBindSampler(static_cast<GLuint>(stage), sampler != nullptr ? sampler->m_sampler : 0));
}

void CContext::VSSetShader(CVertexShader* shader) {
  ++m_gl->stats.commands;
  // The shaders are only held here. The pair is linked lazily by Program at the next draw.
  Hold(m_gl->vertexShader, shader);
}

void CContext::PSSetShader(CPixelShader* shader) {
  ++m_gl->stats.commands;
  Hold(m_gl->pixelShader, shader);
}

void CContext::IASetInputLayout(CInputLayout* layout) {
  ++m_gl->stats.commands;
  // A different layout clears attributesPiece so a later copied draw repoints the attributes. The
  // dirty flag makes the next plain draw repoint them to the caller's buffer.
  if (layout != m_gl->layout)
    m_gl->attributesPiece = 0;
  Hold(m_gl->layout, layout);
  m_gl->attributesDirty = true;
}

void CContext::IASetVertexBuffers(CBuffer* buffer, uint32_t stride, uint32_t offset) {
  ++m_gl->stats.commands;
  // Only recorded; the attribute pointers are applied at draw time by ReadyPlain.
  Hold(m_gl->vertexBuffer, buffer);
  m_gl->stride = stride;
  m_gl->vertexOffset = offset;
  m_gl->attributesDirty = true;
}

void CContext::IASetIndexBuffer(CBuffer* buffer, EFormat format, uint32_t offset) {
  ++m_gl->stats.commands;
  Hold(m_gl->indexBuffer, buffer);
  // Any format other than kR32Uint is treated as 16-bit indices.
  m_gl->indexFormat = format == EFormat::kR32Uint ? EFormat::kR32Uint : EFormat::kR16Uint;
  m_gl->indexOffset = offset;
  if (m_gl->Use()) {
    GLCALL(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer != nullptr ? buffer->m_buffer : 0));
    // The element binding now holds the caller's buffer rather than a copied piece's, so
    // elementsPiece is reset to 0.
    m_gl->elementsPiece = 0;
  }
}

void CContext::IASetPrimitiveTopology(ETopology topology) {
  ++m_gl->stats.commands;
  m_gl->topology = topology;
}

void CContext::VSSetConstantBuffers(int slot, CBuffer* buffer) {
  ++m_gl->stats.commands;
  if (slot < 0 || slot > 3)
    return;
  // Vertex slots 0..3 map to uniform binding points 0..3, matching the block bindings that Adopt
  // sets.
  Hold(m_gl->vertexConstants[slot], buffer);
  if (m_gl->Use())
    GLCALL(glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(slot), buffer != nullptr ? buffer->m_buffer : 0));
}

void CContext::PSSetConstantBuffers(int slot, CBuffer* buffer) {
  ++m_gl->stats.commands;
  // Only pixel slot 0 exists. It uses binding point 4, which Adopt gives to PSConstants0.
  if (slot != 0)
    return;
  Hold(m_gl->pixelConstants, buffer);
  if (m_gl->Use())
    GLCALL(glBindBufferBase(GL_UNIFORM_BUFFER, 4, buffer != nullptr ? buffer->m_buffer : 0));
}

// ---------------------------------------------------------------------------
// Draws

// The pair of the bound shaders, linked on its first draw; a pair that fails
// to link is remembered, so it is not tried again on every draw.
GLuint CContext::Program(SGLState& gl) {
  // Returns 0 when either shader is missing. With keepFailure, a pair that failed stays cached as
  // 0 and is not relinked on each draw.
  if (gl.vertexShader == nullptr || gl.pixelShader == nullptr)
    return 0;
  return gl.Link(gl.vertexShader, gl.pixelShader, true);
}

// Links a pair: samplers Texture0..7 read units 0..7 and the constant blocks
// read binding points 0..3 (vertex) and 4 (pixel).
GLuint SGLState::Link(CVertexShader* vs, CPixelShader* ps, bool keepFailure, bool retrievable) {
  // Programs are cached by the pair of shader ids.
  const std::pair<uint64_t, uint64_t> key(vs->Id(), ps->Id());
  // A cached program is returned. A cached failure (0) is returned only when keepFailure is set;
  // otherwise the pair is linked again.
  if (auto found = programs.find(key); found != programs.end() && (found->second != 0 || keepFailure))
    return found->second;
  GLuint linking = GLCALL(glCreateProgram());
  GLCALL(glAttachShader(linking, vs->m_shader));
  GLCALL(glAttachShader(linking, ps->m_shader));
  // The retrievable hint is requested only when the driver reported binary formats.
  if (retrievable && !binaryFormats.empty())
    GLCALL(glProgramParameteri(linking, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE));
  GLCALL(glLinkProgram(linking));
  GLint linked = GL_FALSE;
  GLCALL(glGetProgramiv(linking, GL_LINK_STATUS, &linked));
  if (linked != GL_TRUE) {
    GLint length = 0;
    GLCALL(glGetProgramiv(linking, GL_INFO_LOG_LENGTH, &length));
    // The buffer holds at least one byte so data() is usable even when GL reports no log.
    std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    GLCALL(glGetProgramInfoLog(linking, length, nullptr, log.data()));
    // Assigning through c_str() stops at the first NUL, dropping the terminator and any padding.
    shaderLog = log.c_str();
    GLCALL(glDeleteProgram(linking));
    // Keeping failure caches 0. Otherwise the entry is erased, so a later call may try again.
    if (keepFailure)
      programs[key] = 0;
    else
      programs.erase(key);
    return 0;
  }
  return Adopt(vs, ps, linking);
}

GLuint SGLState::Adopt(CVertexShader* vs, CPixelShader* ps, GLuint linked) {
  // The program is made current first because glUniform1i writes to the current program.
  // gl.program records it, so ReadyProgram needs no further glUseProgram.
  GLCALL(glUseProgram(linked));
  program = linked;
  for (int unit = 0; unit < 8; ++unit) {
    const std::string name = "Texture" + std::to_string(unit);
    const GLint location = GLCALL(glGetUniformLocation(linked, name.c_str()));
    if (location >= 0)
      GLCALL(glUniform1i(location, unit));
  }
  // Any stale record for this GL name is forgotten before the location is stored, so the cached
  // uniform value starts fresh. The location is -1 when the program lacks InstanceCopies, which
  // makes DrawCopied decline.
  ForgetCopiesUniform(linked);
  copyUniforms[linked].location = GLCALL(glGetUniformLocation(linked, "InstanceCopies"));
  // Slots 0..3 bind blocks VSConstants0..3, and slot 4 binds PSConstants0. A block the program
  // lacks is skipped.
  for (int slot = 0; slot < 5; ++slot) {
    const std::string name = slot < 4 ? "VSConstants" + std::to_string(slot) : std::string("PSConstants0");
    const GLuint index = GLCALL(glGetUniformBlockIndex(linked, name.c_str()));
    if (index != GL_INVALID_INDEX)
      GLCALL(glUniformBlockBinding(linked, index, static_cast<GLuint>(slot)));
  }
  const std::pair<uint64_t, uint64_t> key(vs->Id(), ps->Id());
  // An older, different program cached for the same pair is deleted, and its uniform record is
  // forgotten before the new one replaces it.
  if (auto found = programs.find(key); found != programs.end() && found->second != 0 && found->second != linked) {
    GLCALL(glDeleteProgram(found->second));
    ForgetCopiesUniform(found->second);
  }
  programs[key] = linked;
  return linked;
}

namespace {

// Points the attributes of the bound layout at a buffer (none: 0) from `offset`,
// switching on the locations the layout reads and off the others.
void PointAttributes(SGLState& gl, GLuint buffer, uint32_t offset) {
  // Bit n of enabled marks attribute location n as read by the layout.
  uint32_t enabled = 0;
  if (buffer != 0)
    GLCALL(glBindBuffer(GL_ARRAY_BUFFER, buffer));
  for (const SInputElement& element : gl.layout->Elements()) {
    SFormatGL format;
    FormatToGL(element.format, format);
    // With a buffer bound to GL_ARRAY_BUFFER, the pointer argument carries a byte offset: the
    // element offset plus the buffer offset.
    const auto* at = reinterpret_cast<const void*>(static_cast<uintptr_t>(element.offset + offset));
    const GLsizei stride = static_cast<GLsizei>(gl.stride);
    if (format.integer)
      GLCALL(glVertexAttribIPointer(element.location, format.components, format.type, stride, at));
    else
      GLCALL(glVertexAttribPointer(element.location, format.components, format.type,
                                   format.normalized ? GL_TRUE : GL_FALSE, stride, at));
    enabled |= 1u << element.location;
  }
  // GL enable state is changed only where it differs from enabledAttributes, which is then updated
  // to match.
  for (GLuint location = 0; location < 16; ++location) {
    const uint32_t bit = 1u << location;
    if ((enabled & bit) != 0 && (gl.enabledAttributes & bit) == 0)
      GLCALL(glEnableVertexAttribArray(location));
    else if ((enabled & bit) == 0 && (gl.enabledAttributes & bit) != 0)
      GLCALL(glDisableVertexAttribArray(location));
  }
  gl.enabledAttributes = enabled;
}

// Sets the current program's "InstanceCopies" to (first, count, vertices)
// where it holds another value.
void SetInstanceCopies(SGLState& gl, SGLState::SCopiesUniform& copies, GLint first, GLint count, GLint vertices) {
  // The value is cached per program, so a draw repeating the same triple makes no GL call.
  GLint* value = copies.value;
  if (value[0] == first && value[1] == count && value[2] == vertices)
    return;
  const bool wasCopying = value[0] != 0 || value[1] != 0 || value[2] != 0;
  const bool copying = first != 0 || count != 0 || vertices != 0;
  GLCALL(glUniform3i(copies.location, first, count, vertices));
  value[0] = first, value[1] = count, value[2] = vertices;
  // programsCopying counts programs whose InstanceCopies is not all zero. For example, a copied
  // draw setting (0, 64, 8) moves the count from 0 to 1, and the next plain draw resetting it to
  // zeros moves it back. While the count is 0, ReadyPlain skips the lookup.
  gl.programsCopying += (copying ? 1 : 0) - (wasCopying ? 1 : 0);
}

}  // namespace

// Everything a draw needs but the attribute pointers; false when the draw
// cannot happen.  A draw that goes ahead with depth writes on may change
// the bound depth buffer.
bool CContext::ReadyProgram(SGLState& gl) {
  if (!gl.Use())
    return false;
  const GLuint program = Program(gl);
  // A layout with no elements may draw without a vertex buffer. Any other missing piece cancels
  // the draw.
  if (program == 0 || gl.layout == nullptr || (gl.vertexBuffer == nullptr && !gl.layout->Elements().empty()))
    return false;
  // A draw that may write depth clears the cleared flag, so the next ClearDepthStencilView is not
  // skipped.
  if (gl.depth != nullptr && gl.depthMask)
    gl.depth->Texture()->m_depthCleared = false;
  // glUseProgram is issued only when the program changes.
  if (gl.program != program) {
    GLCALL(glUseProgram(program));
    gl.program = program;
  }
  return true;
}

// The rest of a draw that reads the bound buffers, one record an instance:
// the index buffer and attribute pointers back from a copied piece, and
// "InstanceCopies" back to 0s.
void CContext::ReadyPlain(SGLState& gl) {
  // A nonzero elementsPiece means a copied piece's index buffer is bound. The caller's buffer is
  // bound back.
  if (gl.elementsPiece != 0) {
    GLCALL(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer != nullptr ? gl.indexBuffer->m_buffer : 0));
    gl.elementsPiece = 0;
  }
  if (gl.programsCopying > 0)
    if (const auto found = gl.copyUniforms.find(gl.program); found != gl.copyUniforms.end())
      SetInstanceCopies(gl, found->second, 0, 0, 0);
  if (!gl.attributesDirty)
    return;
  PointAttributes(gl, gl.vertexBuffer != nullptr ? gl.vertexBuffer->m_buffer : 0, gl.vertexOffset);
  gl.attributesDirty = false;
  // The pointers now read the caller's buffer, so no copied piece is attached to them.
  gl.attributesPiece = 0;
}

bool CContext::Ready(SGLState& gl) {
  if (!ReadyProgram(gl))
    return false;
  ReadyPlain(gl);
  return true;
}

void CContext::Draw(uint32_t vertexCount, uint32_t firstVertex) {
  ++m_gl->stats.commands;
  if (vertexCount == 0 || !Ready(*m_gl))
    return;
  // Draws are counted only after Ready succeeds, and commands are counted regardless.
  ++m_gl->stats.draws;
  GLCALL(glDrawArrays(Topology(m_gl->topology), static_cast<GLint>(firstVertex), static_cast<GLsizei>(vertexCount)));
}

void CContext::DrawIndexed(uint32_t indexCount, uint32_t firstIndex, int32_t baseVertex) {
  // Counts as one command, the one counted by DrawIndexedInstanced.
  DrawIndexedInstanced(indexCount, 1, firstIndex, baseVertex, 0);
}

void CContext::DrawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t firstIndex,
                                    int32_t baseVertex, uint32_t firstInstance) {
  ++m_gl->stats.commands;
  // Only the program part is prepared here. DrawCopied points the attributes at its own buffers,
  // and ReadyPlain runs only when the copied path declines.
  if (indexCount == 0 || instanceCount == 0 || m_gl->indexBuffer == nullptr || !ReadyProgram(*m_gl))
    return;
  ++m_gl->stats.draws;
  if (instanceCount > 1 && DrawCopied(*m_gl, indexCount, instanceCount, firstIndex, baseVertex))
    return;
  ReadyPlain(*m_gl);
  const bool wide = m_gl->indexFormat == EFormat::kR32Uint;
  // The byte offset into the index buffer, for example indexOffset 0 with firstIndex 36 of 16-bit
  // indices gives 72.
  const uintptr_t offset = m_gl->indexOffset + static_cast<uintptr_t>(firstIndex) * (wide ? 4u : 2u);
  const GLenum type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
  const auto* indices = reinterpret_cast<const void*>(offset);
  const GLenum mode = Topology(m_gl->topology);
  // Base vertices and first instances other than 0 are not used by the
  // engine; GL 3.3 has the base vertex, not the first instance.
  (void)firstInstance;
  // The plain call covers the common case of one instance with no base vertex.
  if (instanceCount == 1 && baseVertex == 0)
    GLCALL(glDrawElements(mode, static_cast<GLsizei>(indexCount), type, indices));
  else
    GLCALL(glDrawElementsInstancedBaseVertex(mode, static_cast<GLsizei>(indexCount), type, indices,
                                             static_cast<GLsizei>(instanceCount), baseVertex));
}

namespace {

// Bounds of a copied piece: a copy's vertices and indices, all copies'
// vertices and indices, and the pieces kept.  A twelve-triangle box is laid
// out 64 times: a whole batch is one GL instance, drawn with one value of
// "InstanceCopies".
constexpr uint32_t kMaxCopiedVertices = 256;
// A copied piece is rejected above 768 indices, and above 256 vertices in its index span.
constexpr uint32_t kMaxCopiedIndices = 768;
// Example: an 8-vertex box allows 512 / 8 = 64 copies, while a 24-vertex box allows only 21.
constexpr uint32_t kMaxCopiesVertices = 512;
// 64 copies of 36 indices each, the twelve-triangle box, giving 2304.
constexpr uint32_t kMaxCopiesIndices = 64 * 36;
constexpr uint32_t kMaxCopies = 64;
// When this many pieces are cached, DrawCopied forgets them all at once before adding a new one.
constexpr size_t kMaxCopiedPieces = 256;

// The GL buffer name together with its size in bytes, used for the bounds check.
struct SReadableBuffer {
  GLuint name;
  uint32_t byteWidth;
};

// Reads a buffer's bytes [offset, offset + bytes); false when they lie
// outside it.
bool ReadBufferBytes(const SReadableBuffer& buffer, uint64_t offset, uint64_t bytes, void* out) {
  // The sum is taken in 64 bits, so a large offset cannot wrap past the check.
  if (offset + bytes > buffer.byteWidth)
    return false;
  // The copy-read target is used so that the array, element and uniform bindings stay untouched.
  // It is unbound afterwards.
  GLCALL(glBindBuffer(GL_COPY_READ_BUFFER, buffer.name));
  GLCALL(glGetBufferSubData(GL_COPY_READ_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), out));
  GLCALL(glBindBuffer(GL_COPY_READ_BUFFER, 0));
  return true;
}

// Creating the buffer through the copy-write target likewise leaves the draw bindings unchanged.
GLuint NewStaticBuffer(const void* data, size_t bytes) {
  GLuint buffer = 0;
  GLCALL(glGenBuffers(1, &buffer));
  GLCALL(glBindBuffer(GL_COPY_WRITE_BUFFER, buffer));
  GLCALL(glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW));
  GLCALL(glBindBuffer(GL_COPY_WRITE_BUFFER, 0));
  return buffer;
}

// The copies of the piece the key names; copies stays 0 when the piece is
// too large to copy or its indices lie outside its buffers.
SGLState::SCopiedPiece CopyPiece(const SGLState::SPieceKey& key, const SReadableBuffer& vertices,
                                 const SReadableBuffer& indices) {
  SGLState::SCopiedPiece piece;
  // Rejected pieces return copies 0. DrawCopied caches that result too, so the buffers are not
  // read back on every draw.
  if (key.indexCount == 0 || key.indexCount > kMaxCopiedIndices || key.stride == 0)
    return piece;
  const uint32_t indexBytes = key.wideIndices ? 4 : 2;
  std::vector<uint8_t> raw(static_cast<size_t>(key.indexCount) * indexBytes);
  if (!ReadBufferBytes(indices, key.indexOffset, raw.size(), raw.data()))
    return piece;
  std::vector<int64_t> read(key.indexCount);
  // The indices, with baseVertex added, are scanned for the lowest and highest vertex they reach.
  int64_t lowest = INT64_MAX, highest = -1;
  for (uint32_t i = 0; i < key.indexCount; ++i) {
    uint32_t index = 0;
    if (key.wideIndices)
      std::memcpy(&index, raw.data() + static_cast<size_t>(i) * 4, 4);
    else {
      uint16_t narrow = 0;
      std::memcpy(&narrow, raw.data() + static_cast<size_t>(i) * 2, 2);
      index = narrow;
    }
    read[i] = static_cast<int64_t>(index) + key.baseVertex;
    lowest = std::min(lowest, read[i]);
    highest = std::max(highest, read[i]);
  }
  // The piece is rejected when the span reaches below vertex 0 or exceeds 256 vertices.
  if (lowest < 0 || highest - lowest + 1 > kMaxCopiedVertices)
    return piece;
  const auto vertexCount = static_cast<uint32_t>(highest - lowest + 1);
  // Example: an 8-vertex, 36-index box gives min(64, 512 / 8, 2304 / 36), which is 64 copies.
  const uint32_t copies = std::min({kMaxCopies, kMaxCopiesVertices / vertexCount, kMaxCopiesIndices / key.indexCount});
  // With fewer than two copies, nothing would be saved over a plain draw.
  if (copies < 2)
    return piece;
  const size_t copyBytes = static_cast<size_t>(vertexCount) * key.stride;
  std::vector<uint8_t> vertexData(copyBytes * copies);
  // Only the vertex span [lowest, highest] is read, starting at vertexOffset + lowest × stride.
  if (!ReadBufferBytes(vertices, key.vertexOffset + static_cast<uint64_t>(lowest) * key.stride, copyBytes,
                       vertexData.data()))
    return piece;
  std::vector<uint32_t> indexData(static_cast<size_t>(key.indexCount) * copies);
  for (uint32_t k = 0; k < copies; ++k) {
    // Copy k repeats the span. Its indices are rebased to the span start and shifted by k ×
    // vertexCount; for example, rebased index 3 in copy 2 of an 8-vertex span becomes 19.
    if (k > 0)
      std::memcpy(vertexData.data() + copyBytes * k, vertexData.data(), copyBytes);
    for (uint32_t i = 0; i < key.indexCount; ++i)
      indexData[static_cast<size_t>(k) * key.indexCount + i] =
          static_cast<uint32_t>(read[i] - lowest) + k * vertexCount;
  }
  piece.vertexBuffer = NewStaticBuffer(vertexData.data(), vertexData.size());
  // The copied indices are always 32-bit, which is why the copied draws use GL_UNSIGNED_INT.
  piece.indexBuffer = NewStaticBuffer(indexData.data(), indexData.size() * sizeof(uint32_t));
  piece.vertexCount = vertexCount;
  piece.copies = copies;
  return piece;
}

}  // namespace

// Many instances of a small piece of immutable buffers, drawn by a program
// that reads "InstanceCopies": each instance of the GL draw covers several
// of the caller's instances through a copied piece, in the same order (so
// the same triangles meet the depth test in the same order).  The program
// finds instance record first + GL instance x copies + vertex / vertices.
// False, with nothing drawn, when the draw does not qualify.
bool CContext::DrawCopied(SGLState& gl, uint32_t indexCount, uint32_t instanceCount, uint32_t firstIndex,
                          int32_t baseVertex) {
  // Only immutable buffers qualify. This context never writes them through Map or
  // UpdateSubresourcePrefix, so a cached copy still matches its source.
  if (gl.topology != ETopology::kTriangleList || gl.vertexBuffer == nullptr || gl.indexBuffer == nullptr ||
      gl.vertexBuffer->Desc().usage != EUsage::kImmutable || gl.indexBuffer->Desc().usage != EUsage::kImmutable)
    return false;
  // The current program must declare InstanceCopies (location ≥ 0), or it could not find the
  // caller's instances.
  const auto uniform = gl.copyUniforms.find(gl.program);
  if (uniform == gl.copyUniforms.end() || uniform->second.location < 0)
    return false;
  SGLState::SCopiesUniform& copies = uniform->second;
  const bool wide = gl.indexFormat == EFormat::kR32Uint;
  // The key holds the byte offset of the first index, so different ranges of the same buffers are
  // cached as separate pieces.
  const SGLState::SPieceKey key{gl.vertexBuffer->Id(),
                                gl.indexBuffer->Id(),
                                gl.stride,
                                gl.vertexOffset,
                                gl.indexOffset + firstIndex * (wide ? 4u : 2u),
                                indexCount,
                                baseVertex,
                                wide};
  auto found = gl.copiedPieces.find(key);
  if (found == gl.copiedPieces.end()) {
    if (gl.copiedPieces.size() >= kMaxCopiedPieces)
      gl.ForgetCopiedPieces();
    const SReadableBuffer vertices{gl.vertexBuffer->m_buffer, gl.vertexBuffer->Desc().byteWidth};
    const SReadableBuffer indices{gl.indexBuffer->m_buffer, gl.indexBuffer->Desc().byteWidth};
    found = gl.copiedPieces.emplace(key, CopyPiece(key, vertices, indices)).first;
    found->second.serial = gl.nextId++;
  }
  const SGLState::SCopiedPiece& piece = found->second;
  if (piece.copies < 2)
    return false;
  // The attributes read the copies until a draw that does not copy this
  // piece points them back.
  if (gl.attributesPiece != piece.serial) {
    PointAttributes(gl, piece.vertexBuffer, 0);
    // Marking the attributes dirty makes the next plain draw repoint them to the caller's buffer.
    gl.attributesDirty = true;
    gl.attributesPiece = piece.serial;
  }
  if (gl.elementsPiece != piece.serial) {
    GLCALL(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, piece.indexBuffer));
    gl.elementsPiece = piece.serial;
  }
  // The instances in even groups of at most `copies`; the last group's
  // shortfall is drawn as one instance of fewer copies.
  const uint32_t groups = (instanceCount + piece.copies - 1) / piece.copies;
  const uint32_t perGroup = (instanceCount + groups - 1) / groups;
  const uint32_t whole = instanceCount / perGroup, rest = instanceCount % perGroup;
  const auto vertices = static_cast<GLint>(piece.vertexCount);
  if (whole > 0) {
    SetInstanceCopies(gl, copies, 0, static_cast<GLint>(perGroup), vertices);
    // Each GL instance draws perGroup copies' indices from the start of the piece's index buffer.
    GLCALL(glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indexCount * perGroup), GL_UNSIGNED_INT, nullptr,
                                   static_cast<GLsizei>(whole)));
  }
  if (rest > 0) {
    SetInstanceCopies(gl, copies, static_cast<GLint>(whole * perGroup), static_cast<GLint>(rest), vertices);
    GLCALL(glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indexCount * rest), GL_UNSIGNED_INT, nullptr, 1));
  }
  return true;
}

// ---------------------------------------------------------------------------
// Maps, updates and copies

bool CContext::Map(CResource* resource, SMapped& mapped) {
  ++m_gl->stats.commands;
  // The output is reset first, so every failure returns an empty mapping.
  mapped = SMapped{};
  if (resource == nullptr || !m_gl->Use())
    return false;
  if (auto* texture = dynamic_cast<CTexture2D*>(resource)) {
    if (texture->Desc().usage != EUsage::kStaging)
      return false;
    // Staging textures map to their CPU-side copy. rowPitch is the tightly packed row, for example
    // 256 pixels of 4 bytes give 1024.
    mapped.data = texture->m_cpu.data();
    mapped.rowPitch = static_cast<uint32_t>(texture->Desc().width * FormatBytes(texture->Desc().format));
    return true;
  }
  auto* buffer = dynamic_cast<CBuffer*>(resource);
  // Only dynamic buffers that are not already mapped can be mapped.
  if (buffer == nullptr || buffer->Desc().usage != EUsage::kDynamic || buffer->m_mapped)
    return false;
  GLCALL(glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->m_buffer));
  // Write with discard: the old contents are orphaned, the GPU is not waited for.
  void* data = GLCALL(glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, buffer->Desc().byteWidth,
                                       GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
  // The mapping belongs to the buffer object, so the copy-write target can be unbound straight
  // away.
  GLCALL(glBindBuffer(GL_COPY_WRITE_BUFFER, 0));
  if (data == nullptr)
    return false;
  buffer->m_mapped = true;
  mapped.data = data;
  mapped.rowPitch = buffer->Desc().byteWidth;
  return true;
}

void CContext::Unmap(CResource* resource) {
  ++m_gl->stats.commands;
  // Only buffers need unmapping. Staging textures and unmapped buffers are left alone.
  auto* buffer = dynamic_cast<CBuffer*>(resource);
  if (buffer == nullptr || !buffer->m_mapped || !m_gl->Use())
    return;
  GLCALL(glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->m_buffer));
  GLCALL(glUnmapBuffer(GL_COPY_WRITE_BUFFER));
  GLCALL(glBindBuffer(GL_COPY_WRITE_BUFFER, 0));
  buffer->m_mapped = false;
}

void CContext::UpdateSubresource(CBuffer* buffer, const void* data) {
  // A null buffer passes 0 bytes, and the callee returns early on null anyway.
  UpdateSubresourcePrefix(buffer, data, buffer != nullptr ? buffer->Desc().byteWidth : 0);
}

void CContext::UpdateSubresourcePrefix(CBuffer* buffer, const void* data, uint32_t bytes) {
  ++m_gl->stats.commands;
  if (buffer == nullptr || data == nullptr || buffer->Desc().usage == EUsage::kImmutable || !m_gl->Use())
    return;
  // Writes start at offset 0. A prefix longer than the buffer is clipped to byteWidth.
  bytes = std::min(bytes, buffer->Desc().byteWidth);
  if (bytes == 0)
    return;
  GLCALL(glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->m_buffer));
  GLCALL(glBufferSubData(GL_COPY_WRITE_BUFFER, 0, bytes, data));
  GLCALL(glBindBuffer(GL_COPY_WRITE_BUFFER, 0));
}

void CContext::CopyResource(CTexture2D* dest, CTexture2D* source) {
  ++m_gl->stats.commands;
  if (dest == nullptr || source == nullptr || !m_gl->Use())
    return;
  const STexture2DDesc& to = dest->Desc();
  const STexture2DDesc& from = source->Desc();
  // The copy needs equal size and format and single-sampled textures, and the source must not be
  // staging.
  if (to.width != from.width || to.height != from.height || to.format != from.format || from.sampleCount != 1 ||
      to.sampleCount != 1 || from.usage == EUsage::kStaging)
    return;
  SGLState& gl = *m_gl;
  // Both framebuffer objects first: making one binds it.
  const GLuint read = gl.Framebuffer(source, nullptr);
  // A staging destination gets no framebuffer; its pixels are read into its CPU-side copy instead.
  const GLuint draw = to.usage == EUsage::kStaging ? 0 : gl.Framebuffer(dest, nullptr);
  GLCALL(glBindFramebuffer(GL_READ_FRAMEBUFFER, read));
  if (to.usage == EUsage::kStaging) {
    SFormatGL format;
    FormatToGL(from.format, format);
    // GL's row 0 is our top row: the bytes arrive top row first.
    GLCALL(glReadPixels(0, 0, from.width, from.height, format.format, format.type, dest->m_cpu.data()));
  } else {
    GLCALL(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw));
    // The blit respects the scissor, so it is turned off here.
    gl.SetScissor(false);
    GLCALL(
        glBlitFramebuffer(0, 0, from.width, from.height, 0, 0, to.width, to.height, GL_COLOR_BUFFER_BIT, GL_NEAREST));
  }
  // Framebuffer() and the bindings above changed GL's binding, so the tracked one is marked stale
  // and the output rebound.
  gl.boundFramebuffer = static_cast<GLuint>(-1);
  gl.RebindOutput();
}

bool CContext::ReadPixels(CTexture2D* source, int x, int y, int width, int height, void* dest) {
  ++m_gl->stats.commands;
  if (source == nullptr || dest == nullptr || !m_gl->Use())
    return false;
  const STexture2DDesc& from = source->Desc();
  // The bounds are summed in 64 bits so that x + width cannot overflow.
  if (from.sampleCount != 1 || from.usage == EUsage::kStaging || x < 0 || y < 0 || width < 1 || height < 1 ||
      int64_t{x} + width > int64_t{from.width} || int64_t{y} + height > int64_t{from.height})
    return false;
  SGLState& gl = *m_gl;
  SFormatGL format;
  FormatToGL(from.format, format);
  GLCALL(glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.Framebuffer(source, nullptr)));
  // GL's row 0 is our top row: the bytes arrive top row first.
  GLCALL(glReadPixels(x, y, width, height, format.format, format.type, dest));
  gl.boundFramebuffer = static_cast<GLuint>(-1);
  gl.RebindOutput();
  return true;
}

void CContext::ResolveSubresource(CTexture2D* dest, CTexture2D* source, EFormat format) {
  ++m_gl->stats.commands;
  if (dest == nullptr || source == nullptr || !m_gl->Use())
    return;
  const STexture2DDesc& to = dest->Desc();
  const STexture2DDesc& from = source->Desc();
  // Both formats must equal the given one, and the destination must be single-sampled. The blit
  // resolves a multisampled source.
  if (to.width != from.width || to.height != from.height || to.format != format || from.format != format ||
      to.sampleCount != 1)
    return;
  SGLState& gl = *m_gl;
  const bool scissor = gl.scissor;
  // The scissor is turned off around the blit and restored afterwards, as the clears do.
  gl.SetScissor(false);
  const GLuint read = gl.Framebuffer(source, nullptr);
  const GLuint draw = gl.Framebuffer(dest, nullptr);
  GLCALL(glBindFramebuffer(GL_READ_FRAMEBUFFER, read));
  GLCALL(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw));
  GLCALL(glBlitFramebuffer(0, 0, from.width, from.height, 0, 0, to.width, to.height, GL_COLOR_BUFFER_BIT, GL_NEAREST));
  gl.SetScissor(scissor);
  gl.boundFramebuffer = static_cast<GLuint>(-1);
  gl.RebindOutput();
}

void CContext::ClearState() {
  ++m_gl->stats.commands;
  SGLState& gl = *m_gl;
  // The CPU-side records are reset even when Use fails, so no stale binding survives.
  gl.ReleaseBindings();
  gl.topology = ETopology::kUndefined;
  gl.hasViewport = false;
  gl.stride = gl.vertexOffset = gl.indexOffset = 0;
  if (!gl.Use())
    return;
  // Each of the eight texture units has its texture and sampler unbound, and unit 0 is left
  // active.
  for (GLuint unit = 0; unit < 8; ++unit) {
    gl.SetActiveUnit(static_cast<int>(unit));
    GLCALL(glBindTexture(GL_TEXTURE_2D, 0));
    GLCALL(glBindSampler(unit, 0));
  }
  gl.SetActiveUnit(0);
  // Binding points 0..4 cover the four vertex blocks and the pixel block.
  for (GLuint slot = 0; slot < 5; ++slot)
    GLCALL(glBindBufferBase(GL_UNIFORM_BUFFER, slot, 0));
  GLCALL(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
  gl.elementsPiece = 0;
  GLCALL(glUseProgram(0));
  gl.program = 0;
  gl.RebindOutput();
  // Direct3D's default states.
  const uint64_t before = gl.stats.commands;
  OMSetBlendState(nullptr);
  OMSetDepthStencilState(nullptr);
  RSSetState(nullptr);
  gl.stats.commands = before;
}

}  // namespace platform::gfx
