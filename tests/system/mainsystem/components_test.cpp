// The component manager's order, the component supplier and the plug-in
// libraries of the "LoadDLL" list.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/globals/globals.h"
#include "base/nutria.h"
#include "exdata/mainexfile.h"
#include "graphics/sprites/spriteengine.h"
#include "parts/scriptlib/partscomponent.h"
#include "platform/dynlib.h"
#include "scene3d/scene/app.h"
#include "sound/soundengine.h"
#include "system/mainsystem/components.h"
#include "tests/support/buildpaths.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/gamefolder.h"
#include "tests/support/notices.h"

namespace {

using testsupport::CGameFolder;
using testsupport::CNoticeCapture;

// Each CreateAll is expected to log exactly these names as "create <name>", in this order, from
// mainexfile first to hashmap last; the tests compare whole logs, so adding or moving a component
// means editing this list.
const std::vector<std::string> kCreationOrder = {
    "mainexfile",   "surfacefactory", "graph",     "afafactory",       "decodecg", "textsurface",
    "math",         "systemservice",  "outputlog", "msgskip",          "marmot",   "inputstring",
    "passregister", "vsfile",         "ibis",      "cgmanager",        "chipmunk", "kiwi",
    "partsengine",  "sealengine",     "anteater",  "commonsystemdata", "crayfish", "httpdownloader",
    "clipboard",    "textfile",       "advengine", "hashmap"};

// The creation order reversed: the last component created is the first destroyed. Any change to
// kCreationOrder has to be mirrored here.
const std::vector<std::string> kDestructionOrder = {
    "hashmap",  "advengine",    "textfile",    "clipboard",  "httpdownloader", "crayfish",       "commonsystemdata",
    "anteater", "sealengine",   "partsengine", "kiwi",       "chipmunk",       "cgmanager",      "ibis",
    "vsfile",   "passregister", "inputstring", "marmot",     "msgskip",        "outputlog",      "systemservice",
    "math",     "textsurface",  "decodecg",    "afafactory", "graph",          "surfacefactory", "mainexfile"};

// Turns names into expected log lines, keeping their order; for example, Prefixed("create ",
// {"math", "kiwi"}) gives {"create math", "create kiwi"}, and an empty list gives an empty result.
std::vector<std::string> Prefixed(const std::string& prefix, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& name : names)
    out.push_back(prefix + name);
  return out;
}

class ComponentManagerTest : public ::testing::Test {
protected:
  // The order log lives outside the fixture, so entries left by earlier tests are cleared before
  // each one.
  void SetUp() override { mainsystem::OrderLog().clear(); }
  // The injected failure is reset first so it cannot affect later tests. The second test below
  // shows that DestroyAll on an empty set logs nothing.
  void TearDown() override {
    mainsystem::SetFailingComponentForTest("");
    m_manager.DestroyAll();
  }

  CNoticeCapture m_notices;
  testsupport::CFakeMainSystem m_system;
  mainsystem::CComponentManager m_manager;
};

TEST_F(ComponentManagerTest, CreatesAndDestroysInTheFixedOrder) {
  // Besides creating the components, CreateAll registers the main system it was given, as the next
  // check shows.
  ASSERT_TRUE(m_manager.CreateAll(0, &m_system, nullptr));
  EXPECT_EQ(mainsystem::GetMainSystem(), &m_system);
  EXPECT_EQ(mainsystem::OrderLog(), Prefixed("create ", kCreationOrder));

  mainsystem::OrderLog().clear();
  m_manager.DestroyAll();
  EXPECT_EQ(mainsystem::OrderLog(), Prefixed("destroy ", kDestructionOrder));
  // Destruction also takes the registered main system back to null.
  EXPECT_EQ(mainsystem::GetMainSystem(), nullptr);
  EXPECT_FALSE(kiwi::ComponentExists());

  // A second destruction finds nothing to destroy.
  mainsystem::OrderLog().clear();
  m_manager.DestroyAll();
  EXPECT_TRUE(mainsystem::OrderLog().empty());
}

TEST_F(ComponentManagerTest, CreatingAgainDestroysTheOldSetFirst) {
  ASSERT_TRUE(m_manager.CreateAll(0, &m_system, nullptr));
  mainsystem::OrderLog().clear();
  // A second CreateAll with no DestroyAll in between: the log must hold the full destruction
  // sequence of the old set, followed by the full creation sequence.
  ASSERT_TRUE(m_manager.CreateAll(0, &m_system, nullptr));
  std::vector<std::string> expected = Prefixed("destroy ", kDestructionOrder);
  for (const auto& line : Prefixed("create ", kCreationOrder))
    expected.push_back(line);
  EXPECT_EQ(mainsystem::OrderLog(), expected);
}

TEST_F(ComponentManagerTest, FailingStartUpStopsAndKeepsTheEarlierComponents) {
  // sealengine comes after chipmunk and kiwi in the creation order, so those two already exist
  // when its start-up fails, and CreateAll stops there.
  mainsystem::SetFailingComponentForTest("sealengine");
  EXPECT_FALSE(m_manager.CreateAll(0, &m_system, nullptr));
  EXPECT_TRUE(chipmunk::ComponentExists());
  EXPECT_TRUE(kiwi::ComponentExists());
  EXPECT_FALSE(sealengine::ComponentExists());
  // DestroyAll still tears down a partly built set, down to mainexfile.
  m_manager.DestroyAll();
  EXPECT_FALSE(kiwi::ComponentExists());
  EXPECT_FALSE(chipmunk::ComponentExists());
  EXPECT_FALSE(mainexfile::ComponentExists());
}

TEST(ComponentSupplierTest, AnswersMainSystemAndNewCompressors) {
  testsupport::CFakeMainSystem system;
  mainsystem::SetMainSystem(&system);
  // Created with new and given up through Release at the end.
  auto* supplier = new mainsystem::CComponentSupplier;
  EXPECT_EQ(supplier->GetMainSystem(), &system);

  // Two requests for the same compressor id must return two distinct objects, each released on its
  // own.
  auto* first = static_cast<ICompressor*>(supplier->GetComponent(&mainsystem::kCompressorFastestId));
  auto* second = static_cast<ICompressor*>(supplier->GetComponent(&mainsystem::kCompressorFastestId));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  first->Release();
  second->Release();
  for (const SInterfaceId& id :
       {mainsystem::kCompressorDefaultId, mainsystem::kCompressorBestId, mainsystem::kCompressorStoredId}) {
    auto* compressor = static_cast<ICompressor*>(supplier->GetComponent(&id));
    ASSERT_NE(compressor, nullptr);
    compressor->Release();
  }
  auto* decompressor = static_cast<IDecompressor*>(supplier->GetComponent(&mainsystem::kDecompressorId));
  ASSERT_NE(decompressor, nullptr);
  decompressor->Release();

  // An id the supplier does not know yields null, and so does a null id pointer.
  const SInterfaceId unknown = SInterfaceId::Parse("{00000000-0000-0000-0000-000000000001}");
  EXPECT_EQ(supplier->GetComponent(&unknown), nullptr);
  EXPECT_EQ(supplier->GetComponent(nullptr), nullptr);
  supplier->Release();
  // system is a local of this test, so the global is reset before the test returns.
  mainsystem::SetMainSystem(nullptr);
}

// ---- plug-in libraries ---------------------------------------------------------------
class LoadDLLTest : public ::testing::Test {
protected:
  // The loader resolves names against the global game folder, so it is pointed at this test's
  // game. TearDown unloads before clearing it.
  void SetUp() override { globals::GameFolder() = m_game.EnginePath(); }
  void TearDown() override {
    m_loader.Unload();
    globals::GameFolder().clear();
  }

  // Copies the probe plug-in into a folder of the game under a name.
  void PlaceProbe(const std::string& relativePath) const {
    // HostPath is the real directory used for copying, while DLLFolder and Host build names from
    // EnginePath with a backslash and from HostPath with a slash.
    const auto target = std::filesystem::path(m_game.HostPath()) / relativePath;
    std::filesystem::create_directories(target.parent_path());
    // The same probe binary is copied under any requested name, overwriting, so one test can place
    // it in several folders.
    std::filesystem::copy_file(std::string(TAZRE_PLUGIN_DIR) + "/probeplugin.so", target,
                               std::filesystem::copy_options::overwrite_existing);
  }

  std::string Host(const std::string& relativePath) const { return m_game.HostPath() + "/" + relativePath; }
  std::string DLLFolder() const { return m_game.EnginePath() + "\\DLL"; }

  // What the probe at that path recorded (it is loaded by the loader, so this
  // opens the same loaded copy).
  IComponentSupplier* ProbeSupplier(const std::string& hostPath, int* calls = nullptr) const {
    platform::CDynamicLibrary library;
    // Yields null when nothing exists at that path.
    if (!library.Open(hostPath))
      return nullptr;
    using Get = IComponentSupplier* (*)();
    using Count = int (*)();
    if (calls)
      *calls = reinterpret_cast<Count>(library.Symbol("ProbeCalls"))();
    return reinterpret_cast<Get>(library.Symbol("ProbeSupplier"))();
  }

  CGameFolder m_game;
  CNoticeCapture m_notices;
  mainsystem::CLoadDLL m_loader;
  // Kept as a raw pointer to pass to Load, while m_holder adopts that reference so it is released
  // when the fixture ends.
  mainsystem::CComponentSupplier* m_supplier = new mainsystem::CComponentSupplier;
  common::CInterfacePtr<IComponentSupplier> m_holder{m_supplier, common::AdoptRef};
};

TEST_F(LoadDLLTest, EmptyListLoadsNothing) {
  // An empty list succeeds, and an empty plugin folder argument means no plugin folder is
  // searched.
  EXPECT_TRUE(m_loader.Load({}, "", DLLFolder(), m_supplier));
  EXPECT_TRUE(m_loader.LoadedPaths().empty());
}

TEST_F(LoadDLLTest, LoadsFromTheDLLFolderAndHandsOverTheSupplier) {
  PlaceProbe("DLL/probe.so");
  // The list entry "probe.dll" is found as DLL/probe.so, following the mapping that
  // PluginFileNameTest checks.
  ASSERT_TRUE(m_loader.Load({"probe.dll"}, "", DLLFolder(), m_supplier));
  EXPECT_EQ(m_loader.LoadedPaths(), std::vector<std::string>{Host("DLL/probe.so")});
  int calls = 0;
  // The probe received exactly the supplier passed to Load, and only once.
  EXPECT_EQ(ProbeSupplier(Host("DLL/probe.so"), &calls), m_supplier);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(m_notices.Errors().empty());
}

TEST_F(LoadDLLTest, LooksInThePluginFolderThenTheDLLFolderThenTheGameFolder) {
  PlaceProbe("probe.so");
  PlaceProbe("DLL/probe.so");
  PlaceProbe("dev/probe.so");
  PlaceProbe("only.so");
  // With a plugin folder given, its copy wins over the DLL folder. only.DLL exists only at the
  // game folder's root, so it is loaded from there, and the upper-case extension still maps to
  // .so.
  ASSERT_TRUE(m_loader.Load({"probe.dll", "only.DLL"}, m_game.EnginePath() + "\\dev", DLLFolder(), m_supplier));
  EXPECT_EQ(m_loader.LoadedPaths(), (std::vector<std::string>{Host("dev/probe.so"), Host("only.so")}));
  m_loader.Unload();
  // Without a plugin folder, the DLL folder beats the game folder's root.
  ASSERT_TRUE(m_loader.Load({"probe.dll"}, "", DLLFolder(), m_supplier));
  EXPECT_EQ(m_loader.LoadedPaths(), std::vector<std::string>{Host("DLL/probe.so")});
}

TEST_F(LoadDLLTest, NamesThatLeaveTheirFolderAreRefused) {
  PlaceProbe("probe.so");
  PlaceProbe("DLL/sub/probe.so");
  // Covers parent steps, slash separators, a leading backslash, a drive prefix and an empty
  // segment. Each must fail with exactly one error naming the entry as written, even though the
  // target files exist.
  for (const std::string name : {"../probe.dll", "sub/probe.dll", "..\\probe.dll", "sub\\..\\..\\probe.dll",
                                 "\\probe.dll", "C:probe.dll", "sub\\\\probe.dll"}) {
    m_notices.Clear();
    // A fresh loader for each name, so no earlier row affects the next.
    mainsystem::CLoadDLL loader;
    EXPECT_FALSE(loader.Load({name}, "", DLLFolder(), m_supplier)) << name;
    EXPECT_EQ(m_notices.Errors(), std::vector<std::string>{"DLL【 " + name + " 】の読み込みに失敗しました"});
  }
  // A subfolder of the DLL folder is fine.
  EXPECT_TRUE(m_loader.Load({"sub\\probe.dll"}, "", DLLFolder(), m_supplier));
}

TEST_F(LoadDLLTest, MissingLibraryFailsAndKeepsTheEarlierOnesLoaded) {
  PlaceProbe("DLL/probe.so");
  EXPECT_FALSE(m_loader.Load({"probe.dll", "absent.dll"}, "", DLLFolder(), m_supplier));
  EXPECT_EQ(m_notices.Errors(), std::vector<std::string>{"DLL【 absent.dll 】の読み込みに失敗しました"});
  // Loading stops at the missing entry. The earlier library stays loaded, and the failed entry
  // keeps its slot with an empty path.
  EXPECT_EQ(m_loader.LoadedPaths(), (std::vector<std::string>{Host("DLL/probe.so"), ""}));
}

TEST_F(LoadDLLTest, DuplicatesAreReportedNotSkipped) {
  PlaceProbe("DLL/probe.so");
  PlaceProbe("DLL/x/probe.so");
  PlaceProbe("DLL/Probe.so");
  // These three entries resolve to three different files, yet one duplicate notice naming
  // "probe.dll" is expected, and all three still load.
  ASSERT_TRUE(m_loader.Load({"probe.dll", "x\\probe.so", "Probe.dll"}, "", DLLFolder(), m_supplier));
  EXPECT_EQ(m_notices.Errors(), std::vector<std::string>{"DLL【 probe.dll 】は重複してロードされています"});
  EXPECT_EQ(m_loader.LoadedPaths().size(), 3u);
}

// The duplicate check is linear and tells each name once; a list of many
// duplicated names shows 20 notices and one closing line.
TEST_F(LoadDLLTest, DuplicatesAreToldOnceEachAndNeverFlood) {
  PlaceProbe("DLL/probe.so");
  // 3000 copies of one name give a single notice, and the load still succeeds.
  ASSERT_TRUE(m_loader.Load(std::vector<std::string>(3000, "probe.dll"), "", DLLFolder(), m_supplier));
  EXPECT_EQ(m_notices.Errors(), std::vector<std::string>{"DLL【 probe.dll 】は重複してロードされています"});
  m_loader.Unload();

  m_notices.Clear();
  std::vector<std::string> entries;
  // 25 names, each listed twice. The expected errors are 20 duplicate notices, one summary line
  // for the remaining 5, then a load failure for n0.dll because none of these files exist, so
  // loading stops there: 22 in all.
  for (int i = 0; i < 25; ++i)
    for (int copy = 0; copy < 2; ++copy)
      entries.push_back("n" + std::to_string(i) + ".dll");
  EXPECT_FALSE(m_loader.Load(entries, "", DLLFolder(), m_supplier));
  const std::vector<std::string> errors = m_notices.Errors();
  ASSERT_EQ(errors.size(), 22u);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(errors[size_t(i)], "DLL【 n" + std::to_string(i) + ".dll 】は重複してロードされています");
  EXPECT_EQ(errors[20], "【 TazreStart.ini 】について同じ種類の通知があと 5 件ありました（表示を省略しました）");
  EXPECT_EQ(errors[21], "DLL【 n0.dll 】の読み込みに失敗しました");
}

TEST(PluginFileNameTest, MapsTheExtension) {
  // A .dll extension in any case becomes .so, and a name with no extension gains .so.
  EXPECT_EQ(mainsystem::PluginFileName("X.dll"), "X.so");
  EXPECT_EQ(mainsystem::PluginFileName("X.DLL"), "X.so");
  EXPECT_EQ(mainsystem::PluginFileName("X"), "X.so");
  // Other extensions, folder prefixes and the empty name pass through unchanged.
  EXPECT_EQ(mainsystem::PluginFileName("X.bin"), "X.bin");
  EXPECT_EQ(mainsystem::PluginFileName("a\\X.dll"), "a\\X.so");
  EXPECT_EQ(mainsystem::PluginFileName(""), "");
}

}  // namespace
