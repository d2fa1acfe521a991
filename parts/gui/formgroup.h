// The form group (parts type 14): draws nothing and has no size; it manages
// the forms that are its child parts.  Each update it stacks them in depth
// by the child list, keeps a list of entries in which forms are docked in
// columns, lays every entry out from its head (the first form of its first
// column) and keeps an entry pinned to a screen edge while a caption drag
// holds it there.  Dropping a form's icon on an edge of another form docks
// it there; a form that gets the focus moves to the end of the child list.
//
// Save block: the entry count; per entry the four snap bytes (top, bottom,
// left, right), the column count, and per column its count and numbers
// (int32).  Counts are read as the data goes, never reserved ahead.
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

struct CGUIFormGroupEntry {
  std::vector<std::vector<int32_t>> columns;
  bool snappedTop = false;
  bool snappedBottom = false;
  bool snappedLeft = false;
  bool snappedRight = false;

  void AddMemberList() { columns.emplace_back(); }
  // Bottom wins over top, right over left.
  void SetFlags(bool top, bool bottom, bool left, bool right);
};

class CGUIFormGroupModel {
public:
  virtual ~CGUIFormGroupModel() = default;

  bool Contains(int32_t number) const;
  void RemoveMember(int32_t number);
  void DockLeft(int32_t target, int32_t moving);
  void DockRight(int32_t target, int32_t moving);
  void DockAbove(int32_t target, int32_t moving);
  void DockBelow(int32_t target, int32_t moving);
  // Numbers not in the list, without parts or not forms leave; empty
  // columns and entries go; each listed number no entry holds gets its own.
  void SyncMembers(const std::vector<int32_t>& numbers, const CPartsListTable* registry);
  void SetSnapOf(int32_t number, bool top, bool bottom, bool left, bool right);
  // Of the entry holding the number; false when none does.
  bool IsSnappedTop(int32_t number) const;
  bool IsSnappedBottom(int32_t number) const;
  bool IsSnappedLeft(int32_t number) const;
  bool IsSnappedRight(int32_t number) const;
  // 0 when no entry holds the number.
  int32_t GetEntryHeadNumber(int32_t number) const;
  int32_t GetColumnHeadNumber(int32_t number) const;
  // Lookups by index: false or 0 outside the lists.
  void GetEntryFlags(int32_t index, bool& top, bool& bottom, bool& left, bool& right) const;
  int32_t GetEntryCount() const { return int32_t(m_entries.size()); }
  int32_t GetColumnCount(int32_t index) const;
  int32_t GetMemberCount(int32_t entry, int32_t column) const;
  int32_t GetMember(int32_t entry, int32_t column, int32_t position) const;
  void AddEntry() { m_entries.emplace_back(); }
  // Nothing for an index outside the list.
  void SetEntryFlags(int32_t entry, bool top, bool bottom, bool left, bool right);
  void AddMemberList(int32_t entry);
  // Moves the number to the end of that column when the entry index is
  // inside the list (and the column still is after it leaves its place).
  void AddMember(int32_t entry, int32_t column, int32_t number);
  // The entry holding the number; null when none does.
  const CGUIFormGroupEntry* FindEntry(int32_t number) const;
  CGUIFormGroupEntry* FindEntry(int32_t number);
  std::vector<CGUIFormGroupEntry>& Entries() { return m_entries; }
  const std::vector<CGUIFormGroupEntry>& Entries() const { return m_entries; }

  bool Save(fileimage::CFileImageMaker& writer) const;
  // A negative count or a short record fails, keeping what was read.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  // Empty columns are left out (the reader keeps them empty).
  bool Dump(const std::string& indent, std::string& out) const;
  // Negative counts read as 0.
  bool ReadEX(const common::CEXTreeReader& tree);

private:
  // Places of a number: entry, column, position; false when none holds it.
  bool Locate(int32_t number, size_t& entry, size_t& column, size_t& position) const;
  void EraseEmpty();

  std::vector<CGUIFormGroupEntry> m_entries;

  // The dump's and the EX data's keys.
  static const std::vector<SWidgetKey<CGUIFormGroupModel>>& Keys();
};

class CGUIFormGroupView final : public CGUIWidgetView {
public:
  CGUIFormGroupView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);
  bool IsCreatedWhenLoaded() const override { return true; }

  void OnChildEvent(CGUIComponent* child, IEventSender* sender, const IEventArgs& args) override;
  void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) override;
  void SetFocus(bool) override {}
  void GetSize(int32_t& width, int32_t& height, int32_t) const override { width = height = 0; }
  int32_t GetWidth(int32_t) const override { return 0; }
  int32_t GetHeight(int32_t) const override { return 0; }
  bool Save(fileimage::CFileImageMaker& writer) const override { return m_model.Save(writer); }
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override { return m_model.Load(version, reader); }
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf&) const override {
    return m_model.Dump(indent, out);
  }
  bool ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf&) override {
    return m_model.ReadEX(tree);
  }

  // Components of the entry head and column head of a number, when they
  // exist and are forms; null otherwise.
  CGUIComponent* GetEntryHead(int32_t number) const;
  CGUIComponent* GetColumnHead(int32_t number) const;
  // All true when no entry holds the number.
  void GetEnabledEdges(int32_t number, bool& top, bool& bottom, bool& left, bool& right) const;
  // Depth, membership and layout of the forms (every update while shown).
  void Arrange();

  CGUIFormGroupModel& Model() { return m_model; }
  const CGUIFormGroupModel& Model() const { return m_model; }

private:
  ~CGUIFormGroupView() override = default;
  void LayoutEntries();
  CGUIComponent* FindForm(int32_t number) const;

  CGUIFormGroupModel m_model;
  float m_savedX = 0.0f;
  float m_savedY = 0.0f;
  bool m_savedSnap[4] = {false, false, false, false};
};

// A new form group view; the pointer holds its one reference.
CGUIView* CreateFormGroupView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);

}  // namespace partsengine
