// The layout box (parts type 8): no sub-parts and no drawing; it places the
// child parts of its own parts in a stack (free, top to bottom or left to
// right), optionally wrapping into further columns or rows, anchors the
// stack in the box by its arrangement, and reports the size of the result as
// its own size.
//
// Terms: a child is counted (takes room) when it is shown, shown in the
// editor, shown by its linked check box and, when it follows the message
// window, the window is shown.  A child's margins are read as top, bottom,
// left, right.  A layout is forced (placed as arrangement 1) for a vertical
// stack with arrangement 4, 5 or 6 or a wrapping one with 2 or 8, and for a
// horizontal stack with 2, 5 or 8 or a wrapping one with 4 or 6.
//
// Save block: layout type, wrap allowed (bytes), wrap size (float), rate
// flag, arrangement (bytes), four paddings (int32); before version 39 the
// layout type and the arrangement are int32.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parts/gui/widgetview.h"

namespace common {
class CEXTreeReader;
}
namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

template <class Model>
struct SWidgetKey;

// The first data version whose layout type and arrangement are bytes.
inline constexpr int32_t kLayoutBoxByteFieldsVersion = 39;
// The first EX version above which the rate flag is read.
inline constexpr int32_t kLayoutBoxRateFlagEXVersion = 4;

class CGUILayoutBoxModel {
public:
  virtual ~CGUILayoutBoxModel() = default;

  // Each setter marks the model changed when a value differs.
  void SetLayoutType(uint8_t type);
  uint8_t GetLayoutType() const { return m_layoutType; }
  // Both stored when either differs.
  void SetWrap(bool allowed, float size);
  bool IsWrapAllowed() const { return m_wrapAllowed; }
  float GetWrapSize() const { return m_wrapSize; }
  void SetWrapSizeIsRate(bool rate);
  bool IsWrapSizeRate() const { return m_wrapRate; }
  void SetArrangement(uint8_t arrangement);
  uint8_t GetArrangement() const { return m_arrangement; }
  // Top, bottom, left, right.
  void SetPadding(int32_t top, int32_t bottom, int32_t left, int32_t right);
  int32_t GetPadding(int32_t index) const { return m_padding[index & 3]; }

  bool IsChanged() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }

  bool Save(fileimage::CFileImageMaker& writer) const;
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool Dump(const std::string& indent, std::string& out) const;
  // Missing keys read as 0 (a box without "レイアウトタイプ" is free); the
  // rate flag is read only above activity version 4.
  bool ReadEX(int32_t version, const common::CEXTreeReader& tree);

private:
  uint8_t m_layoutType = 1;
  bool m_wrapAllowed = false;
  float m_wrapSize = 200.0f;
  bool m_wrapRate = false;
  uint8_t m_arrangement = 1;
  int32_t m_padding[4] = {0, 0, 0, 0};
  bool m_changed = true;

  // The dump's and the EX data's keys.
  static const std::vector<SWidgetKey<CGUILayoutBoxModel>>& Keys();
};

class CGUILayoutBoxView final : public CGUIWidgetView {
public:
  CGUILayoutBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);
  bool IsCreatedWhenLoaded() const override { return true; }
  // Without a layout the box hands a size change on untouched.
  bool PassesSizeChangeThrough() const override { return GetLayoutType() == 0; }

  void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) override;
  // The measured content (ceil'd); while a layer update runs, measured only
  // once per draw collection.
  void GetSize(int32_t& width, int32_t& height, int32_t state) const override;
  bool IsFocused() const override { return false; }
  void SetFocus(bool) override {}
  void CollectControllers(PartsControllerList&, PartsControllerList&, bool) override {}
  void CollectDrawParts(LLPartsList&, bool) override { m_sizeDirty = true; }
  bool HitTest(int32_t, int32_t, int32_t) override { return false; }
  bool IsMouseOver() const override { return false; }
  void SuspendTextures() override {}
  void ResumeTextures() override {}
  uint8_t GetLayoutType() const { return m_model.GetLayoutType(); }
  bool Save(fileimage::CFileImageMaker& writer) const override { return m_model.Save(writer); }
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override { return m_model.Load(version, reader); }
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf&) const override {
    return m_model.Dump(indent, out);
  }
  bool ReadEX(int32_t, int32_t activityVersion, const common::CEXTreeReader& tree, const PartsNumberOf&) override {
    return m_model.ReadEX(activityVersion, tree);
  }

  // Wrap size in pixels: with the rate flag divided by the window's size
  // in view units (height for a vertical stack, else width); the
  // conversion is skipped while that size is 0.
  void SetWrap(bool allowed, float pixels);
  float GetWrapSizePixels() const;
  int32_t GetChildOriginMode() const;
  bool IsForced() const;
  bool IsLeftAligned() const;
  bool IsRightAligned() const;
  bool IsTopAligned() const;
  bool IsBottomAligned() const;

  CGUILayoutBoxModel& Model() { return m_model; }
  const CGUILayoutBoxModel& Model() const { return m_model; }

private:
  ~CGUILayoutBoxView() override = default;
  void Layout(const SPartsDrawState& state);
  void LayoutFree(int32_t ox, int32_t oy);
  void LayoutStack(bool vertical, bool windowShown, int32_t ox, int32_t oy);
  void Measure(float& width, float& height) const;
  int32_t GetWrapLimit() const;
  float GetWindowExtent() const;

  CGUILayoutBoxModel m_model;
  mutable bool m_sizeDirty = true;
  mutable int32_t m_contentWidth = 0;
  mutable int32_t m_contentHeight = 0;
};

// A new layout box view; the pointer holds its one reference.
CGUIView* CreateLayoutBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);
// The child origin mode of a layout box parts; 1 for any other parts.
int32_t GetLayoutBoxChildOriginMode(const CGUIComponent& parts);

}  // namespace partsengine
