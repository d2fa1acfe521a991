// The check box (parts type 1): a box sub-part showing an unchecked or a
// checked image in the normal, on-cursor, down and disabled looks, and a
// label sub-part beside it with the text.  A left-button release over it
// toggles the checked state and raises ChangedFlg with the new state.  In
// button mode it is a toggle button: no label, the text drawn on the box, a
// checked box drawn as a pressed button.
//
// Images are named on demand from a base name (or its override) and the
// state suffixes; the checked images use the checked override or the base
// name + "／チェック".  Without a flat or CG the plain drawer draws the box in
// the check box's colour, with a check mark when checked.
//
// Besides its own subject the view has a check subject, heard by the radio
// button boxes that group it: a state change is told there first, then to
// the owner only when the state still differs (a radio box may set it back).
//
// Save block, in order: width, height (int32); enabled, checked (byte);
// colour R, G, B (int32); font type, font size (int32); font colour B, G, R
// (int32); weight, edge (float); edge colour B, G, R (int32); CG name, CG
// override, checked CG override, flat name, flat override, checked flat
// override (the four overrides from version 37 on), text (zero-ended); text
// position (a byte, an int32 before version 39); button mode (byte);
// character spacing, line spacing (int32).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/textsurface.h"
#include "parts/gui/widgetface.h"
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

// The first data version whose widget records hold the override names.
inline constexpr int32_t kWidgetOverrideNamesVersion = 37;

class CGUICheckBoxModel : public CWidgetFaceModelBase {
public:
  // 16 x 16, text at the left middle.
  CGUICheckBoxModel() : CWidgetFaceModelBase(16, 16, 4) {}
  virtual ~CGUICheckBoxModel() = default;
  CGUICheckBoxModel(const CGUICheckBoxModel&) = default;
  CGUICheckBoxModel& operator=(const CGUICheckBoxModel&) = default;

  // Every setter marks the model changed only when a value differs.
  // The view's SetChecked is the run-time way (it raises the events).
  void SetChecked(bool checked);
  bool IsChecked() const { return m_checked; }
  void SetCGName(const std::string& name);
  void SetOverrideCGName(const std::string& name);
  const std::string& GetOverrideCGName() const { return m_overrideCGName; }
  void SetOverrideCheckedCGName(const std::string& name);
  const std::string& GetOverrideCheckedCGName() const { return m_overrideCheckedCGName; }
  void SetFlatName(const std::string& name);
  void SetOverrideFlatName(const std::string& name);
  const std::string& GetOverrideFlatName() const { return m_overrideFlatName; }
  void SetOverrideCheckedFlatName(const std::string& name);
  const std::string& GetOverrideCheckedFlatName() const { return m_overrideCheckedFlatName; }
  void SetButtonMode(bool on);
  bool IsButtonMode() const { return m_buttonMode; }

  // The image names of a look: `checked` chooses the checked images, `index`
  // the suffix (0 normal, 1 on-cursor, 2 down, 3 disabled).  Empty when the
  // base name is empty, whatever the overrides hold.
  std::string GetImageCGName(bool checked, int32_t index) const;
  std::string GetImageFlatName(bool checked, int32_t index) const;

  bool Save(fileimage::CFileImageMaker& writer) const;
  // False when the record ends early (the fields read before stay set);
  // changed on success.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool Dump(const std::string& indent, std::string& out) const;
  // Missing keys read as a fresh check box's values; changed.
  bool ReadEX(const common::CEXTreeReader& tree);

private:
  bool m_checked = false;
  std::string m_overrideCGName;
  std::string m_overrideCheckedCGName;
  std::string m_overrideFlatName;
  std::string m_overrideCheckedFlatName;
  bool m_buttonMode = false;

  // The dump's and the EX data's keys.
  static const std::vector<SWidgetKey<CGUICheckBoxModel>>& Keys();
};

class CGUICheckBoxView final : public CGUIWidgetView {
public:
  CGUICheckBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);
  bool IsCreatedWhenLoaded() const override { return true; }
  // Linked parts are shown while the box is checked.
  bool ShowsLinkedParts() const override { return IsChecked(); }

  // Moves both sub-parts between normal, on-cursor and down from the mouse;
  // a left-button release over the box toggles it (after passing the
  // release on).  Clicks are dropped while disabled; MouseOnCursor is held
  // back while the button is pressed.
  void OnEvent(IEventSender* sender, const IEventArgs& args) override;
  void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) override;
  // The unchecked normal (or disabled) image's size, else the model's; plus
  // the label's measured text beside it when there is one.
  void GetSize(int32_t& width, int32_t& height, int32_t state) const override;
  bool Save(fileimage::CFileImageMaker& writer) const override { return m_model.Save(writer); }
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override { return m_model.Load(version, reader); }
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf&) const override {
    return m_model.Dump(indent, out);
  }
  bool ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf&) override {
    return m_model.ReadEX(tree);
  }
  bool IsChecked() const override { return m_model.IsChecked(); }

  // Nothing while disabled or when equal.  Otherwise stores the state,
  // tells the check subject (radio boxes) ChangedFlg, then tells the owner
  // the same only if the state still differs from before the call.
  void SetChecked(bool checked);
  // Adds an observer of the check subject (once).
  void AddCheckObserver(IEventObserver* observer) { m_checkSubject.AddObserver(observer); }
  void RemoveCheckObserver(IEventObserver* observer) { m_checkSubject.RemoveObserver(observer); }
  CEventSubject& CheckSubject() { return m_checkSubject; }
  // The unchecked normal CG's width (height) when it reads as not 0, else
  // the model's.
  int32_t GetCGWidth() const;
  int32_t GetCGHeight() const;

  CGUICheckBoxModel& Model() { return m_model; }
  const CGUICheckBoxModel& Model() const { return m_model; }
  CGUIComponent& Box() const { return *m_box; }
  CGUIComponent& Label() const { return *m_label; }
  bool IsPressed() const { return m_pressed; }

private:
  ~CGUICheckBoxView() override = default;
  void SetSubPartStates(int32_t state);
  void Rebuild();
  void BuildBoxState(CGUIPartsView& box, int32_t state, int32_t index);
  void Synchronise();
  // The unchecked CG's size when it reads as not 0 x 0.
  bool GetUncheckedCGSize(int32_t& width, int32_t& height) const;

  CEventSubject m_checkSubject;
  CGUIComponent* m_box;
  CGUIComponent* m_label;
  bool m_pressed = false;
  CGUICheckBoxModel m_model;
};

// A new check box view; the pointer holds its one reference.
CGUIView* CreateCheckBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);

}  // namespace partsengine
