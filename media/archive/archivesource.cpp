#include "media/archive/archivesource.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/file.h"
#include "platform/files.h"

namespace afafactory {

namespace {

class CFileSource final : public CArchiveSource {
public:
  bool Open(const std::string& nativePath) { return m_file.Open(nativePath); }

  uint64_t GetSize() const override { return m_file.Size(); }
  bool ReadAt(uint64_t offset, void* buffer, size_t count) const override {
    if (!Holds(offset, count))
      return false;
    return count == 0 || m_file.ReadAt(offset, buffer, count) == count;
  }

private:
  platform::CReadFile m_file;
};

class CMemorySource final : public CArchiveSource {
public:
  explicit CMemorySource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

  uint64_t GetSize() const override { return m_bytes.size(); }
  bool ReadAt(uint64_t offset, void* buffer, size_t count) const override {
    if (!Holds(offset, count))
      return false;
    if (count > 0)
      std::memcpy(buffer, m_bytes.data() + offset, count);
    return true;
  }

private:
  std::vector<uint8_t> m_bytes;
};

// The output grows in steps of at most this much beyond what came out.
constexpr size_t kInflateStep = size_t(1) << 20;

}  // namespace

std::shared_ptr<const CArchiveSource> OpenFileSource(const std::string& path) {
  std::string native;
  std::string resolved;
  if (!filesystem::ToNativePath(path, native) || !platform::ResolveExisting(native, resolved))
    return nullptr;
  auto source = std::make_shared<CFileSource>();
  if (!source->Open(resolved))
    return nullptr;
  return source;
}

std::shared_ptr<const CArchiveSource> MakeMemorySource(std::vector<uint8_t> bytes) {
  return std::make_shared<CMemorySource>(std::move(bytes));
}

namespace {

// Inflates the stream into `out`, growing it by what the stream yields, up
// to `limit` bytes.  Stops early with `ended` false once limit bytes are
// out and the stream would go on; `ended` is true when the stream reached
// its end (trailer checked).  False for a damaged or cut stream.
bool InflateUpTo(const uint8_t* packed, size_t packedSize, uint64_t limit, std::vector<uint8_t>& out, bool& ended) {
  out.clear();
  ended = false;
  if (packedSize > UINT_MAX)
    return false;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    return false;
  stream.next_in = const_cast<Bytef*>(packed);
  stream.avail_in = static_cast<uInt>(packedSize);
  int status = Z_OK;
  size_t produced = 0;
  while (status == Z_OK) {
    if (produced == out.size()) {
      if (out.size() >= limit)
        break;
      out.resize(static_cast<size_t>(std::min<uint64_t>(limit, out.size() + std::max(kInflateStep, out.size()))));
    }
    stream.next_out = out.data() + produced;
    stream.avail_out = static_cast<uInt>(out.size() - produced);
    status = inflate(&stream, Z_NO_FLUSH);
    produced = out.size() - stream.avail_out;
    if (status == Z_BUF_ERROR && stream.avail_in == 0)
      break;  // the input ended inside the stream
  }
  inflateEnd(&stream);
  out.resize(produced);
  ended = status == Z_STREAM_END;
  // Output that ran out of room is no damage: the caller decides.
  return ended || status == Z_OK;
}

}  // namespace

bool InflateHead(const uint8_t* packed, size_t packedSize, size_t count, std::vector<uint8_t>& out) {
  bool ended = false;
  return InflateUpTo(packed, packedSize, count, out, ended);
}

bool InflateTable(const uint8_t* packed, size_t packedSize, uint32_t declared, uint64_t limit,
                  std::vector<uint8_t>& out) {
  // One byte beyond what may be kept shows a stream that would run longer.
  const uint64_t kept = std::min<uint64_t>(declared, limit);
  bool ended = false;
  if (!InflateUpTo(packed, packedSize, kept + 1, out, ended) || !ended || out.size() > kept) {
    out.clear();
    return false;
  }
  // A stream that ends early leaves the rest of the declared table zero (as
  // far as the entries can read).
  out.resize(static_cast<size_t>(kept), 0);
  return true;
}

}  // namespace afafactory
