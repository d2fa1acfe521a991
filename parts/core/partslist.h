// The parts registry of a scene: parts numbers to the shared components
// behind them, in blocks of 10000 numbers made on first use, and the tree
// links that keep parents and children consistent by number.  A block makes
// its slots in pages of 50 on first use and drops a page with its last
// parts, so a block costs memory by the parts it holds, wherever their
// numbers lie.
//
// Every new registry component gets the scene's event message queue as an
// observer and, while the scene's controller stack is set, becomes a child
// of the active layer's root.  The registry also owns the scene's allocator
// of layer numbers (1000010000 up to, not including, 1001010000) and the
// alpha-clipper registry of the scene's parts.
//
// Blocks are walked in ascending block order, so the order of every walk
// (and of saved data) is stable.  Main thread only: nothing here locks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/idmanager.h"
#include "parts/core/alphaclippermanager.h"
#include "parts/core/partsnumber.h"

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
}  // namespace fileimage

namespace partsengine {

class CGUIComponent;
class CGUIController;
class CGUIModel;
class CPartsListTable;
class IEventObserver;
struct SSpriteContext;

// What the registry tells the scene's controller stack.
class IMakeGUIComponent {
public:
  // A new parts was made: it becomes a child of the active layer's root.
  virtual void OnComponentCreated(CGUIComponent& component) = 0;
  // The layer whose root is the layer parts given (the parts itself holds
  // it); for IsInActiveController: whether it is the active one.
  virtual bool IsActiveLayerRoot(const CGUIComponent& root) = 0;

protected:
  ~IMakeGUIComponent() = default;
};

using ComponentCallback = std::function<void(CGUIComponent&)>;
// Which parts a save writes.
using PartsSaveFilter = std::function<bool(const CGUIComponent&)>;

// ---------------------------------------------------------------------------
// One block of 10000 numbers, its slots in pages of kPartsPageSize.
inline constexpr int32_t kPartsPageSize = 50;
static_assert(kPartsBlockSize % kPartsPageSize == 0);

class CPartsList {
public:
  CPartsList(CPartsListTable& table, int32_t blockIndex);
  CPartsList(const CPartsList&) = delete;
  CPartsList& operator=(const CPartsList&) = delete;
  virtual ~CPartsList();

  // A number outside the block gives an empty result and makes nothing.
  std::shared_ptr<CGUIComponent> CreateComponent(int32_t number);
  std::shared_ptr<CGUIComponent> GetOrCreateComponent(int32_t number);
  std::shared_ptr<CGUIComponent> FindComponent(int32_t number) const;
  CGUIComponent* FindComponentRaw(int32_t number) const;
  bool EnsureComponent(int32_t number);
  // True when a component was removed.
  bool RemoveComponent(int32_t number);
  void RemoveAll();
  void RemoveAllButLayerParts();
  void RemoveComponents(const std::vector<int32_t>& numbers);
  // Appends the numbers of the filled slots in ascending order.
  void CollectNumbers(std::vector<int32_t>& numbers) const;
  void ForEachComponent(const ComponentCallback& callback) const;

  int32_t GetFirstNumber() const { return m_first; }
  bool Contains(int32_t number) const { return number >= m_first && number - m_first < kPartsBlockSize; }

private:
  struct SPage {
    std::array<std::shared_ptr<CGUIComponent>, kPartsPageSize> slots;
    int32_t filled = 0;
  };

  // The slot of a number of the block; null while its page is not made.
  std::shared_ptr<CGUIComponent>* FindSlot(int32_t number) const;
  // The page of a number of the block, made when missing.
  SPage& GetOrCreatePage(int32_t number);
  // The number of a slot; only for a filled slot (so it never passes the
  // largest number).
  int32_t NumberAt(size_t page, size_t slot) const { return m_first + int32_t(page * kPartsPageSize + slot); }
  // Removes the slots that answer true, page after page; a page goes with
  // its last parts, and each step looks its page up again.
  template <class Test>
  void RemoveWhere(const Test& test);

  CPartsListTable& m_table;
  int32_t m_first;
  // By page index; as long as the highest page made so far.
  std::vector<std::unique_ptr<SPage>> m_pages;
};

// ---------------------------------------------------------------------------
class CPartsListTable {
public:
  // observer: the scene's message queue; context: the engine's sprite
  // services, handed to every component made here.
  CPartsListTable(IEventObserver* observer, SSpriteContext* context);
  CPartsListTable(const CPartsListTable&) = delete;
  CPartsListTable& operator=(const CPartsListTable&) = delete;
  virtual ~CPartsListTable();

  // Null for a number below 1; the block when it exists (creating path's
  // cache first).  Never makes a block.
  CPartsList* FindList(int32_t number) const;
  // Null for a number below 1; the block, made when missing; the cache
  // then holds it.
  CPartsList* GetOrCreateList(int32_t number);
  std::shared_ptr<CGUIComponent> GetOrCreateComponent(int32_t number);
  std::shared_ptr<CGUIComponent> FindComponent(int32_t number) const;
  // The same without a reference: valid while the registry holds the parts.
  CGUIComponent* FindComponentRaw(int32_t number) const;
  bool EnsureComponent(int32_t number);
  bool Exists(int32_t number) const { return FindComponent(number) != nullptr; }
  bool IsSystemLocked(int32_t number) const;
  // Every component, blocks in ascending order, slots ascending.  The
  // callback must not remove components.
  void ForEachComponent(const ComponentCallback& callback) const;
  void RemoveComponents(const std::vector<int32_t>& numbers);
  // Ordinary parts are removed while the layer parts still exist, then the
  // layer parts; no block stays.
  void Clear();

  // The alpha-clipper registry, the count of parts, then per parts in
  // number order a flag and, when the filter takes it, its number and
  // record (partsdata.cpp).
  bool Save(fileimage::CFileImageMaker& writer, const PartsSaveFilter& filter) const;
  // Clears the registry and makes every parts read.  False at the first
  // failure.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);

  // Null while layer parts are made and while a scene loads: new parts are
  // then attached to no layer.
  void SetControllerStack(IMakeGUIComponent* stack) { m_stack = stack; }
  IMakeGUIComponent* GetControllerStack() const { return m_stack; }
  // The stack that owns this registry, whether or not new parts are
  // attached to it just now.
  void SetOwnerStack(IMakeGUIComponent* stack) { m_ownerStack = stack; }
  IMakeGUIComponent* GetOwnerStack() const { return m_ownerStack; }

  IEventObserver* GetObserver() const { return m_observer; }
  SSpriteContext* GetSpriteContext() const { return m_context; }
  CAlphaClipperManager& AlphaClippers() { return m_alphaClippers; }
  const CAlphaClipperManager& AlphaClippers() const { return m_alphaClippers; }
  common::CIDManager& NumberAllocator() { return m_allocator; }
  size_t GetBlockCount() const { return m_blocks.size(); }
  // Components held by the blocks (what any walk can meet at most).
  int32_t GetComponentCount() const { return m_componentCount; }

private:
  friend class CPartsList;

  IEventObserver* m_observer;
  IMakeGUIComponent* m_stack = nullptr;
  IMakeGUIComponent* m_ownerStack = nullptr;
  SSpriteContext* m_context;
  CAlphaClipperManager m_alphaClippers;
  std::map<int32_t, std::unique_ptr<CPartsList>> m_blocks;  // by block index, ascending
  int32_t m_cacheIndex = 0;
  CPartsList* m_cache = nullptr;
  common::CIDManager m_allocator{kRegistryNumberFirst, kRegistryNumberCount};
  int32_t m_componentCount = 0;
};

// "無効なパーツ番号【 %d 】です\n" through the machine's error box for a
// number below 1; false then.
bool CheckPartsNumber(int32_t number);

// ---------------------------------------------------------------------------
// The tree link of one component (this parts, below): parent and children
// live by number in the model, parents are found through the registry.
class CPartsTreeLink {
public:
  CPartsTreeLink(CGUIComponent& owner, CPartsListTable* registry, CGUIModel& model)
      : m_owner(owner), m_registry(registry), m_model(model) {}
  CPartsTreeLink(const CPartsTreeLink&) = delete;
  CPartsTreeLink& operator=(const CPartsTreeLink&) = delete;
  virtual ~CPartsTreeLink() = default;

  // The parent through the registry; never made.
  std::shared_ptr<CGUIComponent> GetParent() const;
  // Makes this parts the child's parent; the caller appends the child when
  // it answers true.  Refuses an invalid number (with its message), a layer
  // parts (silently) and a cycle (with its message), changing nothing.
  bool AttachChild(int32_t child);
  // AttachChild, then the number is placed at the index of the child list
  // (below 0: 0; at or past the end: appended).
  bool InsertChild(int32_t index, int32_t child);
  void MoveChildToLayerRoot(int32_t child);
  void MoveChildrenToLayerRoot();
  // The children go to the layer root; this parts leaves its parent's list
  // (its own parent number stays: it is being removed).
  void Unlink();
  void ReattachToLayerRoot();
  // After a load: the child list is rebuilt from the parts that exist and
  // accept this parts as parent, then every child relinks its own.
  void RelinkChildren();

private:
  bool HasCycle(CGUIComponent& parent, CGUIComponent& child);

  CGUIComponent& m_owner;
  CPartsListTable* m_registry;
  CGUIModel& m_model;
};

}  // namespace partsengine
