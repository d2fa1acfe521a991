// Activities: documents built into a scene and dumped back, the record's
// save block and name registry, where the file manager finds activity files,
// and the activity cache (loads, removal, its save block and the merge with
// the file on load).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/mainexfile.h"
#include "media/archive/afacomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/activitycache.h"
#include "parts/core/activitydata.h"
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/gui/formgroup.h"
#include "system/mainsystem/services.h"
#include "tests/support/afawriter.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/pactwriter.h"
#include "tests/support/tempfolder.h"

namespace {

using namespace partsengine;
namespace pw = pactwriter;

// The components are created in SetUp and destroyed in TearDown in reverse order. The engine is
// made last and reset first, so it never outlives the main system or the factories it was built
// over. The paths served by the fake main system point the game folder at a temporary folder,
// written with a trailing backslash in the engine's path style.
class ActivityTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(graph::CreateComponent());
    ASSERT_TRUE(surfacefactory::CreateComponent());
    ASSERT_TRUE(afafactory::CreateComponent());
    ASSERT_TRUE(mainexfile::CreateComponent());
    system.paths.gameFolder = game.EnginePath() + "\\";
    system.Serve<IQeb4xPath>(&system.paths);
    mainsystem::SetMainSystem(&system);
    engine = std::make_unique<CGUIEngine>();
  }
  void TearDown() override {
    engine.reset();
    SetDebugNamesEnabled(false);
    mainsystem::SetMainSystem(nullptr);
    mainexfile::DestroyComponent();
    afafactory::DestroyComponent();
    surfacefactory::DestroyComponent();
    graph::DestroyComponent();
  }

  // The file manager started over the game folder as it is now.
  CActivityFileManager& Files(bool debugFiles) {
    // Init reads the game folder as it stands at the moment of the call, so tests write their
    // files before calling Files. Calling Files again is how a test switches debug files on or off
    // between steps.
    EXPECT_TRUE(engine->ActivityFileManager().Init(&system));
    engine->ActivityFileManager().SetDebugFilesEnabled(debugFiles);
    return engine->ActivityFileManager();
  }
  CGUIScene& Scene() { return engine->MainScene(); }
  // The name is looked up in the activity's registry, and the number found is then looked up in
  // the scene. The result is null when either lookup finds nothing.
  std::shared_ptr<CGUIComponent> Parts(const CActivityData& data, const std::string& name) {
    return Scene().Stack().FindComponent(data.FindNumber(name));
  }
  static std::string Text(const pw::SDocument& document) { return pw::WriteDocument(document); }
  // ReadEX builds the parts straight into the scene that is passed in. When includeHidden is
  // false, parts that are not shown are skipped together with their children.
  static bool Build(CActivityData& data, CGUIScene& scene, const std::string& text, bool includeHidden = false) {
    return data.ReadEX(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &scene, includeHidden);
  }

  testsupport::CTempSaveFolder game;
  testsupport::CFakeMainSystem system{testsupport::CFakeMainSystem::kWithSettings};
  std::unique_ptr<CGUIEngine> engine;
};

// A root with two children (the first with a child of its own and a name
// that needs escaping), a second top-level parts, end keys with a repeat.
pw::SDocument NestedDocument() {
  // The document yields five parts in all: the root, the quoted one, grand, second and other.
  pw::SDocument document;
  document.endKeys = {27, 13, 27};
  pw::SParts grand{.name = "grand"};
  grand.spriteType = kPartsTypeCG;
  pw::SParts quoted{.name = "say \"hi\" \\ there", .locked = true};
  quoted.children = {grand};
  pw::SParts second{.name = "second"};
  pw::SParts root{.name = SJIS("ルートパーツ"), .closed = true};
  root.children = {quoted, second};
  document.parts = {root, {.name = "other"}};
  document.extension = "value = 1";
  document.background = "bg\\room";
  return document;
}

// After the checks, the dump is built again in a fresh sub scene so that its numbers cannot clash
// with those of the main scene. The second dump must equal the first, which makes the text round
// trip a fixed point.
TEST_F(ActivityTest, ANestedDocumentBuildsItsTreeAndDumpsToTextThatBuildsTheSameTree) {
  CActivityData data;
  ASSERT_TRUE(Build(data, Scene(), Text(NestedDocument())));
  ASSERT_EQ(data.GetCount(), 5);
  const auto root = Parts(data, SJIS("ルートパーツ"));
  const auto quoted = Parts(data, "say \"hi\" \\ there");
  ASSERT_TRUE(root && quoted);
  EXPECT_EQ(root->Model().childNumbers,
            (std::vector<int32_t>{data.FindNumber("say \"hi\" \\ there"), data.FindNumber("second")}));
  EXPECT_EQ(quoted->Model().parentNumber, root->GetNumber());
  EXPECT_EQ(Parts(data, "grand")->Model().parentNumber, quoted->GetNumber());
  EXPECT_EQ(Parts(data, "grand")->GetSpriteType(1), kPartsTypeCG);
  // The repeated 27 in the document's end keys comes back once, because the keys are held as a
  // set.
  EXPECT_EQ(data.EndKeys(), (std::set<int32_t>{13, 27}));
  EXPECT_EQ(data.ClosedNames(), (std::set<std::string>{SJIS("ルートパーツ")}));
  EXPECT_EQ(data.LockedNames(), (std::set<std::string>{"say \"hi\" \\ there"}));
  EXPECT_EQ(data.GetExtension(), "value = 1");
  EXPECT_EQ(data.GetBackgroundImage(), "bg\\room");
  EXPECT_NE(data.GetEXNumber(), -1);
  EXPECT_NE(mainexfile::GetEXReaderByID(data.GetEXNumber()), nullptr);

  std::string dump;
  ASSERT_TRUE(data.DumpText(dump, Scene()));
  // The dump opens with fixed version lines and lists the end keys in ascending order, each one
  // followed by a comma.
  EXPECT_EQ(dump.rfind(SJIS("パーツバージョン = 45\r\nバージョン = 6\r\n終了キー = [13, 27, ]\r\nアクティビティ\r\n"), 0), 0u)
      << dump;
  // In the dump, quotes and backslashes inside names appear escaped with a backslash.
  EXPECT_NE(dump.find("\"say \\\"hi\\\" \\\\ there\""), std::string::npos);
  EXPECT_NE(dump.find(SJIS("拡張 = \"value = 1\"\r\n背景画像 = \"bg\\\\room\"\r\n")), std::string::npos);

  engine->RecreateSubScene();
  CActivityData again;
  ASSERT_TRUE(Build(again, engine->SubScene(), dump));
  std::string second;
  ASSERT_TRUE(again.DumpText(second, engine->SubScene()));
  EXPECT_EQ(second, dump);
}

TEST_F(ActivityTest, AFormGroupReadsItsEntriesAndColumnsFromItsTypeGroup) {
  // Two entries: the first snapped to the top and right with a column of
  // two forms and an empty one, the second with one form.
  pw::SParts group{.name = "group", .type = kPartsTypeFormGroup};
  const std::string unit = "*\t";
  group.typeLines = {SJIS("テーブルリスト数 = 2"),
                     SJIS("テーブルリスト0"),
                     unit + SJIS("画面スナップ = [1, 0, 0, 1]"),
                     unit + SJIS("縦リスト数 = 2"),
                     unit + SJIS("縦リスト0"),
                     unit + unit + SJIS("フォーム番号 = [3, 5, ]"),
                     unit + SJIS("縦リスト1"),
                     SJIS("テーブルリスト1"),
                     unit + SJIS("縦リスト数 = 1"),
                     unit + SJIS("縦リスト0"),
                     unit + unit + SJIS("フォーム番号 = [8, ]")};
  pw::SDocument document;
  document.parts = {group};
  CActivityData data;
  const std::string text = Text(document);
  // This check runs on the written text before any build, so if the build fails it is clear the
  // nested units were already present in the input.
  EXPECT_NE(text.find(SJIS("\t*\t*\t*\t*\tフォーム番号 = [3, 5, ]\r\n")), std::string::npos) << text;
  ASSERT_TRUE(Build(data, Scene(), text)) << text;
  const auto parts = Parts(data, "group");
  ASSERT_TRUE(parts && parts->GetViewType() == kPartsTypeFormGroup);
  const CGUIFormGroupModel& model = static_cast<CGUIFormGroupView*>(parts->GetView())->Model();
  ASSERT_EQ(model.GetEntryCount(), 2);
  const CGUIFormGroupEntry& first = model.Entries()[0];
  // Of the snap list [1, 0, 0, 1], the first and last flags come out as top and right.
  EXPECT_TRUE(first.snappedTop && first.snappedRight && !first.snappedBottom && !first.snappedLeft);
  // The second column, which has no form-number line, is read as an empty list.
  EXPECT_EQ(first.columns, (std::vector<std::vector<int32_t>>{{3, 5}, {}}));
  EXPECT_EQ(model.Entries()[1].columns, (std::vector<std::vector<int32_t>>{{8}}));

  std::string dump;
  ASSERT_TRUE(data.DumpText(dump, Scene()));
  engine->RecreateSubScene();
  CActivityData again;
  ASSERT_TRUE(Build(again, engine->SubScene(), dump));
  std::string second;
  ASSERT_TRUE(again.DumpText(second, engine->SubScene()));
  EXPECT_EQ(second, dump);
}

TEST_F(ActivityTest, HiddenPartsAreSkippedWithTheirChildrenUnlessAskedFor) {
  pw::SDocument document;
  // The hidden parts has one child. With includeHidden false only "shown" is built; with it true
  // all three parts are.
  pw::SParts hidden{.name = "hidden", .shown = 0};
  hidden.children = {{.name = "under"}};
  document.parts = {{.name = "shown"}, hidden};
  for (bool includeHidden : {false, true}) {
    engine->RecreateSubScene();
    CActivityData data;
    ASSERT_TRUE(Build(data, engine->SubScene(), Text(document), includeHidden));
    EXPECT_EQ(data.GetCount(), includeHidden ? 3 : 1) << includeHidden;
    // FindNumber returns 0 for a name that was never registered.
    EXPECT_EQ(data.FindNumber("under") != 0, includeHidden);
  }
}

TEST_F(ActivityTest, DocumentsWithoutPartsOrWithClashingNamesOrBadBytes) {
  CActivityData empty;
  pw::SDocument noTree;
  noTree.withTree = false;
  noTree.partsVersion.reset();
  ASSERT_TRUE(Build(empty, Scene(), Text(noTree)));
  EXPECT_EQ(empty.GetCount(), 0);
  std::string dump;
  ASSERT_TRUE(empty.DumpText(dump, Scene()));
  // A document with no parts tree and no parts version line still builds. Its dump carries the
  // default header and empty extension and background lines.
  EXPECT_EQ(dump, SJIS("パーツバージョン = 45\r\nバージョン = 6\r\nアクティビティ\r\n拡張 = \"\"\r\n背景画像 = \"\"\r\n"));

  pw::SDocument clash;
  pw::SParts top{.name = "same"};
  top.children = {{.name = "same"}};
  clash.parts = {top};
  CActivityData data;
  // A child that has the same name as its parent makes the whole build fail.
  EXPECT_FALSE(Build(data, Scene(), Text(clash)));

  CActivityData none;
  // Null bytes, a single stray byte and a null scene each make the read fail.
  EXPECT_FALSE(none.ReadEX(nullptr, 0, &Scene(), false));
  EXPECT_FALSE(Build(none, Scene(), "x"));
  EXPECT_FALSE(none.ReadEX(nullptr, 0, nullptr, false));
}

TEST_F(ActivityTest, RegisteringAKnownNameOrNumberFailsAndChangesNothing) {
  CActivityData data;
  // The registry rejects a second use of either the name or the number. After such a rejection the
  // first entry is the only one left.
  ASSERT_TRUE(data.RegisterName("a", 5));
  EXPECT_FALSE(data.RegisterName("a", 6));
  EXPECT_FALSE(data.RegisterName("b", 5));
  // A name with a NUL byte could not come back from a save as itself.
  EXPECT_FALSE(data.RegisterName(std::string("c\0d", 3), 8));
  EXPECT_EQ(data.GetCount(), 1);
  // Unknown lookups give an empty name or the number 0. GetEntry accepts only indices from 0 to
  // GetCount() - 1.
  EXPECT_EQ(data.FindName(6), "");
  EXPECT_EQ(data.FindNumber("b"), 0);
  std::string name;
  int32_t number = 0;
  EXPECT_TRUE(data.GetEntry(0, name, number));
  EXPECT_EQ(name, "a");
  EXPECT_EQ(number, 5);
  EXPECT_FALSE(data.GetEntry(1, name, number));
  EXPECT_FALSE(data.GetEntry(-1, name, number));
}

TEST_F(ActivityTest, SaveBlocksOfEachVersionLoadAndCutBlocksFail) {
  struct SCase {
    int32_t version;
    std::set<std::string> released;
  };
  // Blocks are read at versions 2, 5 and 6. The released names come back only at 5 and 6; a
  // version 2 block yields none even though the writer was given one.
  for (const SCase& c : {SCase{2, {}}, SCase{5, {"gone"}}, SCase{6, {"gone"}}}) {
    pw::SBlock block;
    block.version = c.version;
    block.parts = {{"a", 7}, {"b", 9}};
    block.released = {"gone"};
    block.legacy = {{"legacy", {"x", "y"}, 3}};
    block.endKeys = {13, 27};
    const pw::Bytes bytes = pw::WriteBlock(block);
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    CActivityData data;
    ASSERT_TRUE(data.Load(reader)) << c.version;
    // The legacy entries never show up in the loaded data, but they are still consumed, so the
    // reader ends exactly at the end of the block.
    EXPECT_TRUE(reader.IsAtEnd()) << c.version;
    EXPECT_EQ(data.Parts(), (std::vector<std::pair<std::string, int32_t>>{{"a", 7}, {"b", 9}})) << c.version;
    EXPECT_EQ(data.ReleasedNames(), c.released) << c.version;
    EXPECT_EQ(data.EndKeys(), (std::set<int32_t>{13, 27})) << c.version;
    // Each byte prefix shorter than the whole block must fail, from the empty one up to one byte
    // short.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      fileimage::CFileImageAnalyser shortReader(bytes.data(), cut);
      CActivityData shortData;
      EXPECT_FALSE(shortData.Load(shortReader)) << c.version << " cut at " << cut;
    }
  }
  // The block saved is version 6 and loads back the same, its names in the
  // order they were listed (a block in name order is just one such order).
  pw::SBlock block;
  block.parts = {{"z", 9}, {"a", 7}};
  block.released = {"gone"};
  block.endKeys = {1};
  const pw::Bytes bytes = pw::WriteBlock(block);
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  CActivityData data;
  ASSERT_TRUE(data.Load(reader));
  fileimage::CFileImageMaker writer;
  // Saving what was loaded must reproduce the written block byte for byte. This also shows that
  // the parts keep their listed order, z before a.
  data.Save(writer);
  EXPECT_EQ(writer.GetBytes(), bytes);
  // A block naming one number twice, or claiming entries it lacks, fails.
  block.parts = {{"a", 7}, {"b", 7}};
  const pw::Bytes twice = pw::WriteBlock(block);
  fileimage::CFileImageAnalyser twiceReader(twice.data(), twice.size());
  CActivityData twiceData;
  EXPECT_FALSE(twiceData.Load(twiceReader));
  // A count that claims far more entries than the bytes hold makes the load fail.
  block.partsCount = 0x7FFFFFFF;
  const pw::Bytes claimed = pw::WriteBlock(block);
  fileimage::CFileImageAnalyser claimedReader(claimed.data(), claimed.size());
  CActivityData claimedData;
  EXPECT_FALSE(claimedData.Load(claimedReader));
}

TEST_F(ActivityTest, UnloadingRemovesThePartsButLayerPartsAndReleasedNamesStay) {
  CActivityData data;
  ASSERT_TRUE(Build(data, Scene(), Text(NestedDocument())));
  const int32_t other = data.FindNumber("other");
  // Script tags are attached to "other" so that they can be looked for among the tags that
  // unloading hands back.
  Scene().SetScriptTags(other, 42, 43);
  const int32_t layerRoot = Scene().Stack().GetBaseController()->GetRootNumber();
  // A name may point at the layer root. Unloading removes every other registered part but leaves
  // that root in the scene.
  ASSERT_TRUE(data.RegisterName("layer", layerRoot));
  std::vector<int32_t> tags;
  data.UnloadParts(Scene(), tags);
  EXPECT_EQ(tags.size(), 6u);
  EXPECT_NE(std::find(tags.begin(), tags.end(), 42), tags.end());
  EXPECT_FALSE(Scene().Exists(other));
  EXPECT_TRUE(Scene().Exists(layerRoot));
  EXPECT_EQ(data.GetCount(), 0);
  // Once unloaded, the activity holds no names and no EX number, which reads as -1.
  EXPECT_EQ(data.GetEXNumber(), -1);

  CActivityData released;
  ASSERT_TRUE(Build(released, Scene(), Text(NestedDocument())));
  const int32_t kept = released.FindNumber("other");
  // After ReleaseNames the activity has given up all five parts. They drop out of its dump, and a
  // later unload neither removes them nor returns any tags.
  released.ReleaseNames();
  EXPECT_EQ(released.ReleasedNames().size(), 5u);
  std::string dump;
  ASSERT_TRUE(released.DumpText(dump, Scene()));
  EXPECT_EQ(dump.find("other"), std::string::npos);
  tags.clear();
  released.UnloadParts(Scene(), tags);
  EXPECT_TRUE(tags.empty());
  EXPECT_TRUE(Scene().Exists(kept));
}

TEST_F(ActivityTest, FilesAreFoundInTheDebugFoldersAndTheArchiveInOrder) {
  // Which places hold "menu.pact", and what each holds.
  struct SCase {
    const char* what;
    bool debugFiles;
    bool first, archive, last, plain;
    const char* expected;  // nullptr: not found
  };
  // With debug files on, the search order is: the first debug folder, then the archive
  // codePact.afa, then the last debug folder, then the plain name under the game folder. With
  // debug files off, only the archive is searched.
  const SCase cases[] = {
      {"first wins over the archive", true, true, true, true, true, "first"},
      {"the archive before the last folder", true, false, true, true, true, "archive"},
      {"the last folder without an archive entry", true, false, false, true, true, "last"},
      {"the name itself last", true, false, false, false, true, "plain"},
      {"nothing anywhere", true, false, false, false, false, nullptr},
      {"debug files off: only the archive", false, true, true, true, true, "archive"},
      {"debug files off without an archive entry", false, true, false, true, true, nullptr},
  };
  for (const SCase& c : cases) {
    // A game folder and an archive factory of the case's own.
    afafactory::DestroyComponent();
    ASSERT_TRUE(afafactory::CreateComponent());
    testsupport::CTempSaveFolder folder;
    system.paths.gameFolder = folder.EnginePath() + "\\";
    if (c.first)
      folder.PutText("DebugData/01_First/Activity/menu.pact", "first");
    if (c.last)
      folder.PutText("DebugData/02_Last/Activity/menu.pact", "last");
    if (c.plain)
      folder.PutText("menu.pact", "plain");
    // An archive is always written. In cases without the entry it holds only a different name, so
    // the archive is present yet misses "menu.pact".
    afawriter::CAFAWriter archive(3);
    archive.Add(c.archive ? "menu.pact" : "other.pact", std::string("archive"));
    ASSERT_TRUE(archive.WriteFile(folder.At("codePact.afa")));
    CActivityFileManager& files = Files(c.debugFiles);
    std::vector<uint8_t> bytes;
    const bool found = files.ReadFile("menu.pact", bytes);
    EXPECT_EQ(found, c.expected != nullptr) << c.what;
    // Exists must report the same answer as ReadFile for every case.
    EXPECT_EQ(files.Exists("menu.pact"), c.expected != nullptr) << c.what;
    if (c.expected)
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expected) << c.what;
  }
}

TEST_F(ActivityTest, ANameWithoutExtensionGetsOneInTheDebugFolders) {
  game.PutText("DebugData/01_First/Activity/title.pact", "first");
  CActivityFileManager& files = Files(true);
  std::vector<uint8_t> bytes;
  // A name given without an extension is found as "title.pact" in the debug folder.
  ASSERT_TRUE(files.ReadFile("title", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first");
  // The path is joined under the first debug folder's Activity folder. Subfolders and dots in the
  // name are kept as they are, and no extension is added because one is already there.
  EXPECT_EQ(CActivityFileManager::GetFirstDebugPath("sub\\title.old.pact"),
            game.EnginePath() + "\\DebugData\\01_First\\Activity\\sub\\title.old.pact");
}

// ---------------------------------------------------------------------------
// The cache

TEST_F(ActivityTest, TheCacheLoadsOnceByNameNamesTheRootAndRemoves) {
  // With debug names enabled, each root's comment records its source: the file name when loaded
  // from a file, or a fixed marker when read from text. Every other part's comment records its own
  // name.
  SetDebugNamesEnabled(true);
  game.PutText("DebugData/01_First/Activity/menu.pact", Text(NestedDocument()));
  Files(true);
  CActivityCache& cache = Scene().Activities();
  ASSERT_TRUE(cache.LoadFromFile("menu", "menu.pact", false, Scene()));
  // Once "menu" is taken, loading it from a file, loading it from text, or creating it empty all
  // fail.
  EXPECT_FALSE(cache.LoadFromFile("menu", "menu.pact", false, Scene()));
  EXPECT_FALSE(cache.LoadFromText("menu", Text(NestedDocument()), false, Scene()));
  EXPECT_FALSE(cache.CreateEmpty("menu"));
  ASSERT_TRUE(cache.LoadFromText("again", Text(NestedDocument()), false, Scene()));
  const CActivityData& first = cache.FindEntry("menu")->data;
  const CActivityData& second = cache.FindEntry("again")->data;
  // Each load creates its own parts, so the same document loaded twice gives different numbers.
  EXPECT_NE(first.FindNumber("other"), second.FindNumber("other"));
  EXPECT_EQ(Parts(first, SJIS("ルートパーツ"))->Model().comment, "menu.pact");
  EXPECT_EQ(Parts(second, SJIS("ルートパーツ"))->Model().comment, SJIS("EXText直読み"));
  EXPECT_EQ(Parts(first, "other")->Model().comment, "other");
  EXPECT_EQ(cache.FindEntry("menu")->fileName, "menu.pact");

  // A file that cannot be found fails the load and leaves no entry behind.
  EXPECT_FALSE(cache.LoadFromFile("missing", "missing.pact", false, Scene()));
  EXPECT_FALSE(cache.Contains("missing"));

  std::vector<int32_t> tags;
  const int32_t other = first.FindNumber("other");
  EXPECT_TRUE(engine->UnloadActivity("menu", tags));
  // Five tags come back, one for each part of the document, because this test sets no script tags.
  // A second unload of the same name fails.
  EXPECT_EQ(tags.size(), 5u);
  EXPECT_FALSE(Scene().Exists(other));
  EXPECT_FALSE(engine->UnloadActivity("menu", tags));
}

TEST_F(ActivityTest, SavingToAFileNeedsDebugFiles) {
  CActivityCache& cache = Scene().Activities();
  ASSERT_TRUE(cache.LoadFromText("menu", Text(NestedDocument()), false, Scene()));
  const std::string path = game.EngineAt("saved.pact");
  Files(false);
  // With debug files off, the save is refused and no file is written.
  EXPECT_FALSE(cache.SaveToFile("menu", path, Scene()));
  EXPECT_FALSE(game.Exists("saved.pact"));
  Files(true);
  EXPECT_FALSE(cache.SaveToFile("none", path, Scene()));
  ASSERT_TRUE(cache.SaveToFile("menu", path, Scene()));
  // A successful save records the path as the entry's file name and writes exactly what DumpText
  // produces.
  EXPECT_EQ(cache.FindEntry("menu")->fileName, path);
  std::string dump;
  ASSERT_TRUE(cache.Find("menu")->DumpText(dump, Scene()));
  EXPECT_EQ(game.GetText("saved.pact"), dump);
}

// The script names the file: it is written below the game and save folders
// only, never through a link.
TEST_F(ActivityTest, SavingToAFileStaysInTheGameFolder) {
  CActivityCache& cache = Scene().Activities();
  ASSERT_TRUE(cache.LoadFromText("menu", Text(NestedDocument()), false, Scene()));
  Files(true);
  testsupport::CTempFolder outside;
  outside.PutText("kept.pact", "kept");
  // A path in a folder outside the game folder is refused.
  EXPECT_FALSE(cache.SaveToFile("menu", outside.EngineAt("saved.pact"), Scene()));
  // ".." steps from the game folder into the outside folder, so that a
  // save that got through would land where the test looks, nowhere else.
  const std::string up = std::filesystem::relative(outside.At("saved.pact"), game.HostPath()).string();
  ASSERT_EQ(up.rfind("../", 0), 0u) << up;
  std::string steps = up;
  std::replace(steps.begin(), steps.end(), '/', '\\');
  // The same outside target, reached through ".." steps from the game folder, is refused as well,
  // and the refusal leaves the entry's file name empty.
  EXPECT_FALSE(cache.SaveToFile("menu", game.EnginePath() + "\\" + steps, Scene()));
  EXPECT_FALSE(outside.Exists("saved.pact"));
  EXPECT_EQ(cache.FindEntry("menu")->fileName, "") << "a refused save names no file";
  // A link in the game folder is replaced by the saved file, never written
  // through: what it pointed at keeps its bytes.
  std::filesystem::create_symlink(outside.At("kept.pact"), game.At("linked.pact"));
  EXPECT_TRUE(cache.SaveToFile("menu", game.EngineAt("linked.pact"), Scene()));
  EXPECT_EQ(outside.GetText("kept.pact"), "kept");
  EXPECT_FALSE(std::filesystem::is_symlink(game.At("linked.pact")));
  EXPECT_EQ(cache.FindEntry("menu")->fileName, game.EngineAt("linked.pact"));
}

// The cache block of a scene whose activity came from "menu.pact", loaded
// after the file changed.
TEST_F(ActivityTest, LoadingTheCacheMergesWithTheFileAsItIsNow) {
  game.PutText("DebugData/01_First/Activity/menu.pact", Text(NestedDocument()));
  Files(true);
  ASSERT_TRUE(Scene().Activities().LoadFromFile("menu", "menu.pact", false, Scene()));
  ASSERT_TRUE(Scene().Activities().CreateEmpty("empty"));
  fileimage::CFileImageMaker saved;
  // The cache is saved while the file still holds the original document. The file is changed only
  // after that.
  Scene().Activities().Save(saved);
  const CActivityData& before = Scene().Activities().FindEntry("menu")->data;
  const int32_t second = before.FindNumber("second");
  // A weak pointer lets the test check later that "other" was destroyed, without itself keeping
  // the part alive.
  const std::weak_ptr<CGUIComponent> other = Scene().Stack().FindComponent(before.FindNumber("other"));
  const int32_t root = before.FindNumber(SJIS("ルートパーツ"));

  // "other" is gone; "added" joins the root and takes "second" as its child.
  pw::SDocument changed = NestedDocument();
  changed.parts.pop_back();
  pw::SParts added{.name = "added", .childList = std::vector<std::string>{"second"}};
  changed.parts[0].children.push_back(added);
  changed.endKeys = {32};
  game.PutText("DebugData/01_First/Activity/menu.pact", Text(changed));

  // The restored cache is a separate cache, but it loads into the same scene, which still holds
  // the parts of the first load.
  CActivityCache restored(&engine->ActivityFileManager());
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  ASSERT_TRUE(restored.Load(reader, &Scene()));
  EXPECT_TRUE(reader.IsAtEnd());
  ASSERT_TRUE(restored.Contains("empty"));
  const CActivityData& after = restored.FindEntry("menu")->data;
  // The merge follows the file as it now stands. "other" is unregistered and destroyed, "added" is
  // created under the root, "second" keeps its saved number but is reparented under "added", and
  // the end keys are taken from the file.
  EXPECT_EQ(after.FindNumber("other"), 0);
  EXPECT_TRUE(other.expired());
  const int32_t addedNumber = after.FindNumber("added");
  ASSERT_NE(addedNumber, 0);
  EXPECT_EQ(after.FindNumber("second"), second);
  EXPECT_EQ(Scene().Stack().FindComponent(addedNumber)->Model().parentNumber, root);
  EXPECT_EQ(Scene().Stack().FindComponent(second)->Model().parentNumber, addedNumber);
  EXPECT_EQ(after.EndKeys(), (std::set<int32_t>{32}));
  EXPECT_NE(after.GetEXNumber(), -1);

  // A file that lost its tree fails the whole load.
  pw::SDocument lost;
  lost.withTree = false;
  game.PutText("DebugData/01_First/Activity/menu.pact", Text(lost));
  CActivityCache failed(&engine->ActivityFileManager());
  fileimage::CFileImageAnalyser again(saved.GetData(), saved.GetSize());
  EXPECT_FALSE(failed.Load(again, &Scene()));
}

TEST_F(ActivityTest, AMergeCreatesWhatTheFirstLoadLeftHiddenButNotReleasedNames) {
  pw::SDocument document;
  document.parts = {{.name = "shown"}, {.name = "hidden", .shown = 0}, {.name = "released"}};
  game.PutText("DebugData/01_First/Activity/menu.pact", Text(document));
  Files(true);
  CActivityCache& cache = Scene().Activities();
  ASSERT_TRUE(cache.LoadFromFile("menu", "menu.pact", false, Scene()));
  const CActivityData& data = *cache.Find("menu");
  const int32_t released = data.FindNumber("released");
  // The first load skipped the hidden parts, so no number is registered for it.
  EXPECT_EQ(data.FindNumber("hidden"), 0);
  // Saved with "released" given up by the activity.
  pw::SCacheEntry entry{"menu", "menu.pact", {.parts = {{"shown", data.FindNumber("shown")}}, .released = {"released"}}};
  const pw::Bytes block = pw::WriteCacheBlock({entry});
  CActivityCache restored(&engine->ActivityFileManager());
  fileimage::CFileImageAnalyser reader(block.data(), block.size());
  ASSERT_TRUE(restored.Load(reader, &Scene()));
  const CActivityData& after = restored.FindEntry("menu")->data;
  // The merge creates the hidden parts the first load skipped. It does not register "released"
  // again, and that part stays in the scene.
  EXPECT_NE(after.FindNumber("hidden"), 0);
  EXPECT_EQ(after.FindNumber("released"), 0);
  EXPECT_TRUE(Scene().Exists(released));  // not this activity's any more, not removed
}

TEST_F(ActivityTest, FileNamesFromSaveDataStayInsideTheGameFolders) {
  struct SCase {
    const char* name;
    bool safe;
  };
  // Relative names are accepted, including "a..b", where the dots are not a whole path component,
  // and the empty name. Names are refused when they contain a ".." component with either kind of
  // slash, or begin with a slash, a backslash or a drive letter.
  const SCase cases[] = {
      {"menu.pact", true}, {"sub\\menu.pact", true}, {"a..b.pact", true}, {"", true},
      {"..\\menu.pact", false}, {"sub\\..\\..\\menu.pact", false}, {"\\etc\\menu.pact", false},
      {"/etc/menu.pact", false}, {"C:\\menu.pact", false}, {"sub/../menu.pact", false}, {"..", false},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(IsSafeActivityFileName(c.name), c.safe) << c.name;

  game.PutText("menu.pact", Text(NestedDocument()));
  Files(true);
  // Even though "menu.pact" exists at the game folder's root, a cache block naming it through
  // "..\\" fails the whole load.
  const pw::Bytes block = pw::WriteCacheBlock({{"menu", "..\\menu.pact", {}}});
  CActivityCache cache(&engine->ActivityFileManager());
  fileimage::CFileImageAnalyser reader(block.data(), block.size());
  EXPECT_FALSE(cache.Load(reader, &Scene()));
}

}  // namespace
