// The parts model: the properties of a parts that do not depend on what it
// shows (position, origin, flips, visibility, alpha and colours, scale and
// rotation, areas, links to other parts by number, texture sampling, input
// switches, parent and children, projection, sounds, update lock, comment).
// The component embeds it by value; views, input controllers, motion tables
// and the script library read and write its fields directly.
//
// Three outside forms, all here: the binary block of the parts data (read
// under the data's format version), the EX text dump, and the reading of an
// EX definition tree.  What follows the model in each form belongs to the
// view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/types.h"
#include "parts/core/dumpwriter.h"
#include "parts/surface/projection.h"

namespace common {
class CEXTreeReader;
}

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
}  // namespace fileimage

namespace partsengine {

// Version gates of the binary block.
inline constexpr int32_t kModelSecondTagVersion = 41;    // second script tag
inline constexpr int32_t kModelByteFieldsVersion = 39;   // four fields as bytes, not int32
inline constexpr int32_t kModelSubtractVersion = 43;     // subtract colour mode
inline constexpr int32_t kModelSpeedUpVersion = 36;      // speed-up flag
inline constexpr int32_t kModelPaddingLastVersion = 34;  // 16 unused bytes after the sounds
inline constexpr int32_t kModelPaddingBytes = 16;

// The engine's debug-names flag: while it is set, models keep their comments
// (the parts names of activities, the layer names).  The engine sets it.
void SetDebugNamesEnabled(bool enabled);
bool IsDebugNamesEnabled();

class CGUIModel {
public:
  // Every field at its default; the projection set up for the parts' screen
  // at 30 degrees.
  CGUIModel();
  virtual ~CGUIModel() = default;
  CGUIModel(const CGUIModel&) = default;
  CGUIModel& operator=(const CGUIModel&) = default;

  // Each channel clamped to 0..255.
  void SetAddColor(int32_t r, int32_t g, int32_t b);
  void SetMultiplyColor(int32_t r, int32_t g, int32_t b);

  // Removes the first occurrence, then appends: a present child moves last.
  void AddChildNumber(int32_t number);
  // The first occurrence; nothing when absent.
  void RemoveChildNumber(int32_t number);
  // Only for a present number: an index at or past the list's length moves
  // it last; otherwise it is reinserted at max(index, 0) of the shortened
  // list.
  void MoveChildNumber(int32_t number, int32_t index);

  // Kept only while the debug-names flag is set; otherwise empty.
  void SetComment(const std::string& text);

  // The block at the current format version; true.
  bool Save(fileimage::CFileImageMaker& writer) const;
  // The block of that format version.  False at the first read past the end;
  // the fields read before stay set.  Children are appended.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  // The 43 dump lines; links are written by the names nameOf gives.  True.
  bool DumpText(const std::string& indent, std::string& out, const PartsNameOf& nameOf) const;
  // The dump's keys; links become numbers through numberOf, called once per
  // link key in key order.  Keys that are missing take their reading
  // defaults.  True.
  bool ReadEX(const common::CEXTreeReader& tree, const PartsNumberOf& numberOf);

  int32_t firstTag = -1;   // travels with every event message of the parts
  int32_t secondTag = -1;
  bool enabled = true;     // takes input
  bool saveTarget = true;  // saved into the script's save data (with every ancestor)
  bool stateHold = false;  // the view keeps its shown state
  float x = 0.0f;          // pixels, or a rate of the screen (coordinatesAsRate)
  float y = 0.0f;
  int32_t z = 0;  // relative to the parent
  int32_t originX = 0;
  int32_t originY = 0;
  uint8_t originMode = 1;  // 1-9 in keypad order
  bool flipVertical = false;
  bool flipHorizontal = false;
  bool shown = true;
  bool shownInEditor = true;  // both must be set to draw
  bool windowShowLink = false;    // follows the message window's shown state
  bool windowEffectLink = false;  // follows its brightness and alpha
  int32_t alpha = 255;            // not clamped here
  float onCursorFade = 0.0f;      // runtime only: never saved, dumped or read
  int32_t addColor[3] = {0, 0, 0};
  bool subtractColor = false;  // the add colour applied negated
  int32_t multiplyColor[3] = {255, 255, 255};
  uint8_t drawFilter = 0;  // 0 keeps the inherited one
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float rotationX = 0.0f;  // degrees
  float rotationY = 0.0f;
  float rotationZ = 0.0f;
  common::CRect displayArea;  // the drawing state's surface area
  bool clipEnabled = false;
  common::CRect clipArea;  // in the parts' own coordinates
  int32_t margins[4] = {0, 0, 0, 0};
  // Links to other parts by number; 0 none.
  int32_t alphaClipperNumber = 0;
  int32_t onCursorShowLinkNumber = 0;
  int32_t scrollXLinkNumber = 0;
  int32_t scrollYLinkNumber = 0;
  int32_t scrollAlphaLinkNumber = 0;
  int32_t checkBoxShowLinkNumber = 0;
  uint8_t textureFiltering = 1;
  uint8_t textureAddressing = 0;
  bool mipmap = false;
  int32_t parentNumber = 0;  // 0: no parent
  std::vector<int32_t> childNumbers;  // drawing and search order
  CProjection projection;  // the layer's, when this parts is a layer root
  bool clickAllowed = false;
  bool pointerPassesThrough = false;
  bool drag = false;
  uint8_t swipeMode = 0;  // 0 none, 1 any, 2 vertical, 3 horizontal, 4 chooses but never swipes
  bool gazePointUpdate = false;
  bool anchors[4] = {false, false, false, false};  // 1, 2 vertical; 3, 4 horizontal
  bool pixelHitTest = false;
  std::string soundNames[4];  // 2: on-cursor sound effect, 3: click sound effect
  bool coordinatesAsRate = false;
  uint8_t updateLock = 0;  // 1 allows one more update, 2 or more stops the subtree
  bool wheelEnabled = false;
  std::string comment;  // the debug name
  bool textureSuspend = false;
  bool speedUpEnabled = true;
};

}  // namespace partsengine
