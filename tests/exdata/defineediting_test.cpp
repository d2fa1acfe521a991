// Editing a definition set by path: making values and nodes, removing with
// pruning, moving, arrays, columns and cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exdata/definefactory.h"
#include "exdata/definetree.h"
#include "tests/exdata/setdump.h"

namespace {

using exfile::CDefineData;
using exfile::CDefineDataFactory;
using exfile::CDefineDataTree;
using extest::DumpSet;

// a.x = 1, a.g.y = 2, a.g.z = 3, n = 5.
void Fill(CDefineDataFactory& set) {
  // Fill builds the shared start: a tree "a" holding the leaf x and the branch g (with y and z),
  // plus the top-level value n. Every test that calls it compares against dumps of this shape.
  ASSERT_TRUE(set.SetIntValue("a.x", 1));
  ASSERT_TRUE(set.SetIntValue("a.g.y", 2));
  ASSERT_TRUE(set.SetIntValue("a.g.z", 3));
  ASSERT_TRUE(set.SetIntValue("n", 5));
}

// Each listed path is malformed or too deep. The malformed ones have an empty part, a stray or
// doubled dot, an empty quoted part, or a quoted first part followed by more. Every editing call
// must refuse each of them, and the dump must stay identical.
TEST(EXEditing, PathsThatNameNothingChangeNothing) {
  CDefineDataFactory set;
  Fill(set);
  const std::string before = DumpSet(set);
  // deep is a single name of kMaxEditDepth+1 characters with no dots, so it stays one part however
  // long it is.
  const std::string deep = "a" + std::string(CDefineDataFactory::kMaxEditDepth + 1, 'x');
  std::string tooDeep = "a";
  // tooDeep gets kMaxEditDepth+1 ".x" parts after "a", so kMaxEditDepth+2 parts in all. With a
  // limit of 3 it reads "a.x.x.x.x", five parts.
  for (int i = 0; i <= CDefineDataFactory::kMaxEditDepth; ++i)
    tooDeep += ".x";
  for (const std::string& path :
       {std::string(), std::string("."), std::string(".a"), std::string("a."), std::string("a..x"),
        std::string("a.g..y"), std::string("a.\"\".x"), std::string("\"\""), std::string("\"a.g\".y"), tooDeep}) {
    // The two getters must answer nullptr and every other call false.
    EXPECT_EQ(set.GetOrCreateValue(path), nullptr) << path;
    EXPECT_EQ(set.GetOrCreateTreePath(path), nullptr) << path;
    EXPECT_FALSE(set.SetIntValue(path, 9)) << path;
    EXPECT_FALSE(set.AppendArrayInt(path, 9)) << path;
    EXPECT_FALSE(set.AddIntColumn(path, "c", false)) << path;
    EXPECT_FALSE(set.RemovePath(path)) << path;
    EXPECT_FALSE(set.Move(path, "m")) << path;
    // Move is tried with the bad path as the target as well as the source.
    EXPECT_FALSE(set.Move("n", path)) << path;
    // Comparing with the earlier dump shows that a refused call leaves no half-made nodes behind.
    EXPECT_EQ(DumpSet(set), before) << path;
  }
  // One level less than the limit still works.
  std::string deepest = "d";
  for (int i = 0; i < CDefineDataFactory::kMaxEditDepth; ++i)
    deepest += ".x";
  // deepest has kMaxEditDepth+1 parts. With a limit of 3 it is "d.x.x.x", which is accepted while
  // the five-part tooDeep is refused.
  EXPECT_TRUE(set.SetIntValue(deepest, 1));
  EXPECT_TRUE(set.SetIntValue(deep, 1)) << "a long name is no deep path";
}

TEST(EXEditing, ValuesMakeTreesLeavesAndBranches) {
  CDefineDataFactory set;
  ASSERT_TRUE(set.SetIntValue("a.b", 1));
  EXPECT_EQ(DumpSet(set), "a tree\n  b int 1\n");
  // A deeper value turns the leaf into a branch and drops its value.
  ASSERT_TRUE(set.SetStringValue("a.b.c", "s"));
  EXPECT_EQ(DumpSet(set), "a tree\n  b\n    c string \"s\"\n");
  // A value at a branch drops its children.
  ASSERT_TRUE(set.SetFloatValue("a.b", 2.5f));
  EXPECT_EQ(DumpSet(set), "a tree\n  b float 2.5\n");
  // A value set by editing reports exfile::kNoLine from GetLine.
  EXPECT_EQ(set.GetOrCreateValue("a.b")->GetLine(), exfile::kNoLine);
  // A top-level value replaced by a tree path becomes a tree, and a tree made
  // a value again does not bring its old nodes back.
  ASSERT_TRUE(set.SetIntValue("a", 3));
  ASSERT_TRUE(set.SetIntValue("a.k", 4));
  EXPECT_EQ(DumpSet(set), "a tree\n  k int 4\n");
}

TEST(EXEditing, QuotedPartsNameWhatReadersFind) {
  CDefineDataFactory set;
  // The quoted part "x.y" is one child name with a dot in it, and the dump shows it unquoted.
  ASSERT_TRUE(set.SetIntValue("t.\"x.y\"", 1));
  // Setting the same path twice overwrites it, so the dump holds one x.y with 2.
  ASSERT_TRUE(set.SetIntValue("t.\"x.y\"", 2));
  ASSERT_TRUE(set.SetIntValue("\"q\"", 3));
  EXPECT_EQ(DumpSet(set), "q int 3\nt tree\n  x.y int 2\n");
  // Find takes the same quoted path syntax as the editing calls.
  ASSERT_NE(set.Find("t.\"x.y\""), nullptr);
  EXPECT_EQ(set.Find("t.\"x.y\"")->ReadInt(0), 2);
  // Removing t's only child also prunes t, leaving q alone.
  EXPECT_TRUE(set.RemovePath("t.\"x.y\""));
  EXPECT_EQ(DumpSet(set), "q int 3\n");
}

TEST(EXEditing, RemovingPrunesEmptiedBranches) {
  CDefineDataFactory set;
  Fill(set);
  EXPECT_TRUE(set.RemovePath("a.g.y"));
  EXPECT_EQ(DumpSet(set), "a tree\n  x int 1\n  g\n    z int 3\nn int 5\n");
  EXPECT_TRUE(set.RemovePath("a.g.z"));  // g empties and goes; x keeps a
  EXPECT_EQ(DumpSet(set), "a tree\n  x int 1\nn int 5\n");
  // a.g was pruned by the previous removal, so there is nothing left to remove.
  EXPECT_FALSE(set.RemovePath("a.g"));
  EXPECT_FALSE(set.RemovePath("missing"));
  // A path that runs through a value instead of a tree is refused.
  EXPECT_FALSE(set.RemovePath("n.x")) << "n is no tree";
  EXPECT_TRUE(set.RemovePath("a.x"));  // the only leaf takes the tree with it
  EXPECT_EQ(DumpSet(set), "n int 5\n");
  EXPECT_TRUE(set.RemovePath("n"));
  // Removing the last top-level value leaves the set with Size 0.
  EXPECT_EQ(set.Size(), 0u);
}

TEST(EXEditing, RemovingANodeOrARoot) {
  CDefineDataFactory set;
  Fill(set);
  // root is fetched before a.g is removed and is still used for the second removal.
  CDefineDataTree* root = set.FindNode("a");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(set.RemoveTreeNode(set.FindNode("a.g")));
  EXPECT_EQ(DumpSet(set), "a tree\n  x int 1\nn int 5\n");
  EXPECT_TRUE(set.RemoveTreeNode(root));
  EXPECT_EQ(DumpSet(set), "n int 5\n");
  // RemoveTreeNode refuses a node that is not part of this set, even one with a matching name, and
  // refuses nullptr.
  CDefineDataTree stranger("a");
  EXPECT_FALSE(set.RemoveTreeNode(&stranger));
  EXPECT_FALSE(set.RemoveTreeNode(nullptr));
}

TEST(EXEditing, Moves) {
  struct SCase {
    const char* source;
    const char* target;
    bool ok;
    const char* after;  // the dump afterwards
  } cases[] = {
      {"n", "m", true, "a tree\n  x int 1\n  g\n    y int 2\n    z int 3\nm int 5\n"},
      {"n", "a.g.w", true, "a tree\n  x int 1\n  g\n    y int 2\n    z int 3\n    w int 5\n"},
      {"a.x", "b", true, "a tree\n  g\n    y int 2\n    z int 3\nb int 1\nn int 5\n"},
      {"a.g", "h", true, "a tree\n  x int 1\nh tree\n  y int 2\n  z int 3\nn int 5\n"},
      {"a.g", "a.k.g2", true, "a tree\n  x int 1\n  k\n    g2\n      y int 2\n      z int 3\nn int 5\n"},
      {"a", "c.d", true, "c tree\n  d\n    x int 1\n    g\n      y int 2\n      z int 3\nn int 5\n"},
      {"a", "b", true, "b tree\n  x int 1\n  g\n    y int 2\n    z int 3\nn int 5\n"},
      // Onto something that exists, from nothing, and below itself: refused.
      {"n", "a.x", false, nullptr},
      {"a.x", "n", false, nullptr},
      {"a.g", "a", false, nullptr},
      {"missing", "m", false, nullptr},
      {"a.missing", "m", false, nullptr},
      {"n", "n.x", false, nullptr},
      {"a", "a.q", false, nullptr},
      {"a.g", "a.g.q", false, nullptr},
      {"a.x", "a.x", false, nullptr},
  };
  // Each case starts from a fresh Fill, so the cases cannot affect each other. A refused move has
  // no expected dump and must leave the dump as it was.
  for (const SCase& c : cases) {
    CDefineDataFactory set;
    Fill(set);
    const std::string before = DumpSet(set);
    // Moving a leaf from a tree keeps the tree as long as it has other children. A branch moved to
    // the top becomes a tree, and missing branches on the target path such as a.k are made.
    EXPECT_EQ(set.Move(c.source, c.target), c.ok) << c.source << " -> " << c.target;
    EXPECT_EQ(DumpSet(set), c.after ? c.after : before) << c.source << " -> " << c.target;
  }
}

TEST(EXEditing, MovingKeepsPartialFlagAndCompositeContent) {
  CDefineDataFactory set;
  ASSERT_TRUE(set.AppendArrayInt("list", 1));
  ASSERT_TRUE(set.AppendArrayString("list", "two"));
  // Find returns the array value itself, so SetPartial marks it before the move.
  set.Find("list")->SetPartial(true);
  ASSERT_TRUE(set.Move("list", "t.list"));
  EXPECT_EQ(DumpSet(set), "t tree\n  list array [int 1, string \"two\"]\n");
  // The partial flag travels with the moved value to its new path.
  EXPECT_TRUE(set.Find("t.list")->IsPartial());
}

TEST(EXEditing, ArraysAppendAndStartFreshAfterAnotherKind) {
  CDefineDataFactory set;
  ASSERT_TRUE(set.AppendArrayInt("a", 1));
  ASSERT_TRUE(set.AppendArrayFloat("a", 0.5f));
  ASSERT_TRUE(set.AppendArrayString("a", "s"));
  EXPECT_EQ(DumpSet(set), "a array [int 1, float 0.5, string \"s\"]\n");
  // Setting an int over the array replaces it.
  ASSERT_TRUE(set.SetIntValue("a", 7));
  // Appending to a value that is no array starts a fresh one-element array, dropping the 7.
  ASSERT_TRUE(set.AppendArrayInt("a", 2));
  EXPECT_EQ(DumpSet(set), "a array [int 2]\n");
  // Appending on a missing path makes its tree path first.
  ASSERT_TRUE(set.AppendArrayInt("t.b", 3));
  EXPECT_EQ(DumpSet(set), "a array [int 2]\nt tree\n  b array [int 3]\n");
}

TEST(EXEditing, ColumnsAndKeys) {
  CDefineDataFactory set;
  EXPECT_TRUE(set.AddIntColumn("t", "id", true));
  EXPECT_TRUE(set.AddStringColumn("t", "name", false));
  // A table takes one key column only, so a second key column is refused.
  EXPECT_FALSE(set.AddStringColumn("t", "other", true)) << "a second key column";
  // Redeclaring id as a key fails as well, because the key is already taken.
  EXPECT_FALSE(set.AddIntColumn("t", "id", true)) << "the table has its key already";
  EXPECT_TRUE(set.AddFloatColumn("t", "w"));
  EXPECT_EQ(DumpSet(set), "t table (key int id, string name, float w)\n");
  // Declaring a column again changes its type and key flag.
  EXPECT_TRUE(set.AddFloatColumn("t", "id"));
  EXPECT_TRUE(set.AddIntColumn("t", "name", true));
  EXPECT_EQ(DumpSet(set), "t table (float id, key int name, float w)\n");
}

TEST(EXEditing, CellsFillRowsAndReportTheirColumnsType) {
  CDefineDataFactory set;
  // With no table at "t" the append fails and makes nothing.
  EXPECT_FALSE(set.AppendTableInt("t", 1)) << "no table yet";
  EXPECT_EQ(set.Size(), 0u) << "appending makes nothing";
  ASSERT_TRUE(set.AddIntColumn("t", "id", false));
  ASSERT_TRUE(set.AddStringColumn("t", "name", false));
  EXPECT_TRUE(set.AppendTableInt("t", 1));
  // Cells fill columns left to right. Here 2 lands in the string column, so the call answers
  // false, yet the dump still shows the cell stored.
  EXPECT_FALSE(set.AppendTableInt("t", 2)) << "an int in the string column";
  // The first row is full, so 3 starts a second row.
  EXPECT_TRUE(set.AppendTableInt("t", 3));  // a new row
  EXPECT_TRUE(set.AppendTableString("t", "c"));
  // The second row is full, so 1.5 starts a third row, in the int column. The call answers false,
  // but the cell appears in the dump.
  EXPECT_FALSE(set.AppendTableFloat("t", 1.5f));
  EXPECT_EQ(DumpSet(set), "t table (int id, string name)\n  {int 1, int 2}\n  {int 3, string \"c\"}\n  {float 1.5}\n");
  ASSERT_TRUE(set.SetIntValue("n", 1));
  EXPECT_FALSE(set.AppendTableInt("n", 1)) << "no table";
  // Appending through a missing tree path fails and does not make the path.
  EXPECT_FALSE(set.AppendTableInt("x.y", 1));
  EXPECT_EQ(set.Find("x"), nullptr) << "a missing tree path is not made";
}

}  // namespace
