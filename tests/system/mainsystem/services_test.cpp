// The main system's service objects, the save-folder setting and the paths.
#include <gtest/gtest.h>

#include "base/globals/globals.h"
#include "base/sjis.h"
#include "base/thread.h"
#include "platform/clock.h"
#include "system/mainsystem/paths.h"
#include "system/mainsystem/services.h"
#include "tests/support/gamefolder.h"

namespace {

using testsupport::CGameFolder;
using testsupport::CScopedEnvironment;

// FormatVersionNumber reads the number as hundredths with two decimals: 5 gives "0.05", 101 gives
// "1.01" and 1000 gives "10.00".
TEST(VersionTextTest, FormatsNumberAsHundreds) {
  const struct {
    int version;
    const char* text;
  } rows[] = {{100, "1.00"}, {123, "1.23"}, {5, "0.05"}, {0, "0.00"}, {1000, "10.00"}, {101, "1.01"}};
  for (const auto& row : rows)
    EXPECT_EQ(mainsystem::FormatVersionNumber(row.version), row.text) << row.version;
}

// With no Version.txt, or an empty one, ComposeVersionText falls back to the formatted number, but
// a non-empty file's text wins.
TEST(VersionTextTest, VersionFileWinsUnlessEmpty) {
  CGameFolder folder;
  globals::GameFolder() = folder.EnginePath();
  EXPECT_EQ(mainsystem::ComposeVersionText(100), "1.00");
  folder.WriteFile("Version.txt", "");
  EXPECT_EQ(mainsystem::ComposeVersionText(123), "1.23");
  // The 16 bytes hold a NUL after "2.5 beta", and the expected text shows that reading stops at
  // the first NUL.
  folder.WriteFile("Version.txt", std::string("2.5 beta\0ignored", 16));
  EXPECT_EQ(mainsystem::ComposeVersionText(123), "2.5 beta");
  globals::GameFolder().clear();
}

// Set on an existing name overwrites it, so Count stays 1. The 2-suffixed calls use a separate
// table. A missing name, or an index outside 0..Count-1, answers "".
TEST(SystemVariableTest, TwoSeparateTablesWithEmptyAnswersForMissing) {
  mainsystem::CSystemVariable variables;
  variables.Set("name", "one");
  variables.Set("name", "two");
  EXPECT_TRUE(variables.Exists("name"));
  EXPECT_STREQ(variables.Get("name"), "two");
  EXPECT_EQ(variables.Count(), 1);
  EXPECT_FALSE(variables.Exists2("name"));
  EXPECT_STREQ(variables.Get2("name"), "");
  EXPECT_STREQ(variables.Get("missing"), "");
  EXPECT_STREQ(variables.ValueAt(0), "two");
  EXPECT_STREQ(variables.ValueAt(1), "");
  EXPECT_STREQ(variables.ValueAt(-1), "");
  EXPECT_STREQ(variables.ValueAt2(0), "");
  variables.Set2("other", "x");
  EXPECT_EQ(variables.Count2(), 1);
  // Erase on the first table leaves the second table's entry in place.
  variables.Erase("name");
  EXPECT_EQ(variables.Count(), 0);
  EXPECT_EQ(variables.Count2(), 1);
}

// Appends its id to the shared log when destroyed, so the test sees the order in which the
// callback list releases its entries.
class CFinalizerProbe final : public common::SuicideRefCounter<IInterface> {
public:
  CFinalizerProbe(std::vector<int>& log, int id) : m_log(log), m_id(id) {}
  ~CFinalizerProbe() override { m_log.push_back(m_id); }

private:
  // Held by reference, so the log must outlive every probe; the test declares it outside the block
  // that owns the list.
  std::vector<int>& m_log;
  int m_id;
};

// The probes are handed over with no extra reference. Clear releases them in insertion order, 1
// then 2, and leaves Count at 0.
TEST(SetCallbackTest, TakesOverTheReferenceAndReleasesInListOrder) {
  std::vector<int> log;
  {
    mainsystem::CSetCallback callbacks;
    callbacks.SetCallback(new CFinalizerProbe(log, 1));
    callbacks.SetCallback(new CFinalizerProbe(log, 2));
    callbacks.Clear();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_EQ(callbacks.Count(), 0u);
    callbacks.SetCallback(new CFinalizerProbe(log, 3));
  }
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));  // the destructor releases what is left
}

// The timer measures from its latest Reset on the scoped manual clock. After the second Reset, 5
// more reads 5, not 255.
TEST(TimerTest, CountsFromTheLatestReset) {
  platform::CManualClock clock(1000);
  platform::CScopedClock scope(clock);
  thread::ResetMonotonicTime();
  mainsystem::CTimer timer;
  timer.Reset();
  clock.Advance(250);
  EXPECT_EQ(timer.GetTime(), 250);
  timer.Reset();
  clock.Advance(5);
  EXPECT_EQ(timer.GetTime(), 5);
  thread::ResetMonotonicTime();
}

// Builds a setting record: the tag, then version and mode as four little-endian bytes each.
// Setting("SFSF", 0, 2) is "SFSF", 00 00 00 00, 02 00 00 00, twelve bytes.
std::string Setting(const std::string& tag, int32_t version, uint32_t mode) {
  std::string bytes = tag;
  for (uint32_t value : {static_cast<uint32_t>(version), mode})
    for (int i = 0; i < 4; ++i)
      bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// Only version 0 with the case-sensitive tag "SFSF" and mode 0, 1 or 2 parses. Bytes past the
// twelfth are ignored, a record cut to 11 bytes fails, and GetMode reads 0 after any failure.
TEST(SaveFolderSettingTest, AcceptsOnlyWellFormedModes) {
  const struct {
    std::string bytes;
    bool result;
    int mode;
  } rows[] = {
      {Setting("SFSF", 0, 0), true, 0},
      {Setting("SFSF", 0, 1), true, 1},
      {Setting("SFSF", 0, 2), true, 2},
      {Setting("SFSF", 0, 2) + "trailing", true, 2},
      {Setting("SFSF", 0, 3), false, 0},
      {Setting("SFSF", 0, 0xFFFFFFFFu), false, 0},
      {Setting("SFSF", 1, 2), false, 0},
      {Setting("sfsf", 0, 2), false, 0},
      {Setting("SFSF", 0, 2).substr(0, 11), false, 0},
      {"", false, 0},
  };
  for (const auto& row : rows) {
    // A fresh setting per row keeps an earlier row's mode from showing through a failed parse.
    mainsystem::CSaveFolderSetting setting;
    EXPECT_EQ(setting.Parse(row.bytes), row.result);
    EXPECT_EQ(setting.GetMode(), row.mode);
  }
}

class PathsTest : public ::testing::Test {
protected:
  void SetUp() override { globals::GameFolder() = m_game.EnginePath(); }
  void TearDown() override { globals::GameFolder().clear(); }

  // Converts a host path to the engine's form: UTF-8 to Shift-JIS, then each '/' to '\', so
  // "/tmp/a" becomes "\tmp\a".
  std::string Engine(const std::string& host) const {
    std::string path;
    common::UTF8ToSJIS(path, host);
    for (char& c : path)
      if (c == '/')
        c = '\\';
    return path;
  }

  CGameFolder m_game;
  CGameFolder m_home;
  // Members start in declaration order, so m_home exists before these two read its path.
  CScopedEnvironment m_documents{"XDG_DOCUMENTS_DIR", m_home.HostPath() + "/docs"};
  CScopedEnvironment m_data{"XDG_DATA_HOME", m_home.HostPath() + "/data"};
};

TEST_F(PathsTest, SaveRootByMode) {
  const std::string game = Engine(m_game.HostPath()) + "\\";
  const struct {
    int mode;  // -1: no setting file
    std::string root;
  } rows[] = {
      {-1, Engine(m_home.HostPath()) + "\\docs\\TazreSoft\\Game\\"},
      {0, Engine(m_home.HostPath()) + "\\docs\\TazreSoft\\Game\\"},
      {1, Engine(m_home.HostPath()) + "\\data\\TazreSoft\\Game\\"},
      {2, game},
      {3, Engine(m_home.HostPath()) + "\\docs\\TazreSoft\\Game\\"},
  };
  // Each row overwrites the previous row's setting file, so the -1 row must come first, before any
  // file exists. Mode 3 fails to parse and falls back to the documents folder like mode 0.
  for (const auto& row : rows) {
    if (row.mode >= 0)
      m_game.WriteSaveFolderSetting("SFSF", 0, row.mode);
    mainsystem::CQeb4xPath paths;
    ASSERT_TRUE(paths.Setup("Game"));
    EXPECT_EQ(paths.GetSaveRoot(), row.root) << row.mode;
    EXPECT_EQ(paths.GetGameFolder(), game);
    EXPECT_STREQ(paths.GetGameFolder2(), paths.GetGameFolder());
  }
}

// An empty game name adds no game folder to the save root. Setup's result is not checked for
// either name.
TEST_F(PathsTest, EmptyGameNameAndDoubleByteGameName) {
  mainsystem::CQeb4xPath paths;
  paths.Setup("");
  EXPECT_EQ(paths.GetSaveRoot(), Engine(m_home.HostPath()) + "\\docs\\TazreSoft\\");
  // "表" is 0x95 0x5C: its second byte is no folder break.
  const std::string name = SJIS("表");
  paths.Setup(name);
  EXPECT_EQ(paths.GetSaveRoot(), Engine(m_home.HostPath()) + "\\docs\\TazreSoft\\" + name + "\\");
}

// Trailing backslashes collapse to one, a missing one is added, and a bare root stays as it is.
TEST(GameFolderTextTest, EndsInExactlyOneBackslash) {
  EXPECT_EQ(mainsystem::NormalizeGameFolder("C:\\"), "C:\\");
  EXPECT_EQ(mainsystem::NormalizeGameFolder("\\"), "\\");
  EXPECT_EQ(mainsystem::NormalizeGameFolder("\\games\\x\\\\"), "\\games\\x\\");
  EXPECT_EQ(mainsystem::NormalizeGameFolder("\\games\\x"), "\\games\\x\\");
  // The last two bytes form one double-byte character whose second byte is 0x5C, so it is not
  // taken as the ending backslash and one is still appended.
  EXPECT_EQ(mainsystem::NormalizeGameFolder("\\g\\\x95\x5C"), "\\g\\\x95\x5C\\");
  // No engine path: relative paths, never the root.
  EXPECT_EQ(mainsystem::NormalizeGameFolder(""), "");
}

}  // namespace
