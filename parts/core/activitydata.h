// Activities: named layouts of parts made in the development tools and kept
// in ".pact" documents (EX data, text or compiled).
//
// Document keys (top level):
//   "パーツバージョン" int   parts format version handed to every parts' reading
//   "バージョン"       int   activity format version (from 4 on the parts type
//                            is written by name)
//   "終了キー"         array the activity's end keys
//   "アクティビティ"   tree  one subtree per top-level parts, named by the parts
//   "拡張"             text  EX source text carried by the activity
//   "背景画像"         text  background image name
// A parts entry holds the keys its component reads itself, plus
// "エディタ上表示" (not 1: skipped unless hidden parts are asked for),
// "閉じている", "ロックしている", "子パーツリスト" (child names in order) and
// "子パーツ" (one subtree per child).  A child is reached only through its
// parent's list.
//
// CActivityData is the record of one loaded activity: which parts numbers it
// made under which names, the tools' folded and locked names, the names it
// no longer manages, its end keys, and the EX reader number of its
// extension.  Its save block (little-endian, CString = bytes + one 0 byte):
//   i32 version (6), i32 count, count x {CString name, i32 number},
//   [version > 2] i32 count, count x CString released name,
//   [version <= 5] legacy block: i32 n, n x {CString, i32 m, m x CString, i32},
//   i32 count, count x i32 end key (ascending).
// Counts read as 0 or negative are empty lists; no count reserves memory.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
}  // namespace fileimage

namespace partsengine {

class CGUIScene;

inline constexpr int32_t kActivitySaveVersion = 6;
// Block versions above this carry the released names.
inline constexpr int32_t kActivityReleasedNamesAfter = 2;
// Block versions up to this carry the legacy block.
inline constexpr int32_t kActivityLegacyBlockUpTo = 5;
// The document's "バージョン" and "パーツバージョン" as the dump writes them.
inline constexpr int32_t kActivityDocumentVersion = 6;
// Children nested deeper than this are refused (the build fails).
inline constexpr int32_t kMaxActivityDepth = 256;

// The document's keys (Shift-JIS), shared by the reader, the dump and the
// test writers.
const std::string& ActivityKeyPartsVersion();  // "パーツバージョン"
const std::string& ActivityKeyVersion();       // "バージョン"
const std::string& ActivityKeyEndKeys();       // "終了キー"
const std::string& ActivityKeyTree();          // "アクティビティ"
const std::string& ActivityKeyExtension();     // "拡張"
const std::string& ActivityKeyBackground();    // "背景画像"
const std::string& ActivityKeyShown();         // "エディタ上表示"
const std::string& ActivityKeyClosed();        // "閉じている"
const std::string& ActivityKeyLocked();        // "ロックしている"
const std::string& ActivityKeyChildList();     // "子パーツリスト"
const std::string& ActivityKeyChildren();      // "子パーツ"

// A key path part naming one tree entry exactly, whatever its characters.
std::string ActivityPathPart(const std::string& name);

class CActivityData {
public:
  CActivityData() = default;
  CActivityData(const CActivityData&) = delete;
  CActivityData& operator=(const CActivityData&) = delete;
  // The source is left empty with EX number -1.
  CActivityData(CActivityData&& other) noexcept;
  CActivityData& operator=(CActivityData&& other) noexcept;
  // Releases the EX number; the parts stay in their scene.
  virtual ~CActivityData();

  // Releases the EX number and empties every field.
  void Clear();

  // Builds the record and the scene's parts from a document in three passes
  // (make, read, finish).  False without a scene, for bytes no EX reader
  // takes, and at the first parts that cannot be registered, made or read;
  // what was built before stays.
  bool ReadEX(const uint8_t* data, size_t size, CGUIScene* scene, bool includeHidden);
  // The document text of the record over the scene's parts (CR LF line
  // ends).  False when a number of the record has no parts in the scene or a
  // parts' dump fails.
  bool DumpText(std::string& out, CGUIScene& scene) const;

  void Save(fileimage::CFileImageMaker& writer) const;
  // Replaces nothing: names are registered into this record.  False at the
  // first short read or refused registration.
  bool Load(fileimage::CFileImageAnalyser& reader);
  // After Load: the activity's file read again.  Its reader becomes the EX
  // number; names the file dropped lose their parts, names it added are
  // made, linked and read; known parts keep the state the save restored.
  // False without a scene, for bytes no EX reader takes, for a document
  // without "アクティビティ" and when a new parts cannot be made or read.
  bool MergeFile(const uint8_t* data, size_t size, CGUIScene* scene);

  // False, changing nothing, when the name or the number is known.
  bool RegisterName(const std::string& name, int32_t number);
  // 0 when unknown.
  int32_t FindNumber(const std::string& name) const;
  // Empty when unknown.
  std::string FindName(int32_t number) const;
  int32_t GetCount() const { return int32_t(m_parts.size()); }
  // The index-th entry in the order the names were registered; false
  // outside 0..count-1.
  bool GetEntry(int32_t index, std::string& name, int32_t& number) const;

  // Releases the current EX number, keeps the text and registers a text EX
  // reader made from it (when one can be made) under a new number.
  void SetExtension(const std::string& text);
  const std::string& GetExtension() const { return m_extension; }
  void SetBackgroundImage(const std::string& name) { m_background = name; }
  const std::string& GetBackgroundImage() const { return m_background; }
  int32_t GetEXNumber() const { return m_exNumber; }

  // Every name becomes a released name; the parts stay.
  void ReleaseNames();
  // The name leaves the children (when it is one) and becomes a released
  // name; the parts stays.
  void ReleaseName(const std::string& name);
  // The tools' folded and locked marks of a name (no test that it is a
  // child).
  void AddClosedName(const std::string& name) { m_closed.insert(name); }
  void AddLockedName(const std::string& name) { m_locked.insert(name); }
  // False when the scene has no such parts; else the numbers of its model's
  // child list that belong to this activity, in order.
  bool CollectChildNumbers(int32_t number, CGUIScene& scene, std::vector<int32_t>& out) const;
  // Each entry's first script tag (-1 without parts) is appended to tags and
  // its parts removed unless the scene's stack reports it system-locked;
  // then the record is emptied.
  void UnloadParts(CGUIScene& scene, std::vector<int32_t>& tags);

  void AddEndKey(int32_t key) { m_endKeys.insert(key); }
  void RemoveEndKey(int32_t key) { m_endKeys.erase(key); }
  bool HasEndKey(int32_t key) const { return m_endKeys.count(key) != 0; }
  const std::set<int32_t>& EndKeys() const { return m_endKeys; }
  const std::set<std::string>& ClosedNames() const { return m_closed; }
  const std::set<std::string>& LockedNames() const { return m_locked; }
  const std::set<std::string>& ReleasedNames() const { return m_released; }
  // (name, number) in the order the names were registered.
  const std::vector<std::pair<std::string, int32_t>>& Parts() const { return m_parts; }
  bool HasName(const std::string& name) const { return m_numbers.count(name) != 0; }

private:
  void ReleaseEXNumber();
  void DropName(const std::string& name);

  // Registration order (the order the document or the save listed them)
  // is the order of the listing, the dump, the save block and every walk.
  std::vector<std::pair<std::string, int32_t>> m_parts;
  std::unordered_map<std::string, int32_t> m_numbers;
  std::unordered_map<int32_t, std::string> m_names;
  std::set<std::string> m_closed;
  std::set<std::string> m_locked;
  std::set<std::string> m_released;
  std::set<int32_t> m_endKeys;
  int32_t m_exNumber = -1;
  std::string m_extension;
  std::string m_background;
};

}  // namespace partsengine
