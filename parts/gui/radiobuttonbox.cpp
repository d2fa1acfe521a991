/*
 * Keeps an ordered list of check box parts numbers and makes those boxes act as one radio group.
 * The model owns the list, its changed flag, the binary save block and the key table shared by
 * dump and EX reading. The view looks each number up in the parts table, registers on each found
 * check box view and records that view with a weak reference to its parts. Each list edit goes
 * through the model and then Attach, which re-registers on the listed members and drops views no
 * longer listed. Member events arrive through OnEvent, which enforces the one-checked rule; other
 * events are forwarded through the box's subject to the owner.
 */
#include "parts/gui/radiobuttonbox.h"

#include <algorithm>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/component.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/partslist.h"
#include "parts/gui/checkbox.h"
#include "parts/gui/widgetkeys.h"

namespace partsengine {

// ===========================================================================
// The model
// ===========================================================================

void CGUIRadioButtonBoxModel::Add(int32_t number) {
  // Removing an existing copy first keeps each number listed at most once and moves a re-added
  // number to the end; e.g. [3, 5, 7] plus 5 becomes [3, 7, 5].
  auto found = std::find(m_numbers.begin(), m_numbers.end(), number);
  if (found != m_numbers.end())
    m_numbers.erase(found);
  m_numbers.push_back(number);
  m_changed = true;
}

void CGUIRadioButtonBoxModel::Remove(int32_t number) {
  auto found = std::find(m_numbers.begin(), m_numbers.end(), number);
  if (found == m_numbers.end())
    return;
  m_numbers.erase(found);
  m_changed = true;
}

void CGUIRadioButtonBoxModel::Clear() {
  if (m_numbers.empty())
    return;
  m_numbers.clear();
  m_changed = true;
}

void CGUIRadioButtonBoxModel::Drop(int32_t number) {
  auto found = std::find(m_numbers.begin(), m_numbers.end(), number);
  if (found != m_numbers.end())
    m_numbers.erase(found);
}

// Always reports success; the size is written as an int32, ahead of the numbers.
bool CGUIRadioButtonBoxModel::Save(fileimage::CFileImageMaker& writer) const {
  writer.WriteInt32(int32_t(m_numbers.size()));
  for (int32_t number : m_numbers)
    writer.WriteInt32(number);
  return true;
}

bool CGUIRadioButtonBoxModel::Load(int32_t, fileimage::CFileImageAnalyser& reader) {
  // Clearing first means a record that ends early leaves only the numbers read so far, not the
  // previous list.
  Clear();
  int32_t count = 0;
  if (!reader.ReadInt32(count))
    return false;
  // A negative count is an empty list.  Number by number: the count is only
  // trusted as far as the record goes.
  for (int32_t i = 0; i < count; ++i) {
    int32_t number = 0;
    if (!reader.ReadInt32(number))
      return false;
    // Going through Add collapses duplicates in the record, so the loaded list can be shorter than
    // the count; e.g. 3, 3, 4 loads as [3, 4].
    Add(number);
  }
  // Set even for an empty record, because Clear leaves the flag untouched when the list was
  // already empty.
  m_changed = true;
  return true;
}

const WidgetKeys<CGUIRadioButtonBoxModel>& CGUIRadioButtonBoxModel::Keys() {
  using M = CGUIRadioButtonBoxModel;
  using K = SWidgetKeyRows<M>;
  // The table is built once, on the first call, and is shared by Dump and ReadEX.
  static const WidgetKeys<M> keys = {
      // The EX text reader refuses "[]", and a box's group holding no line at
      // all: an empty list writes its key alone, as a member group with
      // nothing in it, which reads back as no list.
      K::CustomKey(
          SJIS("チェックボックスリスト"),
          [](const M& model, CDumpWriter& writer, const SWidgetKey<M>& row, const SWidgetKeyContext& context) {
            if (model.m_numbers.empty())
              writer.WriteLine(row.key);
            else
              writer.WriteReferences(row.key, model.m_numbers, *context.nameOf);
          },
          [](M& model, const common::CEXTreeReader& tree, const SWidgetKey<M>& row, const SWidgetKeyContext& context) {
            // Reading replaces the list. Each name becomes a number through numberOf; a null or
            // empty numberOf maps every name to 0, and Add collapses all of those into a single 0.
            model.Clear();
            const common::CEXArrayReader list(tree.GetArray(row.key));
            const int count = list.GetCount();
            for (int i = 0; i < count; ++i) {
              const std::string name = list.GetString(i, std::string());
              model.Add(context.numberOf && *context.numberOf ? (*context.numberOf)(name) : 0);
            }
          }),
  };
  return keys;
}

bool CGUIRadioButtonBoxModel::Dump(const std::string& indent, std::string& out, const PartsNameOf& nameOf) const {
  // The context carries only nameOf, which the write callback dereferences to name each member.
  CDumpWriter writer(indent, out);
  SWidgetKeyContext context;
  context.nameOf = &nameOf;
  DumpWidgetKeys(Keys(), *this, writer, context);
  return true;
}

bool CGUIRadioButtonBoxModel::ReadEX(const common::CEXTreeReader& tree, const PartsNumberOf& numberOf) {
  // The changed flag is forced on after reading, whatever the keys did.
  SWidgetKeyContext context;
  context.numberOf = &numberOf;
  ReadWidgetKeys(Keys(), *this, tree, context);
  m_changed = true;
  return true;
}

// ===========================================================================
// The view
// ===========================================================================

CGUIView* CreateRadioButtonBoxView(CPartsListTable* registry, CGUIComponent& owner) {
  return new CGUIRadioButtonBoxView(registry, owner);
}

CGUIRadioButtonBoxView::CGUIRadioButtonBoxView(CPartsListTable* registry, CGUIComponent& owner)
    : m_owner(&owner), m_registry(registry) {
  // Only Dragged, Changed, ChangedFlg, Created, Fixed and Closing are left unmasked. The subject
  // reports the owner as its source and has the owner as its observer.
  for (int32_t type = 0; type < kEventTypeCount; ++type) {
    const bool passes = type == kEventDragged || type == kEventChanged || type == kEventChangedFlg ||
                        type == kEventCreated || type == kEventFixed || type == kEventClosing;
    m_subject.SetMasked(type, !passes);
  }
  m_subject.SetSource(&owner);
  m_subject.AddObserver(&owner);
}

CGUIRadioButtonBoxView::~CGUIRadioButtonBoxView() {
  // Unregistering from the back keeps the remaining indices valid while each entry is taken off
  // its view's check subject.
  while (!m_attached.empty())
    Unregister(m_attached.size() - 1);
}

// Each Update sends a Created event through the box's subject.
void CGUIRadioButtonBoxView::Update(int32_t, const SPartsDrawState&, int32_t, int32_t) {
  SCreatedEventArgs created;
  m_subject.Notify(created);
}

CGUICheckBoxView* CGUIRadioButtonBoxView::FindMember(int32_t number, std::shared_ptr<CGUIComponent>* found) {
  // The box is never its own member (a saved list may name it): giving it
  // type 1 would turn the box itself into a check box.
  if (m_registry == nullptr || number == m_owner->GetNumber())
    return nullptr;
  std::shared_ptr<CGUIComponent> parts = m_registry->FindComponent(number);
  if (!parts)
    return nullptr;
  // The type is set before the view is read, so the check below sees the view after the change; if
  // that is still not a check box view, the result is null.
  parts->SetType(kPartsTypeCheckBox, 1);
  CGUIView* view = parts->GetView();
  if (view == nullptr || view->GetViewType() != kPartsTypeCheckBox)
    return nullptr;
  if (found != nullptr)
    *found = parts;
  return static_cast<CGUICheckBoxView*>(view);
}

void CGUIRadioButtonBoxView::Register(const std::shared_ptr<CGUIComponent>& parts, CGUICheckBoxView& member) {
  // m_attached keeps one entry per view; the lookup compares view pointers only.
  member.AddCheckObserver(this);
  const bool known = std::any_of(m_attached.begin(), m_attached.end(),
                                 [&](const SAttachment& a) { return a.view == &member; });
  if (!known)
    m_attached.push_back({parts, &member});
}

void CGUIRadioButtonBoxView::Unregister(size_t index) {
  // The entry is copied before the erase, because erasing invalidates any reference into the
  // vector.
  const SAttachment attachment = m_attached[index];
  m_attached.erase(m_attached.begin() + std::ptrdiff_t(index));
  // A view is only touched while its parts still shows it: a view that went
  // with its parts took its check subject along.
  std::shared_ptr<CGUIComponent> parts = attachment.parts.lock();
  if (parts && parts->GetView() == attachment.view && attachment.view->GetViewType() == kPartsTypeCheckBox)
    static_cast<CGUICheckBoxView*>(attachment.view)->RemoveCheckObserver(this);
}

void CGUIRadioButtonBoxView::UnregisterView(const CGUIView* view) {
  // Walking backwards keeps the entries still to visit in place after an erase; every entry for
  // the view is removed.
  for (size_t i = m_attached.size(); i-- > 0;) {
    if (m_attached[i].view == view)
      Unregister(i);
  }
}

// The first pass registers on each found member and collects its view; the second pass unregisters
// attachments whose view was not collected. The numbers are copied because Drop edits the model's
// vector inside the loop.
void CGUIRadioButtonBoxView::Attach(bool dropMissing) {
  std::vector<CGUIView*> members;
  const std::vector<int32_t> numbers = m_model.GetNumbers();
  for (int32_t number : numbers) {
    std::shared_ptr<CGUIComponent> parts;
    CGUICheckBoxView* member = FindMember(number, &parts);
    if (member == nullptr) {
      // With dropMissing false (ReadEX and RelinkMembers), an unfound number stays listed, so a
      // member that appears later can still be attached.
      if (dropMissing)
        m_model.Drop(number);
      continue;
    }
    Register(parts, *member);
    members.push_back(member);
  }
  for (size_t i = m_attached.size(); i-- > 0;) {
    if (std::find(members.begin(), members.end(), m_attached[i].view) == members.end())
      Unregister(i);
  }
}

// A member counts when its parts exists, ends up a check box view and is checked; FindMember gives
// each listed parts type 1 along the way.
bool CGUIRadioButtonBoxView::HasCheckedBox() {
  const std::vector<int32_t> numbers = m_model.GetNumbers();
  return std::any_of(numbers.begin(), numbers.end(), [&](int32_t number) {
    CGUICheckBoxView* member = FindMember(number);
    return member != nullptr && member->IsChecked();
  });
}

void CGUIRadioButtonBoxView::AddCheckBox(int32_t number) {
  // Unlike Attach, this requires the parts' sprite type to already be a check box and does not
  // change its type.
  if (number == m_owner->GetNumber() || m_registry == nullptr)
    return;
  std::shared_ptr<CGUIComponent> parts = m_registry->FindComponent(number);
  if (!parts || parts->GetSpriteType(1) != kPartsTypeCheckBox)
    return;
  auto* member = static_cast<CGUICheckBoxView*>(parts->GetView());
  // Only members already listed are checked, before the newcomer is added. For example, adding
  // checked box 4 to a group where 2 is checked unchecks 4 and leaves 2 checked.
  if (member->IsChecked() && HasCheckedBox())
    member->SetChecked(false);
  // After Register and Add, Attach re-syncs the attachments and drops listed numbers whose parts
  // has left the table.
  Register(parts, *member);
  m_model.Add(number);
  Attach();
}

void CGUIRadioButtonBoxView::RemoveCheckBox(int32_t number) {
  // When the parts is already gone from the table, nothing is unregistered here; the Attach below
  // drops its entry because that view is no longer collected.
  if (m_registry != nullptr) {
    if (std::shared_ptr<CGUIComponent> parts = m_registry->FindComponent(number))
      UnregisterView(parts->GetView());
  }
  m_model.Remove(number);
  Attach();
}

// Detaches from every registered view, then empties the list, so the final Attach finds nothing to
// register.
void CGUIRadioButtonBoxView::Clear() {
  while (!m_attached.empty())
    Unregister(m_attached.size() - 1);
  m_model.Clear();
  Attach();
}

bool CGUIRadioButtonBoxView::ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree,
                                    const PartsNumberOf& numberOf) {
  m_subject.MarkCreatedSent();
  if (!m_model.ReadEX(tree, numberOf))
    return false;
  Attach(false);
  return true;
}

void CGUIRadioButtonBoxView::OnEvent(IEventSender* sender, const IEventArgs& args) {
  const int32_t type = args.GetEventType();
  // Changed from a member is dropped here; the box raises its own Changed below when a member
  // becomes checked.
  if (type == kEventChanged)
    return;
  if (type != kEventChangedFlg) {
    m_subject.Notify(args);
    return;
  }
  // Any ChangedFlg that arrives while the rule is running returns here at once.
  if (!m_idle)
    return;
  m_idle = false;
  CGUICheckBoxView* source = nullptr;
  const std::vector<int32_t> numbers = m_model.GetNumbers();
  for (int32_t number : numbers) {
    CGUICheckBoxView* member = FindMember(number);
    // The sender is matched against each member's check subject; a ChangedFlg from a subject no
    // member owns changes nothing.
    if (member != nullptr && static_cast<IEventSender*>(&member->Subject()) == sender) {
      source = member;
      break;
    }
  }
  if (source != nullptr) {
    // Trace with members [2, 5, 7]: when 5 becomes checked, Changed is raised and 2 and 7 are
    // unchecked in list order. When 5 becomes unchecked instead, it is checked back, so clicking
    // the checked box keeps it checked.
    if (source->IsChecked()) {
      SChangedEventArgs changed;
      m_subject.Notify(changed);
      for (int32_t number : numbers) {
        CGUICheckBoxView* member = FindMember(number);
        if (member != nullptr && member != source)
          member->SetChecked(false);
      }
    } else {
      source->SetChecked(true);
    }
  }
  m_idle = true;
}

}  // namespace partsengine
