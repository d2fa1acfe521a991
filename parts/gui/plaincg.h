// The plain state drawer: a widget state that has neither a flat nor a CG is
// drawn as a bevelled face in the widget's colour, optionally with a mark (a
// triangle pointing up, down, left or right, or a check mark).  The drawer
// appends the face's drawing steps to the state's construction sprite; the
// widget clears the construction and creates its pixel surface before, adds
// its text after, and builds it.
//
// A face is a vertical gradient and, when both sides are at least 8 pixels,
// a two-pixel frame: light at the top and left, dark at the bottom and right
// (reversed on the down and pressed faces, which look pressed in).  Colours
// are the widget colour plus or minus a constant per channel, handed to the
// steps as computed.  The down variants shift their mark one pixel right and
// down.
#pragma once

#include <cstdint>

namespace partsengine {

class CLLParts;

// What draws one state of a sub-part: called with the sub-part's low-level
// parts, the size and the state (1 normal, 2 on-cursor, 3 down).
class IAddConstructionPartsProcess {
public:
  virtual ~IAddConstructionPartsProcess() = default;
  virtual void AddConstruction(CLLParts& holder, int32_t width, int32_t height, int32_t state) = 0;
};

class CGUIPlainCG final : public IAddConstructionPartsProcess {
public:
  using Routine = void (CGUIPlainCG::*)(CLLParts&, int32_t, int32_t, int32_t);

  CGUIPlainCG(int32_t red, int32_t green, int32_t blue) : m_red(red), m_green(green), m_blue(blue) {}

  // Sets changed only when the routine differs from the stored one.
  void SetRoutine(Routine routine);
  Routine GetRoutine() const { return m_routine; }
  bool IsChanged() const { return m_changed; }
  // Clears changed; runs the stored routine, if any.
  void AddConstruction(CLLParts& holder, int32_t width, int32_t height, int32_t state) override;

  void DrawNormal(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawOnCursor(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawDown(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawDisabled(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawPressedOnCursor(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawUpArrowNormal(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawUpArrowOnCursor(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawUpArrowDown(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawUpArrowDisabled(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawDownArrowNormal(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawDownArrowOnCursor(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawDownArrowDown(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawDownArrowDisabled(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawLeftArrowNormal(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawLeftArrowOnCursor(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawLeftArrowDown(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawLeftArrowDisabled(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawRightArrowNormal(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawRightArrowOnCursor(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawRightArrowDown(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawRightArrowDisabled(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawCheckNormal(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawCheckOnCursor(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawCheckDown(CLLParts& holder, int32_t width, int32_t height, int32_t state);
  void DrawCheckDisabled(CLLParts& holder, int32_t width, int32_t height, int32_t state);

  // The five faces: offsets added to the colour for the gradient's top and
  // bottom and the frame's light and dark sides.
  struct SFace {
    int32_t top;
    int32_t bottom;
    int32_t light;
    int32_t dark;
  };
  static constexpr SFace kNormalFace{10, -10, 40, -90};
  static constexpr SFace kOnCursorFace{40, 20, 40, -90};
  static constexpr SFace kDownFace{0, -20, -50, 40};
  static constexpr SFace kPressedOnCursorFace{30, 10, -50, 40};
  static constexpr SFace kDisabledFace{40, 30, 30, 40};
  // A frame is drawn when both sides are at least this long.
  static constexpr int32_t kFrameMinSide = 8;
  // Marks are drawn one line per pixel row or column: none for a side longer
  // than any surface can be.
  static constexpr int32_t kMarkMaxSide = 16384;

private:
  enum class EMark { kNone, kUp, kDown, kLeft, kRight, kCheck };
  // The face, then the mark in its colour; `shifted` moves the mark (1, 1).
  void Draw(CLLParts& holder, int32_t width, int32_t height, int32_t state, const SFace& face, EMark mark, bool shifted,
            int32_t markGrey);

  bool m_changed = false;
  Routine m_routine = nullptr;
  int32_t m_red;
  int32_t m_green;
  int32_t m_blue;
};

}  // namespace partsengine
