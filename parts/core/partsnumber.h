// Parts numbers and type codes: the vocabulary the registry, the controllers,
// the components, the views and the saved parts data share.
//
// A parts number of 1 or more names one parts; 0 means "no parts" (no
// parent, no focus, no layer root) and nothing below 1 is ever stored.
// Numbers are grouped in blocks of 10000 for the registry's slot arrays.
//
// A type code is 0 to 28: 0-15 widget views, 16 the low-level parts, 17-28
// the sprite kinds one state of a low-level parts shows.  Each code has a
// Shift-JIS name, compared byte for byte, by which dumps and definition
// files write the type; the names come with each kind folder's rows in the
// kind table (kindtable.h), and the lookups below read that table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace partsengine {

// ---- numbers ----------------------------------------------------------------------

inline constexpr int32_t kPartsBlockSize = 10000;

constexpr bool IsPartsNumber(int32_t number) { return number >= 1; }
// Meaningful for parts numbers (1 and above).
constexpr int32_t GetPartsBlock(int32_t number) { return number / kPartsBlockSize; }

// The engine's allocator: numbers a script asks the engine for, 1 up to but
// not including 999999999.
inline constexpr int32_t kEngineNumberFirst = 1;
inline constexpr int32_t kEngineNumberEnd = 999999999;
inline constexpr int32_t kEngineNumberCount = 999999998;

// Each scene registry's allocator: layer roots, auxiliary layer parts and
// free numbers handed to scripts, 1000010000 up to but not including
// 1001010000.
inline constexpr int32_t kRegistryNumberFirst = 1000010000;
inline constexpr int32_t kRegistryNumberEnd = 1001010000;
inline constexpr int32_t kRegistryNumberCount = 1000000;

static_assert(kEngineNumberFirst + kEngineNumberCount == kEngineNumberEnd);
static_assert(kRegistryNumberFirst + kRegistryNumberCount == kRegistryNumberEnd);

constexpr bool IsRegistryNumber(int32_t number) {
  return number >= kRegistryNumberFirst && number < kRegistryNumberEnd;
}

// The format version of the parts data this engine writes; every saved
// block of the parts engine is read under the version its data names.
inline constexpr int32_t kPartsDataVersion = 45;

// ---- type codes -----------------------------------------------------------------------
// The codes of the engine's own kinds, as saves, dumps and script calls
// carry them.  What a code makes and whether it is a view or a sprite is
// the kind table's (kindtable.h); a kind folder that adds a kind names its
// new code in its own header and its row.

enum EPartsType : int32_t {
  kPartsTypeButton = 0,
  kPartsTypeCheckBox = 1,
  kPartsTypeVScrollbar = 2,
  kPartsTypeHScrollbar = 3,
  kPartsTypeTextBox = 4,
  kPartsTypeListBox = 5,
  kPartsTypeComboBox = 6,
  kPartsTypeMultiTextBox = 7,
  kPartsTypeLayoutBox = 8,
  kPartsTypeRadioButtonBox = 9,
  kPartsTypeMessageWindow = 10,
  kPartsTypeSpinBox = 11,
  kPartsTypePanel = 12,
  kPartsTypeForm = 13,
  kPartsTypeFormGroup = 14,
  kPartsTypeUserComponent = 15,
  kPartsTypeLowLevel = 16,
  kPartsTypeCG = 17,
  kPartsTypeLoopCG = 18,
  kPartsTypeText = 19,
  kPartsTypeHGauge = 20,
  kPartsTypeVGauge = 21,
  kPartsTypeNumeral = 22,
  kPartsTypeRectangleDetection = 23,
  kPartsTypeConstruction = 24,
  kPartsTypeCGDetection = 25,
  kPartsTypeFlat = 26,
  kPartsType3DLayer = 27,
  kPartsTypeMovie = 28,
};

// The codes of the engine's own kinds; a kind folder may add more
// (kindtable.h).
inline constexpr int32_t kPartsTypeCount = 29;

// The code has a widget view row, or a sprite row, in the kind table.
bool IsWidgetType(int32_t code);
bool IsSpriteType(int32_t code);
// A code a parts' view takes: a widget's, or the low-level parts' own.
bool IsViewType(int32_t code);

// The names in code order (index = code), one per code of the kind table.
std::vector<std::string> MakePartsTypeNameList();
// The name of a code; empty for a code without a row.
std::string GetPartsTypeName(int32_t code);
// The code of the first name equal byte for byte; the name list's size for
// a name that is none of them.
int32_t FindPartsTypeCode(const std::string& name);

}  // namespace partsengine
