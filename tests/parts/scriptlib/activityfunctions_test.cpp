// "PartsEngine" activities through the dispatcher: the table by name and
// what a missing activity answers, reads from text with and without the
// editor-hidden parts, the text written back and read again under a new
// name, children by name and number, release with the children's user ids,
// the extension's "MainEXFile" number, and the file functions.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/sjis.h"
#include "exdata/mainexfile.h"
#include "parts/core/activitydata.h"
#include "parts/core/model.h"
#include "tests/parts/scriptlib/scriptengine.h"
#include "tests/support/notices.h"
#include "tests/support/pactwriter.h"
#include "tests/support/tempfolder.h"

namespace partstest {
namespace {

using namespace partsengine;
namespace pw = pactwriter;

// A root with a shown child, an editor-hidden child holding a child of its
// own, and a second top-level parts; end keys given out of order.
std::string MenuDocument() {
  pw::SDocument document;
  // Given out of order; the activity lists its end keys sorted, as the later check of 5, 17, 27,
  // 30 shows.
  document.endKeys = {27, 13};
  // shown = 0 marks an editor-hidden parts; a default read drops it together with its child
  // "below".
  pw::SParts hidden{.name = "hidden", .shown = 0};
  hidden.children = {pw::SParts{.name = "below"}};
  pw::SParts root{.name = SJIS("ルートパーツ"), .closed = true};
  root.children = {pw::SParts{.name = "title", .locked = true}, hidden};
  document.parts = {root, pw::SParts{.name = "other"}};
  document.extension = "Speed = 3";
  document.background = "bg\\menu";
  return pw::WriteDocument(document);
}

// Each test gets a fresh script engine plus the MainEXFile component that the extension numbers
// use; TearDown destroys it after the engine and turns debug names back off, so a test that
// enables them does not carry into the next.
class ActivityFunctionsTest : public ScriptEngineTest {
protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    ASSERT_TRUE(mainexfile::CreateComponent());
  }
  void TearDown() override {
    ScriptEngineTest::TearDown();
    mainexfile::DestroyComponent();
    SetDebugNamesEnabled(false);
  }

  // ignoreEditorShow set to true keeps the parts whose shown flag is 0.
  bool Load(const std::string& name, const std::string& text, bool ignoreEditorShow = false) {
    return Int("LoadActivityFromText", h.Args().String(name).String(text).Bool(ignoreEditorShow)) != 0;
  }
  // Answers 0 for a name the activity does not hold.
  int32_t Number(const std::string& activity, const std::string& child) {
    return Int("GetActivityPartsNumber", h.Args().String(activity).String(child));
  }
  // The children as (name, number), in the order index 36 counts them.
  std::vector<std::pair<std::string, int32_t>> Children(const std::string& activity) {
    std::vector<std::pair<std::string, int32_t>> out;
    const int32_t count = Int("GetActivityPartsCount", h.Args().String(activity));
    for (int32_t i = 0; i < count; ++i) {
      // A fresh string page and int variable per index take the name and number by reference; each
      // in-range call must answer 1.
      const int32_t name = h.NewString("");
      const SSlot number = h.NewIntVariable(0);
      EXPECT_EQ(Int("GetActivityPartsAt", h.Args().Int(i).String(activity).Page(RefStringType(), name).RefInt(number)),
                1);
      out.emplace_back(h.PageText(name), h.ReadSlot(number));
    }
    return out;
  }
  std::vector<int32_t> EndKeys(const std::string& activity) {
    std::vector<int32_t> keys;
    const int32_t count = Int("GetActivityEndKeyCount", h.Args().String(activity));
    for (int32_t i = 0; i < count; ++i)
      keys.push_back(Int("GetActivityEndKeyAt", h.Args().String(activity).Int(i)));
    return keys;
  }
  // The text index 27 writes; "(refused)" when it answers false.
  std::string TextOf(const std::string& activity) {
    // The page starts as "(refused)" so a call that writes nothing leaves that text visible.
    const int32_t text = h.NewString("(refused)");
    Call("GetActivityText", h.Args().Page(RefStringType(), text).String(activity));
    return h.PageText(text);
  }
  std::string Comment(int32_t parts) { return Text("GetPartsComment", h.Args().Int(parts)); }
};

// For an unknown activity every setter makes nothing, the counts answer 0, the extension number
// answers -1, and the name and text getters answer empty.
TEST_F(ActivityFunctionsTest, AMissingActivityAnswersEmptyAndItsSettersMakeNothing) {
  for (const char* setter :
       {"SetActivityExtension", "SetActivityBackgroundImage", "SetActivityPartsClosed", "SetActivityPartsLocked"})
    Call(setter, h.Args().String("none").String("x"));
  Call("AddActivityEndKey", h.Args().String("none").Int(5));
  EXPECT_EQ(Int("IsActivityLoaded", h.Args().String("none")), 0);

  struct SCase {
    const char* function;
    int32_t answer;
  };
  const SCase ints[] = {
      {"GetActivityPartsCount", 0},
      {"GetActivityExtensionNumber", -1},
      {"GetActivityEndKeyCount", 0},
      {"ClearActivityParts", 0},
  };
  for (const SCase& c : ints)
    EXPECT_EQ(Int(c.function, h.Args().String("none")), c.answer) << c.function;
  const SCase pairs[] = {
      {"RemoveActivityParts", 0},   {"ExistsActivityParts", 0},   {"GetActivityPartsNumber", 0},
      {"IsActivityPartsClosed", 0}, {"IsActivityPartsLocked", 0},
  };
  for (const SCase& c : pairs)
    EXPECT_EQ(Int(c.function, h.Args().String("none").String("x")), c.answer) << c.function;
  EXPECT_EQ(Int("AddActivityParts", h.Args().String("none").String("x").Int(10)), 0);
  EXPECT_EQ(Int("ActivityHasParts", h.Args().String("none").Int(10)), 0);
  EXPECT_EQ(Int("HasActivityEndKey", h.Args().String("none").Int(5)), 0);
  EXPECT_EQ(Int("GetActivityEndKeyAt", h.Args().String("none").Int(0)), 0);
  for (const char* getter : {"GetActivityExtension", "GetActivityBackgroundImage"})
    EXPECT_EQ(Text(getter, h.Args().String("none")), "") << getter;
  EXPECT_EQ(Text("GetActivityPartsName", h.Args().String("none").Int(10)), "");
  EXPECT_EQ(TextOf("none"), "(refused)");
  // Release of an unknown activity answers 0.
  EXPECT_EQ(Int("ReleaseActivity", h.Args().String("none").Page(RefArrayOf(qeb43vm::kTypeInt), h.NewIntArray({}))), 0);
  // AddActivityParts on "none" with number 10 created no parts 10.
  EXPECT_FALSE(Exists(10));

  // CreateActivity answers 1 only for a new name; the second call with the same name answers 0.
  EXPECT_EQ(Int("CreateActivity", h.Args().String("made")), 1);
  EXPECT_EQ(Int("CreateActivity", h.Args().String("made")), 0);
  EXPECT_EQ(Int("IsActivityLoaded", h.Args().String("made")), 1);
  // Loading text under a taken name fails and adds nothing to the existing empty activity.
  EXPECT_FALSE(Load("made", MenuDocument()));  // the name is taken
  EXPECT_EQ(Int("GetActivityPartsCount", h.Args().String("made")), 0);
}

TEST_F(ActivityFunctionsTest, ATextReadSkipsEditorHiddenPartsUnlessAskedAndNamesItsRoot) {
  ASSERT_TRUE(Load("menu", MenuDocument()));
  std::vector<std::string> names;
  // Every listed number names a live parts.
  for (const auto& [name, number] : Children("menu")) {
    names.push_back(name);
    EXPECT_TRUE(Exists(number)) << name;
  }
  // In the order the document gave them, and written back in that order.
  EXPECT_EQ(names, (std::vector<std::string>{SJIS("ルートパーツ"), "title", "other"}));
  const std::string text = TextOf("menu");
  EXPECT_LT(text.find(SJIS("\"ルートパーツ\"")), text.find("\"other\"")) << text;
  EXPECT_NE(text.find("\"other\""), std::string::npos) << text;
  const int32_t root = Number("menu", SJIS("ルートパーツ"));
  // Only "title" remains under the root because "hidden" was skipped.
  EXPECT_EQ(Int("GetPartsChildCount", h.Args().Int(root)), 1);
  EXPECT_EQ(Comment(root), "");  // no debug names
  EXPECT_EQ(Int("IsActivityPartsClosed", h.Args().String("menu").String(SJIS("ルートパーツ"))), 1);
  EXPECT_EQ(Int("IsActivityPartsLocked", h.Args().String("menu").String("title")), 1);
  EXPECT_EQ(Int("IsActivityPartsLocked", h.Args().String("menu").String("other")), 0);
  EXPECT_EQ(Text("GetActivityExtension", h.Args().String("menu")), "Speed = 3");
  EXPECT_EQ(Text("GetActivityBackgroundImage", h.Args().String("menu")), "bg\\menu");

  // With debug names on, built parts get comments: the root a fixed one, the others their own
  // name.
  SetDebugNamesEnabled(true);
  ASSERT_TRUE(Load("everything", MenuDocument(), true));
  // Five parts: the root, "title", "hidden", "below" and "other".
  EXPECT_EQ(Int("GetActivityPartsCount", h.Args().String("everything")), 5);
  const int32_t hidden = Number("everything", "hidden");
  EXPECT_NE(hidden, 0);
  // "below" is read as the first child of "hidden".
  EXPECT_EQ(Int("GetPartsChildAt", h.Args().Int(hidden).Int(0)), Number("everything", "below"));
  EXPECT_EQ(Comment(Number("everything", SJIS("ルートパーツ"))), SJIS("EXText直読み"));
  EXPECT_EQ(Comment(Number("everything", "title")), "title");
  // Built twice, under different numbers.
  EXPECT_NE(Number("everything", "title"), Number("menu", "title"));

  // Text that is no activity adds no entry.
  EXPECT_FALSE(Load("broken", SJIS("アクティビティ\r\n*\t\"a\"\r\n*\t*\t\"b\r\n")));
  EXPECT_EQ(Int("IsActivityLoaded", h.Args().String("broken")), 0);
}

TEST_F(ActivityFunctionsTest, TheTextReadsBackUnderANewNameIntoTheSameActivity) {
  ASSERT_TRUE(Load("menu", MenuDocument()));
  // Key 5 is added twice but listed once; with 13 removed the list is 5, 17, 27, 30.
  for (int32_t key : {30, 5, 17, 5})
    Call("AddActivityEndKey", h.Args().String("menu").Int(key));
  Call("RemoveActivityEndKey", h.Args().String("menu").Int(13));
  EXPECT_EQ(EndKeys("menu"), (std::vector<int32_t>{5, 17, 27, 30}));
  EXPECT_EQ(Int("HasActivityEndKey", h.Args().String("menu").Int(17)), 1);
  EXPECT_EQ(Int("HasActivityEndKey", h.Args().String("menu").Int(13)), 0);
  // The count is 4, so index -1 and index 4 are out of range and answer 0.
  for (int32_t index : {-1, 4})
    EXPECT_EQ(Int("GetActivityEndKeyAt", h.Args().String("menu").Int(index)), 0) << index;
  Call("SetActivityBackgroundImage", h.Args().String("menu").String("bg\\night"));
  Call("SetActivityExtension", h.Args().String("menu").String("Speed = 4"));
  Call("SetActivityPartsClosed", h.Args().String("menu").String("other"));
  // The parts' alpha also travels in the written text and comes back in the copy.
  Call("SetPartsAlpha", h.Args().Int(Number("menu", "title")).Int(77));

  const std::string text = TextOf("menu");
  // rfind with position 0 equal to 0 means the text starts with this header: the parts version,
  // the version, the end keys with a trailing ", ", then the activity line.
  EXPECT_EQ(
      text.rfind(SJIS("パーツバージョン = 45\r\nバージョン = 6\r\n終了キー = [5, 17, 27, 30, ]\r\nアクティビティ\r\n"),
                 0),
      0u)
      << text;
  // The backslash in the background path is doubled in the text.
  EXPECT_NE(text.find(SJIS("拡張 = \"Speed = 4\"\r\n背景画像 = \"bg\\\\night\"\r\n")), std::string::npos) << text;

  // The written text loaded under "copy" builds new parts with the same names, flags, end keys and
  // settings.
  ASSERT_TRUE(Load("copy", text));
  std::vector<std::string> names, copied;
  for (const auto& child : Children("menu"))
    names.push_back(child.first);
  for (const auto& child : Children("copy"))
    copied.push_back(child.first);
  EXPECT_EQ(copied, names);
  EXPECT_EQ(EndKeys("copy"), (std::vector<int32_t>{5, 17, 27, 30}));
  EXPECT_EQ(Text("GetActivityExtension", h.Args().String("copy")), "Speed = 4");
  EXPECT_EQ(Text("GetActivityBackgroundImage", h.Args().String("copy")), "bg\\night");
  EXPECT_EQ(Int("IsActivityPartsClosed", h.Args().String("copy").String("other")), 1);
  EXPECT_EQ(Int("IsActivityPartsLocked", h.Args().String("copy").String("title")), 1);
  EXPECT_EQ(Int("GetPartsAlpha", h.Args().Int(Number("copy", "title"))), 77);
  const int32_t root = Number("copy", SJIS("ルートパーツ"));
  // The copy keeps "title" as the root's first child.
  EXPECT_EQ(Int("GetPartsChildAt", h.Args().Int(root).Int(0)), Number("copy", "title"));

  // Without end keys there is no end-key line.
  ASSERT_EQ(Int("CreateActivity", h.Args().String("empty")), 1);
  EXPECT_EQ(TextOf("empty").find(SJIS("終了キー")), std::string::npos);
  // Without end keys the version line is followed directly by the activity line and an empty
  // extension.
  EXPECT_EQ(
      TextOf("empty").rfind(SJIS("パーツバージョン = 45\r\nバージョン = 6\r\nアクティビティ\r\n拡張 = \"\"\r\n"), 0),
      0u);
}

TEST_F(ActivityFunctionsTest, ChildrenByNameAndNumber) {
  ASSERT_EQ(Int("CreateActivity", h.Args().String("a")), 1);
  struct SAdd {
    const char* child;
    int32_t parts;
    int32_t answer;
  };
  // A number belongs to at most one child and a name to at most one number, so both repeats answer
  // 0.
  const SAdd adds[] = {
      {"b", 20, 1},
      {"a", 10, 1},
      {"again", 10, 0},  // a number another child has
      {"a", 30, 0},      // a name in use
  };
  for (const SAdd& add : adds)
    EXPECT_EQ(Int("AddActivityParts", h.Args().String("a").String(add.child).Int(add.parts)), add.answer)
        << add.child << " " << add.parts;
  // Listed in the order they were added.
  EXPECT_EQ(Children("a"), (std::vector<std::pair<std::string, int32_t>>{{"b", 20}, {"a", 10}}));
  EXPECT_EQ(Int("ExistsActivityParts", h.Args().String("a").String("b")), 1);
  EXPECT_EQ(Int("ActivityHasParts", h.Args().String("a").Int(20)), 1);
  EXPECT_EQ(Int("ActivityHasParts", h.Args().String("a").Int(30)), 0);
  EXPECT_EQ(Text("GetActivityPartsName", h.Args().String("a").Int(20)), "b");
  EXPECT_EQ(Text("GetActivityPartsName", h.Args().String("a").Int(30)), "");
  EXPECT_EQ(Number("a", "none"), 0);

  // Outside 0..count-1, or without a variable for the number, nothing is
  // written.
  for (int32_t index : {-1, 2}) {
    const int32_t name = h.NewString("kept");
    const SSlot number = h.NewIntVariable(-5);
    EXPECT_EQ(Int("GetActivityPartsAt", h.Args().Int(index).String("a").Page(RefStringType(), name).RefInt(number)), 0)
        << index;
    EXPECT_EQ(h.PageText(name), "kept");
    EXPECT_EQ(h.ReadSlot(number), -5);
  }
  const int32_t name = h.NewString("kept");
  // With no variable for the number the call answers 0 and leaves the name page as it was.
  EXPECT_EQ(Int("GetActivityPartsAt", h.Args().Int(0).String("a").Page(RefStringType(), name).RefInt(NoVariable())), 0);
  EXPECT_EQ(h.PageText(name), "kept");

  // Removing a name the activity does not hold still answers 1.
  EXPECT_EQ(Int("RemoveActivityParts", h.Args().String("a").String("none")), 1);
  EXPECT_EQ(Int("RemoveActivityParts", h.Args().String("a").String("b")), 1);
  EXPECT_EQ(Children("a"), (std::vector<std::pair<std::string, int32_t>>{{"a", 10}}));
  // A removed number is free for another name.
  EXPECT_EQ(Int("AddActivityParts", h.Args().String("a").String("c").Int(20)), 1);
  EXPECT_EQ(Int("ClearActivityParts", h.Args().String("a")), 1);
  EXPECT_EQ(Int("GetActivityPartsCount", h.Args().String("a")), 0);
  // ReleasedNames gathers every name given to RemoveActivityParts or dropped by
  // ClearActivityParts, including "none", which was never added.
  const CActivityData* data = Engine().MainScene().Activities().Find("a");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->ReleasedNames(), (std::set<std::string>{"a", "b", "c", "none"}));
}

TEST_F(ActivityFunctionsTest, ReleaseRemovesTheChildrenAndHandsBackTheirUserIds) {
  ASSERT_TRUE(Load("menu", MenuDocument()));
  const std::vector<std::pair<std::string, int32_t>> children = Children("menu");
  ASSERT_EQ(children.size(), 3u);
  // User ids 40 for the root and 42 for "other"; "title" gets none and its parts is removed before
  // the release.
  Call("SetPartsUserID", h.Args().Int(children[0].second).Int(40).Int(0));
  Call("SetPartsUserID", h.Args().Int(children[2].second).Int(42).Int(0));
  Call("RemoveParts", h.Args().Int(children[1].second));  // already gone: -1
  // A layer parts as a child stays.
  const int32_t layer = Int("GetActiveLayer");
  // The active layer is added as a child named "~layer"; the release leaves that parts alive.
  ASSERT_EQ(Int("AddActivityParts", h.Args().String("menu").String("~layer").Int(layer)), 1);
  Call("SetActivityExtension", h.Args().String("menu").String("Speed = 5"));
  // While the extension parses, its number is the id of a live MainEXFile reader.
  const int32_t exNumber = Int("GetActivityExtensionNumber", h.Args().String("menu"));
  ASSERT_NE(mainexfile::GetEXReaderByID(exNumber), nullptr);

  // The array starts with one element, -7, and afterwards holds one id per child in the order they
  // were added, with -1 for the removed "title" and for the layer.
  const int32_t ids = h.NewIntArray({-7});
  EXPECT_EQ(Int("ReleaseActivity", h.Args().String("menu").Page(RefArrayOf(qeb43vm::kTypeInt), ids)), 1);
  // The order they were added: the root, "title", "other", "~layer".
  EXPECT_EQ(IntElements(h, ids), (std::vector<int32_t>{40, -1, 42, -1}));
  for (const auto& [name, number] : children)
    EXPECT_FALSE(Exists(number)) << name;
  EXPECT_TRUE(Exists(layer));
  // The release also frees the extension's MainEXFile reader and drops the activity's entry.
  EXPECT_EQ(mainexfile::GetEXReaderByID(exNumber), nullptr);
  EXPECT_EQ(Int("IsActivityLoaded", h.Args().String("menu")), 0);

  // Without children the array stays as it was.
  ASSERT_EQ(Int("CreateActivity", h.Args().String("empty")), 1);
  // A child-less activity still answers 1 and leaves the array as it was.
  EXPECT_EQ(Int("ReleaseActivity", h.Args().String("empty").Page(RefArrayOf(qeb43vm::kTypeInt), ids)), 1);
  EXPECT_EQ(IntElements(h, ids), (std::vector<int32_t>{40, -1, 42, -1}));
}

TEST_F(ActivityFunctionsTest, TheExtensionKeepsOneMainEXNumberWhileItParses) {
  ASSERT_EQ(Int("CreateActivity", h.Args().String("a")), 1);
  EXPECT_EQ(Int("GetActivityExtensionNumber", h.Args().String("a")), -1);
  Call("SetActivityExtension", h.Args().String("a").String("Speed = 5"));
  const int32_t first = Int("GetActivityExtensionNumber", h.Args().String("a"));
  ASSERT_NE(first, -1);
  // A new text that parses again yields a live number, without requiring it to equal the first.
  Call("SetActivityExtension", h.Args().String("a").String("Speed = 6"));
  const int32_t second = Int("GetActivityExtensionNumber", h.Args().String("a"));
  EXPECT_NE(second, -1);
  ASSERT_NE(mainexfile::GetEXReaderByID(second), nullptr);
  // Unbalanced brackets do not parse: the number drops to -1, the text is kept as given, and the
  // previous reader is freed.
  Call("SetActivityExtension", h.Args().String("a").String("Speed = (1 + 2"));
  EXPECT_EQ(Int("GetActivityExtensionNumber", h.Args().String("a")), -1);
  EXPECT_EQ(Text("GetActivityExtension", h.Args().String("a")), "Speed = (1 + 2");
  EXPECT_EQ(mainexfile::GetEXReaderByID(second), nullptr);
}

TEST_F(ActivityFunctionsTest, FilesAreReadThroughTheFileManagerAndWrittenOnlyWithTheLooseFolder) {
  testsupport::CNoticeCapture notices;
  // A missing file answers 0, posts a notice naming the file, and adds no entry.
  EXPECT_EQ(Int("LoadActivity", h.Args().String("a").String("missing.pact").Bool(false)), 0);
  EXPECT_TRUE(notices.Saw(SJIS("アクティビティファイルが存在しません【missing.pact】")));
  EXPECT_EQ(Int("IsActivityLoaded", h.Args().String("a")), 0);
  EXPECT_EQ(Int("ExistsActivityFile", h.Args().String("missing.pact")), 0);

  // The game's own folder: a script writes nowhere else.
  testsupport::CTempSaveFolder folder;
  const std::string path = folder.EngineAt("menu.pact");
  ASSERT_TRUE(Load("menu", MenuDocument()));
  // Until debug files are enabled on the activity file manager, saving answers 0 and writes
  // nothing.
  EXPECT_EQ(Int("SaveActivity", h.Args().String("menu").String(path)), 0);  // no loose folder
  EXPECT_TRUE(folder.Get("menu.pact").empty());
  Engine().ActivityFileManager().SetDebugFilesEnabled(true);
  // Even with debug files enabled, an unknown activity is not saved.
  EXPECT_EQ(Int("SaveActivity", h.Args().String("none").String(path)), 0);
  ASSERT_EQ(Int("SaveActivity", h.Args().String("menu").String(path)), 1);
  const std::vector<uint8_t> written = folder.Get("menu.pact");
  // The file holds exactly the text GetActivityText writes, and the entry records the path it was
  // saved to.
  EXPECT_EQ(std::string(written.begin(), written.end()), TextOf("menu"));
  EXPECT_EQ(Engine().MainScene().Activities().FindEntry("menu")->fileName, path);
}

}  // namespace
}  // namespace partstest
