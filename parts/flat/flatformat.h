// The byte layout of ".flat" animation files: chunk tags, header forms,
// library entry types, layer types, script-key tags, the versions at which
// the layout changes, and the limits the reader puts on what a file claims.
// The reader (flatdata.cpp) and the test writer (tests/support/flatwriter.h)
// both take their numbers from here.
//
// A file is a run of chunks "tag, u32 payload size, payload" up to its end,
// little-endian throughout.  Names in the library and in texture atlases may
// be masked: every byte XOR-ed with one byte that the file does not state
// (see flatmask.h for how the reader finds it).
#pragma once

#include <cstdint>

namespace partsengine {

// ---- chunks -------------------------------------------------------------------------
inline constexpr char kFlatTagHeader[] = "FLAT";
inline constexpr char kFlatTagTimeLine[] = "MTLC";
inline constexpr char kFlatTagLibrary[] = "LIBL";
inline constexpr char kFlatTagAtlases[] = "TALT";
inline constexpr char kFlatTagMaskedNames[] = "ELNA";
inline constexpr int kFlatTagBytes = 4;
inline constexpr int kFlatChunkHeaderBytes = 8;  // tag and payload size

// "FLAT" payloads of these sizes are headers; other sizes are skipped.
inline constexpr uint32_t kFlatHeaderFirstFormBytes = 32;
inline constexpr uint32_t kFlatHeaderSecondFormBytes = 64;
// The second form: 9 int32 fields, then reserved bytes.
inline constexpr int kFlatHeaderSecondFormReservedBytes = 28;

// ---- versions -------------------------------------------------------------------------
// The first version with each change of layout.
inline constexpr int32_t kFlatVersionMipmapFlag = 1;         // image entries begin with a mipmap flag;
                                                             // emitters carry Anchor and curve variances
inline constexpr int32_t kFlatVersionEmitterInherit = 2;     // emitters: inherit flags, SpeedVariance, AlignToDirection
inline constexpr int32_t kFlatVersionEmitterPositionMode = 3;
inline constexpr int32_t kFlatVersionCompressed = 4;         // timeline bodies are zlib streams
inline constexpr int32_t kFlatVersionFloatPosition = 5;      // graphic key X, Y are floats (before: int32)
inline constexpr int32_t kFlatVersionSameRandom = 6;         // emitters: ScaleSameRandom, RotationSameRandom
inline constexpr int32_t kFlatVersionKeyAnchor = 8;
inline constexpr int32_t kFlatVersionKeyFilter = 9;
inline constexpr int32_t kFlatVersionInheritOrigin = 10;
inline constexpr int32_t kFlatVersionMaskedHeader = 12;      // a second-form header marks names masked
inline constexpr int32_t kFlatVersionKeyLists = 15;          // every graphic frame holds a counted key list

// ---- library entry types ---------------------------------------------------------------
inline constexpr int32_t kFlatEntryImage = 2;
inline constexpr int32_t kFlatEntrySound = 4;
inline constexpr int32_t kFlatEntryTimeLine = 5;
inline constexpr int32_t kFlatEntryStopMotion = 6;
inline constexpr int32_t kFlatEntryEmitter = 7;

// ---- layer types -------------------------------------------------------------------------
inline constexpr int32_t kFlatLayerGraphic = 3;
inline constexpr int32_t kFlatLayerSound = 4;
inline constexpr int32_t kFlatLayerScript = 5;

// ---- script key items: a u32 tag, then its payload -----------------------------------
inline constexpr uint32_t kFlatScriptEnd = 0;
inline constexpr uint32_t kFlatScriptJump = 1;   // int32 frame
inline constexpr uint32_t kFlatScriptStop = 2;   // no payload
inline constexpr uint32_t kFlatScriptLabel = 3;  // u32 length, padded string

// ---- counts ------------------------------------------------------------------------------
// A u32 count with this bit set reads as no entries.
inline constexpr uint32_t kFlatCountTopBit = 0x80000000u;

// The fewest bytes one record of each kind takes in a file.  A count that
// claims more records than the bytes left could hold fails the load before
// anything is reserved for it.
inline constexpr uint64_t kFlatMinLayerBytes = 20;          // two empty names, type, start, count
inline constexpr uint64_t kFlatMinEntryBytes = 16;          // empty name, type, size, 4 data bytes
inline constexpr uint64_t kFlatMinAtlasBytes = 8;           // image size 0, part count
inline constexpr uint64_t kFlatAtlasPartBytes = 20;         // empty name, rectangle
inline constexpr uint64_t kFlatSoundKeyBytes = 4;           // frame number
inline constexpr uint64_t kFlatMinScriptKeyBytes = 8;       // frame number, end tag
inline constexpr uint64_t kFlatKeyListCountBytes = 4;       // the count of a frame's key list
// A graphic key: 23 four-byte fields, one more each from kFlatVersionKeyAnchor
// and kFlatVersionKeyFilter.
constexpr uint64_t FlatGraphicKeyBytes(int32_t version) {
  return 4 * (23 + (version >= kFlatVersionKeyAnchor ? 1 : 0) + (version >= kFlatVersionKeyFilter ? 1 : 0));
}

// ---- sizes ---------------------------------------------------------------------------------
// Names and padded strings are stored in fields padded to this multiple.
inline constexpr uint32_t kFlatPadding = 4;
constexpr uint64_t FlatPadded(uint64_t length) { return (length + kFlatPadding - 1) / kFlatPadding * kFlatPadding; }

// A compressed timeline payload: u32 unpacked size, then a zlib stream.
// zlib cannot make more than kFlatMaxInflateRatio bytes of one, so a larger
// unpacked size is refused before its buffer is made.
inline constexpr uint64_t kFlatMaxInflateRatio = 1032;
inline constexpr uint64_t kFlatInflateSlack = 64;

// The largest file image the reader takes (sizes are 32-bit signed inside).
inline constexpr int64_t kFlatMaxFileBytes = 0x7FFFFFFF;

// The most memory one load may make of a file: timeline bodies, layers,
// keys, library items and decoded images together.  Counts are checked
// against the bytes left, but a small record can still become a larger
// object, and a zlib stream or an image many times its bytes; past this
// budget the load fails instead of running out of memory.
inline constexpr uint64_t kFlatMaxLoadBytes = uint64_t{512} << 20;

}  // namespace partsengine
