// The CG description files: DCF (a base CG plus the 16 x 16 blocks in which
// a picture differs from it), PCF (a picture trimmed to its visible part,
// with the margins it lost) and CCR (a rectangle cut out of a base CG, with
// display scales).
//
// Byte level (little-endian, read with fileimage::CFileImageAnalyser):
//   file   = chunk chunk chunk          (in the order below, nothing between)
//   chunk  = tag[4] u32 length data[length]     0 < length < 2^31
//   name   = i32 n (> 0), n bytes in the rotated-string form of the record
//            stream (fileimage::CFileImageMaker::WriteRotatedString)
//
//   DCF  "dcf "  i32 version (1), i32 width, i32 height, i32 depth, name of the base
//        "dfdl"  i32 U (> 0), zlib stream of the rest of the chunk, inflating to
//                at most U bytes: i32 n (> 0), n flags, one per whole 16 x 16
//                block in row order; a non-zero flag takes the block from the base
//        "dcgd"  an image file: the picture with its own pixels
//   PCF  "pcf "  i32 version (1), i32 width, i32 height, i32 depth, name
//        "ptdl"  i32 left, i32 top, i32 right, i32 bottom
//        "pcgd"  an image file of (width - left - right) x (height - top - bottom)
//   CCR  "ccr "  i32 version (1)
//        "cuti"  i32 x, y, width, height, depth, horizontal and vertical scale in
//                percent (all but x and y > 0), name of the base
//
// Canvas and cut sizes obey the decoders' image cap (decodecg::kMaxImagePixels):
// a file describing a larger picture is refused before any surface is made.
// A chunk's fields are read from its own data: reading past a chunk or past
// the given bytes fails the whole file.  Bytes after a chunk's fields and
// after the last chunk are ignored.  The first four bytes of a file tell its
// kind; anything else is a plain image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/interfaceptr.h"
#include "interfaces/icginfo.h"

namespace cgmanager {

inline constexpr std::string_view kDCFTag = "dcf ";
inline constexpr std::string_view kDCFFlagsTag = "dfdl";
inline constexpr std::string_view kDCFImageTag = "dcgd";
inline constexpr std::string_view kPCFTag = "pcf ";
inline constexpr std::string_view kPCFMarginsTag = "ptdl";
inline constexpr std::string_view kPCFImageTag = "pcgd";
inline constexpr std::string_view kCCRTag = "ccr ";
inline constexpr std::string_view kCCRCutTag = "cuti";

inline constexpr int32_t kCGInfoFileVersion = 1;
inline constexpr int32_t kDCFBlockSize = 16;
// Where the header chunk's width and height lie in a DCF file.
inline constexpr size_t kDCFWidthOffset = 12;
inline constexpr size_t kDCFHeightOffset = 16;
// Chunk lengths from 2^31 on are refused.
inline constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;
// The most a zlib stream can grow by: deflate never exceeds 1032 to 1, so an
// unpacked length beyond this many times the stream (plus slack) is refused
// before any memory is reserved for it.
inline constexpr uint64_t kMaxInflateRatio = 1032;

// The bytes the size and header queries read from the start of a CG.
inline constexpr int32_t kSizeHeadBytes = 200;
inline constexpr int32_t kInfoHeadBytes = 1024;

// What a file's first four bytes say it is.
enum class ECGFileKind { Plain, DCF, PCF, CCR };
ECGFileKind GetCGFileKind(const uint8_t* data, size_t size);

// ---------------------------------------------------------------------------
// Parsed files.  Image pointers point into the parsed bytes.

struct SDCFFile {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  std::string baseName;
  std::vector<uint8_t> flags;  // n flags
  const uint8_t* image = nullptr;
  size_t imageSize = 0;
};

struct SPCFFile {
  int32_t width = 0;  // untrimmed canvas
  int32_t height = 0;
  int32_t depth = 0;
  std::string name;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  const uint8_t* image = nullptr;
  size_t imageSize = 0;
};

struct SCCRFile {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  int32_t scaleX = 100;
  int32_t scaleY = 100;
  std::string baseName;
};

// Whole files, every chunk checked; false on any fault.
[[nodiscard]] bool ParseDCF(const uint8_t* data, size_t size, SDCFFile& out);
[[nodiscard]] bool ParsePCF(const uint8_t* data, size_t size, SPCFFile& out);
[[nodiscard]] bool ParseCCR(const uint8_t* data, size_t size, SCCRFile& out);

// Header information from a file's first bytes, reading nothing beyond them:
// a DCF needs its first chunk, a PCF its first two, a CCR its second (the
// first is only stepped over).  Empty on any fault.
common::CInterfacePtr<ICGInfo> ReadDCFInfo(const uint8_t* head, size_t size);
common::CInterfacePtr<ICGInfo> ReadPCFInfo(const uint8_t* head, size_t size);
common::CInterfacePtr<ICGInfo> ReadCCRInfo(const uint8_t* head, size_t size);

// Width and height of a description file from its first bytes, without
// checking more than the fields need: a DCF's header values at bytes 12 and
// 16; a PCF's canvas from its first chunk; a CCR's cut size times its scales
// (0 where the cut size or the scale is not positive).  False (outputs
// unchanged) for a plain image and when a read passes the end.
[[nodiscard]] bool ReadInfoFileSize(const uint8_t* head, size_t size, int32_t& width, int32_t& height);

}  // namespace cgmanager
