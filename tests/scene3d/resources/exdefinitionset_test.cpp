/*
 * Tests the 3D definition set, which gathers named definition trees from two sources: text
 * definitions in the data folder's subfolders, and compiled .ex entries in the archive, found
 * through the packed .txtex markers. In debug mode the folder reader answers first, the archive
 * covers the other keys, and a run-time reader takes added texts that hide the folder's values.
 * Outside debug mode only the archive answers. Key lookups ignore case. The fixture builds both
 * sources in SetUp and wraps every test in the mainexfile component.
 */
#include "scene3d/resources/exdefinitionset.h"

#include <gtest/gtest.h>

#include "base/istring.h"
#include "base/sjis.h"
#include "exdata/mainexfile.h"
#include "interfaces/iafafile.h"
#include "scene3d/common/errorqueue.h"
#include "tests/scene3d/resources/datafolder.h"
#include "tests/support/extfwriter.h"
#include "tests/support/sealdefinitionwriter.h"

namespace {

using sealdefinitionwriter::CDefinitionText;
using Names = std::vector<std::string>;

// One int record, "offset", written in compiled form and returned as a byte string.
std::string Compiled(int offset) {
  extfwriter::SFile file;
  file.records.push_back({"offset", extfwriter::Int(offset)});
  const extfwriter::Bytes bytes = extfwriter::WriteFile(file);
  return std::string(bytes.begin(), bytes.end());
}

// The text form, with a name only when one is given.
std::string Definition(int offset, const std::string& name = "") {
  CDefinitionText text;
  text.Int("offset", offset);
  if (!name.empty())
    text.String("name", name);
  return text.Build();
}

// The "<default>" fallback lets a test tell a missing value from an empty string.
std::string String(IEXTreeReader* reader, const char* path) {
  common::CStringWrapper out;
  reader->GetString(&out, path, "<default>");
  return out.str();
}

// The folder has a definition for chara\hero; the archive marks chara\hero
// and props\box (packed markers) and holds their compiled definitions.
class DefinitionSet : public scene3dtest::CDataFolder {
protected:
  void SetUp() override {
    CDataFolder::SetUp();
    // The component is created after the base SetUp and destroyed after the base TearDown, which
    // resets the manager first, so the manager never outlives the component.
    mainexfile::CreateComponent();
    PutLoose("chara/hero/hero.txtex", Definition(12, "hero"));
    AddPacked("chara\\hero\\hero.txtex", "marker");
    AddEntry("chara\\hero.ex", Compiled(34));
    AddPacked("props\\box\\box.txtex", "marker");
    AddEntry("props\\box.ex", Compiled(56));
    // A packed entry with no .ex counterpart, so props\bare gets no definition.
    AddPacked("props\\bare\\bare.pol", "no definition here");
  }
  void TearDown() override {
    CDataFolder::TearDown();
    mainexfile::DestroyComponent();
  }
  // Valid only after MakeManager.
  sealengine::CEXDefinitionSet& Set() { return *m_manager->GetDefinitionSet(); }
  IEXReaderList& List() { return *Set().GetReaderList(); }
};

TEST_F(DefinitionSet, DebugModeReadsTheFolderBeforeTheArchive) {
  MakeManager(true);
  // The folder's 12 wins over the archive's 34.
  EXPECT_EQ(List().GetInt("chara\\hero.offset", -1), 12);
  // The box exists only in the archive.
  EXPECT_EQ(List().GetInt("props\\box.offset", -1), 56);
  EXPECT_EQ(List().GetInt("props\\bare.offset", -1), -1);
  ASSERT_NE(Set().GetTree("chara\\hero"), nullptr);
  EXPECT_EQ(Set().GetTree("chara\\hero")->GetInt("offset", -1), 12);
  EXPECT_EQ(Set().GetTree("props\\bare"), nullptr);
  ASSERT_NE(Set().GetRuntimeReader(), nullptr);
}

TEST_F(DefinitionSet, OutsideDebugModeTheArchiveAloneAnswers) {
  MakeManager(false);
  // No run-time reader exists outside debug mode.
  EXPECT_EQ(Set().GetRuntimeReader(), nullptr);
  EXPECT_EQ(List().GetInt("chara\\hero.offset", -1), 34);
  EXPECT_EQ(List().GetInt("props\\box.offset", -1), 56);
  // The compiled definition has no name.
  EXPECT_EQ(String(&List(), "chara\\hero.name"), "<default>");
  // Without a run-time reader, texts have nowhere to go.
  EXPECT_EQ(Set().AddText("chara\\hero", Definition(99)), nullptr);
  EXPECT_EQ(List().GetInt("chara\\hero.offset", -1), 34);
}

TEST_F(DefinitionSet, OnlyTheFirstDefinitionFileOfAFolderIsRead) {
  // Only the value of a.txtex, 1, is read.
  PutLoose("chara/two/a.txtex", Definition(1));
  PutLoose("chara/two/b.txt", Definition(2));
  PutLoose("chara/two/c.dat", Definition(3));
  MakeManager(true);
  EXPECT_EQ(List().GetInt("chara\\two.offset", -1), 1);
}

TEST_F(DefinitionSet, RunTimeTextHidesTheFolderDefinitionEverywhere) {
  MakeManager(true);
  // The mixed-case key still matches chara\hero.
  IEXTreeReader* tree = Set().AddText("Chara\\Hero", Definition(99));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetInt("offset", -1), 99);
  EXPECT_EQ(Set().GetTree("chara\\hero"), tree);
  EXPECT_EQ(List().GetInt("chara\\hero.offset", -1), 99);
  // Values the run-time text lacks still come from the folder.
  EXPECT_EQ(String(&List(), "chara\\hero.name"), "hero");
  // Reader ID 1 is the reader list itself, so it also sees the run-time text.
  IEXReader* numberOne = mainexfile::GetEXReaderByID(1);
  ASSERT_EQ(numberOne, &List());
  EXPECT_EQ(numberOne->GetInt("chara\\hero.offset", -1), 99);

  // A text that does not analyse changes nothing.
  testsupport::CNoticeCapture notices;
  // Failed text returns null and leaves the earlier 99.
  EXPECT_EQ(Set().AddText("chara\\hero", "offset = = ;\n"), nullptr);
  EXPECT_EQ(List().GetInt("chara\\hero.offset", -1), 99);
}

TEST_F(DefinitionSet, PathsRouteByTheirFirstPart) {
  MakeManager(true);
  sealengine::CSealEXReader& reader = *Set().GetFolderReader();
  struct SCase {
    const char* path;
    int type;
    bool exists;
    int offset;
  };
  // Key matching ignores case, a key alone or with a trailing dot names the node itself, a missing
  // value gives the default -1, and an empty path finds nothing.
  const SCase cases[] = {
      {"chara\\hero.offset", 1, true, 12}, {"CHARA\\HERO.offset", 1, true, 12}, {"chara\\hero", 6, true, -1},
      {"chara\\hero.", 6, true, -1},       {"chara\\hero.missing", 0, false, -1}, {"nobody.offset", 0, false, -1},
      {"", 0, false, -1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(reader.GetType(c.path), c.type);
    EXPECT_EQ(reader.Exists(c.path), c.exists);
    EXPECT_EQ(reader.GetInt(c.path, -1), c.offset);
  }
  ASSERT_NE(reader.GetNode("chara\\hero"), nullptr);
  EXPECT_EQ(reader.GetNode("chara\\hero")->GetInt("offset", -1), 12);
  EXPECT_EQ(reader.GetNode("nobody"), nullptr);
  EXPECT_EQ(String(&reader, "nobody.name"), "<default>");
  EXPECT_EQ(String(&reader, "chara\\hero.name"), "hero");

  // Counts and names describe the keys.
  EXPECT_EQ(reader.GetNodeCount(), 2);  // chara\hero, props\box
  // Only nodes sit at the top; there are no values.
  EXPECT_EQ(reader.GetValueCount(), 0);
  common::CStringWrapper name;
  ASSERT_TRUE(reader.GetNodeName(&name, 0));
  EXPECT_EQ(name.str(), "chara\\hero");
  // Index 2 is past the two nodes, and -1 is rejected.
  EXPECT_FALSE(reader.GetNodeName(&name, 2));
  EXPECT_FALSE(reader.GetNodeName(&name, -1));
  EXPECT_FALSE(reader.GetValueName(&name, 0));
}

TEST_F(DefinitionSet, ReanalysisReadsNewFoldersAndReportsBrokenFiles) {
  MakeManager(true);
  sealengine::CSealEXReader& reader = *Set().GetFolderReader();
  PutLoose("props/new/new.txtex", Definition(7));
  // Reload reads folders added after Init.
  EXPECT_TRUE(reader.Reload());
  EXPECT_EQ(List().GetInt("props\\new.offset", -1), 7);

  PutLoose("chara/hero/hero.txtex", "offset = = ;\n");
  testsupport::CNoticeCapture notices;
  EXPECT_FALSE(reader.Reload());
  // A broken text makes Reload fail and report an error naming the key chara\hero.
  EXPECT_EQ(notices.Errors(), Names{"３Ｄ外部定義ファイル（chara\\hero）の解析に失敗しました。"});
  // The run-time reader has nothing to re-read.
  EXPECT_TRUE(Set().GetRuntimeReader()->Reload());
}

TEST_F(DefinitionSet, BinaryEntriesNeverReplaceAKey) {
  MakeManager(false);
  const std::string other = Compiled(1);
  // A key that exists in another case is not replaced.
  EXPECT_FALSE(Set().GetFolderReader()->AddBinary("CHARA\\HERO", reinterpret_cast<const uint8_t*>(other.data()),
                                                   other.size()));
  // Importing the archive again leaves the 34 unchanged.
  Set().ImportArchive(m_manager->GetArchive());
  EXPECT_EQ(List().GetInt("chara\\hero.offset", -1), 34);
}

// An archive that lists definition markers whose compiled entries exist and
// cannot be read.
class CUnreadableDefinitions final : public common::SuicideRefCounter<IAFAFile> {
public:
  // Every read returns null, so no compiled entry can be read.
  IMemory* Read(const char*, uint32_t) override { return nullptr; }
  IMemory* ReadAll(const char*) override { return nullptr; }
  bool Exists(const char*) override { return true; }
  int32_t GetEntryCount() override { return 1; }
  // The only entry is one marker.
  void GetEntryName(IString* out, int32_t) override { out->Set("stage\\sky\\sky.txtex"); }
  int32_t FindContaining(const char*) override { return 0; }
  int32_t FindPrefix(const char*) override { return 0; }
  int32_t FindSuffix(const char*) override { return 0; }
  int32_t GetResultCount() override { return 0; }
  void GetResultName(IString*, int32_t) override {}
};

TEST_F(DefinitionSet, AnUnreadableCompiledDefinitionIsReported) {
  testsupport::CNoticeCapture notices;
  sealengine::SetMainThread();
  const common::CInterfacePtr<IAFAFile> archive(new CUnreadableDefinitions, common::AdoptRef);
  // With an empty folder, the set imports the archive at construction. The marker
  // stage\sky\sky.txtex points at stage\sky.ex, whose read fails, so the error names stage\sky.ex
  // and no tree exists.
  sealengine::CEXDefinitionSet set(archive.Get(), "");
  EXPECT_EQ(notices.Errors(), Names{"EXデータ【 stage\\sky.ex 】の取得に失敗しました"});
  EXPECT_EQ(set.GetTree("stage\\sky"), nullptr);
}

}  // namespace
