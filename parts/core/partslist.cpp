/*
 * Keeps the live parts of a scene by number and their parent and child links. CPartsListTable maps
 * each block index to a CPartsList and remembers the last block it handed out. Each list makes its
 * pages of slots only when a number in them is first used, and frees a page when its last parts
 * goes. Creating a parts attaches the table's observer, marks the number used and tells the
 * controller stack; removal reverses this. CPartsTreeLink keeps each child's parent number and the
 * parent's child list in step, refusing cycles and layer parts as children, and hands orphaned
 * children to the layer root.
 */
#include "parts/core/partslist.h"

#include <algorithm>
#include <unordered_set>

#include "base/debugoutput.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "interfaces/imachineservices.h"
#include "interfaces/imainsystem.h"
#include "interfaces/ivm.h"
#include "parts/core/component.h"
#include "parts/core/controller.h"

namespace partsengine {

// ===========================================================================
// CPartsList
// ===========================================================================

CPartsList::CPartsList(CPartsListTable& table, int32_t blockIndex)
    : m_table(table), m_first(blockIndex * kPartsBlockSize) {}

// Parts are removed one by one through RemoveComponent, so observers, tree links and allocator
// numbers are released as well as the pointers.
CPartsList::~CPartsList() { RemoveAll(); }

// Null for a number outside this block or on a page never made; otherwise the slot, which may hold
// no parts. Example: were kPartsPageSize 64, number m_first + 130 is page 2, slot 2.
std::shared_ptr<CGUIComponent>* CPartsList::FindSlot(int32_t number) const {
  if (!Contains(number))
    return nullptr;
  const size_t offset = size_t(number - m_first);
  const size_t index = offset / kPartsPageSize;
  SPage* page = index < m_pages.size() ? m_pages[index].get() : nullptr;
  return page ? &page->slots[offset % kPartsPageSize] : nullptr;
}

// The caller has already checked Contains; pages before the one asked for are left null until a
// number in them is used.
CPartsList::SPage& CPartsList::GetOrCreatePage(int32_t number) {
  const size_t index = size_t(number - m_first) / kPartsPageSize;
  if (index >= m_pages.size())
    m_pages.resize(index + 1);
  std::unique_ptr<SPage>& page = m_pages[index];
  if (!page)
    page = std::make_unique<SPage>();
  return *page;
}

// A parts already in the slot is replaced, and the counts rise only when the slot was empty. The
// stack hears of the parts last, once it is stored, observed and its number is marked used.
std::shared_ptr<CGUIComponent> CPartsList::CreateComponent(int32_t number) {
  if (!Contains(number))
    return nullptr;
  auto component = std::make_shared<CGUIComponent>(number, &m_table, m_table.m_context, nullptr);
  SPage& page = GetOrCreatePage(number);
  std::shared_ptr<CGUIComponent>& slot = page.slots[size_t(number - m_first) % kPartsPageSize];
  if (!slot) {
    ++page.filled;
    ++m_table.m_componentCount;
  }
  slot = component;
  if (IEventObserver* observer = m_table.m_observer)
    component->AddObserver(observer);
  m_table.m_allocator.MarkUsed(number);
  if (IMakeGUIComponent* stack = m_table.m_stack)
    stack->OnComponentCreated(*component);
  return component;
}

// Returns the parts already in the slot, or makes one; null only for a number outside this block.
std::shared_ptr<CGUIComponent> CPartsList::GetOrCreateComponent(int32_t number) {
  if (!Contains(number))
    return nullptr;
  if (const std::shared_ptr<CGUIComponent>* slot = FindSlot(number); slot && *slot)
    return *slot;
  return CreateComponent(number);
}

std::shared_ptr<CGUIComponent> CPartsList::FindComponent(int32_t number) const {
  const std::shared_ptr<CGUIComponent>* slot = FindSlot(number);
  return slot ? *slot : nullptr;
}

CGUIComponent* CPartsList::FindComponentRaw(int32_t number) const {
  const std::shared_ptr<CGUIComponent>* slot = FindSlot(number);
  return slot ? slot->get() : nullptr;
}

bool CPartsList::EnsureComponent(int32_t number) { return GetOrCreateComponent(number) != nullptr; }

// False when no parts holds the number, so a repeated removal changes nothing.
bool CPartsList::RemoveComponent(int32_t number) {
  std::shared_ptr<CGUIComponent>* slot = FindSlot(number);
  if (!slot || !*slot)
    return false;
  const size_t pageIndex = size_t(number - m_first) / kPartsPageSize;
  // Kept alive until the slot is empty: the component may die with it.
  std::shared_ptr<CGUIComponent> component = *slot;
  if (IEventObserver* observer = m_table.m_observer)
    component->RemoveObserver(observer);
  // Its children move to the layer root and it leaves its parent's list before its slot is
  // emptied.
  component->TreeLink().Unlink();
  // Parts may clip each other: the drawing state's reference to a clipper
  // goes with the registry's, so no pair keeps itself alive.
  component->DrawState().alphaClipper.reset();
  component->DrawState().clipperSprite.reset();
  slot->reset();
  --m_pages[pageIndex]->filled;
  --m_table.m_componentCount;
  component.reset();
  // The number is freed only after the component has been released, so the number is not reused
  // while the component still exists.
  m_table.m_allocator.Free(number);
  // The page goes with its last parts (unless the component's end made one
  // in it again).
  if (m_pages[pageIndex] && m_pages[pageIndex]->filled == 0)
    m_pages[pageIndex].reset();
  return true;
}

// The page test sits in the inner loop condition because removing a page's last parts frees that
// page during the scan.
template <class Test>
void CPartsList::RemoveWhere(const Test& test) {
  for (size_t page = 0; page < m_pages.size(); ++page) {
    for (size_t slot = 0; slot < size_t(kPartsPageSize) && m_pages[page]; ++slot) {
      const std::shared_ptr<CGUIComponent>& parts = m_pages[page]->slots[slot];
      if (parts && test(*parts))
        RemoveComponent(NumberAt(page, slot));
    }
  }
}

void CPartsList::RemoveAll() {
  RemoveWhere([](const CGUIComponent&) { return true; });
}

// Keeps the layer parts, so that parts removed later can still hand their children to a layer
// root.
void CPartsList::RemoveAllButLayerParts() {
  RemoveWhere([](const CGUIComponent& parts) { return !parts.IsLayerParts(); });
}

void CPartsList::RemoveComponents(const std::vector<int32_t>& numbers) {
  for (int32_t number : numbers)
    RemoveComponent(number);
}

// Appends numbers in page and slot order, which is ascending within the block; the caller's vector
// is not cleared.
void CPartsList::CollectNumbers(std::vector<int32_t>& numbers) const {
  for (size_t page = 0; page < m_pages.size(); ++page) {
    for (size_t slot = 0; slot < size_t(kPartsPageSize) && m_pages[page]; ++slot) {
      if (m_pages[page]->slots[slot])
        numbers.push_back(NumberAt(page, slot));
    }
  }
}

void CPartsList::ForEachComponent(const ComponentCallback& callback) const {
  for (size_t page = 0; page < m_pages.size(); ++page) {
    for (size_t slot = 0; slot < size_t(kPartsPageSize) && m_pages[page]; ++slot) {
      if (const std::shared_ptr<CGUIComponent>& parts = m_pages[page]->slots[slot])
        callback(*parts);
    }
  }
}

// ===========================================================================
// CPartsListTable
// ===========================================================================

CPartsListTable::CPartsListTable(IEventObserver* observer, SSpriteContext* context)
    : m_observer(observer), m_context(context) {}

CPartsListTable::~CPartsListTable() { Clear(); }

// Null for an invalid number or a block never made; a hit on the cached block skips the map, and
// this const lookup never changes the cache.
CPartsList* CPartsListTable::FindList(int32_t number) const {
  if (!IsPartsNumber(number))
    return nullptr;
  const int32_t index = GetPartsBlock(number);
  if (m_cache && index == m_cacheIndex)
    return m_cache;
  auto found = m_blocks.find(index);
  return found == m_blocks.end() ? nullptr : found->second.get();
}

// Each block is owned by a unique_ptr, so the cached pointer stays valid until Clear empties the
// map.
CPartsList* CPartsListTable::GetOrCreateList(int32_t number) {
  if (!IsPartsNumber(number))
    return nullptr;
  const int32_t index = GetPartsBlock(number);
  if (!m_cache || index != m_cacheIndex) {
    std::unique_ptr<CPartsList>& block = m_blocks[index];
    if (!block)
      block = std::make_unique<CPartsList>(*this, index);
    m_cache = block.get();
    m_cacheIndex = index;
  }
  return m_cache;
}

std::shared_ptr<CGUIComponent> CPartsListTable::GetOrCreateComponent(int32_t number) {
  CPartsList* block = GetOrCreateList(number);
  return block ? block->GetOrCreateComponent(number) : nullptr;
}

std::shared_ptr<CGUIComponent> CPartsListTable::FindComponent(int32_t number) const {
  const CPartsList* block = FindList(number);
  return block ? block->FindComponent(number) : nullptr;
}

CGUIComponent* CPartsListTable::FindComponentRaw(int32_t number) const {
  const CPartsList* block = FindList(number);
  return block ? block->FindComponentRaw(number) : nullptr;
}

bool CPartsListTable::EnsureComponent(int32_t number) { return GetOrCreateComponent(number) != nullptr; }

// False when no parts holds the number.
bool CPartsListTable::IsSystemLocked(int32_t number) const {
  const std::shared_ptr<CGUIComponent> component = FindComponent(number);
  return component && component->IsSystemLocked();
}

void CPartsListTable::ForEachComponent(const ComponentCallback& callback) const {
  for (const auto& [index, block] : m_blocks)
    block->ForEachComponent(callback);
}

// Numbers whose block was never made are skipped, so no block is created by a removal.
void CPartsListTable::RemoveComponents(const std::vector<int32_t>& numbers) {
  for (int32_t number : numbers) {
    if (CPartsList* block = FindList(number))
      block->RemoveComponent(number);
  }
}

// Two passes: every block first drops its ordinary parts while the layer parts are still there to
// take their children, and only then are the layer parts removed.
void CPartsListTable::Clear() {
  for (auto& [index, block] : m_blocks)
    block->RemoveAllButLayerParts();
  for (auto& [index, block] : m_blocks)
    block->RemoveAll();
  m_blocks.clear();
  m_cache = nullptr;
  m_cacheIndex = 0;
}

// ===========================================================================
// Numbers
// ===========================================================================

bool CheckPartsNumber(int32_t number) {
  // An invalid number is reported in the VM's error box when there is one, otherwise in the debug
  // output, and the answer is false.
  if (IsPartsNumber(number))
    return true;
  const std::string text = common::FormatString(SJIS("無効なパーツ番号【 %d 】です\n"), number);
  IMainSystem* mainSystem = mainsystem::GetMainSystem();
  auto* machine = common::Query<IVM>(mainSystem);
  if (auto* box = common::Query<qeb43vm::IErrorMsgBox>(machine))
    box->ShowErrorMessage(text.c_str());
  else
    DebugPrint(text);
  return false;
}

// ===========================================================================
// CPartsTreeLink
// ===========================================================================

std::shared_ptr<CGUIComponent> CPartsTreeLink::GetParent() const {
  // A parent number that is not a valid parts number, such as 0, means no parent.
  if (!m_registry || !IsPartsNumber(m_model.parentNumber))
    return nullptr;
  return m_registry->FindComponent(m_model.parentNumber);
}

// The child is marked before the walk up from the parent starts, so meeting it, or any parts
// twice, means the link would close a loop. Example: putting 5 under 7 while 7's parent is 5
// reports "子 5 -> 7 -> 5 親".
bool CPartsTreeLink::HasCycle(CGUIComponent& parent, CGUIComponent& child) {
  std::unordered_set<const CGUIComponent*> visited{&child};
  std::string text = common::FormatString(SJIS("子 %d"), child.GetNumber());
  std::shared_ptr<CGUIComponent> current = parent.shared_from_this();
  while (current) {
    text += common::FormatString(" -> %d", current->GetNumber());
    if (!visited.insert(current.get()).second) {
      text += SJIS(" 親");
      usernotice::Error(common::FormatString(SJIS("パーツの親子関係に循環が発生しました。\n%s"), text.c_str()));
      return true;
    }
    current = current->GetParent();
  }
  return false;
}

// Makes the child if it does not exist. Sets only the child's parent number and takes it out of
// its old parent's list; adding it to this owner's list is left to the caller. Focus is released
// when both are under the same layer root.
bool CPartsTreeLink::AttachChild(int32_t childNumber) {
  if (!CheckPartsNumber(childNumber) || !m_registry)
    return false;
  std::shared_ptr<CGUIComponent> child = m_registry->GetOrCreateComponent(childNumber);
  if (!child || child->IsLayerParts())
    return false;
  if (HasCycle(m_owner, *child))
    return false;
  CGUIComponent* ownRoot = m_owner.GetLayerRoot();
  if (ownRoot && ownRoot == child->GetLayerRoot() && ownRoot->GetController())
    ownRoot->GetController()->ReleaseFocus(*child);
  if (std::shared_ptr<CGUIComponent> oldParent = child->GetParent())
    oldParent->Model().RemoveChildNumber(childNumber);
  child->Model().parentNumber = m_owner.GetNumber();
  return true;
}

// Any earlier entry for the child is dropped before it is inserted, so it appears once. A negative
// index inserts at the front and one past the end appends: list {3,4} with index 9 becomes
// {3,4,5}.
bool CPartsTreeLink::InsertChild(int32_t index, int32_t child) {
  if (!AttachChild(child))
    return false;
  std::vector<int32_t>& children = m_model.childNumbers;
  children.erase(std::remove(children.begin(), children.end(), child), children.end());
  const size_t at = index < 0 ? 0 : std::min(size_t(index), children.size());
  children.insert(children.begin() + std::ptrdiff_t(at), child);
  return true;
}

void CPartsTreeLink::MoveChildToLayerRoot(int32_t childNumber) {
  std::vector<int32_t>& children = m_model.childNumbers;
  // Only listed children move, and a layer parts keeps its children.
  if (std::find(children.begin(), children.end(), childNumber) == children.end() || m_owner.IsLayerParts())
    return;
  CGUIComponent* root = m_owner.GetLayerRoot();
  if (!root || !m_registry)
    return;
  // A child number without a parts (damaged data) is dropped, not made: a
  // removal must not create parts.
  if (std::shared_ptr<CGUIComponent> child = m_registry->FindComponent(childNumber)) {
    child->Model().parentNumber = root->GetNumber();
    root->Model().AddChildNumber(childNumber);
  }
  m_model.RemoveChildNumber(childNumber);
}

void CPartsTreeLink::MoveChildrenToLayerRoot() {
  // A copy, because each move edits the list being walked.
  const std::vector<int32_t> children = m_model.childNumbers;
  for (int32_t child : children)
    MoveChildToLayerRoot(child);
}

void CPartsTreeLink::Unlink() {
  MoveChildrenToLayerRoot();
  if (std::shared_ptr<CGUIComponent> parent = GetParent())
    parent->Model().RemoveChildNumber(m_owner.GetNumber());
}

// Does nothing without a parent or a layer root; otherwise the parts leaves its parent's list and
// joins the root's.
void CPartsTreeLink::ReattachToLayerRoot() {
  if (m_owner.IsLayerParts())
    return;
  std::shared_ptr<CGUIComponent> parent = GetParent();
  if (!parent)
    return;
  CGUIComponent* root = m_owner.GetLayerRoot();
  if (!root)
    return;
  parent->Model().RemoveChildNumber(m_owner.GetNumber());
  root->Model().AddChildNumber(m_owner.GetNumber());
  m_model.parentNumber = root->GetNumber();
}

void CPartsTreeLink::RelinkChildren() {
  // Each level is rebuilt before its children are visited; the levels are
  // walked with an explicit list, so any depth is fine, and no parts is
  // relinked twice (a parts accepts one parent).
  std::vector<std::shared_ptr<CGUIComponent>> pending{m_owner.shared_from_this()};
  std::unordered_set<const CGUIComponent*> done;
  while (!pending.empty()) {
    std::shared_ptr<CGUIComponent> parts = std::move(pending.back());
    pending.pop_back();
    if (!done.insert(parts.get()).second)
      continue;
    std::vector<int32_t>& children = parts->Model().childNumbers;
    // The list is rebuilt from scratch: entries whose parts no longer exist, or that AttachChild
    // refuses, drop out, and each accepted child is added back once.
    const std::vector<int32_t> old = std::move(children);
    children.clear();
    for (int32_t number : old) {
      if (!m_registry || !m_registry->Exists(number))
        continue;
      if (parts->TreeLink().AttachChild(number))
        parts->Model().AddChildNumber(number);
    }
    // Children in list order: pushed last to first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (std::shared_ptr<CGUIComponent> child = m_registry->FindComponent(*it))
        pending.push_back(std::move(child));
    }
  }
}

}  // namespace partsengine
