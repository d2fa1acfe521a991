// Parts data: the whole parts state of a scene, or one parts, as a byte
// record the script keeps in its own save data, packed into a script int
// array.
//
// Record (little-endian, strings NUL-terminated), version 45:
//   i32 version
//   stack: i32 input enable depth, [v >= 38] byte input enabled (1 or 0),
//          CString click sound,
//          registry: alpha-clipper block, i32 N, N x {i32 included flag,
//                    [flag] i32 number, component record},
//          i32 active root (0: none), base layer {i32 auxiliary, i32 root,
//          input record}, i32 pushed count, count x {i32 auxiliary, i32 root,
//          input record}
//   message queue, pending messages (messagelist.h)
//   activity cache (activitycache.h)
//   [full and tool saves; read from v >= 40] script number allocator
// One parts: i32 version, component record.
//
// Packing into int32 words: compressed, word 0 = the record's byte count and
// the zlib stream (default level) from word 1 on, padded with zero bytes to
// whole words; uncompressed, word 0 = 0 and the record's bytes from word 1
// on, the last word padded.
//
// A load refuses bytes after the record's end (other than the padding of an
// uncompressed record's last word), and anything after a compressed
// record's stream but the zero bytes of its last word.  A load makes the
// parts the record holds, each in the registry as a script would make it,
// so its memory follows the parts, not where their numbers lie.  A refused
// load changes nothing: a scene, or one parts, loads whole on trial before
// it takes the live one's place, and a whole-scene load reads the script
// numbers before it does (a record without them, saved for the sub scene,
// is refused with its message).  Nor does the trial reach what the live
// game holds by number outside the scene: its movies open no player (a
// player takes the sound channel of its number), and the 3D scene slots
// its layers took and gave back go again.  The movies of a load that
// succeeds open once the scene, or the parts' sprites, they replace have
// gone, so a closing player never removes the channel a loaded one took.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qeb43vm {
class IVMArray;
}

namespace partsengine {

class CGUIComponent;

// Records of this version or below are refused.
inline constexpr int32_t kPartsDataRefusedUpTo = 33;
inline constexpr int32_t kPartsDataInputEnabledVersion = 38;
inline constexpr int32_t kPartsDataScriptNumbersVersion = 40;
// The largest record a load inflates to, and the most a zlib stream can
// grow by (deflate's ratio cannot pass 1032 to 1).
inline constexpr uint32_t kMaxPartsDataBytes = 256u << 20;
inline constexpr uint32_t kPartsDataMaxInflateRatio = 1032;
// The smallest record: its version.
inline constexpr int32_t kMinPartsDataBytes = 4;

// "バージョン３４未満のパーツデータはロードすることが出来ません"
const std::string& PartsDataTooOldMessage();
// The debug line of a whole-scene record refused by the main scene because
// it ends where the script numbers begin: a record saved for the sub scene
// reads so, and so does a full record cut there (a save that lost its last
// bytes); the two cannot be told apart, so the load answers false without
// a message box.
const std::string& PartsDataWithoutNumbersLine();

// True above 33.
bool CheckPartsDataVersion(int32_t version);
// False for a parts whose state-1 sprite is a 3D layer; otherwise true only
// when the parts and every ancestor have the save target flag.
bool IsSaveDataTarget(const CGUIComponent& component);

// The record packed into words; false (words unchanged) when compression
// fails or the record is too big for the array.
bool PackPartsData(const std::vector<uint8_t>& record, bool compress, std::vector<int32_t>& words);
// The record of packed words; false for fewer than 2 words, a size word
// below 4 or past what the words can inflate to, a damaged stream, one that
// does not inflate to exactly the size word, and anything after the stream
// but the zero bytes that fill its last word.
bool UnpackPartsData(const std::vector<int32_t>& words, std::vector<uint8_t>& record);

// Script int arrays as words.
bool ReadScriptWords(qeb43vm::IVMArray* array, std::vector<int32_t>& words);
bool WriteScriptWords(qeb43vm::IVMArray* array, const std::vector<int32_t>& words);

}  // namespace partsengine
