/*
 * Checks the common wrappers over EX reader interfaces and the EXRead helpers that take a
 * CInterfacePtr<IEXReader>, all against in-memory fakes. CFakeTree maps whole path strings to text
 * values, sub-trees and arrays, and parses numbers only when they are read. CFakeArray does the
 * same by index. CFakeReader forwards every read to a CFakeTree it holds and sets a caller's flag
 * when it is destroyed, so a test can see when its last reference went. Fixture wires one tree to
 * a sub-tree and an array by raw pointer, so anything read through it must not outlive the
 * Fixture.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "exdata/exreaderwrappers.h"

namespace {

// A small tree with a few values, one sub-tree and one array; it answers
// missing entries with the caller's default, as EX readers do.
class CFakeArray : public IEXArrayReader {
public:
  // Items stay as text, and GetInt and GetFloat parse them on each call, so reading "six" from the
  // Fixture as a number would make std::stoi throw; the tests read it only as a string.
  explicit CFakeArray(std::vector<std::string> items) : m_items(std::move(items)) {}
  // The kind of an element is not tracked: any index in range answers 1 and any other answers 0.
  int GetType(int index) override { return Exists(index) ? 1 : 0; }
  // Valid indices run from 0 to count-1; with three items, -1 and 3 both answer false.
  bool Exists(int index) override { return index >= 0 && index < GetCount(); }
  int GetCount() override { return static_cast<int>(m_items.size()); }
  // Only an index out of range gives the default: GetInt(3, -1) on three items gives -1, but
  // GetInt(1, -1) would parse "six".
  int GetInt(int index, int defaultValue) override {
    return Exists(index) ? std::stoi(m_items[static_cast<size_t>(index)]) : defaultValue;
  }
  float GetFloat(int index, float defaultValue) override {
    return Exists(index) ? std::stof(m_items[static_cast<size_t>(index)]) : defaultValue;
  }
  // A null out receives nothing, whatever the index.
  void GetString(IString* out, int index, const char* defaultText) override {
    if (out)
      out->Set(Exists(index) ? m_items[static_cast<size_t>(index)].c_str() : defaultText);
  }

private:
  std::vector<std::string> m_items;
};

// The maps are public so a test can fill them directly. Paths are matched as whole strings against
// the keys, so "Sub.Inner" is not split into a node and a value.
class CFakeTree : public IEXTreeReader {
public:
  // Text of each value, parsed on every numeric read.
  std::map<std::string, std::string> values;
  // Non-owning: the sub-trees must outlive this tree and every copy of it.
  std::map<std::string, CFakeTree*> nodes;
  // Non-owning, like nodes.
  std::map<std::string, IEXArrayReader*> arrays;

  int GetType(const char* path) override { return Exists(path) ? 1 : 0; }
  // True when the path names a value, a node or an array.
  bool Exists(const char* path) override { return values.count(path) || nodes.count(path) || arrays.count(path); }
  // Only values are searched, so a path naming a node or an array gives the default.
  int GetInt(const char* path, int defaultValue) override {
    auto it = values.find(path);
    return it == values.end() ? defaultValue : std::stoi(it->second);
  }
  float GetFloat(const char* path, float defaultValue) override {
    auto it = values.find(path);
    return it == values.end() ? defaultValue : std::stof(it->second);
  }
  void GetString(IString* out, const char* path, const char* defaultText) override {
    auto it = values.find(path);
    if (out)
      out->Set(it == values.end() ? defaultText : it->second.c_str());
  }
  int GetNodeCount() override { return static_cast<int>(nodes.size()); }
  int GetValueCount() override { return static_cast<int>(values.size()); }
  // Names come in std::map key order, which is sorted; in the Fixture's tree index 0 is "Ratio",
  // ahead of "Title" and "Width".
  bool GetValueName(IString* out, int index) override { return NameAt(values, out, index); }
  bool GetNodeName(IString* out, int index) override { return NameAt(nodes, out, index); }
  IEXTreeReader* GetNode(const char* path) override {
    auto it = nodes.find(path);
    return it == nodes.end() ? nullptr : it->second;
  }
  // No tables: every path answers nullptr.
  IEXTableReader* GetTable(const char*) override { return nullptr; }
  IEXArrayReader* GetArray(const char* path) override {
    auto it = arrays.find(path);
    return it == arrays.end() ? nullptr : it->second;
  }

private:
  // Steps index entries from begin(), so each lookup costs linear time. A null out, a negative
  // index or one past the end returns false without touching out.
  template <class Map>
  static bool NameAt(const Map& map, IString* out, int index) {
    if (!out || index < 0 || index >= static_cast<int>(map.size()))
      return false;
    auto it = map.begin();
    std::advance(it, index);
    out->Set(it->first.c_str());
    return true;
  }
};

// Reference counting comes from SuicideRefCounter; the destructor writes through m_destroyed, so
// the flag must outlive the reader.
class CFakeReader : public common::SuicideRefCounter<IEXReader> {
public:
  explicit CFakeReader(bool* destroyed) : m_destroyed(destroyed) {}
  ~CFakeReader() override { *m_destroyed = true; }

  // Every read below is forwarded to this tree; a copy of another CFakeTree keeps that tree's
  // pointers to its sub-trees and arrays.
  CFakeTree tree;

  bool Reload() override { return true; }
  // Listing names into a VM array is not supported: both answer false.
  bool ListNodeNames(qeb43vm::IVMArray*, const char*) override { return false; }
  bool ListValueNames(qeb43vm::IVMArray*, const char*) override { return false; }
  int GetType(const char* p) override { return tree.GetType(p); }
  bool Exists(const char* p) override { return tree.Exists(p); }
  int GetInt(const char* p, int d) override { return tree.GetInt(p, d); }
  float GetFloat(const char* p, float d) override { return tree.GetFloat(p, d); }
  void GetString(IString* o, const char* p, const char* d) override { tree.GetString(o, p, d); }
  int GetNodeCount() override { return tree.GetNodeCount(); }
  int GetValueCount() override { return tree.GetValueCount(); }
  bool GetValueName(IString* o, int i) override { return tree.GetValueName(o, i); }
  bool GetNodeName(IString* o, int i) override { return tree.GetNodeName(o, i); }
  IEXTreeReader* GetNode(const char* p) override { return tree.GetNode(p); }
  IEXTableReader* GetTable(const char* p) override { return tree.GetTable(p); }
  IEXArrayReader* GetArray(const char* p) override { return tree.GetArray(p); }

private:
  bool* m_destroyed;
};

// The tree's maps point at sub and array of this same object, so a copy of a Fixture would point
// at the original's members.
struct Fixture {
  CFakeTree sub;
  // "six" is not a number and is there to be read as text.
  CFakeArray array{{"5", "six", "7"}};
  CFakeTree tree;

  Fixture() {
    sub.values["Inner"] = "3";
    tree.values["Width"] = "640";
    tree.values["Ratio"] = "0.25";
    tree.values["Title"] = "Game";
    tree.nodes["Sub"] = &sub;
    tree.arrays["List"] = &array;
  }
};

// The wrapper must return what the fake answers, including the caller's default for a missing path
// and empty text for a name index out of range.
TEST(EXReaderWrappers, TreeReaderForwardsToItsReader) {
  Fixture f;
  const common::CEXTreeReader reader(&f.tree);
  EXPECT_EQ(reader.GetInt("Width", 7), 640);
  EXPECT_EQ(reader.GetInt("Missing", 7), 7);
  EXPECT_FLOAT_EQ(reader.GetFloat("Ratio", 1), 0.25f);
  EXPECT_EQ(reader.GetString("Title", "x"), "Game");
  EXPECT_EQ(reader.GetString("Missing", "fallback"), "fallback");
  // "Ratio" sorts before "Title" and "Width", so it is entry 0.
  EXPECT_EQ(reader.GetValueName(0), "Ratio");
  EXPECT_EQ(reader.GetValueName(3), "");  // no such entry
  EXPECT_EQ(reader.GetValueName(-1), "");
  EXPECT_EQ(reader.GetNodeName(0), "Sub");
  EXPECT_EQ(reader.GetNodeName(1), "");
  IEXTreeReader* node = reader.GetNode("Sub");
  ASSERT_EQ(node, &f.sub);
  // A wrapper built over the returned node reads the sub-tree, whose "Inner" is 3.
  EXPECT_EQ(common::CEXTreeReader(node).GetInt("Inner", 0), 3);
  EXPECT_EQ(reader.GetNode("Missing"), nullptr);
}

// With no reader each wrapper gives the caller's default, empty names and null nodes, and a count
// of 0, so a loop over the array never runs.
TEST(EXReaderWrappers, WrappersWithoutAReaderAnswerTheDefaults) {
  const common::CEXTreeReader tree(nullptr);
  EXPECT_EQ(tree.GetInt("Width", 7), 7);
  EXPECT_FLOAT_EQ(tree.GetFloat("Ratio", 1.5f), 1.5f);
  EXPECT_EQ(tree.GetString("Title", "abc"), "abc");
  EXPECT_EQ(tree.GetValueName(0), "");
  EXPECT_EQ(tree.GetNodeName(0), "");
  EXPECT_EQ(tree.GetNode("Sub"), nullptr);

  const common::CEXArrayReader array(nullptr);
  int visited = 0;
  for (int i = 0; i < array.GetCount(); ++i)
    ++visited;
  EXPECT_EQ(visited, 0);
  EXPECT_EQ(array.GetInt(0, -4), -4);
  EXPECT_EQ(array.GetString(0, "d"), "d");

  const common::CEXTableReader table(nullptr);
  EXPECT_EQ(table.Get(), nullptr);
}

TEST(EXReaderWrappers, ArrayReaderForwardsToItsReader) {
  Fixture f;
  const common::CEXArrayReader array(&f.array);
  EXPECT_EQ(array.GetCount(), 3);
  EXPECT_EQ(array.GetInt(2, 0), 7);
  EXPECT_EQ(array.GetInt(3, -1), -1);
  EXPECT_EQ(array.GetString(1, "d"), "six");
  EXPECT_EQ(array.GetString(9, "d"), "d");
}

// With AdoptRef the pointer takes over the reference raw was made with, so leaving the block is
// what destroys the reader; destroyed being true afterwards shows that none of the EXRead calls
// left a reference behind.
TEST(EXReaderWrappers, ReadsThroughTheMainReaderPointer) {
  bool destroyed = false;
  Fixture f;
  auto* raw = new CFakeReader(&destroyed);
  // A copy of the Fixture's maps: node and array reads still return &f.sub and &f.array.
  raw->tree = f.tree;
  {
    const common::CInterfacePtr<IEXReader> main(raw, common::AdoptRef);
    EXPECT_EQ(common::EXReadInt(main, "Width"), 640);
    EXPECT_EQ(common::EXReadInt(main, "Missing"), 0);  // the reader's default is 0
    EXPECT_EQ(common::EXReadString(main, "Title", "abc"), "Game");
    EXPECT_EQ(common::EXReadString(main, "Missing", "abc"), "abc");
    EXPECT_EQ(common::EXReadNode(main, "Sub"), &f.sub);
    EXPECT_EQ(common::EXReadNode(main, "Missing"), nullptr);
    EXPECT_EQ(common::EXReadArray(main, "List"), &f.array);
    EXPECT_EQ(common::EXReadArray(main, "Missing"), nullptr);
  }
  EXPECT_TRUE(destroyed);  // the reads took no reference of their own
}

// An empty pointer gives 0, null and empty text; EXReadString does not fall back to its default
// here.
TEST(EXReaderWrappers, EmptyMainReaderPointerGivesEmptyTextNotTheDefault) {
  const common::CInterfacePtr<IEXReader> empty;
  EXPECT_EQ(common::EXReadInt(empty, "Width"), 0);
  EXPECT_EQ(common::EXReadString(empty, "Title", "abc"), "");
  EXPECT_EQ(common::EXReadNode(empty, "Sub"), nullptr);
  EXPECT_EQ(common::EXReadArray(empty, "List"), nullptr);
  // The tree wrapper without a reader, by contrast, gives the default text.
  EXPECT_EQ(common::CEXTreeReader(nullptr).GetString("Title", "abc"), "abc");
}

}  // namespace
