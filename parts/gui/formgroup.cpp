/*
 * Keeps a model of docked forms, where entries hold columns of form numbers and each entry has
 * four screen-edge snap flags, and a view that, on each update while shown, restacks the owner's
 * form children in depth, syncs the model with the shown ones and lays every entry out from its
 * head form. Locate finds a number's entry, column and position, and the dock, remove and lookup
 * methods build on it; RemoveMember and EraseEmpty drop columns and entries that become empty.
 * OnChildEvent edits the model from child events: caption drags set snap flags, icon drops dock or
 * undock a form, and focus moves a form to the end of the child list. The model saves to a binary
 * record and dumps or reads EX text through key tables.
 */
#include "parts/gui/formgroup.h"

#include <algorithm>
#include <limits>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/component.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/partslist.h"
#include "parts/gui/form.h"
#include "parts/gui/widgetkeys.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {

namespace {

// How near a screen edge the pointer snaps a caption drag's entry.
constexpr float kFormGroupSnapDistance = 30.0f;
// The free depth steps between two forms' ranges.
constexpr int64_t kFormGroupDepthGap = 10;
// Screen size in view units, used both to detect snapping during a drag and to place entries
// pinned to the right or bottom edge.
float FormGroupScreenWidth() { return systemservice::WindowToViewFloat(float(systemservice::GetViewWidth())); }
float FormGroupScreenHeight() { return systemservice::WindowToViewFloat(float(systemservice::GetViewHeight())); }

// Negative indices are rejected before the unsigned compare, so -1 cannot wrap to a huge value and
// pass.
bool InsideFormGroupList(int32_t index, size_t size) { return index >= 0 && size_t(index) < size; }

// A count from a record: false for a negative one.
bool ReadFormGroupCount(fileimage::CFileImageAnalyser& reader, int32_t& count) {
  return reader.ReadInt32(count) && count >= 0;
}

}  // namespace

// SetFlags(true, true, false, false) leaves only snappedBottom set, so an entry is never pinned to
// two opposite edges at once.
void CGUIFormGroupEntry::SetFlags(bool top, bool bottom, bool left, bool right) {
  snappedTop = top && !bottom;
  snappedBottom = bottom;
  snappedLeft = left && !right;
  snappedRight = right;
}

// ===========================================================================
// The model
// ===========================================================================

bool CGUIFormGroupModel::Locate(int32_t number, size_t& entry, size_t& column, size_t& position) const {
  // Searches entries, then columns, then positions, so the first place found wins; when nothing
  // matches the out-parameters hold leftover loop values, so callers must test the result before
  // indexing with them.
  for (entry = 0; entry < m_entries.size(); ++entry) {
    const auto& columns = m_entries[entry].columns;
    for (column = 0; column < columns.size(); ++column) {
      auto found = std::find(columns[column].begin(), columns[column].end(), number);
      if (found != columns[column].end()) {
        position = size_t(found - columns[column].begin());
        return true;
      }
    }
  }
  return false;
}

const CGUIFormGroupEntry* CGUIFormGroupModel::FindEntry(int32_t number) const {
  size_t entry = 0, column = 0, position = 0;
  return Locate(number, entry, column, position) ? &m_entries[entry] : nullptr;
}

// Same search as the const overload; the pointer is invalidated by any later insertion into or
// erasure from the entry list.
CGUIFormGroupEntry* CGUIFormGroupModel::FindEntry(int32_t number) {
  size_t entry = 0, column = 0, position = 0;
  return Locate(number, entry, column, position) ? &m_entries[entry] : nullptr;
}

bool CGUIFormGroupModel::Contains(int32_t number) const { return FindEntry(number) != nullptr; }

// Removes the first place holding the number, then the column if it became empty and the entry if
// it lost its last column; an unknown number changes nothing.
void CGUIFormGroupModel::RemoveMember(int32_t number) {
  size_t entry = 0, column = 0, position = 0;
  if (!Locate(number, entry, column, position))
    return;
  auto& columns = m_entries[entry].columns;
  columns[column].erase(columns[column].begin() + std::ptrdiff_t(position));
  if (columns[column].empty())
    columns.erase(columns.begin() + std::ptrdiff_t(column));
  if (columns.empty())
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(entry));
}

// The moving form leaves its old place before the target is located, so the indices found already
// account for that removal. Inserting at the target's column index puts a one-form column just
// before it; a target held by no entry gets a new entry of two columns, moving then target, with
// all snap flags false.
void CGUIFormGroupModel::DockLeft(int32_t target, int32_t moving) {
  RemoveMember(moving);
  size_t entry = 0, column = 0, position = 0;
  if (Locate(target, entry, column, position)) {
    auto& columns = m_entries[entry].columns;
    columns.insert(columns.begin() + std::ptrdiff_t(column), std::vector<int32_t>{moving});
    return;
  }
  m_entries.push_back(CGUIFormGroupEntry{{{moving}, {target}}});
}

// Inserts after the target's column: with columns [A][B], docking M right of A gives [A][M][B].
void CGUIFormGroupModel::DockRight(int32_t target, int32_t moving) {
  RemoveMember(moving);
  size_t entry = 0, column = 0, position = 0;
  if (Locate(target, entry, column, position)) {
    auto& columns = m_entries[entry].columns;
    columns.insert(columns.begin() + std::ptrdiff_t(column) + 1, std::vector<int32_t>{moving});
    return;
  }
  m_entries.push_back(CGUIFormGroupEntry{{{target}, {moving}}});
}

// Inserts into the target's own column at the target's position, so with column [A, B], docking M
// above B gives [A, M, B]; an unplaced target gets a new one-column entry, moving then target.
void CGUIFormGroupModel::DockAbove(int32_t target, int32_t moving) {
  RemoveMember(moving);
  size_t entry = 0, column = 0, position = 0;
  if (Locate(target, entry, column, position)) {
    auto& members = m_entries[entry].columns[column];
    members.insert(members.begin() + std::ptrdiff_t(position), moving);
    return;
  }
  m_entries.push_back(CGUIFormGroupEntry{{{moving, target}}});
}

// Inserts one past the target's position, so with column [A, B], docking M below A gives [A, M,
// B].
void CGUIFormGroupModel::DockBelow(int32_t target, int32_t moving) {
  RemoveMember(moving);
  size_t entry = 0, column = 0, position = 0;
  if (Locate(target, entry, column, position)) {
    auto& members = m_entries[entry].columns[column];
    members.insert(members.begin() + std::ptrdiff_t(position) + 1, moving);
    return;
  }
  m_entries.push_back(CGUIFormGroupEntry{{{target, moving}}});
}

// Needed after members are filtered in place, which can leave empty columns and entries that
// RemoveMember would otherwise drop one at a time.
void CGUIFormGroupModel::EraseEmpty() {
  for (CGUIFormGroupEntry& entry : m_entries)
    std::erase_if(entry.columns, [](const std::vector<int32_t>& column) { return column.empty(); });
  std::erase_if(m_entries, [](const CGUIFormGroupEntry& entry) { return entry.columns.empty(); });
}

// With a null registry nothing is kept, so every entry is cleared and each listed number then gets
// a one-form entry of its own.
void CGUIFormGroupModel::SyncMembers(const std::vector<int32_t>& numbers, const CPartsListTable* registry) {
  auto keeps = [&](int32_t number) {
    if (std::find(numbers.begin(), numbers.end(), number) == numbers.end() || registry == nullptr)
      return false;
    const CGUIComponent* parts = registry->FindComponentRaw(number);
    return parts != nullptr && parts->GetViewType() == kPartsTypeForm;
  };
  for (CGUIFormGroupEntry& entry : m_entries) {
    for (std::vector<int32_t>& column : entry.columns)
      std::erase_if(column, [&](int32_t number) { return !keeps(number); });
  }
  EraseEmpty();
  // New entries are appended in list order with all snap flags false.
  for (int32_t number : numbers) {
    if (!Contains(number))
      m_entries.push_back(CGUIFormGroupEntry{{{number}}});
  }
}

// The flags belong to the whole entry, so every form docked with this one shares them; an unknown
// number is ignored.
void CGUIFormGroupModel::SetSnapOf(int32_t number, bool top, bool bottom, bool left, bool right) {
  if (CGUIFormGroupEntry* entry = FindEntry(number))
    entry->SetFlags(top, bottom, left, right);
}

bool CGUIFormGroupModel::IsSnappedTop(int32_t number) const {
  const CGUIFormGroupEntry* entry = FindEntry(number);
  return entry && entry->snappedTop;
}

bool CGUIFormGroupModel::IsSnappedBottom(int32_t number) const {
  const CGUIFormGroupEntry* entry = FindEntry(number);
  return entry && entry->snappedBottom;
}

bool CGUIFormGroupModel::IsSnappedLeft(int32_t number) const {
  const CGUIFormGroupEntry* entry = FindEntry(number);
  return entry && entry->snappedLeft;
}

bool CGUIFormGroupModel::IsSnappedRight(int32_t number) const {
  const CGUIFormGroupEntry* entry = FindEntry(number);
  return entry && entry->snappedRight;
}

// The head is the first form of the first column, the form whose position LayoutEntries uses as
// the entry's origin.
int32_t CGUIFormGroupModel::GetEntryHeadNumber(int32_t number) const {
  const CGUIFormGroupEntry* entry = FindEntry(number);
  return entry && !entry->columns.empty() && !entry->columns.front().empty() ? entry->columns.front().front() : 0;
}

// The column Locate returns holds the number, so it is non-empty and its front exists.
int32_t CGUIFormGroupModel::GetColumnHeadNumber(int32_t number) const {
  size_t entry = 0, column = 0, position = 0;
  return Locate(number, entry, column, position) ? m_entries[entry].columns[column].front() : 0;
}

void CGUIFormGroupModel::GetEntryFlags(int32_t index, bool& top, bool& bottom, bool& left, bool& right) const {
  // All four flags are cleared first, so an index outside the list reads as unsnapped.
  top = bottom = left = right = false;
  if (!InsideFormGroupList(index, m_entries.size()))
    return;
  const CGUIFormGroupEntry& entry = m_entries[size_t(index)];
  top = entry.snappedTop;
  bottom = entry.snappedBottom;
  left = entry.snappedLeft;
  right = entry.snappedRight;
}

int32_t CGUIFormGroupModel::GetColumnCount(int32_t index) const {
  return InsideFormGroupList(index, m_entries.size()) ? int32_t(m_entries[size_t(index)].columns.size()) : 0;
}

int32_t CGUIFormGroupModel::GetMemberCount(int32_t entry, int32_t column) const {
  if (!InsideFormGroupList(entry, m_entries.size()))
    return 0;
  const auto& columns = m_entries[size_t(entry)].columns;
  return InsideFormGroupList(column, columns.size()) ? int32_t(columns[size_t(column)].size()) : 0;
}

// Each level is range-checked in turn, and any miss gives 0, the same value the head lookups use
// for none.
int32_t CGUIFormGroupModel::GetMember(int32_t entry, int32_t column, int32_t position) const {
  if (!InsideFormGroupList(entry, m_entries.size()))
    return 0;
  const auto& columns = m_entries[size_t(entry)].columns;
  if (!InsideFormGroupList(column, columns.size()))
    return 0;
  const auto& members = columns[size_t(column)];
  return InsideFormGroupList(position, members.size()) ? members[size_t(position)] : 0;
}

void CGUIFormGroupModel::SetEntryFlags(int32_t entry, bool top, bool bottom, bool left, bool right) {
  if (InsideFormGroupList(entry, m_entries.size()))
    m_entries[size_t(entry)].SetFlags(top, bottom, left, right);
}

// Appends an empty column, which stays until members are added or until SyncMembers clears empty
// columns.
void CGUIFormGroupModel::AddMemberList(int32_t entry) {
  if (InsideFormGroupList(entry, m_entries.size()))
    m_entries[size_t(entry)].AddMemberList();
}

void CGUIFormGroupModel::AddMember(int32_t entry, int32_t column, int32_t number) {
  if (!InsideFormGroupList(entry, m_entries.size()))
    return;
  // RemoveMember can erase an entry and shift later ones down, so the index is checked again: with
  // entries [X][Y] and the number alone in X, adding it to entry 1 finds only one entry left and
  // does nothing.
  RemoveMember(number);
  if (!InsideFormGroupList(entry, m_entries.size()))
    return;
  auto& columns = m_entries[size_t(entry)].columns;
  if (InsideFormGroupList(column, columns.size()))
    columns[size_t(column)].push_back(number);
}

// Sizes are narrowed to int32 as they are written, in the order Load reads them; the result is
// true whatever the writer did.
bool CGUIFormGroupModel::Save(fileimage::CFileImageMaker& writer) const {
  writer.WriteInt32(int32_t(m_entries.size()));
  for (const CGUIFormGroupEntry& entry : m_entries) {
    writer.WriteBool(entry.snappedTop);
    writer.WriteBool(entry.snappedBottom);
    writer.WriteBool(entry.snappedLeft);
    writer.WriteBool(entry.snappedRight);
    writer.WriteInt32(int32_t(entry.columns.size()));
    for (const std::vector<int32_t>& column : entry.columns) {
      writer.WriteInt32(int32_t(column.size()));
      for (int32_t number : column)
        writer.WriteInt32(number);
    }
  }
  return true;
}

// The version is unused, so every version reads the same layout. On a failure part-way, the
// entries already read are kept and entries past the failure still hold their earlier contents.
bool CGUIFormGroupModel::Load(int32_t, fileimage::CFileImageAnalyser& reader) {
  // Lists grow as their items are read: a count is never trusted ahead.
  int32_t entryCount = 0;
  if (!ReadFormGroupCount(reader, entryCount))
    return false;
  // Trimming first drops old entries beyond the new count; a longer record grows the list one
  // emplace at a time as items arrive.
  if (size_t(entryCount) < m_entries.size())
    m_entries.resize(size_t(entryCount));
  for (int32_t i = 0; i < entryCount; ++i) {
    if (size_t(i) == m_entries.size())
      m_entries.emplace_back();
    CGUIFormGroupEntry& entry = m_entries[size_t(i)];
    int32_t columnCount = 0;
    // Flags are read straight into the entry, so an entry reused from earlier data has them
    // overwritten before its columns are read.
    if (!reader.ReadBool(entry.snappedTop) || !reader.ReadBool(entry.snappedBottom) ||
        !reader.ReadBool(entry.snappedLeft) || !reader.ReadBool(entry.snappedRight) ||
        !ReadFormGroupCount(reader, columnCount))
      return false;
    if (size_t(columnCount) < entry.columns.size())
      entry.columns.resize(size_t(columnCount));
    for (int32_t j = 0; j < columnCount; ++j) {
      if (size_t(j) == entry.columns.size())
        entry.columns.emplace_back();
      std::vector<int32_t>& column = entry.columns[size_t(j)];
      // Columns are cleared before their numbers are read, whereas entries and columns themselves
      // are reused in place.
      column.clear();
      int32_t memberCount = 0;
      if (!ReadFormGroupCount(reader, memberCount))
        return false;
      for (int32_t k = 0; k < memberCount; ++k) {
        int32_t number = 0;
        if (!reader.ReadInt32(number))
          return false;
        column.push_back(number);
      }
    }
  }
  return true;
}

namespace {

// A column's form numbers; an empty column writes no line (the EX text
// reader refuses an empty list) and reads back empty.
const WidgetKeys<std::vector<int32_t>>& FormGroupColumnKeys() {
  using M = std::vector<int32_t>;
  static const WidgetKeys<M> keys = {
      SWidgetKeyRows<M>::CustomKey(
          SJIS("フォーム番号"),
          [](const M& column, CDumpWriter& writer, const SWidgetKey<M>& row, const SWidgetKeyContext&) {
            if (column.empty())
              return;
            std::string list;
            for (int32_t number : column)
              list += DumpIntText(number) + ", ";
            writer.WriteLine(row.key + " = [" + list + "]");
          },
          [](M& column, const common::CEXTreeReader& tree, const SWidgetKey<M>& row, const SWidgetKeyContext&) {
            // Elements are appended to the column in array order, with 0 passed as GetInt's
            // fallback.
            const common::CEXArrayReader numbers(tree.GetArray(row.key));
            for (int k = 0; k < numbers.GetCount(); ++k)
              column.push_back(numbers.GetInt(k, 0));
          }),
  };
  return keys;
}

// Entry rows are the four snap flags as one integer row with an all-zero default, then the columns
// as a counted list whose items use the column keys.
const WidgetKeys<CGUIFormGroupEntry>& FormGroupEntryKeys() {
  using M = CGUIFormGroupEntry;
  using K = SWidgetKeyRows<M>;
  static const WidgetKeys<M> keys = {
      K::IntsKey<&M::snappedTop, &M::snappedBottom, &M::snappedLeft, &M::snappedRight>(SJIS("画面スナップ"),
                                                                                          {0, 0, 0, 0}),
      K::ListKey<&M::columns, &FormGroupColumnKeys>(SJIS("縦リスト数"), SJIS("縦リスト")),
  };
  return keys;
}

}  // namespace

// The model's only row is the counted list of entries, each dumped and read with the entry keys;
// each key table is built once, on first use.
const WidgetKeys<CGUIFormGroupModel>& CGUIFormGroupModel::Keys() {
  using M = CGUIFormGroupModel;
  using K = SWidgetKeyRows<M>;
  static const WidgetKeys<M> keys = {
      K::ListKey<&M::m_entries, &FormGroupEntryKeys>(SJIS("テーブルリスト数"), SJIS("テーブルリスト")),
  };
  return keys;
}

// The text comes entirely from the key tables, so a new field needs a row there for both the dump
// and ReadEX.
bool CGUIFormGroupModel::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  DumpWidgetKeys(Keys(), *this, writer);
  return true;
}

bool CGUIFormGroupModel::ReadEX(const common::CEXTreeReader& tree) {
  ReadWidgetKeys(Keys(), *this, tree);
  return true;
}

// ===========================================================================
// The view
// ===========================================================================

CGUIView* CreateFormGroupView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner) {
  return new CGUIFormGroupView(context, registry, owner);
}

CGUIFormGroupView::CGUIFormGroupView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner)
    : CGUIWidgetView(kPartsTypeFormGroup, context, registry, owner,
                     {kEventScroll, kEventChanged, kEventChangedFlg, kEventSelected}) {}

// Only components whose view is a form are returned, so stale numbers and non-form children
// resolve to null everywhere the view looks up a member.
CGUIComponent* CGUIFormGroupView::FindForm(int32_t number) const {
  const CPartsListTable* registry = GetOwner().GetRegistry();
  CGUIComponent* parts = registry ? registry->FindComponentRaw(number) : nullptr;
  return parts && parts->GetViewType() == kPartsTypeForm ? parts : nullptr;
}

CGUIComponent* CGUIFormGroupView::GetEntryHead(int32_t number) const {
  const int32_t head = m_model.GetEntryHeadNumber(number);
  return head == 0 ? nullptr : FindForm(head);
}

CGUIComponent* CGUIFormGroupView::GetColumnHead(int32_t number) const {
  const int32_t head = m_model.GetColumnHeadNumber(number);
  return head == 0 ? nullptr : FindForm(head);
}

// Without snapping, the top edge is enabled only for a column head and the left edge only for
// forms in the entry's first column, while bottom and right stay true. Pins override this: a top
// pin disables top, a bottom pin turns top on and disables bottom, and left and right pair the
// same way. For example, the second form of an unsnapped entry's first column gets top false and
// left true.
void CGUIFormGroupView::GetEnabledEdges(int32_t number, bool& top, bool& bottom, bool& left, bool& right) const {
  top = bottom = left = right = true;
  const CGUIFormGroupEntry* entry = m_model.FindEntry(number);
  if (entry == nullptr)
    return;
  top = m_model.GetColumnHeadNumber(number) == number;
  left = std::find(entry->columns.front().begin(), entry->columns.front().end(), number) !=
         entry->columns.front().end();
  if (entry->snappedTop) {
    top = false;
  } else if (entry->snappedBottom) {
    top = true;
    bottom = false;
  }
  if (entry->snappedLeft) {
    left = false;
  } else if (entry->snappedRight) {
    left = true;
    right = false;
  }
}

// Arrange runs before the children's update, so forms are moved and resized before they update in
// the same call; a hidden group skips arranging, but its children still update.
void CGUIFormGroupView::Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth,
                               int32_t extraHeight) {
  m_set.UpdateMouseOver();
  if (state.shown)
    Arrange();
  m_set.UpdateAll(elapsed, state, extraWidth, extraHeight);
  NotifyCreated();
}

// Walks the owner's children in list order, so a later child gets a larger z than every earlier
// form.
void CGUIFormGroupView::Arrange() {
  CGUIComponent& owner = GetOwner();
  const CPartsListTable* registry = owner.GetRegistry();
  if (registry == nullptr)
    return;
  int64_t z = 1;
  std::vector<int32_t> shown;
  const std::vector<int32_t> children = owner.Model().childNumbers;
  for (int32_t number : children) {
    CGUIComponent* child = registry->FindComponentRaw(number);
    if (child == nullptr || child->GetViewType() != kPartsTypeForm)
      continue;
    // The running z stays in int64 and is clamped into int32 only when stored, so a long child
    // list cannot overflow the total.
    child->Model().z = int32_t(std::clamp<int64_t>(z, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
    // Each form reserves its whole depth span plus the gap: a form at absolute z 1 whose deepest
    // part is at 6 moves the next form's z from 1 to 1 + 5 + 10 = 16.
    z += int64_t(child->GetMaxAbsoluteZ()) - child->GetAbsoluteZ() + kFormGroupDepthGap;
    // Forms hidden at runtime or in the editor leave their entries, so the layout closes up around
    // them; when shown again they return as one-form entries.
    if (child->Model().shown && child->Model().shownInEditor)
      shown.push_back(number);
    else
      m_model.RemoveMember(number);
  }
  // Numbers that are no longer shown form children are not in the list, so they are dropped here
  // too.
  m_model.SyncMembers(shown, registry);
  LayoutEntries();
}

// Measures each column first: the entry's width is the sum of its column widths, and its height is
// that of the tallest column, each column's height being the sum of its forms' heights.
void CGUIFormGroupView::LayoutEntries() {
  const float screenWidth = FormGroupScreenWidth();
  const float screenHeight = FormGroupScreenHeight();
  for (const CGUIFormGroupEntry& entry : m_model.Entries()) {
    if (entry.columns.empty())
      continue;
    // Column sizes.
    std::vector<int64_t> widths;
    int64_t entryWidth = 0, entryHeight = 0;
    for (const std::vector<int32_t>& column : entry.columns) {
      int64_t width = 0, height = 0;
      bool first = true;
      for (int32_t number : column) {
        CGUIComponent* form = FindForm(number);
        if (form == nullptr)
          continue;
        // Only the head's current width counts; lower forms contribute only their minimum widths.
        // A head 200 wide above minimums of 150 and 260 gives a column width of 260.
        if (first)
          width = form->GetView()->GetWidth(1);
        else
          width = std::max<int64_t>(width, GetFormViewOf(form)->Model().GetMinimumWidth());
        first = false;
        height += form->GetView()->GetHeight(1);
      }
      widths.push_back(width);
      entryWidth += width;
      entryHeight = std::max(entryHeight, height);
    }
    // The origin, from the head.
    float x = 0.0f, y = 0.0f;
    // An entry pinned both left and top sits at 0, 0; otherwise the head's position supplies each
    // unpinned axis, and a right or bottom pin puts the entry flush with that screen edge, so a
    // 1280-wide screen and 500 of columns give x = 780. Without a head form the origin stays 0, 0.
    if (!(entry.snappedLeft && entry.snappedTop)) {
      const int32_t headNumber = entry.columns.front().empty() ? 0 : entry.columns.front().front();
      if (CGUIComponent* head = headNumber != 0 ? FindForm(headNumber) : nullptr) {
        if (!entry.snappedLeft)
          x = head->GetX();
        if (!entry.snappedTop)
          y = head->GetY();
        if (entry.snappedRight)
          x = screenWidth - float(entryWidth);
        if (entry.snappedBottom)
          y = screenHeight - float(entryHeight);
      }
    }
    // Placement, column by column.
    float columnX = x;
    // Columns go side by side from the origin with forms stacked inside each; every form takes its
    // column's width and keeps its height, and the next form starts below the height the view
    // reports after that resize.
    for (size_t c = 0; c < entry.columns.size(); ++c) {
      float rowY = y;
      const int32_t columnWidth = int32_t(std::clamp<int64_t>(widths[c], std::numeric_limits<int32_t>::min(),
                                                              std::numeric_limits<int32_t>::max()));
      for (int32_t number : entry.columns[c]) {
        CGUIComponent* form = FindForm(number);
        if (form == nullptr)
          continue;
        form->SetPosition(columnX, rowY);
        CGUIFormView* view = GetFormViewOf(form);
        view->SetSizeClamped(columnWidth, view->GetHeight(1));
        rowY += float(view->GetHeight(1));
      }
      columnX += float(columnWidth);
    }
  }
}

// Only children with a form view are handled; draggedFrom tells whether the form's current drag
// started on the given sub-part while the form has focus.
void CGUIFormGroupView::OnChildEvent(CGUIComponent* child, IEventSender*, const IEventArgs& args) {
  CGUIFormView* form = GetFormViewOf(child);
  if (form == nullptr)
    return;
  const int32_t number = child->GetNumber();
  auto draggedFrom = [&](int32_t part) {
    return form->GetDragSource() == &form->SubPart(part) && form->IsFocused();
  };
  switch (args.GetEventType()) {
    case kEventFocus: {
      CGUIModel& owner = GetOwner().Model();
      // Moving the number to the end of the child list gives the focused form the largest z at the
      // next Arrange.
      owner.MoveChildNumber(number, int32_t(owner.childNumbers.size()));
      break;
    }
    case kEventDragBegin:
      if (draggedFrom(CGUIFormView::kCaptionBar)) {
        // The entry's flags are saved when a caption drag begins so that a forced end of the drag
        // can restore them.
        m_savedSnap[0] = m_model.IsSnappedTop(number);
        m_savedSnap[1] = m_model.IsSnappedBottom(number);
        m_savedSnap[2] = m_model.IsSnappedLeft(number);
        m_savedSnap[3] = m_model.IsSnappedRight(number);
      }
      break;
    case kEventDraging: {
      const auto& drag = static_cast<const SDragingEventArgs&>(args);
      if (drag.released || !draggedFrom(CGUIFormView::kCaptionBar))
        break;
      const float x = float(drag.x), y = float(drag.y);
      // Each edge flag is set while the pointer is within kFormGroupSnapDistance of that edge,
      // with bottom and right winning through SetFlags, and the flags apply to the whole entry;
      // the form's position is recorded after every move.
      m_model.SetSnapOf(number, y <= kFormGroupSnapDistance, y >= FormGroupScreenHeight() - kFormGroupSnapDistance,
                        x <= kFormGroupSnapDistance, x >= FormGroupScreenWidth() - kFormGroupSnapDistance);
      m_savedX = child->GetX();
      m_savedY = child->GetY();
      break;
    }
    case kEventDragEnd: {
      const auto& end = static_cast<const SDragEndEventArgs&>(args);
      // A forced end without a release restores the flags saved at drag begin; a released caption
      // drag puts the form back at the last position recorded while dragging.
      if (end.forced && !end.released)
        m_model.SetSnapOf(number, m_savedSnap[0], m_savedSnap[1], m_savedSnap[2], m_savedSnap[3]);
      else if (end.released && draggedFrom(CGUIFormView::kCaptionBar))
        child->SetPosition(m_savedX, m_savedY);
      break;
    }
    case kEventDragged: {
      // Only icon drags dock; a drop with no target part, or onto the dragged form itself, changes
      // nothing.
      if (!draggedFrom(CGUIFormView::kIcon))
        break;
      const auto& dropped = static_cast<const SDraggedEventArgs&>(args);
      const CPartsListTable* registry = GetOwner().GetRegistry();
      CGUIComponent* target = registry ? registry->FindComponentRaw(dropped.target) : nullptr;
      if (target == nullptr || target == child)
        break;
      // On another form, only a drop on one of its four edge sub-parts docks; a drop elsewhere on
      // that form leaves the model as it was.
      if (CGUIFormView* targetForm = GetFormViewOf(target)) {
        const CGUIComponent* on = targetForm->GetDropTarget();
        if (on == &targetForm->SubPart(CGUIFormView::kTopEdge))
          m_model.DockAbove(dropped.target, number);
        else if (on == &targetForm->SubPart(CGUIFormView::kBottomEdge))
          m_model.DockBelow(dropped.target, number);
        else if (on == &targetForm->SubPart(CGUIFormView::kLeftEdge))
          m_model.DockLeft(dropped.target, number);
        else if (on == &targetForm->SubPart(CGUIFormView::kRightEdge))
          m_model.DockRight(dropped.target, number);
        break;
      }
      // A drop on a part without a form view undocks the form, which returns as a one-form entry
      // at the next Arrange, and moves it to the drop point converted into the owner's coordinates
      // by subtracting the owner's screen origin.
      m_model.RemoveMember(number);
      float ox = 0.0f, oy = 0.0f;
      GetOwner().GetScreenOrigin(ox, oy);
      child->Model().x = float(dropped.x) - ox;
      child->Model().y = float(dropped.y) - oy;
      break;
    }
    default:
      break;
  }
}

}  // namespace partsengine
