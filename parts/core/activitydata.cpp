/*
 * Keeps the record of one activity: which scene parts numbers it made under which document names,
 * plus closed, locked and released names, end keys and an extension EX reader number. ReadEX
 * parses an EX document and builds parts with CActivityBuilder in three ordered passes over the
 * tree: register every name and make its component, then let each component read its keys, then
 * relink radio buttons. MergeFile runs after Load has restored the name table from a save block:
 * it drops parts the file no longer names and builds only new names. DumpText writes the record
 * back as document text through CActivityDumper, and Save and Load write and read the binary
 * block.
 */
#include "parts/core/activitydata.h"

#include <algorithm>
#include <utility>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/definetree.h"
#include "exdata/exfile.h"
#include "exdata/exreaderwrappers.h"
#include "exdata/mainexfile.h"
#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/engine.h"

namespace partsengine {

// The reading passes, MergeFile and the dump all spell their keys through these functions, so a
// key that is written is the same key that is looked up.
const std::string& ActivityKeyPartsVersion() { return SJIS("パーツバージョン"); }
const std::string& ActivityKeyVersion() { return SJIS("バージョン"); }
const std::string& ActivityKeyEndKeys() { return SJIS("終了キー"); }
const std::string& ActivityKeyTree() { return SJIS("アクティビティ"); }
const std::string& ActivityKeyExtension() { return SJIS("拡張"); }
const std::string& ActivityKeyBackground() { return SJIS("背景画像"); }
const std::string& ActivityKeyShown() { return SJIS("エディタ上表示"); }
const std::string& ActivityKeyClosed() { return SJIS("閉じている"); }
const std::string& ActivityKeyLocked() { return SJIS("ロックしている"); }
const std::string& ActivityKeyChildList() { return SJIS("子パーツリスト"); }
const std::string& ActivityKeyChildren() { return SJIS("子パーツ"); }

std::string ActivityPathPart(const std::string& name) {
  // Quoted, so a "." inside the name does not split the path.  Inside the
  // quotes the lookup takes the characters as they are; a name with a double
  // quote cannot be quoted and is looked up bare.
  if (name.find('"') != std::string::npos)
    return name;
  // For example, the name a.b becomes "a.b" in quotes and is looked up as one entry, where bare it
  // would name an entry b under an entry a.
  return "\"" + name + "\"";
}

namespace {

// One entry of an activity tree: its name and its subtree.
struct SActivityEntry {
  std::string name;
  // Not owned: nothing here frees it, and it is only as valid as the tree it was taken from.
  IEXTreeReader* tree = nullptr;
};

// The node entries of a tree in the tree's order.  Trees of the EX data
// are walked child by child, so any name is reached exactly (a path cannot
// hold every character a parts name may have).
std::vector<SActivityEntry> ListActivityEntries(IEXTreeReader* tree) {
  std::vector<SActivityEntry> entries;
  // A define tree is walked directly. Children that carry a definition are not node entries and
  // are skipped, and names are compared exactly with no path parsing.
  if (auto* node = dynamic_cast<exfile::CDefineDataTree*>(tree)) {
    for (const std::unique_ptr<exfile::CDefineDataTree>& child : node->Children()) {
      if (!child->GetDefinition())
        entries.push_back({child->GetName(), child.get()});
    }
    return entries;
  }
  // A null tree also fails the cast above, so it ends here with an empty list.
  if (!tree)
    return entries;
  const common::CEXTreeReader reader(tree);
  const int count = tree->GetNodeCount();
  for (int i = 0; i < count; ++i) {
    std::string name = reader.GetNodeName(i);
    // When the lookup by quoted name yields no subtree, that name is left out of the list.
    if (IEXTreeReader* found = reader.GetNode(ActivityPathPart(name)))
      entries.push_back({std::move(name), found});
  }
  return entries;
}

// The first node entry of that exact name; null when none.
IEXTreeReader* FindActivityNode(IEXTreeReader* tree, const std::string& name) {
  // On duplicate names the first child in tree order wins, so later entries of the same name are
  // never returned.
  if (auto* node = dynamic_cast<exfile::CDefineDataTree*>(tree)) {
    for (const std::unique_ptr<exfile::CDefineDataTree>& child : node->Children()) {
      if (!child->GetDefinition() && child->GetName() == name)
        return child.get();
    }
    return nullptr;
  }
  // Any other reader is searched by path. A name containing a double quote goes in bare and may
  // split at its dots.
  return tree ? common::CEXTreeReader(tree).GetNode(ActivityPathPart(name)) : nullptr;
}

// The listed children of an entry that have a subtree, in list order.
std::vector<SActivityEntry> ListActivityChildren(IEXTreeReader* entry) {
  std::vector<SActivityEntry> children;
  const common::CEXTreeReader reader(entry);
  const common::CEXArrayReader list(reader.GetArray(ActivityKeyChildList()));
  // Without a children subtree the child list is ignored, even when it names entries.
  IEXTreeReader* subtrees = reader.GetNode(ActivityKeyChildren());
  if (!subtrees)
    return children;
  const int count = list.GetCount();
  // Order comes from the list, not from the subtree. A subtree entry that is not listed is never
  // visited. A name listed twice yields two entries for the same first subtree, and the builder's
  // second Make of it then fails at RegisterName.
  for (int i = 0; i < count; ++i) {
    std::string name = list.GetString(i, std::string());
    if (IEXTreeReader* node = FindActivityNode(subtrees, name))
      children.push_back({std::move(name), node});
  }
  return children;
}

bool IsActivityEntryHidden(IEXTreeReader* entry, bool includeHidden) {
  // A missing key counts as 1, so it is shown. Any other value, 0 or 2 alike, hides the entry
  // unless includeHidden is set.
  return !includeHidden && common::CEXTreeReader(entry).GetInt(ActivityKeyShown(), 1) != 1;
}

void ReadActivityEndKeys(const common::CEXTreeReader& document, std::set<int32_t>& keys) {
  // Keys are added to what the set already holds; duplicates collapse and the set keeps them
  // ascending. ReadEX adds on top, while MergeFile clears first.
  const common::CEXArrayReader array(document.GetArray(ActivityKeyEndKeys()));
  const int count = array.GetCount();
  for (int i = 0; i < count; ++i)
    keys.insert(array.GetInt(i, 0));
}

// Makes the parent take the child: the tree link first, then its model's
// child list, so the children keep the order they are attached in.
void AttachActivityChild(CGUIScene& scene, int32_t parentNumber, int32_t childNumber) {
  std::shared_ptr<CGUIComponent> parent = scene.Stack().FindComponent(parentNumber);
  // The model's list grows only when the tree link accepts the child. A missing parent or a
  // refused link changes neither list.
  if (parent && parent->TreeLink().AttachChild(childNumber))
    parent->Model().AddChildNumber(childNumber);
}

// Reads a string of the save block; names never reserve more than the bytes
// that are there.
bool ReadActivityName(fileimage::CFileImageAnalyser& reader, std::string& out) { return reader.ReadCString(out); }

}  // namespace

// ===========================================================================
// Life
// ===========================================================================

CActivityData::CActivityData(CActivityData&& other) noexcept { *this = std::move(other); }

CActivityData& CActivityData::operator=(CActivityData&& other) noexcept {
  // Without this guard a self-move would release its own EX number and then clear the containers
  // it had just moved from itself.
  if (this == &other)
    return *this;
  // The old registration is released before the other's number is taken; otherwise it would be
  // lost and never freed.
  ReleaseEXNumber();
  m_parts = std::move(other.m_parts);
  m_numbers = std::move(other.m_numbers);
  m_names = std::move(other.m_names);
  m_closed = std::move(other.m_closed);
  m_locked = std::move(other.m_locked);
  m_released = std::move(other.m_released);
  m_endKeys = std::move(other.m_endKeys);
  // The source is left at -1, so its destructor does not release the number that now belongs to
  // this object.
  m_exNumber = std::exchange(other.m_exNumber, -1);
  m_extension = std::move(other.m_extension);
  m_background = std::move(other.m_background);
  // The standard leaves moved-from containers valid but unspecified; clearing them makes the
  // documented empty state certain.
  other.m_parts.clear();
  other.m_numbers.clear();
  other.m_names.clear();
  other.m_closed.clear();
  other.m_locked.clear();
  other.m_released.clear();
  other.m_endKeys.clear();
  other.m_extension.clear();
  other.m_background.clear();
  return *this;
}

CActivityData::~CActivityData() { ReleaseEXNumber(); }

void CActivityData::ReleaseEXNumber() {
  // -1 marks no registered reader, so releasing twice is harmless.
  if (m_exNumber != -1)
    mainexfile::ReleaseEXReaderByID(m_exNumber);
  m_exNumber = -1;
}

void CActivityData::Clear() {
  // Only the record is emptied; parts already made stay in their scene.
  ReleaseEXNumber();
  m_parts.clear();
  m_numbers.clear();
  m_names.clear();
  m_closed.clear();
  m_locked.clear();
  m_released.clear();
  m_endKeys.clear();
  m_extension.clear();
  m_background.clear();
}

// ===========================================================================
// Names
// ===========================================================================

bool CActivityData::RegisterName(const std::string& name, int32_t number) {
  // Names are saved as NUL-ended strings: one holding a NUL byte (a text
  // document can carry one) would come back as another name.
  if (name.find('\0') != std::string::npos || m_numbers.count(name) || m_names.count(number))
    return false;
  // The vector keeps registration order and the two maps give lookup both ways. Every add and drop
  // touches all three, so they always hold the same pairs.
  m_parts.emplace_back(name, number);
  m_numbers.emplace(name, number);
  m_names.emplace(number, name);
  return true;
}

int32_t CActivityData::FindNumber(const std::string& name) const {
  const auto found = m_numbers.find(name);
  // Callers such as MergeFile's linking treat 0 as no parts.
  return found == m_numbers.end() ? 0 : found->second;
}

std::string CActivityData::FindName(int32_t number) const {
  const auto found = m_names.find(number);
  return found == m_names.end() ? std::string() : found->second;
}

bool CActivityData::GetEntry(int32_t index, std::string& name, int32_t& number) const {
  // An index equal to the count is out of range, so with three entries only 0 to 2 succeed.
  if (index < 0 || index >= GetCount())
    return false;
  name = m_parts[size_t(index)].first;
  number = m_parts[size_t(index)].second;
  return true;
}

void CActivityData::DropName(const std::string& name) {
  const auto found = m_numbers.find(name);
  if (found == m_numbers.end())
    return;
  m_names.erase(found->second);
  m_numbers.erase(found);
  // find_if always finds the name here, because every name in m_numbers was pushed to m_parts as
  // well. The erase keeps the remaining entries in their order.
  m_parts.erase(std::find_if(m_parts.begin(), m_parts.end(), [&](const auto& entry) { return entry.first == name; }));
}

void CActivityData::ReleaseNames() {
  // Released names are later skipped by MergeFile, so these parts are never rebuilt from the file.
  for (const auto& entry : m_parts)
    m_released.insert(entry.first);
  m_parts.clear();
  m_numbers.clear();
  m_names.clear();
}

void CActivityData::ReleaseName(const std::string& name) {
  // The name is marked released even when it was never registered.
  DropName(name);
  m_released.insert(name);
}

void CActivityData::SetExtension(const std::string& text) {
  ReleaseEXNumber();
  // The text is kept even when no reader can be made from it; the number then stays -1.
  m_extension = text;
  common::CInterfacePtr<IEXReader> reader =
      exfile::CreateTextEXReader(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (reader)
    m_exNumber = mainexfile::AddEXReader(reader.Get());
}

bool CActivityData::CollectChildNumbers(int32_t number, CGUIScene& scene, std::vector<int32_t>& out) const {
  out.clear();
  std::shared_ptr<CGUIComponent> parts = scene.Stack().FindComponent(number);
  if (!parts)
    return false;
  for (int32_t child : parts->Model().childNumbers) {
    // Children of the model that belong to no name of this record, such as parts of another
    // activity, are left out.
    if (m_names.count(child))
      out.push_back(child);
  }
  return true;
}

void CActivityData::UnloadParts(CGUIScene& scene, std::vector<int32_t>& tags) {
  for (const auto& [name, number] : m_parts) {
    // The tag is read before the parts may be removed, while the scene still holds that number.
    tags.push_back(scene.GetFirstScriptTag(number));
    if (!scene.Stack().CheckAccessLock(number))
      scene.Stack().Registry().RemoveComponents({number});
  }
  // Clear also forgets the released, closed and locked names and the end keys.
  Clear();
}

// ===========================================================================
// Building from a document
// ===========================================================================

namespace {

// The three passes over one activity tree.
class CActivityBuilder {
public:
  // closed and locked are the record's own sets in both callers, so Make marks them alongside the
  // names it registers.
  CActivityBuilder(CActivityData& data, CGUIScene& scene, std::set<std::string>& closed,
                   std::set<std::string>& locked, bool includeHidden, int32_t partsVersion, int32_t version)
      : m_data(data),
        m_scene(scene),
        m_closed(closed),
        m_locked(locked),
        m_includeHidden(includeHidden),
        m_partsVersion(partsVersion),
        m_version(version) {}

  // A new number, the name registered and the parts made; children too when
  // asked.  number is 0 for a skipped entry.
  bool Make(const SActivityEntry& entry, bool withChildren, int32_t depth, int32_t& number) {
    // Reset first, so a refusal or a hidden entry reports 0 to the caller.
    number = 0;
    // Top-level entries start at depth 0. A chain nested 257 levels deep reaches 257 and the whole
    // build fails.
    if (depth > kMaxActivityDepth)
      return false;
    // A hidden entry succeeds without a number, and its whole subtree is skipped with it.
    if (IsActivityEntryHidden(entry.tree, m_includeHidden))
      return true;
    CPartsListTable& registry = m_scene.Stack().Registry();
    const int32_t made = registry.NumberAllocator().Allocate();
    if (made < 0)
      return false;
    if (!m_data.RegisterName(entry.name, made)) {
      // The number goes back to the allocator when the name is refused, for instance a name met
      // twice in the document.
      registry.NumberAllocator().Free(made);
      return false;
    }
    if (!m_scene.Stack().GetOrCreateComponent(made))
      return false;
    number = made;
    const common::CEXTreeReader reader(entry.tree);
    // Only the value 1 marks the name; a missing key or any other value leaves it unmarked.
    if (reader.GetInt(ActivityKeyClosed(), 0) == 1)
      m_closed.insert(entry.name);
    if (reader.GetInt(ActivityKeyLocked(), 0) == 1)
      m_locked.insert(entry.name);
    if (!withChildren)
      return true;
    // Depth-first: each child is made with its own children and then attached, so the parent's
    // child order follows the list.
    for (const SActivityEntry& child : ListActivityChildren(entry.tree)) {
      int32_t childNumber = 0;
      if (!Make(child, true, depth + 1, childNumber))
        return false;
      // Hidden children report 0 and are not attached.
      if (childNumber != 0)
        AttachActivityChild(m_scene, made, childNumber);
    }
    return true;
  }

  // The component of the entry reads its keys; the name becomes its comment
  // when asked.
  bool Read(const SActivityEntry& entry, bool withChildren, bool nameComment, int32_t depth) {
    if (depth > kMaxActivityDepth)
      return false;
    if (IsActivityEntryHidden(entry.tree, m_includeHidden))
      return true;
    // Make must already have registered this name; the component is found through the number it
    // got.
    std::shared_ptr<CGUIComponent> parts = m_scene.Stack().FindComponent(m_data.FindNumber(entry.name));
    if (!parts)
      return false;
    // Names are resolved through the record. This is why Read runs as its own pass: by now every
    // name in the tree has a number, even names that come later in the walk.
    const PartsNumberOf numberOf = [this](const std::string& name) { return m_data.FindNumber(name); };
    if (!parts->ReadEX(m_partsVersion, m_version, common::CEXTreeReader(entry.tree), numberOf))
      return false;
    // ReadEX asks for the name as the comment, while MergeFile does not.
    if (nameComment)
      parts->SetComment(entry.name);
    if (!withChildren)
      return true;
    for (const SActivityEntry& child : ListActivityChildren(entry.tree)) {
      if (!Read(child, true, nameComment, depth + 1))
        return false;
    }
    return true;
  }

  bool Finish(const SActivityEntry& entry, bool withChildren, int32_t depth) {
    if (depth > kMaxActivityDepth)
      return false;
    if (IsActivityEntryHidden(entry.tree, m_includeHidden))
      return true;
    // A missing component is passed over here, unlike in Read. This pass runs only after every
    // Read, so linking sees every parts with its keys already read.
    if (std::shared_ptr<CGUIComponent> parts = m_scene.Stack().FindComponent(m_data.FindNumber(entry.name)))
      parts->RelinkRadioButtons();
    if (!withChildren)
      return true;
    for (const SActivityEntry& child : ListActivityChildren(entry.tree)) {
      if (!Finish(child, true, depth + 1))
        return false;
    }
    return true;
  }

private:
  CActivityData& m_data;
  CGUIScene& m_scene;
  std::set<std::string>& m_closed;
  std::set<std::string>& m_locked;
  bool m_includeHidden;
  int32_t m_partsVersion;
  int32_t m_version;
};

// Every entry of the tree with its path, listed or not: top-level entries
// at "アクティビティ.name", the children of a "子パーツ" subtree at the
// parent's path + ".子パーツ." + name.  Entries are kept in walk order.
struct SActivityPathEntry {
  std::string name;
  std::string path;
  std::string parentName;  // empty for a top-level entry
  IEXTreeReader* tree = nullptr;
};

// Preorder: each entry is followed by its children subtree, which includes entries their parent's
// list does not name and hidden ones. For A with child B, the order is A, then B with parentName
// A.
bool CollectActivityPaths(IEXTreeReader* tree, const std::string& path, const std::string& parentName,
                          int32_t depth, std::vector<SActivityPathEntry>& out) {
  if (depth > kMaxActivityDepth)
    return false;
  for (const SActivityEntry& entry : ListActivityEntries(tree)) {
    const std::string entryPath = path + "." + entry.name;
    out.push_back({entry.name, entryPath, parentName, entry.tree});
    IEXTreeReader* children = common::CEXTreeReader(entry.tree).GetNode(ActivityKeyChildren());
    if (children &&
        !CollectActivityPaths(children, entryPath + "." + ActivityKeyChildren(), entry.name, depth + 1, out))
      return false;
  }
  return true;
}

}  // namespace

bool CActivityData::ReadEX(const uint8_t* data, size_t size, CGUIScene* scene, bool includeHidden) {
  // A null scene fails before the record changes.
  if (!scene)
    return false;
  common::CInterfacePtr<IEXReader> reader = exfile::CreateEXReaderFromImage(data, size);
  if (!reader)
    return false;
  const common::CEXTreeReader document(reader.Get());
  // Missing versions read as 0 and are passed to every component's ReadEX.
  const int32_t partsVersion = document.GetInt(ActivityKeyPartsVersion(), 0);
  const int32_t version = document.GetInt(ActivityKeyVersion(), 0);
  ReadActivityEndKeys(document, m_endKeys);
  // A document without the activity tree still sets the extension and the background.
  if (IEXTreeReader* tree = document.GetNode(ActivityKeyTree())) {
    const std::vector<SActivityEntry> entries = ListActivityEntries(tree);
    CActivityBuilder builder(*this, *scene, m_closed, m_locked, includeHidden, partsVersion, version);
    // Pass one builds every number before any component reads, since reading resolves references
    // to other names. A failure part way leaves earlier parts and names in place.
    for (const SActivityEntry& entry : entries) {
      int32_t number = 0;
      if (!builder.Make(entry, true, 0, number))
        return false;
    }
    for (const SActivityEntry& entry : entries) {
      if (!builder.Read(entry, true, true, 0))
        return false;
    }
    for (const SActivityEntry& entry : entries) {
      if (!builder.Finish(entry, true, 0))
        return false;
    }
  }
  // SetExtension releases any earlier number before registering the new text.
  SetExtension(document.GetString(ActivityKeyExtension(), std::string()));
  m_background = document.GetString(ActivityKeyBackground(), std::string());
  return true;
}

bool CActivityData::MergeFile(const uint8_t* data, size_t size, CGUIScene* scene) {
  if (!scene)
    return false;
  common::CInterfacePtr<IEXReader> reader = exfile::CreateEXReaderFromImage(data, size);
  if (!reader)
    return false;
  ReleaseEXNumber();
  // The whole document's reader is registered, not an extension text reader as in SetExtension.
  m_exNumber = mainexfile::AddEXReader(reader.Get());
  const common::CEXTreeReader document(reader.Get());
  IEXTreeReader* tree = document.GetNode(ActivityKeyTree());
  if (!tree)
    return false;
  const int32_t partsVersion = document.GetInt(ActivityKeyPartsVersion(), 0);
  const int32_t version = document.GetInt(ActivityKeyVersion(), 0);
  // Cleared first, unlike ReadEX, so the file's end keys replace the saved ones.
  m_endKeys.clear();
  ReadActivityEndKeys(document, m_endKeys);

  std::vector<SActivityPathEntry> collected;
  if (!CollectActivityPaths(tree, ActivityKeyTree(), std::string(), 0, collected))
    return false;
  std::set<std::string> inFile;
  // Names are matched anywhere in the tree, so parts that moved to another parent keep their saved
  // state.
  for (const SActivityPathEntry& entry : collected)
    inFile.insert(entry.name);

  // Names the file dropped lose their parts; the others are known.
  std::vector<std::string> dropped;
  // Names are collected first, because DropName edits m_parts and would upset this loop.
  for (const auto& [name, number] : m_parts) {
    if (!inFile.count(name))
      dropped.push_back(name);
  }
  for (const std::string& name : dropped) {
    const int32_t number = FindNumber(name);
    // Parts under an access lock stay in the scene, but their name leaves the record either way.
    if (!scene->Stack().CheckAccessLock(number))
      scene->Stack().Registry().RemoveComponents({number});
    DropName(name);
  }
  // What is neither known nor released is new.  A name met twice in the
  // file is made once, at its first place.
  std::vector<const SActivityPathEntry*> added;
  std::set<std::string> seen;
  for (const SActivityPathEntry& entry : collected) {
    // For example, a saved record with A, released name C and a file listing A, B and C gives only
    // B as added.
    if (m_numbers.count(entry.name) || m_released.count(entry.name) || !seen.insert(entry.name).second)
      continue;
    added.push_back(&entry);
  }

  // Hidden entries are built too, since the collected list was not filtered; with includeHidden
  // false, Make would return 0 for them.
  CActivityBuilder builder(*this, *scene, m_closed, m_locked, true, partsVersion, version);
  for (const SActivityPathEntry* entry : added) {
    int32_t number = 0;
    // Without children: the collected list already holds each nested entry, and recursing would
    // make it twice.
    if (!builder.Make({entry->name, entry->tree}, false, 0, number))
      return false;
  }
  // Links go both ways. A new B under a known A is attached to A, and a new A attaches the known
  // names in its list. Unknown names find 0 and are skipped.
  for (const SActivityPathEntry* entry : added) {
    const int32_t number = FindNumber(entry->name);
    if (!entry->parentName.empty()) {
      if (const int32_t parent = FindNumber(entry->parentName))
        AttachActivityChild(*scene, parent, number);
    }
    const common::CEXArrayReader list(common::CEXTreeReader(entry->tree).GetArray(ActivityKeyChildList()));
    const int count = list.GetCount();
    for (int i = 0; i < count; ++i) {
      if (const int32_t child = FindNumber(list.GetString(i, std::string())))
        AttachActivityChild(*scene, number, child);
    }
  }
  for (const SActivityPathEntry* entry : added) {
    // Read is not asked to set the name as a comment, so merged parts keep the comment they read.
    if (!builder.Read({entry->name, entry->tree}, false, false, 0))
      return false;
  }
  for (const SActivityPathEntry* entry : added) {
    if (!builder.Finish({entry->name, entry->tree}, false, 0))
      return false;
  }
  return true;
}

// ===========================================================================
// The dump
// ===========================================================================

namespace {

class CActivityDumper {
public:
  CActivityDumper(const CActivityData& data, CGUIScene& scene, std::string& out)
      : m_data(data), m_scene(scene), m_out(out) {}

  // mark is the indent of the name line; the parts' keys go one unit further in. The same depth
  // limit as the builder stops the recursion.
  bool Entry(const std::string& mark, int32_t number, int32_t depth) {
    if (depth > kMaxActivityDepth)
      return false;
    std::shared_ptr<CGUIComponent> parts = m_scene.Stack().FindComponent(number);
    if (!parts)
      return false;
    const std::string name = m_data.FindName(number);
    const std::string inner = mark + kDumpNestUnit;
    m_out += "\r\n";
    m_out += mark + "\"" + EscapeDumpString(name) + "\"\r\n";
    // References to other parts are written by name; a number outside the record gives an empty
    // name.
    const PartsNameOf nameOf = [this](int32_t linked) { return m_data.FindName(linked); };
    if (!parts->DumpText(inner, m_out, nameOf))
      return false;
    // The closed and locked flags are always written, as 0 or 1.
    m_out += inner + ActivityKeyClosed() + " = " + std::to_string(m_data.ClosedNames().count(name) ? 1 : 0) + "\r\n";
    m_out += inner + ActivityKeyLocked() + " = " + std::to_string(m_data.LockedNames().count(name) ? 1 : 0) + "\r\n";
    std::vector<int32_t> children;
    // With no children in this activity, neither the list nor the children group is written.
    if (!m_data.CollectChildNumbers(number, m_scene, children) || children.empty())
      return true;
    m_out += inner + ActivityKeyChildList() + " = [";
    for (int32_t child : children)
      m_out += "\"" + EscapeDumpString(m_data.FindName(child)) + "\", ";
    m_out += "]\r\n";
    // The children are the members of the "子パーツ" group, one unit in.
    m_out += inner + ActivityKeyChildren() + "\r\n";
    for (int32_t child : children) {
      // Children nest two units past mark: one for the group key line and one for its members.
      if (!Entry(inner + kDumpNestUnit, child, depth + 1))
        return false;
    }
    return true;
  }

private:
  const CActivityData& m_data;
  CGUIScene& m_scene;
  std::string& m_out;
};

}  // namespace

bool CActivityData::DumpText(std::string& out, CGUIScene& scene) const {
  out.clear();
  // The format constants are written, not the versions the document was read with.
  out += ActivityKeyPartsVersion() + " = " + std::to_string(kPartsDataVersion) + "\r\n";
  out += ActivityKeyVersion() + " = " + std::to_string(kActivityDocumentVersion) + "\r\n";
  if (!m_endKeys.empty()) {
    // Written only when there are keys, in ascending set order, each followed by ", ".
    out += ActivityKeyEndKeys() + " = [";
    for (int32_t key : m_endKeys)
      out += std::to_string(key) + ", ";
    out += "]\r\n";
  }
  // The tree key has no value; each Entry starts its own line after it.
  out += ActivityKeyTree();
  CActivityDumper dumper(*this, scene, out);
  bool any = false;
  for (const auto& [name, number] : m_parts) {
    std::shared_ptr<CGUIComponent> parts = scene.Stack().FindComponent(number);
    if (!parts)
      return false;
    // Parts whose parent belongs to this activity are written inside that parent. A parent outside
    // the record counts as top level.
    if (m_names.count(parts->Model().parentNumber))
      continue;
    any = true;
    if (!dumper.Entry(kDumpNestUnit, number, 0))
      return false;
  }
  // Without parts the tree stays empty; "拡張" still begins a line.
  if (!any)
    out += "\r\n";
  out += ActivityKeyExtension() + " = \"" + EscapeDumpString(m_extension) + "\"\r\n";
  out += ActivityKeyBackground() + " = \"" + EscapeDumpString(m_background) + "\"\r\n";
  return true;
}

// ===========================================================================
// The save block
// ===========================================================================

void CActivityData::Save(fileimage::CFileImageMaker& writer) const {
  // Writing version 6 means Load reads the released names and skips the legacy block.
  writer.WriteInt32(kActivitySaveVersion);
  writer.WriteInt32(int32_t(m_parts.size()));
  for (const auto& [name, number] : m_parts) {
    writer.WriteCString(name);
    writer.WriteInt32(number);
  }
  // Released names come out in the set's sorted order, not in release order.
  writer.WriteInt32(int32_t(m_released.size()));
  for (const std::string& name : m_released)
    writer.WriteCString(name);
  writer.WriteInt32(int32_t(m_endKeys.size()));
  for (int32_t key : m_endKeys)
    writer.WriteInt32(key);
}

bool CActivityData::Load(fileimage::CFileImageAnalyser& reader) {
  int32_t version = 0;
  int32_t count = 0;
  if (!reader.ReadInt32(version) || !reader.ReadInt32(count))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    int32_t number = 0;
    // RegisterName refuses a repeated name or number, so a block holding one fails; the names
    // registered before it stay.
    if (!ReadActivityName(reader, name) || !reader.ReadInt32(number) || !RegisterName(name, number))
      return false;
  }
  // Blocks of version 2 or below have no released-name list.
  if (version > kActivityReleasedNamesAfter) {
    if (!reader.ReadInt32(count))
      return false;
    for (int32_t i = 0; i < count; ++i) {
      std::string name;
      if (!ReadActivityName(reader, name))
        return false;
      m_released.insert(std::move(name));
    }
  }
  // The legacy records are read only to step past them; their contents are discarded.
  if (version <= kActivityLegacyBlockUpTo) {
    int32_t records = 0;
    if (!reader.ReadInt32(records))
      return false;
    for (int32_t i = 0; i < records; ++i) {
      std::string text;
      int32_t names = 0;
      if (!ReadActivityName(reader, text) || !reader.ReadInt32(names))
        return false;
      for (int32_t k = 0; k < names; ++k) {
        if (!ReadActivityName(reader, text))
          return false;
      }
      int32_t tail = 0;
      if (!reader.ReadInt32(tail))
        return false;
    }
  }
  if (!reader.ReadInt32(count))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t key = 0;
    if (!reader.ReadInt32(key))
      return false;
    // End keys are added to any already held.
    m_endKeys.insert(key);
  }
  return true;
}

}  // namespace partsengine
