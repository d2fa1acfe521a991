// Asynchronous CG requests: placeholders, the order jobs run in, the busy
// query, and the reset that drops queued jobs.  The archive is a fake whose
// whole-entry reads wait at a gate, so a test decides when a job may finish.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/imemory.h"
#include "media/cg/cgmanager.h"
#include "tests/media/cg/cgtestsupport.h"

namespace {

using cgtest::FirstDifference;
using cgtest::SPicture;
using common::CInterfacePtr;
using imagewriters::Pattern;

// Entries by exact name; ReadAll waits while the gate is shut and records
// the names it served in order.
class CGatedArchive final : public common::SuicideRefCounter<IAFAFile> {
public:
  void Put(const std::string& name, const cgtest::Bytes& bytes) { m_entries[name] = bytes; }
  void Shut() {
    std::lock_guard lock(m_lock);
    m_open = false;
  }
  void Open() {
    {
      std::lock_guard lock(m_lock);
      m_open = true;
    }
    m_changed.notify_all();
  }
  std::vector<std::string> Served() {
    std::lock_guard lock(m_lock);
    return m_served;
  }
  // Whether a read is waiting at the gate.
  bool Waiting() {
    std::lock_guard lock(m_lock);
    return m_waiting > 0;
  }

  IMemory* Read(const char* name, uint32_t maximum) override {
    auto found = m_entries.find(name);
    if (found == m_entries.end())
      return nullptr;
    const size_t size = maximum == 0 ? found->second.size() : std::min<size_t>(maximum, found->second.size());
    return common::CreateMemory(found->second.data(), static_cast<int32_t>(size));
  }
  IMemory* ReadAll(const char* name) override {
    {
      std::unique_lock lock(m_lock);
      ++m_waiting;
      m_changed.wait(lock, [&] { return m_open; });
      --m_waiting;
      m_served.push_back(name);
    }
    return Read(name, 0);
  }
  bool Exists(const char* name) override { return m_entries.count(name) > 0; }
  int32_t GetEntryCount() override { return 0; }
  void GetEntryName(IString*, int32_t) override {}
  int32_t FindContaining(const char*) override { return 0; }
  int32_t FindPrefix(const char*) override { return 0; }
  int32_t FindSuffix(const char*) override { return 0; }
  int32_t GetResultCount() override { return 0; }
  void GetResultName(IString*, int32_t) override {}

private:
  std::map<std::string, cgtest::Bytes> m_entries;  // fixed before any job runs
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_open = true;
  int m_waiting = 0;
  std::vector<std::string> m_served;
};

// Polls until the condition holds; false after a minute (a bound on a hang,
// not on speed).
bool WaitUntil(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class CGLoader : public cgtest::CCGGameFolder {
protected:
  void SetUp() override {
    cgtest::CCGGameFolder::SetUp();
    for (int i = 0; i < 4; ++i) {
      m_pictures.push_back(Pattern(8 + i, 6 + i, uint32_t(i)));
      m_archive->Put("cg" + std::to_string(i), imagewriters::WriteQNT(m_pictures.back(), true, true));
    }
    ASSERT_TRUE(Manager().Init(m_archive.Get(), false, &host));
  }
  void TearDown() override {
    m_archive->Open();  // never leave a job waiting
    cgtest::CCGGameFolder::TearDown();
  }
  CInterfacePtr<ISurface> Request(const std::string& name) { return cgmanager::RequestCGSurface(name); }
  bool Idle() {
    return WaitUntil([] { return !cgmanager::IsCGLoaderBusy(); });
  }

  CInterfacePtr<CGatedArchive> m_archive = common::AdoptInterface(new CGatedArchive);
  std::vector<SPicture> m_pictures;
};

TEST_F(CGLoader, PlaceholdersAreEmptyUntilTheirJobHasRun) {
  m_archive->Shut();
  CInterfacePtr<ISurface> surface = Request("cg1");
  ASSERT_TRUE(surface);
  EXPECT_TRUE(cgmanager::IsCGLoaderBusy());
  EXPECT_EQ((std::vector<int32_t>{surface->GetWidth(), surface->GetHeight(), surface->GetBitsPerPixel(),
                                  surface->GetPitch(), surface->GetAuxPitch()}),
            (std::vector<int32_t>(5, 0)));
  EXPECT_FALSE(surface->HasColour());
  EXPECT_FALSE(surface->HasAlpha());
  EXPECT_EQ(surface->GetPixelAddress(0, 0), nullptr);
  EXPECT_EQ(surface->GetAuxPixelAddress(0, 0), nullptr);

  m_archive->Open();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(FirstDifference(surface.Get(), m_pictures[1]), "");
  EXPECT_EQ(surface->GetBitsPerPixel(), 32);
  EXPECT_TRUE(surface->HasColour() && surface->HasAlpha());
  EXPECT_EQ(cgmanager::LoadCGSurface("cg1")->GetPixelAddress(0, 0), surface->GetPixelAddress(0, 0))
      << "the loaded CG went into the cache";

  CInterfacePtr<ISurface> unknown = Request("nothing");
  ASSERT_TRUE(unknown);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(unknown->GetWidth(), 0) << "an unknown CG leaves its placeholder empty";
}

TEST_F(CGLoader, JobsRunInRequestOrderAndTheBusyQueryFollowsThem) {
  EXPECT_FALSE(cgmanager::IsCGLoaderBusy()) << "no loader yet";
  m_archive->Shut();
  std::vector<CInterfacePtr<ISurface>> surfaces;
  for (const char* name : {"cg3", "cg0", "cg2"})
    surfaces.push_back(Request(name));
  ASSERT_TRUE(WaitUntil([&] { return m_archive->Waiting(); }));
  EXPECT_TRUE(cgmanager::IsCGLoaderBusy());
  m_archive->Open();
  // Whenever a later placeholder is filled, every earlier one is too.
  ASSERT_TRUE(WaitUntil([&] {
    for (size_t i = 1; i < surfaces.size(); ++i)
      EXPECT_TRUE(surfaces[i]->GetWidth() == 0 || surfaces[i - 1]->GetWidth() != 0) << i;
    return surfaces.back()->GetWidth() != 0;
  }));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(m_archive->Served(), (std::vector<std::string>{"cg3", "cg0", "cg2"}));
  EXPECT_EQ(FirstDifference(surfaces[0].Get(), m_pictures[3]), "");
  EXPECT_EQ(FirstDifference(surfaces[1].Get(), m_pictures[0]), "");
}

TEST_F(CGLoader, TwoRequestsForOneNameShareTheLoadedSurface) {
  CInterfacePtr<ISurface> first = Request("cg2");
  CInterfacePtr<ISurface> second = Request("cg2");
  ASSERT_TRUE(Idle());
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(first->GetPixelAddress(0, 0), second->GetPixelAddress(0, 0));
  EXPECT_EQ(m_archive->Served().size(), 1u) << "the second job found the first one's surface in the cache";
}

TEST_F(CGLoader, SynchronousLoadsDoNotWaitForABlockedJob) {
  // The job waits inside its read; a load of an entry read in full is served
  // from the cache (no gate) and must not wait for the job.
  ASSERT_TRUE(cgmanager::LoadCGSurface("cg0"));
  m_archive->Shut();
  CInterfacePtr<ISurface> pending = Request("cg1");
  ASSERT_TRUE(WaitUntil([&] { return m_archive->Waiting(); }));
  EXPECT_EQ(FirstDifference(cgmanager::LoadCGSurface("cg0").Get(), m_pictures[0]), "");
  int32_t width = 0, height = 0;
  EXPECT_TRUE(cgmanager::GetCGSize("cg3", width, height));
  EXPECT_TRUE(cgmanager::IsCGLoaderBusy());
  m_archive->Open();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(pending->GetWidth(), 9);
}

TEST_F(CGLoader, AResetDropsQueuedJobsAndALaterRequestStartsAgain) {
  m_archive->Shut();
  CInterfacePtr<ISurface> running = Request("cg0");
  CInterfacePtr<ISurface> queued = Request("cg1");
  ASSERT_TRUE(WaitUntil([&] { return m_archive->Waiting(); }));
  // The reset waits for the running job; the gate opens once it has had time
  // to ask the loader to stop, so the queued job is dropped, not run.
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    m_archive->Open();
  });
  Manager().Reset();
  opener.join();
  EXPECT_EQ(running->GetWidth(), 8) << "the running job finished";
  EXPECT_EQ(queued->GetWidth(), 0);
  EXPECT_FALSE(cgmanager::IsCGLoaderBusy());
  EXPECT_FALSE(Request("cg2")) << "not initialised";

  ASSERT_TRUE(Manager().Init(m_archive.Get(), false, &host));
  CInterfacePtr<ISurface> later = Request("cg2");
  ASSERT_TRUE(Idle());
  EXPECT_EQ(later->GetWidth(), 10);
  EXPECT_EQ(queued->GetWidth(), 0) << "a dropped placeholder stays empty for ever";
  EXPECT_EQ(m_archive->Served(), (std::vector<std::string>{"cg0", "cg2"}));
}

TEST_F(CGLoader, PlaceholdersOutliveTheManager) {
  m_archive->Shut();
  CInterfacePtr<ISurface> done = Request("cg3");
  ASSERT_TRUE(WaitUntil([&] { return m_archive->Waiting(); }));
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_archive->Open();
  });
  cgmanager::DestroyComponent();
  opener.join();
  EXPECT_EQ(done->GetWidth(), 11);
  EXPECT_FALSE(cgmanager::IsCGLoaderBusy());
  EXPECT_FALSE(Request("cg3"));
}

}  // namespace
