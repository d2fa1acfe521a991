// A view that records what the component asks of it, for the tests of the
// component, the registry and the component set: a view type and per-state
// sprite types it is told, focus and mouse-over flags the test sets, and a
// shared log of child events and updates.  It answers the node's questions
// (the wheel, linked parts, size changes) as the real view of its type does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/view.h"
#include "parts/surface/drawstate.h"

namespace partstest {

// Tests set the public fields (focus, mouse-over, size, layout type, remembered size) directly and
// read back the update record. The log pointer is shared, so several views installed in one tree
// append to the same vector in the order the calls reach them.
class CRecordingView final : public partsengine::CGUIView {
public:
  // The log may be null, and then Log drops every line. The subject is given the component as its
  // source and as its observer, so events passed to OnEvent go back to that component.
  CRecordingView(int32_t viewType, partsengine::CGUIComponent& component,
                 std::shared_ptr<std::vector<std::string>> log = nullptr)
      : m_viewType(viewType), m_component(&component), m_log(std::move(log)) {
    m_subject.SetSource(&component);
    m_subject.AddObserver(&component);
  }

  // Only a low-level view keeps one sprite type per state: states 0 to 3 read spriteTypes, and any
  // other state reads 17. Every other view type answers its own view type whatever the state.
  int32_t GetSpriteType(int32_t state) const override {
    if (m_viewType != partsengine::kPartsTypeLowLevel)
      return m_viewType;
    return state >= 0 && state < 4 ? spriteTypes[state] : 17;
  }
  int32_t GetViewType() const override { return m_viewType; }
  void SetSpriteType(int32_t type, int32_t state) override {
    // Other view types and states outside 0 to 3 are ignored. A type outside 17 to 28 is stored as
    // 17, so SetSpriteType(30, 2) on a low-level view leaves spriteTypes[2] at 17.
    if (m_viewType == partsengine::kPartsTypeLowLevel && state >= 0 && state < 4)
      spriteTypes[state] = (type >= 17 && type <= 28) ? type : 17;
  }
  void OnEvent(partsengine::IEventSender* sender, const partsengine::IEventArgs& args) override {
    // The event is forwarded through the subject, which the constructor tied to the component.
    m_subject.Notify(args, sender);
  }
  void OnChildEvent(partsengine::CGUIComponent* child, partsengine::IEventSender*,
                    const partsengine::IEventArgs& args) override {
    // Lines read as "child event <type> at <this component's number> from <child's number>". A
    // null child is logged as 0, so it cannot be told apart from a child numbered 0.
    Log("child event " + std::to_string(args.GetEventType()) + " at " + std::to_string(m_component->GetNumber()) +
        " from " + std::to_string(child ? child->GetNumber() : 0));
  }
  void Update(int32_t elapsed, const partsengine::SPartsDrawState& state, int32_t extraWidth,
              int32_t extraHeight) override {
    // Each call is counted and its arguments are kept, so a test can check how many updates
    // arrived and what the last one carried.
    ++updates;
    lastElapsed = elapsed;
    lastExtraWidth = extraWidth;
    lastExtraHeight = extraHeight;
    lastState = state;
    Log("update " + std::to_string(m_component->GetNumber()));
  }
  bool IsFocused() const override { return focused; }
  void SetFocus(bool on) override { focused = on; }
  // The third argument is ignored, so every variant reports the same width and height fields.
  void GetSize(int32_t& w, int32_t& h, int32_t) const override { w = width, h = height; }
  int32_t GetWidth(int32_t) const override { return width; }
  int32_t GetHeight(int32_t) const override { return height; }
  void SetState(int32_t s) override { state = s; }
  int32_t GetState() const override { return state; }
  // These stubs collect nothing, hit nothing and succeed at saving, loading, dumping and reading
  // without touching their streams.
  void CollectControllers(partsengine::PartsControllerList&, partsengine::PartsControllerList&, bool) override {}
  void CollectDrawParts(partsengine::LLPartsList&, bool) override {}
  bool HitTest(int32_t, int32_t, int32_t) override { return false; }
  bool IsMouseOver() const override { return mouseOver; }
  void SuspendTextures() override {}
  void ResumeTextures() override {}
  bool Save(fileimage::CFileImageMaker&) const override { return true; }
  bool Load(int32_t, fileimage::CFileImageAnalyser&) override { return true; }
  bool Dump(const std::string&, std::string&, const partsengine::PartsNameOf&) const override { return true; }
  bool ReadEX(int32_t, int32_t, const common::CEXTreeReader&, const partsengine::PartsNumberOf&) override {
    return true;
  }
  partsengine::CEventSubject& Subject() override { return m_subject; }
  // The node's questions, answered as the real view of the type does.
  bool TakesWheel() const override {
    using namespace partsengine;
    // List boxes, multi-line text boxes and forms always take the wheel. Scrollbars, combo boxes
    // and spin boxes take it only while focused, and every other type never takes it.
    switch (m_viewType) {
      case kPartsTypeListBox:
      case kPartsTypeMultiTextBox:
      case kPartsTypeForm:
        return true;
      case kPartsTypeVScrollbar:
      case kPartsTypeHScrollbar:
      case kPartsTypeComboBox:
      case kPartsTypeSpinBox:
        return focused;
      default:
        return false;
    }
  }
  bool ScrollsLinkedParts() const override {
    return m_viewType == partsengine::kPartsTypeVScrollbar || m_viewType == partsengine::kPartsTypeHScrollbar;
  }
  // Check box views show their linked parts only while IsChecked() is true. Every other type
  // always shows them.
  bool ShowsLinkedParts() const override { return m_viewType != partsengine::kPartsTypeCheckBox || IsChecked(); }
  bool PassesSizeChangeThrough() const override {
    // Only a layout box whose layoutType is 0 passes size changes through.
    return m_viewType == partsengine::kPartsTypeLayoutBox && layoutType == 0;
  }
  // Only panels and forms answer this; other types return false and leave w and h untouched. The
  // result is the change since the last remembered size, which is then remembered again. For
  // example, remembered 100 x 50 with width 120 and height 40 gives w = 20 and h = -10, and a
  // second call with no resize gives 0, 0.
  bool TakeChildSizeChange(int32_t& w, int32_t& h) override {
    if (!RemembersSize())
      return false;
    w = width - rememberedWidth;
    h = height - rememberedHeight;
    RememberSize();
    return true;
  }
  // This does nothing for types other than panel and form, so their remembered fields stay as the
  // test left them.
  void RememberSize() override {
    if (RemembersSize())
      rememberedWidth = width, rememberedHeight = height;
  }

  // Each state starts at sprite type 17, the same value GetSpriteType gives for a state out of
  // range.
  int32_t spriteTypes[4] = {17, 17, 17, 17};
  bool focused = false;
  bool mouseOver = false;
  int32_t width = 0;
  int32_t height = 0;
  int32_t state = 1;
  // This is read only by PassesSizeChangeThrough.
  uint8_t layoutType = 0;
  int32_t rememberedWidth = 0;
  int32_t rememberedHeight = 0;
  int updates = 0;
  // Starting at -1 lets a test tell that no update has arrived yet.
  int32_t lastElapsed = -1;
  int32_t lastExtraWidth = 0;
  int32_t lastExtraHeight = 0;
  partsengine::SPartsDrawState lastState;

private:
  bool RemembersSize() const {
    return m_viewType == partsengine::kPartsTypePanel || m_viewType == partsengine::kPartsTypeForm;
  }
  void Log(const std::string& line) {
    if (m_log)
      m_log->push_back(line);
  }

  int32_t m_viewType;
  // This pointer is not owned. It is dereferenced in OnChildEvent and Update, so the component
  // must still exist whenever those run.
  partsengine::CGUIComponent* m_component;
  std::shared_ptr<std::vector<std::string>> m_log;
  partsengine::CEventSubject m_subject;
};

// Installs a new recording view on the component and answers it.
inline CRecordingView* InstallRecordingView(partsengine::CGUIComponent& component, int32_t viewType,
                                            std::shared_ptr<std::vector<std::string>> log = nullptr) {
  // The view is created with new and handed to InstallView. The returned pointer lets the test set
  // flags and read the record afterwards.
  auto* view = new CRecordingView(viewType, component, std::move(log));
  component.InstallView(view);
  return view;
}

}  // namespace partstest
