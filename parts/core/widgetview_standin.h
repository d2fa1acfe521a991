// STAND-IN until the GUI controls land in parts/gui: the view of every widget
// type code 1 to 15 without a control yet is a placeholder that reports its
// code and has no data, no drawing and no hit area (CreateWidgetView names
// the controls of parts/gui that exist).  The controls' owner replaces CreateWidgetView
// (parts/core/component.h) with the real views and deletes these files.
#pragma once

#include <cstdint>

#include "parts/core/view.h"

namespace partsengine {

class CPlaceholderWidgetView final : public CGUIView {
public:
  CPlaceholderWidgetView(int32_t type, CGUIComponent& component);

  int32_t GetSpriteType(int32_t) const override { return m_type; }
  int32_t GetViewType() const override { return m_type; }
  void OnEvent(IEventSender* sender, const IEventArgs& args) override { m_subject.Notify(args, sender); }
  void Update(int32_t, const SPartsDrawState&, int32_t, int32_t) override {}
  bool IsFocused() const override { return m_focused; }
  void SetFocus(bool on) override { m_focused = on; }
  void GetSize(int32_t& width, int32_t& height, int32_t) const override { width = height = 0; }
  int32_t GetWidth(int32_t) const override { return 0; }
  int32_t GetHeight(int32_t) const override { return 0; }
  void SetState(int32_t state) override { m_state = state; }
  int32_t GetState() const override { return m_state; }
  void CollectControllers(PartsControllerList&, PartsControllerList&, bool) override {}
  void CollectDrawParts(LLPartsList&, bool) override {}
  bool HitTest(int32_t, int32_t, int32_t) override { return false; }
  bool IsMouseOver() const override { return false; }
  void SuspendTextures() override {}
  void ResumeTextures() override {}
  bool Save(fileimage::CFileImageMaker&) const override { return true; }
  bool Load(int32_t, fileimage::CFileImageAnalyser&) override { return true; }
  bool Dump(const std::string&, std::string&, const PartsNameOf&) const override { return true; }
  bool ReadEX(int32_t, int32_t, const common::CEXTreeReader&, const PartsNumberOf&) override { return true; }
  CEventSubject& Subject() override { return m_subject; }

private:
  int32_t m_type;
  CEventSubject m_subject;
  bool m_focused = false;
  int32_t m_state = 1;
};

}  // namespace partsengine
