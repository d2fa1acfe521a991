// The "EXWriter" script library through its dispatcher.
#include "exdata/exwriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "exdata/definefactory.h"
#include "tests/exdata/exfixture.h"
#include "tests/exdata/setdump.h"
#include "tests/support/hllharness.h"
#include "tests/support/pagefixtures.h"

namespace {

namespace pf = pagefixtures;
using qeb43vm::CHLLArg;

// The order gives each function's dispatcher index, from 0 to 20; index 21 is past the last and
// answers none.
enum EFunction {
  kCreate,
  kRelease,
  kLoadFile,
  kSaveFile,
  kLoadText,
  kSaveText,
  kRemove,
  kMove,
  kSetPartial,
  kSetInt,
  kSetFloat,
  kSetString,
  kAddArrayInt,
  kAddArrayFloat,
  kAddArrayString,
  kAddIntColumn,
  kAddFloatColumn,
  kAddStringColumn,
  kAddTableInt,
  kAddTableFloat,
  kAddTableString,
};

class EXWriterTest : public extest::CEXFolderTest {
protected:
  // The writer state is global: clearing it before and after each test makes handles start at 0
  // and keeps sets from leaking into the next test.
  void SetUp() override {
    CEXFolderTest::SetUp();
    exwriter::ClearFactories();
  }
  void TearDown() override {
    exwriter::ClearFactories();
    CEXFolderTest::TearDown();
  }

  hllharness::CArgBuilder A() { return m_h.Args(); }
  // Runs the dispatcher function at index through the harness with the built arguments.
  qeb43vm::CHLLValue Call(int index, std::vector<CHLLArg> args) {
    return m_h.Call(exwriter::EXWriterDispatcher, index, args);
  }
  int32_t CallInt(int index, std::vector<CHLLArg> args) { return Call(index, std::move(args)).GetValue(); }
  int32_t Create() { return CallInt(kCreate, {}); }
  // A function succeeds when it answers 1.
  bool Ok(int index, std::vector<CHLLArg> args) { return CallInt(index, std::move(args)) == 1; }

  // The set behind a handle, shown as setdump.h does; "<none>" for none.
  static std::string Dump(int32_t handle) {
    const auto& sets = exwriter::GetWriterState();
    if (handle < 0 || static_cast<size_t>(handle) >= sets.size() || !sets[static_cast<size_t>(handle)])
      return "<none>";
    return extest::DumpSet(*sets[static_cast<size_t>(handle)]);
  }
  // The text of function 5, through a script string.
  std::string SavedText(int32_t handle) {
    // The page gets a reference of its own so it lives while function 5 writes into it by
    // reference; "old" must be replaced.
    const int32_t page = m_h.NewString("old");
    m_h.Pages().PageInc(page);
    EXPECT_TRUE(Ok(kSaveText, A().Int(handle).Page(pf::RefString(), page).Build()));
    return m_h.PageText(page);
  }

  hllharness::CHLLHarness m_h;
};

// Releasing 0 frees that slot for the next Create, while the one after it gets 2 because 1 is
// still held.
TEST_F(EXWriterTest, HandlesTakeTheLowestEmptySlot) {
  EXPECT_EQ(Create(), 0);
  EXPECT_EQ(Create(), 1);
  Call(kRelease, A().Int(0).Build());
  EXPECT_EQ(Dump(0), "<none>");
  EXPECT_EQ(Create(), 0);
  EXPECT_EQ(Create(), 2);
  // Out of range and negative handles are released silently.
  Call(kRelease, A().Int(7).Build());  // nothing to release
  Call(kRelease, A().Int(-1).Build());
  // Emptying the state restarts numbering at 0.
  exwriter::ClearFactories();
  EXPECT_TRUE(exwriter::GetWriterState().empty());
  EXPECT_EQ(Create(), 0);
  EXPECT_TRUE(Call(21, {}).IsNone());
}

TEST_F(EXWriterTest, InvalidHandlesAnswerFalse) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Create(), 1);
  Call(kRelease, A().Int(1).Build());
  // -1 and 1000 are out of range, 1 was released and 2 was never made.
  for (const int32_t handle : {-1, 1, 2, 1000}) {
    const int32_t page = m_h.NewString("kept");
    m_h.Pages().PageInc(page);
    struct SCase {
      int index;
      std::vector<CHLLArg> args;
    } cases[] = {
        {kLoadFile, A().Int(handle).String(EnginePath("a.txtex")).Build()},
        {kSaveFile, A().Int(handle).String(EnginePath("out.txtex")).Build()},
        {kLoadText, A().Int(handle).String("a = 1").Build()},
        {kSaveText, A().Int(handle).Page(pf::RefString(), page).Build()},
        {kRemove, A().Int(handle).String("a").Build()},
        {kMove, A().Int(handle).String("a").String("b").Build()},
        {kSetPartial, A().Int(handle).String("a").Bool(true).Build()},
        {kSetInt, A().Int(handle).String("a").Int(1).Build()},
        {kSetFloat, A().Int(handle).String("a").Float(1).Build()},
        {kSetString, A().Int(handle).String("a").String("s").Build()},
        {kAddArrayInt, A().Int(handle).String("a").Int(1).Build()},
        {kAddArrayFloat, A().Int(handle).String("a").Float(1).Build()},
        {kAddArrayString, A().Int(handle).String("a").String("s").Build()},
        {kAddIntColumn, A().Int(handle).String("a").String("c").Bool(false).Build()},
        {kAddFloatColumn, A().Int(handle).String("a").String("c").Build()},
        {kAddStringColumn, A().Int(handle).String("a").String("c").Bool(false).Build()},
        {kAddTableInt, A().Int(handle).String("a").Int(1).Build()},
        {kAddTableFloat, A().Int(handle).String("a").Float(1).Build()},
        {kAddTableString, A().Int(handle).String("a").String("s").Build()},
    };
    for (SCase& c : cases)
      EXPECT_FALSE(Ok(c.index, std::move(c.args))) << "function " << c.index << " handle " << handle;
    // No failing call may write into the output page.
    EXPECT_EQ(m_h.PageText(page), "kept");
  }
  // None of the failures may reach the live set of handle 0.
  EXPECT_EQ(Dump(0), "");
  // A refused save must not create the file.
  EXPECT_FALSE(std::filesystem::exists(HostPath("out.txtex")));
}

TEST_F(EXWriterTest, BuildingASetByPaths) {
  const int32_t h = Create();
  // A dotted path creates the tree "a" holding the int "b".
  EXPECT_TRUE(Ok(kSetInt, A().Int(h).String("a.b").Int(5).Build()));
  EXPECT_TRUE(Ok(kSetFloat, A().Int(h).String("f").Float(1.5f).Build()));
  EXPECT_TRUE(Ok(kSetString, A().Int(h).String("s").String(SJIS("文字")).Build()));
  EXPECT_TRUE(Ok(kAddArrayInt, A().Int(h).String("l").Int(1).Build()));
  EXPECT_TRUE(Ok(kAddArrayFloat, A().Int(h).String("l").Float(0.5f).Build()));
  EXPECT_TRUE(Ok(kAddArrayString, A().Int(h).String("l").String("x").Build()));
  EXPECT_TRUE(Ok(kAddIntColumn, A().Int(h).String("t").String("id").Bool(true).Build()));
  EXPECT_TRUE(Ok(kAddFloatColumn, A().Int(h).String("t").String("w").Build()));
  EXPECT_TRUE(Ok(kAddStringColumn, A().Int(h).String("t").String("n").Bool(false).Build()));
  // The table already has "id" as its key, so a second key column is refused.
  EXPECT_FALSE(Ok(kAddStringColumn, A().Int(h).String("t").String("k2").Bool(true).Build()));
  EXPECT_TRUE(Ok(kAddTableInt, A().Int(h).String("t").Int(1).Build()));
  EXPECT_TRUE(Ok(kAddTableFloat, A().Int(h).String("t").Float(0.25f).Build()));
  EXPECT_TRUE(Ok(kAddTableString, A().Int(h).String("t").String("one").Build()));
  // Though refused, the value still shows up as a row of its own, both in Dump and in the saved
  // text.
  EXPECT_FALSE(Ok(kAddTableString, A().Int(h).String("t").String("bad").Build())) << "the id column is an int";
  // Only a table can be marked partial: an int or an empty path fails.
  EXPECT_TRUE(Ok(kSetPartial, A().Int(h).String("t").Bool(true).Build()));
  EXPECT_FALSE(Ok(kSetPartial, A().Int(h).String("a.b").Bool(true).Build()));
  EXPECT_FALSE(Ok(kSetPartial, A().Int(h).String("").Bool(true).Build()));
  // "f" moves into the tree; moving "s" onto the now taken "a.f" fails.
  EXPECT_TRUE(Ok(kMove, A().Int(h).String("f").String("a.f").Build()));
  EXPECT_FALSE(Ok(kMove, A().Int(h).String("s").String("a.f").Build()));
  // The first removal succeeds; the second finds nothing to remove.
  EXPECT_TRUE(Ok(kRemove, A().Int(h).String("s").Build()));
  EXPECT_FALSE(Ok(kRemove, A().Int(h).String("s").Build()));
  // Dump lists names sorted (a, l, t); the saved text writes l, then t, then the tree a, with CRLF
  // line ends and floats at six decimals.
  EXPECT_EQ(Dump(h),
            "a tree\n  b int 5\n  f float 1.5\nl array [int 1, float 0.5, string \"x\"]\n"
            "t @table (key int id, float w, string n)\n  {int 1, float 0.25, string \"one\"}\n  {string \"bad\"}\n");
  EXPECT_EQ(SavedText(h),
            "l = [1, 0.500000, \"x\"]\r\n\r\n"
            "@t(key int id, float w, string n)\r\n{\r\n\t1, 0.250000, \"one\";\r\n\t\"bad\", }\r\n\r\n"
            "a\r\n*\tb = 5\r\n*\tf = 1.500000\r\n\r\n");
}

TEST_F(EXWriterTest, WritingToAFileAndLoadingItBack) {
  const int32_t h = Create();
  ASSERT_TRUE(Ok(kSetInt, A().Int(h).String("a.b").Int(5).Build()));
  // The file holds only the tree "a", as text.
  EXPECT_TRUE(Ok(kSaveFile, A().Int(h).String(EnginePath("made.txtex")).Build()));
  EXPECT_EQ(Read("made.txtex"), "a\r\n*\tb = 5\r\n\r\n");
  // A folder that does not exist makes the save fail.
  EXPECT_FALSE(Ok(kSaveFile, A().Int(h).String(EnginePath("missing/made.txtex")).Build()));

  const int32_t other = Create();
  ASSERT_TRUE(Ok(kSetInt, A().Int(other).String("old").Int(1).Build()));
  // Loading succeeds and drops "old", leaving the same content as h.
  EXPECT_TRUE(Ok(kLoadFile, A().Int(other).String(EnginePath("made.txtex")).Build()));
  EXPECT_EQ(Dump(other), Dump(h)) << "loading replaces the content";
  // Not EX text by its extension: skipped, and the set is left empty.
  Write("notes.csv", std::string("a = 1\n"));
  // A non-EX extension answers true but loads nothing.
  EXPECT_TRUE(Ok(kLoadFile, A().Int(other).String(EnginePath("notes.csv")).Build()));
  EXPECT_EQ(Dump(other), "");
  // A failing text: false, its log on the debug output, what was read stays.
  Write("broken.txt", std::string("x = 1\ny = \n"));
  // y has no value, so loading fails; x is kept and y is left with type 0.
  EXPECT_FALSE(Ok(kLoadFile, A().Int(other).String(EnginePath("broken.txt")).Build()));
  EXPECT_TRUE(HasLine(SJIS("外部定義ファイルの解析に失敗しました。")));
  EXPECT_EQ(Dump(other), "x int 1\ny type 0\n");
}

TEST_F(EXWriterTest, AnalysingTextFromTheScript) {
  const int32_t h = Create();
  ASSERT_TRUE(Ok(kSetInt, A().Int(h).String("old").Int(1).Build()));
  // The value is evaluated as (6 * 7) = 42, "@t *a = 1" makes a tree with one leaf, and "old" is
  // gone.
  EXPECT_TRUE(Ok(kLoadText, A().Int(h).String("v = (6 * 7)\n@t *a = 1\n").Build()));
  EXPECT_EQ(Dump(h), "t @tree\n  a int 1\nv int 42\n");
  EXPECT_EQ(SavedText(h), "v = 42\r\n\r\n@t\r\n*\ta = 1\r\n\r\n");
  // The text fails at "v = ": the earlier content is replaced all the same, w is kept and v is
  // left with type 0.
  EXPECT_FALSE(Ok(kLoadText, A().Int(h).String("w = 2\nv = ").Build()));
  EXPECT_EQ(Dump(h), "v type 0\nw int 2\n");
}

}  // namespace
