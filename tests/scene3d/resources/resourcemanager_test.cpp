/*
 * Tests the resource manager's file access: model file names, the choice between an archive's
 * packed entries and loose files in the data folder, the zlb container rules, motion queries and
 * error reports. Outside debug mode only packed entries are seen; in debug mode a loose file wins
 * over the packed one. Existence queries use a folder listing taken when the manager is made,
 * while motion queries read the folder afresh. Model names that lead out of the data folder are
 * refused, and a bad packed file fails silently while an unreadable archive entry is reported.
 */
#include "scene3d/resources/resourcemanager.h"

#include <gtest/gtest.h>

#include "base/sjis.h"
#include "interfaces/iafafile.h"
#include "scene3d/common/errorqueue.h"
#include "tests/scene3d/resources/datafolder.h"

namespace {

using ResourceNames = std::vector<std::string>;
using scene3dtest::Text;

class ResourceManager : public scene3dtest::CDataFolder {
protected:
  std::string LoadText(const std::string& name, bool* ok = nullptr) {
    common::CInterfacePtr<IMemory> memory;
    const bool loaded = m_manager->LoadMemory(name, memory, sealengine::kMaxPolFileBytes);
    if (ok)
      *ok = loaded;
    return memory ? "[" + Text(memory.Get()) + "]" : "<none>";
  }
};

TEST(ResourceNames, ModelFilesLieInTheModelFolder) {
  // The file takes the last part of the model name and lies inside the model's folder.
  EXPECT_EQ(sealengine::MakePolFileName("chara\\hero"), "chara\\hero\\hero.pol");
  EXPECT_EQ(sealengine::MakePngFileName("chara\\hero"), "chara\\hero\\hero.png");
  EXPECT_EQ(sealengine::MakeTxtexFileName("chara\\hero"), "chara\\hero\\hero.txtex");
  EXPECT_EQ(sealengine::MakeMotFileName("chara\\hero", "walk"), "chara\\hero\\walk.mot");
  EXPECT_EQ(sealengine::MakePolFileName("tree"), "tree\\tree.pol");
  // "表" ends in the byte of a backslash, which is not one.
  const std::string hyo = "\x95\x5C";
  // So the folder and the file both take the full two-byte name.
  EXPECT_EQ(sealengine::MakePolFileName("a\\" + hyo), "a\\" + hyo + "\\" + hyo + ".pol");
}

TEST_F(ResourceManager, LooseFilesWinOnlyInDebugMode) {
  AddPacked("chara\\hero\\hero.pol", "archive");
  PutLoose("chara/hero/hero.pol", "loose");
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    MakeManager(debug);
    // Exists is false outside debug mode even though the packed entry is there; ExistsPlainOrZlb
    // finds it in both modes.
    EXPECT_EQ(m_manager->Exists("chara\\hero\\hero.pol"), debug);
    EXPECT_TRUE(m_manager->ExistsPlainOrZlb("chara\\hero\\hero.pol"));
    EXPECT_EQ(LoadText("chara\\hero\\hero.pol"), debug ? "[loose]" : "[archive]");
    sealengine::CResourceFileImage image;
    // LoadResourceFile picks the same source as LoadMemory.
    ASSERT_TRUE(m_manager->LoadResourceFile("chara\\hero\\hero.pol", image, sealengine::kMaxPolFileBytes));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.GetData()), image.GetSize()),
              debug ? "loose" : "archive");
  }
}

TEST_F(ResourceManager, LetterCaseIsIgnoredAndTheListingIsTakenOnce) {
  // A loose file in capitals is found by a mixed-case query.
  PutLoose("chara/hero/HERO.POL", "upper");
  MakeManager(true);
  EXPECT_TRUE(m_manager->Exists("Chara\\Hero\\hero.pol"));
  EXPECT_EQ(LoadText("Chara\\Hero\\hero.pol"), "[upper]");
  EXPECT_FALSE(m_manager->Exists("chara\\hero\\other.pol"));
  // Files that appear after Init are not seen.
  PutLoose("chara/hero/late.pol", "late");
  EXPECT_FALSE(m_manager->Exists("chara\\hero\\late.pol"));
}

TEST_F(ResourceManager, PackedFileRules) {
  // A packed size of 0 over three bytes of data reads as a file of no bytes.
  zlbwriter::SZlbFile empty(zlbwriter::Bytes{1, 2, 3});
  empty.packedSize = 0;
  AddRaw("empty.pol.zlb", zlbwriter::Write(empty));
  // Declares 4000 packed bytes where the stream holds far fewer, so the load fails.
  zlbwriter::SZlbFile pastEnd(zlbwriter::Bytes(50, 7));
  pastEnd.packedSize = 4000;
  AddRaw("past.pol.zlb", zlbwriter::Write(pastEnd));
  // Bytes after the stream are ignored.
  zlbwriter::SZlbFile trailing(zlbwriter::Bytes{'o', 'k'});
  trailing.trailing = {9, 9, 9};
  AddRaw("trailing.pol.zlb", zlbwriter::Write(trailing));
  // An entry with no bytes at all, not even a header, fails.
  AddRaw("zero.pol.zlb", {});
  zlbwriter::SZlbFile version(zlbwriter::Bytes{'v'});
  // A different container version fails.
  version.version = 1;
  AddRaw("version.pol.zlb", zlbwriter::Write(version));
  MakeManager(false);

  testsupport::CNoticeCapture notices;
  sealengine::SetMainThread();
  struct SCase {
    const char* name;
    bool ok;
    std::string text;
  };
  // missing.pol succeeds with no memory: absence is not an error.
  const SCase cases[] = {
      {"empty.pol", true, "[]"},          {"past.pol", false, "<none>"},    {"trailing.pol", true, "[ok]"},
      {"zero.pol", false, "<none>"},      {"version.pol", false, "<none>"}, {"missing.pol", true, "<none>"},
  };
  for (const SCase& c : cases) {
    bool ok = false;
    EXPECT_EQ(LoadText(c.name, &ok), c.text) << c.name;
    EXPECT_EQ(ok, c.ok) << c.name;
  }
  // A bad packed file fails without a word.
  EXPECT_TRUE(notices.Errors().empty());

  // A packed size of 0 still counts as a loaded file, of no bytes.
  sealengine::CResourceFileImage image;
  ASSERT_TRUE(m_manager->LoadResourceFile("empty.pol", image, sealengine::kMaxPolFileBytes));
  EXPECT_TRUE(image.IsLoaded());
  EXPECT_EQ(image.GetSize(), 0u);
  // A missing file also returns true but leaves the image unloaded.
  ASSERT_TRUE(m_manager->LoadResourceFile("missing.pol", image, sealengine::kMaxPolFileBytes));
  EXPECT_FALSE(image.IsLoaded());
}

TEST_F(ResourceManager, WithoutArchiveOutsideDebugModeNothingIsThere) {
  PutLoose("m/walk.mot", "w");
  // Outside debug mode and with no archive.
  MakeManager(false, false);
  bool ok = false;
  EXPECT_EQ(LoadText("m\\walk.mot", &ok), "<none>");
  // Finding nothing to read still counts as success.
  EXPECT_TRUE(ok);
  EXPECT_FALSE(m_manager->ExistsPlainOrZlb("m\\walk.mot"));
  EXPECT_FALSE(m_manager->HasMotion("m"));
  EXPECT_TRUE(m_manager->ListMotions("m").empty());
}

TEST_F(ResourceManager, MotionsFromTheFolderAndTheArchiveMarker) {
  AddPacked("chara\\hero\\walk.mot", "w");
  AddPacked("chara\\hero\\Run.MOT", "r");
  AddPacked("chara\\hero\\hero.pol", "p");
  AddPacked("chara\\hero\\sub\\deep.mot", "d");
  AddPacked("chara\\heroine\\kick.mot", "k");
  // The HasMotion entry is the marker; without it, a folder with motions reports none, as heroine
  // shows.
  AddEntry("chara\\hero\\HasMotion", "");
  PutLoose("chara/hero/walk.mot", "w");
  PutLoose("chara/hero/jump.mot", "j");
  PutLoose("chara/hero/notes.dat", "n");
  PutLoose("props/box/box.pol", "p");

  MakeManager(false);
  EXPECT_TRUE(m_manager->HasMotion("chara\\hero"));
  EXPECT_TRUE(m_manager->HasMotion("Chara\\Hero"));
  EXPECT_FALSE(m_manager->HasMotion("chara\\heroine"));  // no marker
  // Only .mot entries directly in the folder, named in lower case without the extension, in
  // archive order; sub\deep and heroine's kick are left out.
  EXPECT_EQ(m_manager->ListMotions("chara\\hero"), (ResourceNames{"walk", "run"}));
  EXPECT_EQ(m_manager->ListMotions("CHARA\\HERO"), (ResourceNames{"walk", "run"}));

  MakeManager(true);
  // Loose files first, in name order; one present in both comes twice.
  EXPECT_EQ(m_manager->ListMotions("chara\\hero"), (ResourceNames{"jump", "walk", "walk", "run"}));
  EXPECT_FALSE(m_manager->HasMotion("props\\box"));
  PutLoose("props/box/open.mot", "o");
  // Motion lists read the folder afresh.
  EXPECT_TRUE(m_manager->HasMotion("props\\box"));
}

TEST_F(ResourceManager, MotionQueriesRefuseModelNamesThatLeadOutOfTheDataFolder) {
  // outside lies beside the 3D data folder, so ..\outside from it would reach a real motion file.
  m_game.WriteFile("DebugData/01_First/outside/walk.mot", "w");
  m_game.WriteFile("DebugData/01_First/3D/chara/hero/walk.mot", "w");
  MakeManager(true);
  ASSERT_TRUE(m_manager->HasMotion("chara\\hero"));
  const std::string outside = m_game.At("DebugData/01_First/outside");
  // Relative, mixed, slash-separated, absolute and drive-prefixed forms of the same outside
  // folder.
  for (const std::string& model : {std::string("..\\outside"), std::string("chara\\..\\..\\outside"),
                                   std::string("../outside"), outside, std::string("C:") + outside}) {
    SCOPED_TRACE(model);
    EXPECT_FALSE(m_manager->HasMotion(model));
    EXPECT_TRUE(m_manager->ListMotions(model).empty());
  }
}

// An archive whose every entry exists and none can be read.
class CUnreadableArchive final : public common::SuicideRefCounter<IAFAFile> {
public:
  // Every read returns null while Exists claims every entry, so a load gets as far as the read and
  // fails there.
  IMemory* Read(const char*, uint32_t) override { return nullptr; }
  IMemory* ReadAll(const char*) override { return nullptr; }
  bool Exists(const char*) override { return true; }
  int32_t GetEntryCount() override { return 0; }
  void GetEntryName(IString* out, int32_t) override {
    if (out)
      out->Set("");
  }
  int32_t FindContaining(const char*) override { return 0; }
  int32_t FindPrefix(const char*) override { return 0; }
  int32_t FindSuffix(const char*) override { return 0; }
  int32_t GetResultCount() override { return 0; }
  void GetResultName(IString*, int32_t) override {}
};

TEST_F(ResourceManager, AnEntryThatCannotBeReadIsReported) {
  const common::CInterfacePtr<IAFAFile> archive(new CUnreadableArchive, common::AdoptRef);
  // Debug mode off and no other services, so the archive is the only source.
  sealengine::CResourceManager manager(archive.Get(), nullptr, nullptr, nullptr, false);
  ASSERT_TRUE(manager.Init(DataFolder()));
  testsupport::CNoticeCapture notices;
  sealengine::SetMainThread();
  common::CInterfacePtr<IMemory> memory;
  EXPECT_FALSE(manager.LoadMemory("a\\b.pol", memory, sealengine::kMaxPolFileBytes));
  // The report names the entry with .zlb added, the name the manager asked the archive for.
  EXPECT_EQ(notices.Errors(), ResourceNames{"AFAデータ【 a\\b.pol.zlb 】の取得に失敗しました"});
}

}  // namespace
