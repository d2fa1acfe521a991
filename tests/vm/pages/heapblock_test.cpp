// The page heap as one block of the resume state: round trips and damaged
// blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/support/pagefixtures.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/delegatepage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/structpage.h"
#include "vm/pages/valueops.h"
#include "vm/pages/varlistpage.h"

namespace {

using namespace pagefixtures;
using memory::CMemoryStream;
using qeb43vm::CPageTable;

std::vector<uint8_t> Bytes(const CMemoryStream& stream) {
  // Only the bytes written so far, up to the stream position, are taken.
  return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.GetPosition());
}

void LoadBytes(CMemoryStream& stream, const std::vector<uint8_t>& bytes) {
  stream.Assign(bytes.data(), int32_t(bytes.size()));
}

class HeapBlockTest : public ::testing::Test {
protected:
  // Item's members cover a string, a delegate, an int array, a reference and a two-dimensional
  // option array. main has locals so that its call page has content to save.
  void SetUp() override {
    method = host.AddFunction("Item@use");
    lambda = host.AddFunction("main@lambda", {}, true);
    main = host.AddFunction("main", Vars({{"local", String()}, {"n", Int()}}));
    item = host.AddStruct("Item", Vars({{"name", String()},
                                        {"uses", Delegate()},
                                        {"counts", Array(Int())},
                                        {"target", RefInt()},
                                        {"grid", Array(Array(Option(Int())))}}));
    host.SetGlobals(Vars({{"player", Struct(item)}, {"title", String()}, {"mode", CObjType(92, 0)}}));
  }

  // A heap with every kind of page and free numbers between them.
  void Build(CPageTable& table) {
    // The global page is bound to the host's globals and its locals initialized before any data
    // words are set.
    const int32_t g = table.CreateGlobalPage();
    qeb43vm::CGlobalPage* globals = table.GetGlobalPage(g);
    globals->BindVariables(host.GetGlobals());
    ASSERT_TRUE(qeb43vm::InitLocals(host.globals, globals->Buffer(), table));
    // scratch1 and scratch2 are released at the end, leaving two free numbers in the saved block.
    const int32_t scratch1 = table.CreateString("scratch1");
    const int32_t player = table.CreateStruct(item, false);
    const int32_t scratch2 = table.CreateString("scratch2");
    // Global data word 0 holds the player page and word 1 holds the title string page.
    globals->SetDataWord(0, player);
    globals->SetDataWord(1, table.CreateString("タイトル"));
    qeb43vm::CStructPage* p = table.GetStructPage(player);
    p->SetString(0, "sword");
    // Struct accessors here take word positions: the reference target fills words 3 and 4, so grid
    // is at word 5. counts gets 3 elements, with element 1 set to -7.
    ASSERT_TRUE(p->GetArray(2)->Alloc(3));
    p->GetArray(2)->SetInt(1, -7);
    ASSERT_TRUE(p->GetArray(5)->Alloc(2));
    // The call page is made current so that the nested lambda added below captures it.
    const int32_t call = table.CreateFuncPage(main);
    host.currentLocalPage = call;
    qeb43vm::CDelegatePage* uses = table.GetDelegatePage(p->GetData()[1]);
    ASSERT_TRUE(uses->Add(player, method));
    ASSERT_TRUE(uses->Add(-1, lambda));
    ASSERT_TRUE(table.PageDec(call));  // the lambda keeps the call's page
    // A reference to the second count.
    p->SetDataWord(3, p->GetData()[2]);
    // The second word, 1, is the element index within counts.
    p->SetDataWord(4, 1);
    // The reference word holds the counts page too, so it takes its own reference on it.
    table.PageInc(p->GetData()[2]);
    ASSERT_TRUE(table.PageDec(scratch2));
    ASSERT_TRUE(table.PageDec(scratch1));
  }

  std::vector<uint8_t> Saved(CPageTable& table) {
    CMemoryStream stream;
    EXPECT_TRUE(table.Save(stream));
    return Bytes(stream);
  }

  CFakeHeapHost host;
  int32_t method = 0, lambda = 0, main = 0, item = 0;
};

TEST_F(HeapBlockTest, RoundTripKeepsPagesCountsAndFreeNumbers) {
  CPageTable original(&host);
  Build(original);
  const std::vector<uint8_t> block = Saved(original);

  CPageTable loaded(&host);
  // The string already in the loaded table is dropped by Load, so only the block's pages remain.
  loaded.CreateString("replaced by the load");
  CMemoryStream stream;
  LoadBytes(stream, block);
  ASSERT_TRUE(loaded.Load(stream));
  // Saving the loaded heap must reproduce the block byte for byte.
  EXPECT_EQ(Saved(loaded), block);
  EXPECT_EQ(loaded.GetGlobalPageNumber(), original.GetGlobalPageNumber());
  EXPECT_EQ(loaded.CountPages(), original.CountPages());
  EXPECT_EQ(loaded.GetSlotCount(), original.GetSlotCount());
  for (int32_t n = 0; n < original.GetSlotCount(); ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(loaded.IsPage(n), original.IsPage(n));
    if (original.IsPage(n)) {
      EXPECT_EQ(loaded.GetPage(n)->GetRefCount(), original.GetPage(n)->GetRefCount());
    }
  }
  // Free numbers come back ascending: the highest one is handed out first.
  const std::vector<int32_t> free = loaded.GetFreeNumbers();
  // The two free numbers come from scratch1 and scratch2.
  ASSERT_EQ(free.size(), 2u);
  EXPECT_LT(free[0], free[1]);
  EXPECT_EQ(loaded.CreateDelegate(), free[1]);

  // The loaded heap works: the globals read, and releasing them frees it all.
  qeb43vm::CGlobalPage* globals = loaded.GetGlobalPage(loaded.GetGlobalPageNumber());
  ASSERT_NE(globals, nullptr);
  EXPECT_STREQ(static_cast<IString*>(globals->GetVariablePointer(1))->c_str(), "タイトル");
  qeb43vm::IVMStruct* player = static_cast<qeb43vm::IVMStruct*>(globals->GetVariablePointer(0));
  EXPECT_STREQ(player->GetString(0)->c_str(), "sword");
  EXPECT_EQ(*player->GetArray(2)->GetIntPointer(1), -7);
  qeb43vm::CDelegatePage* uses = loaded.GetDelegatePage(player->GetData()[1]);
  EXPECT_EQ(uses->GetFunction(0), method);
  EXPECT_EQ(uses->GetFunction(1), lambda);
  // Releasing the globals and the new delegate empties the table, so the load restored exact
  // reference counts.
  ASSERT_TRUE(loaded.PageDec(loaded.GetGlobalPageNumber()));
  ASSERT_TRUE(loaded.PageDec(free[1]));
  EXPECT_EQ(loaded.CountPages(), 0);
}

TEST_F(HeapBlockTest, EveryTruncationFailsAndLeavesAnEmptyHeap) {
  CPageTable original(&host);
  Build(original);
  const std::vector<uint8_t> block = Saved(original);
  // Every strict prefix of the block must fail, and the table that held "before" must end with no
  // pages and no slots.
  for (size_t length = 0; length < block.size(); ++length) {
    CPageTable table(&host);
    table.CreateString("before");
    CMemoryStream stream;
    LoadBytes(stream, std::vector<uint8_t>(block.begin(), block.begin() + ptrdiff_t(length)));
    ASSERT_FALSE(table.Load(stream)) << length;
    ASSERT_EQ(table.CountPages(), 0) << length;
    ASSERT_EQ(table.GetSlotCount(), 0) << length;
  }
}

// Writes a heap block record by record.
struct Block {
  CMemoryStream stream;
  Block& Int(int32_t v) {
    stream.WriteInt(v);
    return *this;
  }
  Block& Text(const std::string& s) {
    stream.WriteString(s);
    return *this;
  }
  // Raw writes the bytes alone, without any length word.
  Block& Raw(const std::string& s) {
    stream.WriteBytes(s.data(), int32_t(s.size()));
    return *this;
  }
};

TEST_F(HeapBlockTest, DamagedBlocks) {
  struct Case {
    const char* name;
    std::function<void(Block&)> write;
    bool loads;
  };
  // In these records the page kind comes first and the reference count second. The later tests
  // load kind 2 as a string, 4 as a struct and 5 as a delegate, and -1 marks a free number.
  const Case cases[] = {
      {"negative page count gives an empty heap", [](Block& b) { b.Int(-1).Int(-5); }, true},
      {"huge page count", [](Block& b) { b.Int(-1).Int(INT32_MAX).Int(-1); }, false},
      {"unknown kind", [](Block& b) { b.Int(-1).Int(1).Int(9).Int(1); }, false},
      {"kind below -1", [](Block& b) { b.Int(-1).Int(1).Int(-2); }, false},
      {"reference count 0", [](Block& b) { b.Int(-1).Int(1).Int(2).Int(0).Int(1).Raw(std::string(1, '\0')); }, false},
      {"negative string length gives an empty page", [](Block& b) { b.Int(-1).Int(1).Int(2).Int(1).Int(-3); }, true},
      {"huge string length", [](Block& b) { b.Int(-1).Int(1).Int(2).Int(1).Int(INT32_MAX).Raw("ab"); }, false},
      {"array bytes not whole elements",
       [](Block& b) { b.Int(-1).Int(1).Int(3).Int(1).Int(10).Int(0).Int(1).Int(6).Raw("abcdef"); }, false},
      {"array type with huge sub-type count",
       [](Block& b) { b.Int(-1).Int(1).Int(3).Int(1).Int(79).Int(INT32_MAX).Int(1).Int(0); }, false},
      {"array type nested without end",
       [](Block& b) {
         b.Int(-1).Int(1).Int(3).Int(1);
         for (int i = 0; i < 100; ++i)
           b.Int(79).Int(1);
         b.Int(10).Int(0).Int(0).Int(0);
       },
       false},
      {"negative delegate entry count", [](Block& b) { b.Int(-1).Int(1).Int(5).Int(1).Int(0).Int(0).Int(-1); }, false},
      {"huge delegate entry count",
       [](Block& b) { b.Int(-1).Int(1).Int(5).Int(1).Int(0).Int(0).Int(0x10000000).Int(1).Text("A()").Int(-1); },
       false},
      {"struct of an unknown name", [](Block& b) { b.Int(-1).Int(1).Int(4).Int(1).Int(0).Text("Gone").Int(0); }, false},
      {"struct with a huge delegate list", [](Block& b) { b.Int(-1).Int(1).Int(4).Int(1).Int(-9); }, false},
      {"struct slots not matching its members",
       [](Block& b) { b.Int(-1).Int(1).Int(4).Int(1).Int(0).Text("Item").Int(4).Int(0); }, false},
      {"call of a function that no longer exists",
       [](Block& b) { b.Int(-1).Int(1).Int(1).Int(1).Text("gone()").Int(-1).Int(-1).Int(0); }, false},
      {"free numbers only", [](Block& b) { b.Int(-1).Int(3).Int(-1).Int(-1).Int(-1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block block;
    c.write(block);
    CMemoryStream stream;
    LoadBytes(stream, Bytes(block.stream));
    CPageTable table(&host);
    EXPECT_EQ(table.Load(stream), c.loads);
    // A failed load leaves no slots and no global page, whatever part had been read.
    if (!c.loads) {
      EXPECT_EQ(table.GetSlotCount(), 0);
      EXPECT_EQ(table.GetGlobalPageNumber(), -1);
    }
  }
}

TEST_F(HeapBlockTest, StringWithoutItsZeroGetsOne) {
  Block block;
  // String length 3 with bytes "abc": the last byte becomes the terminating zero, so the text
  // reads "ab" and the data size stays 3.
  block.Int(-1).Int(1).Int(2).Int(1).Int(3).Raw("abc");
  CMemoryStream stream;
  LoadBytes(stream, Bytes(block.stream));
  CPageTable table(&host);
  ASSERT_TRUE(table.Load(stream));
  EXPECT_STREQ(table.GetStringPage(0)->Text(), "ab");
  EXPECT_EQ(table.GetStringPage(0)->GetDataSize(), 3);
}

TEST_F(HeapBlockTest, DelegateOfAnUnknownFunctionLoadsAsNoFunction) {
  Block block;
  // The entries are stored by function name. Neither name is a function of the host, so both load
  // as function 0, and the pass end is restored as 2.
  block.Int(-1).Int(1).Int(5).Int(1).Int(0).Int(2).Int(2);
  block.Int(-1).Text("A()").Int(-1);
  block.Int(-1).Text("renamed()").Int(-1);
  CMemoryStream stream;
  LoadBytes(stream, Bytes(block.stream));
  CPageTable table(&host);
  ASSERT_TRUE(table.Load(stream));
  qeb43vm::CDelegatePage* d = table.GetDelegatePage(0);
  ASSERT_EQ(d->Numof(), 2);
  EXPECT_EQ(d->GetFunction(0), 0);  // "A()" is not a function of this program
  EXPECT_EQ(d->GetFunction(1), 0);
  EXPECT_EQ(d->GetEnd(), 2);
}

TEST_F(HeapBlockTest, DamagedPageNumbersInsideLoadedPagesFailSafely) {
  // A struct whose members name pages that do not exist, and a delegate list
  // naming a string page: releasing it fails softly and frees the struct.
  Block block;
  block.Int(-1).Int(2);
  block.Int(2).Int(1).Int(2).Raw(std::string("x\0", 2));
  block.Int(4).Int(1).Int(1).Int(0).Text("Item");
  // There are 24 bytes, six words, matching Item's slots because the reference takes two. None of
  // 12345, 999, -77 or 5 is a struct member page in this block.
  block.Int(6 * 4).Int(12345).Int(999).Int(-77).Int(5).Int(-1).Int(-1);
  CMemoryStream stream;
  LoadBytes(stream, Bytes(block.stream));
  CPageTable table(&host);
  ASSERT_TRUE(table.Load(stream));
  // Releasing the struct still succeeds and frees it, while string page 0, named in its delegate
  // list, stays intact.
  EXPECT_TRUE(table.PageDec(1));
  EXPECT_FALSE(table.IsPage(1));
  EXPECT_STREQ(table.GetStringPage(0)->Text(), "x");
}

}  // namespace
