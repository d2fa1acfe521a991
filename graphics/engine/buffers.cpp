// Vertex and index buffers and the vertex element table.
#include "graphics/engine/buffers.h"

#include <cstring>
#include <limits>

#include "graphics/engine/graphengine.h"

namespace graphengined3d11 {

namespace {

// One entry per element code. It gives the format the input element uses and the number of bytes
// the code adds to the vertex stride.
struct SElementCode {
  gfx::EFormat format;
  int counted;  // bytes toward the vertex size
};

// The entries are indexed by code 0 to 11. VertexSize adds up the counted bytes, while
// BuildInputElements moves offsets on by the format's real size. They differ only for code 11:
// kR32Sint is 4 bytes, but 16 are counted. So codes {1, 11} give a stride of 28 but offsets 0 and
// 12.
constexpr SElementCode kElementCodes[12] = {
    {gfx::EFormat::kR32G32B32A32Float, 16},  // 0 POSITION
    {gfx::EFormat::kR32G32B32Float, 12},     // 1 POSITION
    {gfx::EFormat::kR32G32B32Float, 12},     // 2 NORMAL
    {gfx::EFormat::kR32G32B32Float, 12},     // 3 TANGENT
    {gfx::EFormat::kR8G8B8A8Unorm, 4},       // 4 COLOR 0
    {gfx::EFormat::kR8G8B8A8Unorm, 4},       // 5 COLOR 1
    {gfx::EFormat::kR32G32Float, 8},         // 6 TEXCOORD 0
    {gfx::EFormat::kR32G32Float, 8},         // 7 TEXCOORD 1
    {gfx::EFormat::kR32G32Float, 8},         // 8 TEXCOORD 2
    {gfx::EFormat::kR8G8B8A8Uint, 4},        // 9 BLENDINDICES 0
    {gfx::EFormat::kR32G32B32A32Float, 16},  // 10 BLENDWEIGHT 0
    {gfx::EFormat::kR32Sint, 16},            // 11 BLENDINDICES 1: one int32 read, 16 bytes counted
};

bool ValidCode(int32_t code) { return code >= 0 && code < 12; }

// A buffer of `bytes` (positive, within 32 bits): dynamic with CPU writes or
// immutable from the data.
gfx::CBuffer* NewBuffer(gfx::CDevice* device, int64_t bytes, uint32_t bind, bool dynamic, const void* data) {
  // The cap at INT32_MAX keeps the size valid both as the uint32 byteWidth and as the int that
  // callers keep in m_bytes.
  if (device == nullptr || bytes < 0 || bytes > std::numeric_limits<int32_t>::max())
    return nullptr;
  gfx::SBufferDesc desc;
  if (bytes == 0) {
    // A buffer of no elements still exists (its draws draw nothing): the
    // device gets one byte to hold.
    desc.byteWidth = 1;
    desc.bindFlags = bind;
    // For zero bytes, dynamic and data are ignored, and the one-byte buffer is created with the
    // descriptor's default usage.
    return device->CreateBuffer(desc, nullptr);
  }
  desc.byteWidth = static_cast<uint32_t>(bytes);
  desc.bindFlags = bind;
  desc.usage = dynamic ? gfx::EUsage::kDynamic : gfx::EUsage::kImmutable;
  desc.cpuAccess = dynamic ? static_cast<uint32_t>(gfx::kCpuWrite) : 0u;
  // Immutable buffers receive their contents only at creation. Dynamic ones start empty and are
  // filled through Lock and Unlock.
  return device->CreateBuffer(desc, dynamic ? nullptr : data);
}

void* MapBuffer(gfx::CContext* context, gfx::CBuffer* buffer) {
  gfx::SMapped mapped;
  if (context == nullptr || buffer == nullptr || !context->Map(buffer, mapped))
    return nullptr;
  return mapped.data;
}

// Gives back what Lock mapped (when it mapped anything); the buffer counts
// as filled from then on.  False when the buffer was never made.
bool UnlockBuffer(CGraphEngine* engine, const common::CInterfacePtr<gfx::CBuffer>& buffer, bool& locked, bool& filled) {
  if (buffer.IsNull())
    return false;
  // Unmap runs only after a successful Lock. Filled is still set when nothing was mapped, as long
  // as the buffer exists.
  if (locked)
    if (gfx::CContext* context = ContextOf(engine))
      context->Unmap(buffer.Get());
  locked = false;
  filled = true;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Element codes

int VertexSize(const int32_t* codes, int count) {
  // Zero is the failure value: a null pointer, a negative count, an invalid code, or no codes at
  // all. Create therefore rejects an empty code list.
  if (codes == nullptr || count < 0)
    return 0;
  int size = 0;
  for (int i = 0; i < count; ++i) {
    if (!ValidCode(codes[i]))
      return 0;
    size += kElementCodes[codes[i]].counted;
  }
  return size;
}

bool BuildInputElements(const int32_t* codes, int count, std::vector<gfx::SInputElement>& elements) {
  elements.clear();
  // A count of 0 with null codes is accepted and yields an empty element list. On any failure the
  // list is left empty.
  if (count < 0 || (count > 0 && codes == nullptr))
    return false;
  uint32_t offset = 0;
  for (int i = 0; i < count; ++i) {
    if (!ValidCode(codes[i])) {
      elements.clear();
      return false;
    }
    const gfx::EFormat format = kElementCodes[codes[i]].format;
    // The code itself goes into the element's first field. The offset is the running total of real
    // format sizes.
    elements.push_back({static_cast<uint32_t>(codes[i]), format, offset});
    offset += static_cast<uint32_t>(gfx::FormatBytes(format));
  }
  return true;
}

gfx::CInputLayout* CreateInputLayout(const std::vector<int32_t>& codes, const void* code, size_t size,
                                     gfx::CDevice* device) {
  std::vector<gfx::SInputElement> elements;
  if (device == nullptr || !BuildInputElements(codes.data(), static_cast<int>(codes.size()), elements))
    return nullptr;
  return device->CreateInputLayout(elements.data(), static_cast<int>(elements.size()), code, size);
}

// ---------------------------------------------------------------------------
// CVertexBuffer

CResourceKind<CVertexBuffer>& CVertexBuffer::KindOf(CGraphEngine& engine) { return engine.Registry().vertexBuffers; }

bool CVertexBuffer::Create(int vertexCount, const int32_t* codes, int codeCount, bool dynamic, const void* data) {
  // Releasing first means a failed Create leaves no buffer and no stored codes, data or count
  // behind.
  ReleaseBuffer();
  const int size = VertexSize(codes, codeCount);
  if (size == 0 || vertexCount < 0 || (!dynamic && data == nullptr))
    return false;
  // The size is computed in 64 bits. For example, 100,000,000 vertices of 28 bytes come to 2.8e9
  // bytes. NewBuffer then refuses it instead of the int multiplication overflowing.
  const int64_t bytes = static_cast<int64_t>(vertexCount) * size;
  m_buffer = common::AdoptInterface(NewBuffer(DeviceOf(m_engine), bytes, gfx::kBindVertexBuffer, dynamic, data));
  if (m_buffer.IsNull())
    return false;
  // The codes and any static data are kept so Restore can rebuild the buffer after the device
  // objects are released.
  m_codes.assign(codes, codes + codeCount);
  if (!dynamic) {
    const auto* bytesIn = static_cast<const uint8_t*>(data);
    m_data.assign(bytesIn, bytesIn + bytes);
  }
  m_bytes = static_cast<int>(bytes);
  m_vertexCount = vertexCount;
  // A static buffer is full from creation. A dynamic one counts as filled only after its first
  // Unlock.
  m_filled = !dynamic;
  return true;
}

bool CVertexBuffer::CreateDynamic(int vertexCount, const int32_t* codes, int codeCount, bool reserved) {
  if (!Create(vertexCount, codes, codeCount, true, nullptr))
    return false;
  // Set after Create, because Create's ReleaseBuffer resets m_reserved to false.
  m_reserved = reserved;
  return true;
}

bool CVertexBuffer::CreateStatic(int vertexCount, const int32_t* codes, int codeCount, const void* data) {
  return Create(vertexCount, codes, codeCount, false, data);
}

void CVertexBuffer::ReleaseDeviceObjects() {
  if (m_locked)
    Unlock();
  // Unlike ReleaseBuffer, the codes, data and counts are kept, which is what Restore rebuilds
  // from.
  m_buffer.Release();
  m_filled = false;
}

void CVertexBuffer::ReleaseBuffer() {
  ReleaseDeviceObjects();
  m_codes.clear();
  m_data.clear();
  m_bytes = 0;
  m_vertexCount = 0;
  m_reserved = false;
}

bool CVertexBuffer::Restore() {
  if (m_vertexCount < 1)
    return true;
  // These copies are needed because CreateDynamic and CreateStatic call ReleaseBuffer. That clears
  // m_codes and m_data, so pointers into them would read storage that has already been emptied.
  const std::vector<int32_t> codes = m_codes;
  const std::vector<uint8_t> data = m_data;
  const int count = m_vertexCount;
  // Empty data picks the dynamic path. Static buffers always have data here, since vertexCount is
  // at least 1 and VertexSize is nonzero.
  if (data.empty())
    return CreateDynamic(count, codes.data(), static_cast<int>(codes.size()), m_reserved);
  return CreateStatic(count, codes.data(), static_cast<int>(codes.size()), data.data());
}

void* CVertexBuffer::Lock() {
  void* data = MapBuffer(ContextOf(m_engine), m_buffer.Get());
  m_locked = data != nullptr;
  return data;
}

bool CVertexBuffer::Unlock() { return UnlockBuffer(m_engine, m_buffer, m_locked, m_filled); }

bool CVertexBuffer::Bind() {
  if (m_buffer.IsNull() || m_vertexCount < 1 || m_engine == nullptr)
    return false;
  // The stride is recovered as bytes per vertex, which equals VertexSize. For example, 280 bytes
  // over 10 vertices gives 28.
  m_engine->SetVertexBuffer(m_buffer.Get(), static_cast<uint32_t>(m_bytes / m_vertexCount));
  return true;
}

// Returns -1 when there is no buffer or the topology cannot be set, 0 for an empty buffer (nothing
// to draw, reported as success), and 1 when drawing may go ahead.
int CVertexBuffer::DrawCheck(gfx::ETopology topology) {
  if (m_buffer.IsNull())
    return -1;
  if (m_vertexCount < 1)
    return 0;
  if (ContextOf(m_engine) == nullptr || !m_engine->Holder().SetTopology(topology))
    return -1;
  return 1;
}

bool CVertexBuffer::DrawTriangles(int firstVertex, int triangleCount) {
  const int check = DrawCheck(gfx::ETopology::kTriangleList);
  if (check <= 0)
    return check == 0;
  // A negative start or a non-positive count draws nothing but still returns true.
  if (firstVertex >= 0 && triangleCount > 0)
    ContextOf(m_engine)->Draw(static_cast<uint32_t>(triangleCount) * 3, static_cast<uint32_t>(firstVertex));
  return true;
}

// The first three arguments are ignored. Drawing uses only the first index and the triangle count,
// with base vertex 0.
bool CVertexBuffer::DrawIndexedTriangles(int, int, int, int firstIndex, int triangleCount) {
  const int check = DrawCheck(gfx::ETopology::kTriangleList);
  if (check <= 0)
    return check == 0;
  if (firstIndex >= 0 && triangleCount > 0)
    ContextOf(m_engine)->DrawIndexed(static_cast<uint32_t>(triangleCount) * 3, static_cast<uint32_t>(firstIndex), 0);
  return true;
}

bool CVertexBuffer::DrawStrip() {
  const int check = DrawCheck(gfx::ETopology::kTriangleStrip);
  if (check <= 0)
    return check == 0;
  // The strip always covers every vertex, starting from vertex 0.
  ContextOf(m_engine)->Draw(static_cast<uint32_t>(m_vertexCount), 0);
  return true;
}

bool CVertexBuffer::DrawLines() {
  const int check = DrawCheck(gfx::ETopology::kLineList);
  if (check <= 0)
    return check == 0;
  ContextOf(m_engine)->Draw(static_cast<uint32_t>(m_vertexCount), 0);
  return true;
}

bool CVertexBuffer::DrawIndexedInstanced(int, int, int, int firstIndex, int triangleCount, int instanceCount) {
  const int check = DrawCheck(gfx::ETopology::kTriangleList);
  if (check <= 0)
    return check == 0;
  if (firstIndex >= 0 && triangleCount > 0 && instanceCount > 0)
    ContextOf(m_engine)->DrawIndexedInstanced(static_cast<uint32_t>(triangleCount) * 3,
                                              static_cast<uint32_t>(instanceCount), static_cast<uint32_t>(firstIndex),
                                              0, 0);
  return true;
}

// ---------------------------------------------------------------------------
// CIndexBuffer

CResourceKind<CIndexBuffer>& CIndexBuffer::KindOf(CGraphEngine& engine) { return engine.Registry().indexBuffers; }

bool CIndexBuffer::Create(int indexCount, bool wide, bool dynamic, const void* data) {
  ReleaseBuffer();
  if (indexCount < 0 || (!dynamic && data == nullptr))
    return false;
  // Wide indices are 4 bytes and narrow ones 2, so 3 narrow indices make 6 bytes.
  const int64_t bytes = static_cast<int64_t>(indexCount) * (wide ? 4 : 2);
  m_buffer = common::AdoptInterface(NewBuffer(DeviceOf(m_engine), bytes, gfx::kBindIndexBuffer, dynamic, data));
  if (m_buffer.IsNull())
    return false;
  if (!dynamic) {
    const auto* bytesIn = static_cast<const uint8_t*>(data);
    m_data.assign(bytesIn, bytesIn + bytes);
  }
  m_indexCount = indexCount;
  m_wide = wide;
  m_filled = !dynamic;
  return true;
}

bool CIndexBuffer::CreateDynamic(int indexCount, bool wide) { return Create(indexCount, wide, true, nullptr); }

bool CIndexBuffer::CreateStatic(int indexCount, bool wide, const void* data) {
  return Create(indexCount, wide, false, data);
}

void CIndexBuffer::ReleaseDeviceObjects() {
  if (m_locked)
    Unlock();
  m_buffer.Release();
  m_filled = false;
}

void CIndexBuffer::ReleaseBuffer() {
  m_data.clear();
  ReleaseDeviceObjects();
  m_indexCount = 0;
  m_wide = false;
}

bool CIndexBuffer::Restore() {
  if (m_indexCount < 1)
    return true;
  // The data is copied before CreateStatic clears m_data. m_indexCount and m_wide are passed by
  // value, so they are read before ReleaseBuffer zeroes them.
  const std::vector<uint8_t> data = m_data;
  if (data.empty())
    return CreateDynamic(m_indexCount, m_wide);
  return CreateStatic(m_indexCount, m_wide, data.data());
}

void* CIndexBuffer::Lock() {
  void* data = MapBuffer(ContextOf(m_engine), m_buffer.Get());
  m_locked = data != nullptr;
  return data;
}

bool CIndexBuffer::Unlock() { return UnlockBuffer(m_engine, m_buffer, m_locked, m_filled); }

bool CIndexBuffer::Bind() {
  if (m_buffer.IsNull() || m_engine == nullptr)
    return false;
  // The index format follows the width chosen at Create: 32-bit when wide, 16-bit otherwise.
  m_engine->SetIndexBuffer(m_buffer.Get(), m_wide ? gfx::EFormat::kR32Uint : gfx::EFormat::kR16Uint);
  return true;
}

}  // namespace graphengined3d11
