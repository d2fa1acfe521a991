// The radio button box (parts type 9): draws nothing and has no sub-parts.
// It holds the parts numbers of check boxes elsewhere in the parts tree,
// hears their check subjects and keeps at most one of them checked: when one
// becomes checked it raises Changed and unchecks the others in list order; a
// checked member clicked again is checked back at once.
//
// Members are looked up by number in the parts table, never created; a
// found member is first given type 1, so a listed parts of another kind
// becomes a check box.  The box remembers which views it registered on, and
// with them their parts (weakly), so it detaches from every view still
// alive, also when a member's parts has left the table.
//
// Save block: the count (int32), then each number (int32) in list order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "parts/core/view.h"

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

class CGUICheckBoxView;
class CPartsListTable;

class CGUIRadioButtonBoxModel {
public:
  CGUIRadioButtonBoxModel() = default;
  virtual ~CGUIRadioButtonBoxModel() = default;

  // A listed number is taken out first, then the number goes at the end.
  void Add(int32_t number);
  // Changed when it was listed.
  void Remove(int32_t number);
  // Changed when the list was not empty.
  void Clear();
  // Removes without marking changed (a member that no longer exists).
  void Drop(int32_t number);
  const std::vector<int32_t>& GetNumbers() const { return m_numbers; }

  bool IsChanged() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }

  bool Save(fileimage::CFileImageMaker& writer) const;
  // Empties the list and reads the numbers one by one through Add (never
  // reserving by the count); false when the record ends early.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  // One line naming the members; nothing for an empty list.
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf& nameOf) const;
  bool ReadEX(const common::CEXTreeReader& tree, const PartsNumberOf& numberOf);

private:
  std::vector<int32_t> m_numbers;
  bool m_changed = true;

  // The dump's and the EX data's keys.
  static const std::vector<SWidgetKey<CGUIRadioButtonBoxModel>>& Keys();
};

class CGUIRadioButtonBoxView final : public CGUIView {
public:
  CGUIRadioButtonBoxView(CPartsListTable* registry, CGUIComponent& owner);
  CGUIRadioButtonBoxView(const CGUIRadioButtonBoxView&) = delete;
  CGUIRadioButtonBoxView& operator=(const CGUIRadioButtonBoxView&) = delete;

  int32_t GetSpriteType(int32_t) const override { return kViewType; }
  int32_t GetViewType() const override { return kViewType; }
  // ChangedFlg of a member runs the exclusivity rule; Changed is dropped;
  // everything else goes on.
  void OnEvent(IEventSender* sender, const IEventArgs& args) override;
  void Update(int32_t, const SPartsDrawState&, int32_t, int32_t) override;
  bool IsFocused() const override { return false; }
  void SetFocus(bool) override {}
  void GetSize(int32_t& width, int32_t& height, int32_t) const override { width = height = 0; }
  int32_t GetWidth(int32_t) const override { return 0; }
  int32_t GetHeight(int32_t) const override { return 0; }
  void SetState(int32_t) override {}
  int32_t GetState() const override { return 1; }
  void CollectControllers(PartsControllerList&, PartsControllerList&, bool) override {}
  void CollectDrawParts(LLPartsList&, bool) override {}
  bool HitTest(int32_t, int32_t, int32_t) override { return false; }
  bool IsMouseOver() const override { return false; }
  void SuspendTextures() override {}
  void ResumeTextures() override {}
  bool Save(fileimage::CFileImageMaker& writer) const override { return m_model.Save(writer); }
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override { return m_model.Load(version, reader); }
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf& nameOf) const override {
    return m_model.Dump(indent, out, nameOf);
  }
  // Marks Created as sent, reads the list, attaches (keeping the numbers of
  // parts read later).
  bool ReadEX(int32_t partsVersion, int32_t activityVersion, const common::CEXTreeReader& tree,
              const PartsNumberOf& numberOf) override;
  CEventSubject& Subject() override { return m_subject; }
  bool IsCreatedWhenLoaded() const override { return true; }
  // After a load and once the scene is loaded: attaches to the listed
  // members, keeping the numbers of parts not there (yet): a box may be read
  // before its check boxes.
  void RelinkMembers() override { Attach(false); }

  // Ignores the owner's own number, a missing parts and a parts that is no
  // check box; a checked newcomer is unchecked when a member is checked.
  void AddCheckBox(int32_t number);
  void RemoveCheckBox(int32_t number);
  void Clear();
  // Registers on every listed member's check subject and detaches from views
  // that are no longer members.  dropMissing: the numbers of parts not in
  // the table leave the list (without marking changed), as after every
  // change of the list.
  void Attach(bool dropMissing = true);
  bool HasCheckedBox();

  CGUIRadioButtonBoxModel& Model() { return m_model; }
  const CGUIRadioButtonBoxModel& Model() const { return m_model; }

  static constexpr int32_t kViewType = 9;

private:
  ~CGUIRadioButtonBoxView() override;
  struct SAttachment {
    std::weak_ptr<CGUIComponent> parts;
    CGUIView* view;
  };

  // The member's check box view (its parts made a check box); null when no
  // parts has the number.
  CGUICheckBoxView* FindMember(int32_t number, std::shared_ptr<CGUIComponent>* parts = nullptr);
  void Register(const std::shared_ptr<CGUIComponent>& parts, CGUICheckBoxView& member);
  // Off the view's check subject while the view is still its parts' view.
  void Unregister(size_t index);
  void UnregisterView(const CGUIView* view);

  CEventSubject m_subject;
  CGUIRadioButtonBoxModel m_model;
  CGUIComponent* m_owner;
  CPartsListTable* m_registry;
  bool m_idle = true;
  std::vector<SAttachment> m_attached;
};

// A new radio button box view; the pointer holds its one reference.
CGUIView* CreateRadioButtonBoxView(CPartsListTable* registry, CGUIComponent& owner);

}  // namespace partsengine
