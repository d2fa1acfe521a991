// The flat file manager in a written game folder: sources and their order,
// the cache, companion sounds, existence tests and the loader thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "base/sjis.h"
#include "media/archive/afacomponent.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/flat/flatfilemanager.h"
#include "tests/parts/flat/flattestsupport.h"
#include "tests/support/afawriter.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/notices.h"

namespace {

using namespace flattest;
using partsengine::CFlatFileManager;

// Loose files are read from these two folders below the game folder. The first folder is searched
// before the archive, and the last folder after it.
constexpr char kFlatFirstFolder[] = "DebugData/01_First/Flat/";
constexpr char kLast[] = "DebugData/02_Last/Flat/";

// A flat told apart by its frame rate.
Bytes FlatOfRate(int32_t rate) {
  // The header alone is written; only the frame rate tells one flat from another.
  flatwriter::SHeader header;
  header.frameRate = rate;
  CFlatWriter w;
  w.Header(header);
  return w.Build();
}

class FlatFileManagerTest : public testing::Test {
protected:
  // The three components are created here and destroyed in reverse order in TearDown. Reset runs
  // first, so the manager lets go of the archive and cache before the factories go.
  void SetUp() override {
    host.SetCodeName("code.ain");
    ASSERT_TRUE(surfacefactory::CreateComponent());
    ASSERT_TRUE(afafactory::CreateComponent());
    ASSERT_TRUE(decodecg::CreateComponent());
  }
  void TearDown() override {
    manager.Reset();
    decodecg::DestroyComponent();
    afafactory::DestroyComponent();
    surfacefactory::DestroyComponent();
  }

  // A file below the game folder ("/" separators), folders included.
  void Put(const std::string& relative, const Bytes& bytes) const {
    // Parent folders are created, so a path like DebugData/01_First/Flat/x.flat can be written
    // into an empty game folder.
    const std::filesystem::path path = host.GameFolder() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // The archive is always written as codeFlat.afa in the game folder, replacing any earlier one.
  void PutArchive(const afawriter::CAFAWriter& archive) const { Put("codeFlat.afa", archive.Build()); }
  // debugMode is set before Init because Init reads the setting. Loose folders are enabled only
  // when it is on.
  bool Start(bool debugMode) {
    host.debugMode = debugMode;
    return manager.Init(&host);
  }
  // -1 means no data was loaded; every rate written here is positive.
  int32_t RateOf(const std::string& name) {
    std::shared_ptr<partsengine::CFlatData> data = manager.Load(name);
    return data ? data->FrameRate : -1;
  }

  fakevmhost::CFakeVMHost host;  // the game folder while it lives
  CFlatFileManager manager;
};

// A missing archive is not an error: Init succeeds, and every lookup fails quietly.
TEST_F(FlatFileManagerTest, StartsWithoutTheArchiveAndWithoutANotice) {
  testsupport::CNoticeCapture notices;
  ASSERT_TRUE(Start(false));
  EXPECT_TRUE(notices.SawNothing());
  EXPECT_FALSE(manager.Load("x"));
  EXPECT_FALSE(manager.Exists("x"));
  EXPECT_FALSE(manager.IsLoading());
}

// With IDebugMode missing, Init still succeeds, but loose paths stay off even though debugMode is
// true. Without IQeb40Ini2 or the archive factory, Init fails.
TEST_F(FlatFileManagerTest, InitNeedsTheArchiveFactoryTheMainSystemAndItsSettings) {
  EXPECT_FALSE(manager.Init(nullptr));
  host.missing = {"IQeb40Ini2"};
  EXPECT_FALSE(manager.Init(&host));
  host.missing = {"IDebugMode"};
  host.debugMode = true;
  EXPECT_TRUE(manager.Init(&host));
  EXPECT_FALSE(manager.IsLoosePathsEnabled());
  host.missing.clear();
  afafactory::DestroyComponent();
  EXPECT_FALSE(manager.Init(&host));
}

// The same manager is started a second time, now in debug mode, and finds the files that were
// passed over before.
TEST_F(FlatFileManagerTest, LooseFilesAreReadOnlyInDebugMode) {
  Put(std::string(kFlatFirstFolder) + "x.flat", FlatOfRate(1));
  Put(std::string(kLast) + "y.flat", FlatOfRate(3));
  ASSERT_TRUE(Start(false));
  EXPECT_EQ(RateOf("x"), -1);
  EXPECT_EQ(RateOf("y"), -1);
  EXPECT_FALSE(manager.Exists("x"));
  ASSERT_TRUE(Start(true));
  EXPECT_TRUE(manager.IsLoosePathsEnabled());
  EXPECT_EQ(RateOf("x"), 1);
  EXPECT_EQ(RateOf("y.flat"), 3);
  EXPECT_TRUE(manager.Exists("x"));
  EXPECT_TRUE(manager.Exists("y.flat"));  // loose names drop the extension
}

TEST_F(FlatFileManagerTest, TheFirstFolderBeatsTheArchiveWhichBeatsTheLastFolder) {
  struct SCase {
    bool first, archive, last;
    int32_t want;
  } cases[] = {
      {true, true, true, 1}, {false, true, true, 2}, {false, false, true, 3}, {true, false, true, 1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << c.archive << c.last);
    // Files from the previous case are removed, so each case sees only its own sources.
    std::filesystem::remove_all(host.GameFolder() / "DebugData");
    std::filesystem::remove(host.GameFolder() / "codeFlat.afa");
    if (c.first)
      Put(std::string(kFlatFirstFolder) + "x.flat", FlatOfRate(1));
    if (c.last)
      Put(std::string(kLast) + "x.flat", FlatOfRate(3));
    // The entry "other" keeps the archive non-empty in cases where it has no x.
    afawriter::CAFAWriter archive(3);
    archive.Add("other", FlatOfRate(9));
    if (c.archive)
      archive.Add("x", FlatOfRate(2));
    PutArchive(archive);
    ASSERT_TRUE(afafactory::CreateComponent());  // a fresh factory opens the new file
    ASSERT_TRUE(Start(true));
    EXPECT_EQ(RateOf("x"), c.want);
  }
}

// A folder named x.flat and an unreadable y.flat in the first folder are both passed over, in
// favour of the archive. z exists only as a folder, so it neither exists nor loads.
TEST_F(FlatFileManagerTest, FoldersAndUnreadableFilesArePassedOver) {
  std::filesystem::create_directories(host.GameFolder() / kFlatFirstFolder / "x.flat");
  std::filesystem::create_directories(host.GameFolder() / kFlatFirstFolder / "z.flat");
  Put(std::string(kFlatFirstFolder) + "y.flat", {'j', 'u', 'n', 'k'});
  PutArchive(afawriter::CAFAWriter(3).Add("x", FlatOfRate(2)).Add("y", FlatOfRate(4)));
  ASSERT_TRUE(Start(true));
  EXPECT_EQ(RateOf("x"), 2);
  EXPECT_EQ(RateOf("y"), 4);
  EXPECT_FALSE(manager.Exists("z"));
  EXPECT_EQ(RateOf("z"), -1);
}

// While a holder keeps the data, Load returns the same object and does not reread the file. Once
// the last holder lets go, the rewritten file with rate 5 is read.
TEST_F(FlatFileManagerTest, TheSameObjectWhileHeldAndANewReadAfterRelease) {
  Put(std::string(kFlatFirstFolder) + "x.flat", FlatOfRate(1));
  ASSERT_TRUE(Start(true));
  std::shared_ptr<partsengine::CFlatData> a = manager.Load("x");
  ASSERT_TRUE(a);
  EXPECT_EQ(manager.Load("x.flat"), a);
  Put(std::string(kFlatFirstFolder) + "x.flat", FlatOfRate(5));
  EXPECT_EQ(manager.Load("x"), a);
  a.reset();
  EXPECT_EQ(RateOf("x"), 5);
}

TEST_F(FlatFileManagerTest, ExistsTakesTheNameAsGivenWhileLoadDropsItsExtension) {
  // The archive reads entry names without their extension: "x.y" is entry x.
  PutArchive(afawriter::CAFAWriter(3).Add("x.y", FlatOfRate(2)));
  ASSERT_TRUE(Start(false));
  EXPECT_FALSE(manager.Exists("x.y.flat"));  // asks for entry x.y: none
  EXPECT_EQ(RateOf("x.y.flat"), 2);          // loads x.y, which is entry x
  EXPECT_TRUE(manager.Exists("x.y"));
}

// Each loaded flat gets its companion sound under the name "". The search order is first-folder
// .wav, then .ogg, then the archive entry named by archiveSound, then the last folder.
TEST_F(FlatFileManagerTest, TheCompanionSoundIsStoredUnderTheEmptyName) {
  const std::string archiveSound = SJIS("x／効果音");
  struct SCase {
    const char* what;
    std::vector<std::pair<std::string, Bytes>> files;
    bool archiveHasSound;
    Bytes want;  // empty: no sound
  } cases[] = {
      {"the archive entry", {}, true, {0xA0}},
      {".wav before .ogg, first folder before the archive",
       {{std::string(kFlatFirstFolder) + "x.wav", {0xB1}}, {std::string(kFlatFirstFolder) + "x.ogg", {0xB2}}},
       true,
       {0xB1}},
      {"an .ogg alone", {{std::string(kFlatFirstFolder) + "x.ogg", {0xB2, 0xB3}}}, false, {0xB2, 0xB3}},
      {"the archive before the last folder", {{std::string(kLast) + "x.wav", {0xC1}}}, true, {0xA0}},
      {"the last folder", {{std::string(kLast) + "x.wav", {0xC1}}}, false, {0xC1}},
      {"none", {}, false, {}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Loose files and the archive are rewritten for each case, and a fresh archive factory opens
    // the new archive.
    std::filesystem::remove_all(host.GameFolder() / "DebugData");
    for (const auto& [path, bytes] : c.files)
      Put(path, bytes);
    afawriter::CAFAWriter archive(3);
    archive.Add("x", FlatOfRate(2));
    if (c.archiveHasSound)
      archive.Add(archiveSound, Bytes{0xA0});
    PutArchive(archive);
    ASSERT_TRUE(afafactory::CreateComponent());
    ASSERT_TRUE(Start(true));
    std::shared_ptr<partsengine::CFlatData> data = manager.Load("x");
    ASSERT_TRUE(data);
    common::CInterfacePtr<IMemory> sound = data->GetSound("");
    if (c.want.empty()) {
      EXPECT_TRUE(sound.IsNull());
      continue;
    }
    ASSERT_TRUE(sound.IsNotNull());
    EXPECT_EQ(Bytes(sound->GetData(), sound->GetData() + sound->GetSize()), c.want);
  }
}

// A companion sound that exists but is empty makes Load fail, whether it is in the archive or is a
// loose .wav.
TEST_F(FlatFileManagerTest, AnEmptyCompanionSoundLeavesTheFlatUnloaded) {
  PutArchive(afawriter::CAFAWriter(3).Add("x", FlatOfRate(2)).Add(SJIS("x／効果音"), Bytes{}));
  Put(std::string(kFlatFirstFolder) + "y.flat", FlatOfRate(1));
  Put(std::string(kFlatFirstFolder) + "y.wav", {});
  ASSERT_TRUE(Start(true));
  EXPECT_FALSE(manager.Load("x"));
  EXPECT_FALSE(manager.Load("y"));
}

TEST_F(FlatFileManagerTest, ResetLetsGoOfTheArchiveAndTheCache) {
  PutArchive(afawriter::CAFAWriter(3).Add("x", FlatOfRate(2)));
  ASSERT_TRUE(Start(false));
  std::shared_ptr<partsengine::CFlatData> held = manager.Load("x");
  ASSERT_TRUE(held);
  // After Reset, both the archive and the cache are gone, so Load and Exists fail until Init runs
  // again.
  manager.Reset();
  EXPECT_FALSE(manager.Load("x"));
  EXPECT_FALSE(manager.Exists("x"));
  ASSERT_TRUE(Start(false));
  std::shared_ptr<partsengine::CFlatData> again = manager.Load("x");
  EXPECT_TRUE(again);
  EXPECT_NE(again, held);  // the cache was emptied, the old object lives on with its holder
}

// ---------------------------------------------------------------------------
// The loader thread, with a sprite that loads as the flat sprite does.

class CLoadingSprite final : public common::SuicideRefCounter<IInterface> {
public:
  // The gate lets the test hold the load on the loader thread until the test has checked
  // IsLoading.
  CLoadingSprite(CFlatFileManager& manager, std::string name, std::shared_future<void> gate, bool* destroyed)
      : m_manager(manager), m_name(std::move(name)), m_gate(std::move(gate)), m_destroyed(destroyed) {}
  // The flag lets the test see exactly when the last reference goes.
  ~CLoadingSprite() override { *m_destroyed = true; }

  // It signals that it has started, waits for the gate, loads through the manager, and records the
  // thread it ran on.
  bool LoadPending() {
    m_started.set_value();
    m_gate.wait();
    pending = m_manager.Load(m_name);
    thread = std::this_thread::get_id();
    return pending != nullptr;
  }
  // A std::promise hands out its future only once, so this is called a single time.
  std::future<void> Started() { return m_started.get_future(); }

  std::shared_ptr<partsengine::CFlatData> pending;
  std::thread::id thread;

private:
  CFlatFileManager& m_manager;
  std::string m_name;
  std::shared_future<void> m_gate;
  std::promise<void> m_started;
  bool* m_destroyed;
};

TEST_F(FlatFileManagerTest, StartLoadRunsTheSpritesLoadOnTheLoaderThread) {
  PutArchive(afawriter::CAFAWriter(3).Add("x", FlatOfRate(2)));
  ASSERT_TRUE(Start(false));
  std::promise<void> gate;
  bool destroyed = false;
  // The test holds the sprite's first reference and releases it at the end.
  auto* sprite = new CLoadingSprite(manager, "x", gate.get_future().share(), &destroyed);
  std::future<void> started = sprite->Started();
  ASSERT_TRUE(manager.StartLoad(sprite));  // the job holds a reference of its own
  // Waiting for the start ensures the job is running when IsLoading is checked.
  started.wait();
  EXPECT_TRUE(manager.IsLoading());
  gate.set_value();
  // IsLoading turning false is the only sign that the job has finished, so the test yields until
  // then.
  while (manager.IsLoading())
    std::this_thread::yield();
  ASSERT_TRUE(sprite->pending);
  EXPECT_EQ(sprite->pending->FrameRate, 2);
  EXPECT_NE(sprite->thread, std::this_thread::get_id());
  EXPECT_FALSE(destroyed);  // the job has let go; the test's reference remains
  sprite->Release();
  EXPECT_TRUE(destroyed);
}

}  // namespace
