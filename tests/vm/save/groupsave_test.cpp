// Group saves through a loaded program: every value kind round trips, files
// of other program builds load by name and type, damaged files change
// nothing, and the log rides along.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "base/debugoutput.h"
#include "base/sjis.h"
#include "tests/vm/save/savefixture.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/structpage.h"
#include "vm/program/ainfile.h"
#include "vm/save/globalloader.h"
#include "vm/save/machinesaves.h"
#include "vm/save/savefileaccess.h"

namespace {

using savewriter::Bytes;
using VM = common::CInterfacePtr<qeb43vm::CJaffaVM>;

// Game holds ten named globals, from gi through opts, including the delegate gd and the option
// opt. Other holds only `other`, and `loose` has no group. Outer ends in an option member so
// option handling inside structs is covered.
const char* const kProgram =
    "group Game\ngroup Other\n"
    "struct Inner\n  member int a\n  member string s\nend\n"
    "struct Outer\n  member int n\n  member Inner in\n  member array<int> xs\n  member float f\n  member int? "
    "maybe\nend\n"
    "delegate Action void\nend\n"
    "global int gi group Game\n"
    "global float gf group Game\n"
    "global bool gb group Game\n"
    "global string gs group Game\n"
    "global string ge group Game\n"
    "global Outer go group Game\n"
    "global array<array<int>> grid group Game\n"
    "global Action gd group Game\n"
    "global int? opt group Game\n"
    "global array<int?> opts group Game\n"
    "global int other group Other\n"
    "global int loose\n";

// Appends a Main that jumps to its own label, so the program has a main function. The tests run
// single functions through RunMethod instead.
VM MakeVM(fakevmhost::CFakeVMHost& host, const std::string& declarations) {
  std::string error;
  bool ok = false;
  VM vm =
      fakevmhost::MakeMachine(host, declarations + "func Main void\nDone:\n  Jump Done\nend\nmain Main\n", error, &ok);
  EXPECT_TRUE(vm && ok) << error;
  return vm;
}

// Reads and writes a loaded program's globals by name.
class CGlobals {
public:
  // Holds references to the machine and its page table, so it must not outlive the machine.
  explicit CGlobals(qeb43vm::CJaffaVM& vm) : m_vm(vm), m_pages(vm.Pages()) {}

  // Finds the global by declaration index and reads its word from the global page. For strings,
  // structs and arrays that word is a page number, which Text, Member and Array take. An unknown
  // name records a failure and returns -1.
  int32_t Slot(const std::string& name) {
    const auto& globals = m_vm.Image().GetGlobals();
    for (size_t i = 0; i < globals.size(); ++i)
      if (globals[i].name == name) {
        int32_t v = 0;
        EXPECT_TRUE(m_pages.GetPageSlot(m_pages.GetGlobalPageNumber(), int32_t(i), v));
        return v;
      }
    ADD_FAILURE() << "no global " << name;
    return -1;
  }
  // Sets every global of that name; an unknown name sets nothing and records no failure.
  void Set(const std::string& name, int32_t value) {
    const auto& globals = m_vm.Image().GetGlobals();
    for (size_t i = 0; i < globals.size(); ++i)
      if (globals[i].name == name) {
        ASSERT_TRUE(m_pages.SetPageSlot(m_pages.GetGlobalPageNumber(), int32_t(i), value));
      }
  }
  // Slots hold int32 words, so floats are stored and compared as their bit patterns.
  static int32_t Bits(float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    return v;
  }
  // A missing page reads as "<no page>" rather than failing, so a Dump can still be compared.
  std::string Text(int32_t page) {
    qeb43vm::CStringPage* s = m_pages.GetStringPage(page);
    return s ? std::string(s->Text()) : "<no page>";
  }
  void SetText(int32_t page, const std::string& text) { ASSERT_TRUE(m_pages.GetStringPage(page)->AssignText(text)); }
  // Returns -1 together with a failure when the slot cannot be read.
  int32_t Member(int32_t page, int32_t index) {
    int32_t v = -1;
    EXPECT_TRUE(m_pages.GetPageSlot(page, index, v));
    return v;
  }
  void SetMember(int32_t page, int32_t index, int32_t v) { ASSERT_TRUE(m_pages.SetPageSlot(page, index, v)); }
  qeb43vm::CArrayPage* Array(int32_t page) { return m_pages.GetArrayPage(page); }

  // The grid as rows of ints (rank 2).
  std::vector<std::vector<int32_t>> Grid(int32_t page) {
    std::vector<std::vector<int32_t>> rows;
    qeb43vm::CArrayPage* outer = Array(page);
    for (int32_t i = 0; outer && i < outer->Numof(); ++i) {
      // Word 0 of each outer element is the page number of an inner array. A missing inner page
      // gives an empty row.
      qeb43vm::CArrayPage* row = Array(outer->ElementWords(i)[0]);
      rows.emplace_back();
      for (int32_t j = 0; row && j < row->Numof(); ++j)
        rows.back().push_back(row->ElementWords(j)[0]);
    }
    return rows;
  }
  // Inner pages are taken from the outer elements right after Alloc. Values are base + 10·row +
  // column, so base 1000 gives 1023 at row 2, column 3.
  void MakeGrid(int32_t page, int32_t rows, int32_t columns, int32_t base) {
    ASSERT_TRUE(Array(page)->Alloc(rows));
    for (int32_t i = 0; i < rows; ++i) {
      qeb43vm::CArrayPage* row = Array(Array(page)->ElementWords(i)[0]);
      ASSERT_TRUE(row->Alloc(columns));
      for (int32_t j = 0; j < columns; ++j)
        row->ElementWords(j)[0] = base + i * 10 + j;
    }
  }

  // Every value of the fixture program, as text, to compare whole states.
  std::string Dump() {
    // Floats appear as bit patterns and opts only by its length. gd and opt are not dumped.
    std::string out;
    out += "gi=" + std::to_string(Slot("gi")) + " gf=" + std::to_string(Slot("gf")) +
           " gb=" + std::to_string(Slot("gb")) + " gs=" + Text(Slot("gs")) + " ge=" + Text(Slot("ge"));
    const int32_t go = Slot("go");
    // Inner is member 1 of Outer, and that member word is the page number of the inner struct.
    const int32_t inner = Member(go, 1);
    out += " go.n=" + std::to_string(Member(go, 0)) + " go.in.a=" + std::to_string(Member(inner, 0)) +
           " go.in.s=" + Text(Member(inner, 1)) + " go.f=" + std::to_string(Member(go, 3)) + " go.xs=";
    qeb43vm::CArrayPage* xs = Array(Member(go, 2));
    for (int32_t i = 0; xs && i < xs->Numof(); ++i)
      out += std::to_string(xs->ElementWords(i)[0]) + ",";
    out += " grid=";
    for (const auto& row : Grid(Slot("grid"))) {
      for (int32_t v : row)
        out += std::to_string(v) + ",";
      out += ";";
    }
    out += " opts=" + std::to_string(Array(Slot("opts"))->Numof());
    out += " other=" + std::to_string(Slot("other")) + " loose=" + std::to_string(Slot("loose"));
    return out;
  }

  // Fills every value; `k` makes each fill distinct.
  void Fill(int32_t k) {
    // With k = 1: gi 101, gf the bits of 2.5, gb 1, go.n 8, inner a -6, go.f -4.5, xs of length 3
    // (2000, 2001, 2002), a 3×4 grid from 1000, other 56, loose 67 and opts of length 4.
    Set("gi", 100 + k);
    Set("gf", Bits(1.5f + float(k)));
    Set("gb", k & 1);
    SetText(Slot("gs"), SJIS("日本語のテキスト") + std::to_string(k));
    // k = 0 leaves ge empty, which FileLayout relies on to show that an empty string is not
    // stored.
    SetText(Slot("ge"), k ? "not empty" : "");
    const int32_t go = Slot("go");
    SetMember(go, 0, 7 + k);
    const int32_t inner = Member(go, 1);
    SetMember(inner, 0, -5 - k);
    SetText(Member(inner, 1), "inner" + std::to_string(k));
    SetMember(go, 3, Bits(-2.25f * float(k + 1)));
    ASSERT_TRUE(Array(Member(go, 2))->Alloc(2 + k));
    for (int32_t i = 0; i < 2 + k; ++i)
      Array(Member(go, 2))->ElementWords(i)[0] = 1000 * (k + 1) + i;
    MakeGrid(Slot("grid"), 3, 4, 1000 * k);
    Set("other", 55 + k);
    Set("loose", 66 + k);
    ASSERT_TRUE(Array(Slot("opts"))->Alloc(3 + k));
  }

private:
  qeb43vm::CJaffaVM& m_vm;
  qeb43vm::CPageTable& m_pages;
};

class GroupSaveTest : public testing::Test {
protected:
  void SetUp() override {
    vm = MakeVM(host, kProgram);
    ASSERT_TRUE(vm);
  }
  // A fresh loader each time, bound to the test's file access and to the machine's image and
  // pages.
  qeb43vm::CGlobalLoader Loader() { return qeb43vm::CGlobalLoader(access, vm->Image(), vm->Pages()); }
  bool Save(const std::string& group = "Game", const std::string& key = "key", int32_t* count = nullptr) {
    // Starts at -1 so the value SaveGroup writes to the count is what the caller sees.
    int32_t n = -1;
    const bool ok = Loader().SaveGroup(group, key, "g.asd", n);
    if (count)
      *count = n;
    return ok;
  }
  bool Load(const std::string& group = "Game", const std::string& key = "key", int32_t* count = nullptr,
            const std::string& file = "g.asd") {
    int32_t n = -1;
    const bool ok = Loader().LoadGroup(group, key, file, n);
    if (count)
      *count = n;
    return ok;
  }

  fakevmhost::CFakeVMHost host;
  savetest::CSaveFolder folder{host};
  qeb43vm::CSaveFileAccess access;
  VM vm;
};

TEST_F(GroupSaveTest, SaveChangeLoadRestoresEveryValueOfTheGroup) {
  CGlobals g(*vm.Get());
  g.Fill(1);
  const std::string saved = g.Dump();
  int32_t count = 0;
  ASSERT_TRUE(Save("Game", "key", &count));
  // Ten is the number of Game globals in kProgram.
  EXPECT_EQ(count, 10) << "every named global of the group, options and the delegate included";

  g.Fill(2);
  // Changes the grid to 1×1, so the load has to rebuild the 3×4 shape from the file.
  g.MakeGrid(g.Slot("grid"), 1, 1, 0);  // another shape: the load reshapes
  const std::string changed = g.Dump();
  ASSERT_NE(changed, saved);
  ASSERT_TRUE(Load("Game", "key", &count));
  // The count is 9 here against 10 on saving.
  EXPECT_EQ(count, 9) << "the option global is skipped; an option member or element fails nothing";

  // Globals of other groups keep their changed values.
  std::string expected = saved;
  // Fill(2) set other to 57 and loose to 68, which the load of Game must leave alone. Each
  // replaced field is 8 characters long.
  expected.replace(expected.find("other=56"), 8, "other=57");
  expected.replace(expected.find("loose=67"), 8, "loose=68");
  EXPECT_EQ(g.Dump(), expected);
  // The grid comes back as MakeGrid(3, 4, 1000) wrote it under Fill(1).
  EXPECT_EQ(g.Grid(g.Slot("grid")), (std::vector<std::vector<int32_t>>{
                                        {1000, 1001, 1002, 1003}, {1010, 1011, 1012, 1013}, {1020, 1021, 1022, 1023}}));
  EXPECT_EQ(g.Text(g.Slot("gs")), SJIS("日本語のテキスト") + "1");
}

// A group save into a subfolder that does not exist fails with a count of
// 0 and makes no folder.
TEST_F(GroupSaveTest, ASaveIntoAMissingFolderFailsAndMakesNone) {
  // The file name uses a backslash to name a subfolder that does not exist.
  CGlobals(*vm.Get()).Fill(1);
  int32_t count = -1;
  EXPECT_FALSE(Loader().SaveGroup("Game", "key", "nodir\\f.asd", count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(folder.Exists("nodir"));
}

// A save file that is a link to a file elsewhere is replaced by the new
// save, as every whole file is written: the file the link named is never
// written.
TEST_F(GroupSaveTest, ALinkInTheSaveFolderIsReplacedNotWrittenThrough) {
  // A host file outside the save folder, reached through a link named like the save file.
  const std::string outside = (host.GameFolder() / "outside.txt").string();
  savewriter::WriteHostFile(outside, {'k', 'e', 'e', 'p'});
  std::filesystem::create_symlink(outside, folder.Host("g.asd"));
  CGlobals(*vm.Get()).Fill(1);
  EXPECT_TRUE(Save());
  savewriter::Bytes kept;
  ASSERT_TRUE(savewriter::ReadHostFile(outside, kept));
  EXPECT_EQ(kept, (savewriter::Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(std::filesystem::is_symlink(folder.Host("g.asd")));
}

// Inner arrays of different lengths (the last one shortest, longest, or
// empty) come back as they were saved: each inner array takes its own leaf's
// length, whatever the stored dimension count (that of the last inner array)
// says.
TEST_F(GroupSaveTest, JaggedArraysLoadWhole) {
  // The last shape has a 4000-element first row followed by empties, so the stored dimension
  // count, which is that of the last inner array, is far smaller than the longest row.
  const std::vector<std::vector<std::vector<int32_t>>> shapes = {
      {{1, 2, 3, 4, 5}, {6}, {7, 8}},
      {{1}, {}, {2, 3, 4, 5, 6, 7}},
      {{1, 2}, {3, 4, 5}, {}},
      {std::vector<int32_t>(4000, 9), {}, {}, {}, {1}},
  };
  CGlobals g(*vm.Get());
  g.Fill(0);
  for (const auto& rows : shapes) {
    const int32_t grid = g.Slot("grid");
    ASSERT_TRUE(g.Array(grid)->Alloc(int32_t(rows.size())));
    for (size_t i = 0; i < rows.size(); ++i) {
      qeb43vm::CArrayPage* row = g.Array(g.Array(grid)->ElementWords(int32_t(i))[0]);
      // An empty row is freed rather than allocated with length 0.
      if (rows[i].empty()) {
        ASSERT_TRUE(row->Free());
        continue;
      }
      ASSERT_TRUE(row->Alloc(int32_t(rows[i].size())));
      for (size_t j = 0; j < rows[i].size(); ++j)
        row->ElementWords(int32_t(j))[0] = rows[i][j];
    }
    ASSERT_TRUE(Save());
    // The grid is reshaped to 1×1 before loading, so each row's length must come from the file.
    g.MakeGrid(grid, 1, 1, 0);
    int32_t count = 0;
    ASSERT_TRUE(Load("Game", "key", &count)) << rows.size();
    EXPECT_EQ(g.Grid(g.Slot("grid")), rows);
  }
}

// The same round trip as a script makes it: "system" SaveGlobalGroup and
// LoadGlobalGroup with their count references, run by the machine.
TEST(GroupSaveScript, SaveChangeLoadThroughTheSystemLibrary) {
  // Both scripts run against one machine and one save folder.
  fakevmhost::CFakeVMHost host;
  savetest::CSaveFolder folder{host};
  // Builds SaveIt or LoadIt, which pushes the key, the file and the group, then the global page
  // and slot 12 as the count reference, and calls the system library. Slot 12 is `count`, appended
  // after the twelve globals of kProgram at indexes 0 to 11.
  auto call = [](const char* function) {
    return std::string("func ") + function +
           "It bool\n  NewString \"key\"\n  NewString \"p.asd\"\n"
           "  NewString \"Game\"\n  PushGlobalPage\n  Push 12\n  CallHll system " +
           function + "GlobalGroup 0\n  Return\nend\n";
  };
  VM vm = MakeVM(host, std::string(kProgram) + "global int count\n" + fakevmhost::SystemLibrariesSource() +
                           call("Save") + call("Load"));
  ASSERT_TRUE(vm);
  auto run = [&](const char* name) {
    const qeb43vm::SFunction* f = vm->Image().FindFunction(name);
    EXPECT_NE(f, nullptr) << name;
    if (!f)
      return false;
    const qeb43vm::SRunResult r = vm->RunMethod(f->number, -1, {});
    EXPECT_TRUE(r.ok) << vm->GetLastReport();
    // Succeeds only when the call returns exactly one word equal to 1, a true bool.
    return r.ok && r.words.size() == 1 && r.words[0] == 1;
  };
  CGlobals g(*vm.Get());
  g.Fill(1);
  const std::string saved = g.Dump();
  ASSERT_TRUE(run("SaveIt"));
  EXPECT_EQ(g.Slot("count"), 10);
  EXPECT_TRUE(folder.Exists("p.asd"));
  g.Fill(2);
  ASSERT_TRUE(run("LoadIt"));
  EXPECT_EQ(g.Slot("count"), 9);
  std::string expected = saved;
  expected.replace(expected.find("other=56"), 8, "other=57");
  expected.replace(expected.find("loose=67"), 8, "loose=68");
  EXPECT_EQ(g.Dump(), expected);
  // The run must leave no machine reports.
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
}

TEST_F(GroupSaveTest, FileLayout) {
  CGlobals g(*vm.Get());
  g.Fill(0);
  ASSERT_TRUE(Save());
  Bytes body;
  // The unpacked body begins with the key as a NUL-terminated string; GroupField locates the
  // header fields that follow it.
  ASSERT_TRUE(savewriter::Unpack(folder.Read("g.asd"), body));
  using namespace savewriter;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data())), "key");
  EXPECT_EQ(ReadInt(body, GroupField("key", kMagic)), 1000);
  EXPECT_EQ(ReadInt(body, GroupField("key", kVersion)), 8);
  EXPECT_EQ(ReadInt(body, GroupField("key", kEndOfData)), int32_t(body.size()));
  // With no log written, the end of data equals the body size and the log flag is 0.
  EXPECT_EQ(ReadInt(body, GroupField("key", kLogFlag)), 0);
  EXPECT_EQ(ReadInt(body, GroupField("key", kGlobalCount)), int32_t(vm->Image().GetGlobals().size()) + 1);
  EXPECT_EQ(ReadInt(body, GroupField("key", kStringCount)), 2) << "gs and inner s; the empty ge is not stored";
  // Array records: go.xs (rank 1), the grid (rank 2, dimension counts
  // [4, 3], three leaves) and opts (rank 1).
  size_t at = size_t(ReadInt(body, GroupField("key", kArrayOffset)));
  // Each array record holds the rank, rank dimension counts and a leaf count. Each leaf holds its
  // element count m, an element type word and m words, so the next leaf lies 8 + 4·m bytes further
  // on.
  std::vector<int32_t> ranks;
  for (int32_t r = 0; r < ReadInt(body, GroupField("key", kArrayCount)); ++r) {
    const int32_t rank = ReadInt(body, at);
    ranks.push_back(rank);
    std::vector<int32_t> dims;
    for (int32_t d = 0; d < rank; ++d)
      dims.push_back(ReadInt(body, at + 4 + 4 * size_t(d)));
    at += 4 + 4 * size_t(rank);
    const int32_t leaves = ReadInt(body, at);
    at += 4;
    if (rank == 2) {
      // Dimensions are stored innermost first: Fill(0) makes 3 rows of 4, stored as [4, 3], with
      // one leaf per row.
      EXPECT_EQ(dims, (std::vector<int32_t>{4, 3}));
      EXPECT_EQ(leaves, 3);
    }
    for (int32_t l = 0; l < leaves; ++l) {
      const int32_t m = ReadInt(body, at);
      EXPECT_EQ(ReadInt(body, at + 4), 10) << "element type int";
      at += 8 + 4 * size_t(m);
    }
  }
  EXPECT_EQ(ranks, (std::vector<int32_t>{1, 2, 1})) << "go.xs, grid, opts (int? elements stored as int)";
}

// The group name and the key are checked separately.
TEST_F(GroupSaveTest, GroupsKeysAndUnknownGroups) {
  CGlobals g(*vm.Get());
  g.Fill(1);
  int32_t count = -1;
  ASSERT_TRUE(Save("Nobody", "key", &count));
  // A group with no globals still saves a valid file, with count 0.
  EXPECT_EQ(count, 0) << "an unknown group saves a valid file of nothing";
  ASSERT_TRUE(Load("Nobody", "key", &count));
  EXPECT_EQ(count, 0);

  ASSERT_TRUE(Save("Game"));
  g.Fill(2);
  const std::string changed = g.Dump();
  // Loading as Other a file saved from Game succeeds but restores nothing.
  ASSERT_TRUE(Load("Other", "key", &count)) << "a file of another group loads nothing";
  EXPECT_EQ(count, 0);
  EXPECT_EQ(g.Dump(), changed);

  CDebugOutputCapture capture;
  // A wrong key fails with a count of 0, changes nothing and writes a message to the debug output.
  EXPECT_FALSE(Load("Game", "wrong", &count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(g.Dump(), changed);
  bool shown = false;
  for (const std::string& line : capture.Lines())
    shown |= line.find(SJIS("キーが違います")) != std::string::npos;
  EXPECT_TRUE(shown) << "the key message";

  // An empty group name takes whatever group the file holds, giving the same 9 as a load of Game.
  ASSERT_TRUE(Load("", "key", &count)) << "an empty group name loads a file of any group";
  EXPECT_EQ(count, 9);
  EXPECT_FALSE(Load("Game", "key", &count, "missing.asd"));
}

TEST_F(GroupSaveTest, LoadsIntoARebuiltProgramByNameAndType) {
  CGlobals g(*vm.Get());
  g.Fill(1);
  ASSERT_TRUE(Save());

  // The next build: globals reordered, gb removed, gi now a string, gnew
  // added; Inner lost s, gained b; Outer's n became a float.
  fakevmhost::CFakeVMHost host2;
  // gi keeps its name with a new type, gb is gone, gnew is new, Inner drops s and gains b ahead of
  // a, and Outer's n turns into a float and loses maybe.
  VM vm2 = MakeVM(host2,
                  "group Game\n"
                  "struct Inner\n  member int b\n  member int a\nend\n"
                  "struct Outer\n  member float n\n  member Inner in\n  member array<int> xs\n  member float f\nend\n"
                  "global Outer go group Game\n"
                  "global int gnew group Game\n"
                  "global string gi group Game\n"
                  "global float gf group Game\n"
                  "global string gs group Game\n");
  ASSERT_TRUE(vm2);
  CGlobals g2(*vm2.Get());
  g2.Set("gnew", 77);
  const int32_t go = g2.Slot("go");
  const int32_t inner = g2.Member(go, 1);
  // Inner b and Outer n are preset, to show that a new member and a member whose type changed keep
  // their values through the load.
  g2.SetMember(inner, 0, 31);
  g2.SetMember(go, 0, 12345);
  qeb43vm::CGlobalLoader loader(access, vm2->Image(), vm2->Pages());
  int32_t count = 0;
  ASSERT_TRUE(loader.LoadGroup("Game", "key", "g.asd", count));
  // Only go, gf and gs match by both name and type.
  EXPECT_EQ(count, 3) << "go, gf, gs";
  EXPECT_EQ(g2.Slot("gnew"), 77) << "a global added later keeps its value";
  EXPECT_EQ(g2.Text(g2.Slot("gi")), "") << "a global whose type changed is skipped";
  // 2.5 is the gf that Fill(1) stored, and -4.5 the go.f.
  EXPECT_EQ(g2.Slot("gf"), CGlobals::Bits(2.5f));
  EXPECT_EQ(g2.Text(g2.Slot("gs")), SJIS("日本語のテキスト") + "1");
  EXPECT_EQ(g2.Member(go, 0), 12345) << "a member whose type changed is skipped";
  EXPECT_EQ(g2.Member(inner, 1), -6) << "members are found by name";
  EXPECT_EQ(g2.Member(inner, 0), 31) << "a member added later keeps its value";
  EXPECT_EQ(g2.Member(go, 3), CGlobals::Bits(-4.5f));
}

// A damaged file fails and leaves every global as it was, even where the
// damage lies behind values that could have been restored.
TEST_F(GroupSaveTest, DamagedFilesFailAndChangeNothing) {
  // The globals are saved, then changed, so any load that touched them would show up in the Dump.
  CGlobals g(*vm.Get());
  g.Fill(1);
  ASSERT_TRUE(Save());
  Bytes good;
  ASSERT_TRUE(savewriter::Unpack(folder.Read("g.asd"), good));
  using namespace savewriter;
  const auto field = [&](EGroupField f) { return GroupField("key", f); };
  const auto at = [&](EGroupField f) { return size_t(ReadInt(good, field(f))); };
  // Offset of the value of the global record named `name`.
  const auto recordValue = [&](const std::string& name) {
    // Walks the global records from kGlobalOffset. The record's value is at p + 4 and its
    // NUL-terminated name at p + 8, so the next record starts at p + 8 + name length + 1.
    size_t p = at(kGlobalOffset);
    for (;;) {
      const std::string n(reinterpret_cast<const char*>(&good[p + 8]));
      if (n == name)
        return p + 4;
      p += 8 + n.size() + 1;
    }
  };
  // Each case damages one header count, section offset, record field, the version, the magic or
  // the length of a good body.
  struct SCase {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"negative struct count", [&](Bytes& b) { PatchInt(b, field(kStructCount), -1); }},
      {"huge struct count", [&](Bytes& b) { PatchInt(b, field(kStructCount), 0x7FFFFFFF); }},
      {"huge value count", [&](Bytes& b) { PatchInt(b, field(kValueCount), 0x10000000); }},
      {"negative count in record 0", [&](Bytes& b) { PatchInt(b, at(kStructOffset) + 4, -3); }},
      {"record 0 names a global record beyond the section",
       [&](Bytes& b) { PatchInt(b, at(kStructOffset) + 8, 5000); }},
      {"string index beyond the strings (last global)", [&](Bytes& b) { PatchInt(b, recordValue("gs"), 99); }},
      {"negative string index", [&](Bytes& b) { PatchInt(b, recordValue("gs"), -7); }},
      {"struct record index beyond the records", [&](Bytes& b) { PatchInt(b, recordValue("go"), 40); }},
      {"struct record of the wrong member count", [&](Bytes& b) { PatchInt(b, recordValue("go"), 0); }},
      {"array record index beyond the records", [&](Bytes& b) { PatchInt(b, recordValue("grid"), 9); }},
      {"array of another rank", [&](Bytes& b) { PatchInt(b, recordValue("grid"), 0); }},
      {"dimension count beyond the file", [&](Bytes& b) { PatchInt(b, at(kArrayOffset) + 4, 0x40000000); }},
      {"version 9", [&](Bytes& b) { PatchInt(b, field(kVersion), 9); }},
      {"magic", [&](Bytes& b) { PatchInt(b, field(kMagic), 999); }},
      {"cut in the values", [&](Bytes& b) { b.resize(at(kValueOffset) + 2); }},
      {"cut in the header", [&](Bytes& b) { b.resize(field(kArrayOffset)); }},
  };
  // Fill(2) after the save gives every value a state different from the file, which no failed load
  // may alter.
  g.Fill(2);
  const std::string before = g.Dump();
  for (const SCase& c : cases) {
    // Each case starts from a fresh copy, so damages do not accumulate.
    Bytes body = good;
    c.damage(body);
    folder.Write("bad.asd", Pack(body));
    int32_t count = -1;
    EXPECT_FALSE(Load("Game", "key", &count, "bad.asd")) << c.what;
    EXPECT_EQ(count, 0) << c.what;
    EXPECT_EQ(g.Dump(), before) << c.what;
  }
  // Control: the undamaged body loads.
  folder.Write("bad.asd", Pack(good));
  // The undamaged body loads from the same file name, so the failures above come from the damage
  // alone.
  EXPECT_TRUE(Load("Game", "key", nullptr, "bad.asd"));
}

TEST_F(GroupSaveTest, UnsavableValueFailsTheSaveWithoutWriting) {
  CGlobals g(*vm.Get());
  g.Fill(1);
  // A string global whose page is gone cannot be saved.
  g.Set("gs", 999999);
  // The gs slot was set to page 999999, which holds no string page.
  int32_t count = -1;
  EXPECT_FALSE(Save("Game", "key", &count));
  EXPECT_EQ(count, 0);
  // The failed save creates no file at all.
  EXPECT_FALSE(folder.Exists("g.asd"));
}

TEST_F(GroupSaveTest, LogIsWrittenReplacedAndRead) {
  CGlobals g(*vm.Get());
  g.Fill(1);
  ASSERT_TRUE(Save());
  qeb43vm::CGlobalLoader loader = Loader();
  // Preset to "x" so that ReadLog visibly sets it to the empty text.
  std::string text = "x";
  ASSERT_TRUE(loader.ReadLog("key", "g.asd", text));
  EXPECT_EQ(text, "") << "no log yet";
  ASSERT_TRUE(loader.WriteLog("key", "g.asd", "first log"));
  // The second log replaces the first rather than appending to it.
  ASSERT_TRUE(loader.WriteLog("key", "g.asd", SJIS("二番目")));
  ASSERT_TRUE(loader.ReadLog("key", "g.asd", text));
  EXPECT_EQ(text, SJIS("二番目"));
  g.Fill(2);
  EXPECT_TRUE(Load()) << "the values still load behind the log";
  // The load restores gi to 101, the value from Fill(1).
  EXPECT_EQ(g.Slot("gi"), 101);

  // An empty log is refused, as are a wrong key and a missing file. No file is created for the
  // missing name.
  EXPECT_FALSE(loader.WriteLog("key", "g.asd", "")) << "an empty log";
  EXPECT_FALSE(loader.WriteLog("wrong", "g.asd", "x"));
  EXPECT_FALSE(loader.ReadLog("wrong", "g.asd", text));
  EXPECT_FALSE(loader.ReadLog("key", "missing.asd", text));
  EXPECT_FALSE(loader.WriteLog("key", "missing.asd", "x"));
  EXPECT_FALSE(folder.Exists("missing.asd"));

  // A damaged log length is refused, not followed.
  Bytes body;
  ASSERT_TRUE(savewriter::Unpack(folder.Read("g.asd"), body));
  // The log length word sits at the offset the header records as the end of data, so patching
  // there damages only the log.
  const size_t end = size_t(savewriter::ReadInt(body, savewriter::GroupField("key", savewriter::kEndOfData)));
  // A negative length, a huge length and 100 must each make ReadLog fail.
  for (int32_t length : {-1, 0x7FFFFFFF, 100}) {
    savewriter::PatchInt(body, end, length);
    folder.Write("g.asd", savewriter::Pack(body));
    EXPECT_FALSE(loader.ReadLog("key", "g.asd", text)) << length;
  }
}

TEST_F(GroupSaveTest, VersionSevenFilesLoadButTakeNoLog) {
  CGlobals g(*vm.Get());
  g.Set("gi", 1);
  // A version 7 body holding the single int global gi with the value 4242.
  folder.Write("v7.asd", savewriter::Pack(savewriter::GroupSaveVersion7("key", "Game", "gi", 4242)));
  int32_t count = 0;
  ASSERT_TRUE(Load("Game", "key", &count, "v7.asd"));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(g.Slot("gi"), 4242);
  qeb43vm::CGlobalLoader loader = Loader();
  std::string text = "x";
  // Reading the log of a version 7 file succeeds with empty text, but writing one is refused.
  EXPECT_TRUE(loader.ReadLog("key", "v7.asd", text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(loader.WriteLog("key", "v7.asd", "log"));
}

}  // namespace

namespace {

// The machine's side: an empty group name writes nothing; the suspend file
// goes at every start; memory files live as long as the saves object.
TEST_F(GroupSaveTest, MachineSavesRefuseEmptyGroupsAndDropTheSuspendFile) {
  // CMachineSaves runs against the same image and pages as the fixture's loader.
  qeb43vm::CMachineSaves saves;
  int32_t count = -1;
  // Unlike LoadGroup, where an empty name takes any group, an empty group name here fails the save
  // with count 0 and writes no file.
  EXPECT_FALSE(saves.SaveGlobalGroup(vm->Image(), vm->Pages(), "key", "g.asd", "", count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(folder.Exists("g.asd"));
  ASSERT_TRUE(saves.SaveGlobalGroup(vm->Image(), vm->Pages(), "key", "g.asd", "Game", count));
  EXPECT_EQ(count, 10);
  ASSERT_TRUE(saves.LoadGlobalGroup(vm->Image(), vm->Pages(), "key", "g.asd", "Game", count));
  EXPECT_EQ(count, 9);

  // The content does not matter; DeleteSuspendFile removes the file by name.
  folder.Write("SystemSuspend.asd", {1, 2, 3});
  saves.DeleteSuspendFile();
  EXPECT_FALSE(folder.Exists("SystemSuspend.asd"));

  // After Shutdown a save fails without creating the file.
  saves.Shutdown();
  EXPECT_FALSE(saves.SaveGlobalGroup(vm->Image(), vm->Pages(), "key", "g2.asd", "Game", count))
      << "no compressor after shutdown";
  EXPECT_FALSE(folder.Exists("g2.asd"));
}

}  // namespace
