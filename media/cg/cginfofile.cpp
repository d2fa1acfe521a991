/*
 * Reads the three CG description formats, each a run of chunks made of a four-byte tag, a 32-bit
 * length and that many bytes. ReadChunk keeps every chunk inside the given bytes, and each chunk's
 * fields are then read by a reader of its own, so no field runs into the next chunk. The Parse
 * functions walk a whole file in its fixed chunk order and keep pointers into the caller's bytes.
 * The Read...Info functions build header objects from the leading chunks only, and
 * ReadInfoFileSize answers just a size by the cheapest path for each kind.
 */
#include "media/cg/cginfofile.h"

#include <algorithm>
#include <cstring>

#include "base/fileimage.h"
#include "base/nutria.h"
#include "media/cg/cginfo.h"
#include "media/codec/cgdecoder.h"

namespace cgmanager {

namespace {

using fileimage::CFileImageAnalyser;

// One chunk's data, inside the bytes being read.
struct SChunk {
  // Points into the bytes being read, so it is valid only while they live.
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// The next chunk; an empty tag accepts any.  The length must be 1 to 2^31 - 1
// and the data must lie within the reader's bytes.
bool ReadChunk(CFileImageAnalyser& reader, std::string_view tag, SChunk& chunk) {
  char got[4];
  uint32_t length = 0;
  if (!reader.ReadBytes(got, 4) || !reader.ReadUInt32(length))
    return false;
  // The tag is compared after both tag and length are read, so a mismatch has still advanced the
  // reader by eight bytes.
  if (!tag.empty() && std::string_view(got, 4) != tag)
    return false;
  if (length == 0 || length > kMaxChunkLength || length > reader.GetRemaining())
    return false;
  chunk.data = reader.GetCursor();
  chunk.size = length;
  // The length limit lets the value fit the int that Skip takes; skipping leaves the reader at the
  // next chunk.
  return reader.Skip(static_cast<int>(length));
}

bool ReadName(CFileImageAnalyser& reader, std::string& out) {
  // The string's length comes first and must be positive.
  int32_t length = 0;
  if (!reader.ReadInt32(length) || length <= 0)
    return false;
  out.clear();
  return reader.ReadRotatedString(out, length);
}

bool ReadInts(CFileImageAnalyser& reader, std::initializer_list<int32_t*> values) {
  // Values are read in list order; on a failure the earlier ones are already written and the later
  // ones are untouched.
  for (int32_t* value : values)
    if (!reader.ReadInt32(*value))
      return false;
  return true;
}

// "dcf " and "pcf ": version 1, width, height, depth and a name.
struct SCGInfoHeader {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  std::string name;
};

bool ReadHeaderChunk(CFileImageAnalyser& file, std::string_view tag, SCGInfoHeader& out) {
  SChunk chunk;
  if (!ReadChunk(file, tag, chunk))
    return false;
  CFileImageAnalyser reader(chunk.data, chunk.size);
  int32_t version = 0;
  // Short-circuit order: all four ints are read, then the version and size are checked, and only
  // then is the name read; bytes after the name are ignored.
  return ReadInts(reader, {&version, &out.width, &out.height, &out.depth}) && version == kCGInfoFileVersion &&
         decodecg::ImageSizeAllowed(out.width, out.height) && ReadName(reader, out.name);
}

// "dfdl": the unpacked length, then the zlib stream holding the flags.
bool ReadFlagsChunk(CFileImageAnalyser& file, std::vector<uint8_t>& flags) {
  SChunk chunk;
  if (!ReadChunk(file, kDCFFlagsTag, chunk))
    return false;
  CFileImageAnalyser reader(chunk.data, chunk.size);
  int32_t unpackedLength = 0;
  if (!reader.ReadInt32(unpackedLength) || unpackedLength <= 0)
    return false;
  const size_t packedLength = reader.GetRemaining();
  // Bounds the buffer before it is allocated, so a small chunk cannot ask for a huge one: 100
  // packed bytes allow at most 100 * kMaxInflateRatio + 1024.
  if (static_cast<uint64_t>(unpackedLength) > packedLength * kMaxInflateRatio + 1024)
    return false;
  common::CInterfacePtr<IDecompressor> decompressor = nutria::CreateZlibDecompressor();
  if (decompressor.IsNull())
    return false;
  std::vector<uint8_t> unpacked(static_cast<size_t>(unpackedLength));
  // The chunk length limit lets packedLength fit in int32_t.
  if (!decompressor->Decompress(unpacked.data(), unpackedLength, reader.GetCursor(),
                                static_cast<int32_t>(packedLength)))
    return false;
  CFileImageAnalyser flagReader(unpacked.data(), unpacked.size());
  int32_t count = 0;
  // The flag count must be positive and fit in what was unpacked; bytes beyond it are ignored.
  if (!flagReader.ReadInt32(count) || count <= 0 || static_cast<size_t>(count) > flagReader.GetRemaining())
    return false;
  flags.assign(flagReader.GetCursor(), flagReader.GetCursor() + count);
  return true;
}

bool ReadMarginsChunk(CFileImageAnalyser& file, SPCFFile& out) {
  SChunk chunk;
  if (!ReadChunk(file, kPCFMarginsTag, chunk))
    return false;
  CFileImageAnalyser reader(chunk.data, chunk.size);
  // The margins are taken in left, top, right, bottom order with no range check; the composer
  // clips against them.
  return ReadInts(reader, {&out.left, &out.top, &out.right, &out.bottom});
}

bool ReadImageChunk(CFileImageAnalyser& file, std::string_view tag, const uint8_t*& image, size_t& size) {
  SChunk chunk;
  if (!ReadChunk(file, tag, chunk))
    return false;
  // The image is not copied: it points into the caller's bytes, which must outlive the result.
  image = chunk.data;
  size = chunk.size;
  return true;
}

// "ccr ": version 1.
bool ReadCCRHeaderChunk(CFileImageAnalyser& file) {
  SChunk chunk;
  if (!ReadChunk(file, kCCRTag, chunk))
    return false;
  CFileImageAnalyser reader(chunk.data, chunk.size);
  int32_t version = 0;
  return reader.ReadInt32(version) && version == kCGInfoFileVersion;
}

// "cuti" (any tag when none is asked for).
bool ReadCutChunk(CFileImageAnalyser& file, std::string_view tag, SCCRFile& out) {
  SChunk chunk;
  if (!ReadChunk(file, tag, chunk))
    return false;
  CFileImageAnalyser reader(chunk.data, chunk.size);
  // Fields come in this order, with the base name after them.
  if (!ReadInts(reader, {&out.x, &out.y, &out.width, &out.height, &out.depth, &out.scaleX, &out.scaleY}))
    return false;
  if (!decodecg::ImageSizeAllowed(out.width, out.height) || out.depth <= 0 || out.scaleX <= 0 || out.scaleY <= 0)
    return false;
  return ReadName(reader, out.baseName);
}

int32_t ReadInt32At(const uint8_t* data, size_t offset) {
  CFileImageAnalyser reader(data + offset, 4);
  // Reads four bytes with no check; the caller must have checked that offset + 4 lies inside the
  // data.
  return reader.ReadInt32Unchecked();
}

int32_t Scaled(int32_t size, int32_t percent) {
  if (size <= 0 || percent <= 0)
    return 0;
  // The product is taken in 64 bits and capped: a width of 640 at 150 percent gives 960.
  return static_cast<int32_t>(std::min<int64_t>(int64_t{size} * percent / 100, INT32_MAX));
}

}  // namespace

ECGFileKind GetCGFileKind(const uint8_t* data, size_t size) {
  // Anything shorter than a tag, or with an unknown tag, counts as a plain image.
  if (!data || size < 4)
    return ECGFileKind::Plain;
  const std::string_view tag(reinterpret_cast<const char*>(data), 4);
  if (tag == kDCFTag)
    return ECGFileKind::DCF;
  if (tag == kPCFTag)
    return ECGFileKind::PCF;
  if (tag == kCCRTag)
    return ECGFileKind::CCR;
  return ECGFileKind::Plain;
}

// ---- whole files --------------------------------------------------------------------
bool ParseDCF(const uint8_t* data, size_t size, SDCFFile& out) {
  if (!data)
    return false;
  CFileImageAnalyser file(data, size);
  SCGInfoHeader header;
  // On failure, out may already hold the flags or the image read before the failing chunk.
  if (!ReadHeaderChunk(file, kDCFTag, header) || !ReadFlagsChunk(file, out.flags) ||
      !ReadImageChunk(file, kDCFImageTag, out.image, out.imageSize))
    return false;
  out.width = header.width;
  out.height = header.height;
  out.depth = header.depth;
  out.baseName = std::move(header.name);
  return true;
}

bool ParsePCF(const uint8_t* data, size_t size, SPCFFile& out) {
  if (!data)
    return false;
  CFileImageAnalyser file(data, size);
  SCGInfoHeader header;
  if (!ReadHeaderChunk(file, kPCFTag, header) || !ReadMarginsChunk(file, out) ||
      !ReadImageChunk(file, kPCFImageTag, out.image, out.imageSize))
    return false;
  out.width = header.width;
  out.height = header.height;
  out.depth = header.depth;
  out.name = std::move(header.name);
  return true;
}

bool ParseCCR(const uint8_t* data, size_t size, SCCRFile& out) {
  if (!data)
    return false;
  CFileImageAnalyser file(data, size);
  return ReadCCRHeaderChunk(file) && ReadCutChunk(file, kCCRCutTag, out);
}

// ---- header information ---------------------------------------------------------------
common::CInterfacePtr<ICGInfo> ReadDCFInfo(const uint8_t* head, size_t size) {
  if (!head)
    return {};
  CFileImageAnalyser file(head, size);
  SCGInfoHeader header;
  // Only the first chunk is read, so head may be a prefix of the file as long as it holds that
  // whole chunk.
  if (!ReadHeaderChunk(file, kDCFTag, header))
    return {};
  return common::AdoptInterface<ICGInfo>(
      new CDCFInfo(header.width, header.height, header.depth, std::move(header.name)));
}

common::CInterfacePtr<ICGInfo> ReadPCFInfo(const uint8_t* head, size_t size) {
  if (!head)
    return {};
  CFileImageAnalyser file(head, size);
  SCGInfoHeader header;
  SPCFFile margins;
  // Needs the header and margin chunks, the first two of the file.
  if (!ReadHeaderChunk(file, kPCFTag, header) || !ReadMarginsChunk(file, margins))
    return {};
  return common::AdoptInterface<ICGInfo>(new CPCFInfo(header.width, header.height, header.depth, std::move(header.name),
                                                      margins.left, margins.top, margins.right, margins.bottom));
}

common::CInterfacePtr<ICGInfo> ReadCCRInfo(const uint8_t* head, size_t size) {
  if (!head)
    return {};
  CFileImageAnalyser file(head, size);
  SChunk first;
  SCCRFile cut;
  // The first chunk is skipped with any tag and its version is not read, unlike in ParseCCR.
  if (!ReadChunk(file, {}, first) || !ReadCutChunk(file, kCCRCutTag, cut))
    return {};
  return common::AdoptInterface<ICGInfo>(
      new CCCRInfo(cut.width, cut.height, cut.depth, std::move(cut.baseName), cut.scaleX, cut.scaleY));
}

// ---- sizes ----------------------------------------------------------------------------
bool ReadInfoFileSize(const uint8_t* head, size_t size, int32_t& width, int32_t& height) {
  // A null head reads as no bytes, so every chunk read fails.
  CFileImageAnalyser file(head, head ? size : 0);
  SChunk chunk;
  switch (GetCGFileKind(head, size)) {
    case ECGFileKind::Plain:
      return false;
    case ECGFileKind::DCF:
      // A DCF is not parsed here: width and height come from fixed offsets once the data reaches
      // past the height.
      if (size < kDCFHeightOffset + 4)
        return false;
      width = ReadInt32At(head, kDCFWidthOffset);
      height = ReadInt32At(head, kDCFHeightOffset);
      return true;
    case ECGFileKind::PCF: {
      if (!ReadChunk(file, {}, chunk))
        return false;
      CFileImageAnalyser reader(chunk.data, chunk.size);
      int32_t version = 0, w = 0, h = 0;
      // Only version, width and height are read, and none of them is checked.
      if (!ReadInts(reader, {&version, &w, &h}))
        return false;
      width = w;
      height = h;
      return true;
    }
    case ECGFileKind::CCR: {
      // Skips the first chunk; the same variable then holds the second chunk, the cut.
      if (!ReadChunk(file, {}, chunk) || !ReadChunk(file, {}, chunk))
        return false;
      CFileImageAnalyser reader(chunk.data, chunk.size);
      int32_t x = 0, y = 0, w = 0, h = 0, depth = 0, scaleX = 0, scaleY = 0;
      if (!ReadInts(reader, {&x, &y, &w, &h, &depth, &scaleX, &scaleY}))
        return false;
      // Answers the displayed size: a 200 x 100 cut at 50 percent gives 100 x 50.
      width = Scaled(w, scaleX);
      height = Scaled(h, scaleY);
      return true;
    }
  }
  // Reached only for a kind value outside the listed ones.
  return false;
}

}  // namespace cgmanager
