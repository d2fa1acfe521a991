// The user component: its data map, its size from the first child, the
// origin mode it hands that child, and its record, dump and EX reading
// (odd data counts, negative pair counts, escaped names).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/component.h"
#include "parts/core/partslist.h"
#include "parts/core/partsnumber.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/panel.h"
#include "parts/gui/usercomponent.h"
#include "parts/surface/drawstate.h"
#include "tests/parts/partstest.h"

namespace {

using namespace partsengine;
using partstest::ToSJIS;

// SetData on a key already present overwrites its value instead of adding a second entry, and
// GetData on a missing key answers an empty string without inserting that key, so the map holds
// one entry before and after both reads.
TEST(UserComponentTest, SetDataReplacesAndGetDataAddsNothing) {
  CGUIUserComponentModel model;
  model.SetData("a", "1");
  model.SetData("a", "2");
  EXPECT_EQ(model.GetAllData().size(), 1u);
  EXPECT_EQ(model.GetData("a"), "2");
  EXPECT_EQ(model.GetData("b"), "");
  EXPECT_EQ(model.GetAllData().size(), 1u);
}

// With no child the view reports 200 by 200 and has no inner component; once a panel sized 64 by
// 32 becomes child 2, the size is taken from that first child.
TEST(UserComponentTest, TakesItsSizeFromTheFirstChildAndHandsItsOriginMode) {
  SSpriteContext context;
  CPartsListTable registry(nullptr, &context);
  auto owner = registry.GetOrCreateComponent(1);
  owner->SetType(kPartsTypeUserComponent, 1);
  auto& view = *static_cast<CGUIUserComponentView*>(owner->GetView());
  int32_t width = 0, height = 0;
  view.GetSize(width, height, 1);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 200);
  EXPECT_EQ(view.GetInnerComponent(), nullptr);

  auto inner = registry.GetOrCreateComponent(2);
  inner->SetType(kPartsTypePanel, 1);
  static_cast<CGUIPanelView*>(inner->GetView())->Model().SetSize(64, 32);
  // The child is registered in both the tree link and the model's child numbers before the size is
  // asked for.
  ASSERT_TRUE(owner->TreeLink().AttachChild(2));
  owner->Model().AddChildNumber(2);
  view.GetSize(width, height, 1);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 32);
  // Setting the owner's origin mode does not reach the child by itself; the value 5 is handed down
  // only during the owner's Update, so the child still reads 1 until then.
  owner->Model().originMode = 5;
  EXPECT_EQ(inner->Model().originMode, 1);
  owner->Update(16, 16, SPartsDrawState(), 0, 0);
  EXPECT_EQ(inner->Model().originMode, 5);
  EXPECT_EQ(owner->GetView()->GetWidth(1), 64);
}

TEST(UserComponentTest, RecordsFailOnShortCountsAndReadNegativeOnesAsEmpty) {
  CGUIUserComponentModel model;
  model.SetName("name");
  model.SetData("k", "v");
  model.SetData("x", "");
  fileimage::CFileImageMaker saved;
  ASSERT_TRUE(model.Save(saved));
  CGUIUserComponentModel loaded;
  // This entry is gone after Load, as the comparison with the source's data shows, so Load
  // replaces the map instead of merging into it.
  loaded.SetData("stale", "1");
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  ASSERT_TRUE(loaded.Load(kPartsDataVersion, reader));
  EXPECT_TRUE(reader.IsAtEnd());
  EXPECT_EQ(loaded.GetName(), "name");
  EXPECT_EQ(loaded.GetAllData(), model.GetAllData());

  // Each case writes the name "n" and an int32 count, then `pairs` pairs all keyed "key" with
  // values "0", "1" and so on; `loads` is the expected Load answer and `kept` the map size
  // afterwards.
  struct SCase {
    const char* what;
    int32_t count;
    int pairs;  // pairs written after the count
    bool loads;
    size_t kept;
  } cases[] = {
      {"no pairs", 0, 0, true, 0},
      {"a negative count is an empty list", -1, 0, true, 0},
      {"the lowest count", INT32_MIN, 0, true, 0},
      {"more pairs counted than written", 3, 1, false, 1},
      {"a repeated key keeps its first value", 2, 2, true, 1},
  };
  for (const SCase& c : cases) {
    fileimage::CFileImageMaker out;
    out.WriteCString("n");
    out.WriteInt32(c.count);
    for (int i = 0; i < c.pairs; ++i) {
      out.WriteCString("key");
      out.WriteCString(std::to_string(i));
    }
    CGUIUserComponentModel read;
    fileimage::CFileImageAnalyser in(out.GetData(), out.GetSize());
    EXPECT_EQ(read.Load(kPartsDataVersion, in), c.loads) << c.what;
    // The name comes before the count, so it is read even when a later pair is missing.
    EXPECT_EQ(read.GetName(), "n") << c.what;
    EXPECT_EQ(read.GetAllData().size(), c.kept) << c.what;
    // Any kept entry is the first pair's "0": with count 3 and one pair the read fails yet keeps
    // that pair, and with key written twice the second value "1" does not overwrite it.
    if (c.kept != 0)
      EXPECT_EQ(read.GetData("key"), "0") << c.what;
  }
}

TEST(UserComponentTest, DumpEscapesAndReadsBack) {
  CGUIUserComponentModel model;
  model.SetName("a\"b\nc");
  std::string bare;
  ASSERT_TRUE(model.Dump("", bare));
  // No data: only the name line, its quote and line feed escaped.
  EXPECT_EQ(bare, ToSJIS("ユーザコンポーネント名 = \"a\\\"b\\nc\"\r\n"));
  // With data the dump adds a list line of alternating keys and values, each followed by ", ",
  // under the given indent.
  model.SetData("k", "v");
  std::string dump;
  ASSERT_TRUE(model.Dump("*\t", dump));
  EXPECT_NE(dump.find(ToSJIS("*\tデータ = [\"k\", \"v\", ]\r\n")), std::string::npos);

  // The dump has no root line of its own, so "S" is put in front to give the reader a node to look
  // up.
  const auto tree = partstest::ReadEXText("S\r\n" + dump);
  ASSERT_TRUE(tree);
  CGUIUserComponentModel read;
  ASSERT_TRUE(read.ReadEX(common::CEXTreeReader(tree->GetNode("S"))));
  EXPECT_EQ(read.GetName(), model.GetName());
  EXPECT_EQ(read.GetAllData(), model.GetAllData());

  // Three strings in the data list leave the last key without a value.
  const auto odd = partstest::ReadEXText(ToSJIS("S\r\n*\tユーザコンポーネント名 = \"u\"\r\n*\tデータ = [\"a\", \"b\", \"c\"]\r\n"));
  ASSERT_TRUE(odd);
  CGUIUserComponentModel fromOdd;
  fromOdd.SetData("old", "1");
  // ReadEX answers false, yet the name read before the list is kept and the data is left empty,
  // with the "old" entry set beforehand dropped.
  EXPECT_FALSE(fromOdd.ReadEX(common::CEXTreeReader(odd->GetNode("S"))));
  EXPECT_EQ(fromOdd.GetName(), "u");
  EXPECT_TRUE(fromOdd.GetAllData().empty());
}

}  // namespace
