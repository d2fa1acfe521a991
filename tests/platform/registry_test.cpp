// The settings store that stands in for the registry, and registry keys
// read through it.
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "system/hostapi/registry.h"
#include "tests/support/tempfolder.h"

namespace {

// A temporary configuration folder named by XDG_CONFIG_HOME for the test.
class WinsetRegistry : public testing::Test {
protected:
  void SetUp() override { ASSERT_FALSE(m_root.empty()); }
  std::string StorePath() const { return m_root + "/tazrerun/registry.txt"; }
  void WriteStore(const std::string& text) const {
    std::filesystem::create_directories(m_root + "/tazrerun");
    std::ofstream(StorePath(), std::ios::binary) << text;
  }

  testsupport::CTempFolder m_temp;
  std::string m_root = m_temp.HostPath();

private:
  testsupport::CScopedEnvironment m_config{"XDG_CONFIG_HOME", m_root};
};

TEST_F(WinsetRegistry, TheStoreLivesUnderTheConfigurationFolder) {
  std::string path;
  ASSERT_TRUE(platform::CRegistryStore::DefaultPath(path));
  EXPECT_EQ(path, StorePath());
  // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
  setenv("XDG_CONFIG_HOME", "relative/dir", 1);
  ASSERT_TRUE(platform::CRegistryStore::DefaultPath(path));
  EXPECT_EQ(path, std::string(std::getenv("HOME")) + "/.config/tazrerun/registry.txt");
}

TEST_F(WinsetRegistry, AwkwardNamesAndValuesRoundTrip) {
  // Keys are opaque: separators, path pieces and control bytes stay names.
  const std::string keys[] = {
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game",
      "..\\..\\etc\\passwd",
      "/absolute/looking",
      std::string("tab\there\nnewline\rreturn\\backslash"),
      "\x95\x5C\\\x83\x5C",  // Shift-JIS with 0x5C as a second byte
      "",
  };
  platform::CRegistryStore store;
  for (const std::string& key : keys) {
    store.SetString(key, "Path", key + "\tvalue\\");
    store.SetNumber(key, "Version\n", 4294967295u);
  }
  store.CreateKey("empty key");
  ASSERT_TRUE(store.Save(StorePath()));

  platform::CRegistryStore loaded;
  ASSERT_TRUE(loaded.Load(StorePath()));
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    std::string text;
    uint32_t number = 0;
    ASSERT_TRUE(loaded.GetString(key, "Path", text));
    EXPECT_EQ(text, key + "\tvalue\\");
    ASSERT_TRUE(loaded.GetNumber(key, "Version\n", number));
    EXPECT_EQ(number, 4294967295u);
    EXPECT_FALSE(loaded.GetNumber(key, "Path", number));  // a text is not a number
    EXPECT_FALSE(loaded.GetString(key, "Version\n", text));
  }
  EXPECT_TRUE(loaded.HasKey("empty key"));
  EXPECT_FALSE(loaded.HasKey("missing"));
  // Nothing but the store's own file was made.
  EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(m_root),
                          std::filesystem::recursive_directory_iterator()),
            2);
}

TEST_F(WinsetRegistry, DamagedLinesAreSkippedAndTheRestIsRead) {
  WriteStore(
      "good\tname\ts\tvalue\n"
      "too\tfew\n"
      "bad\tescape\ts\t\\q\n"
      "bad\tnumber\td\t12x\n"
      "big\tnumber\td\t4294967296\n"
      "odd\ttype\tx\t1\n"
      "good\tcount\td\t42\r\n"  // a carriage return is data, so this number is damaged
      "good\tlast\td\t7");      // no final line feed
  platform::CRegistryStore store;
  ASSERT_TRUE(store.Load(StorePath()));
  std::string text;
  uint32_t number = 0;
  EXPECT_TRUE(store.GetString("good", "name", text));
  EXPECT_EQ(text, "value");
  EXPECT_TRUE(store.GetNumber("good", "last", number));
  EXPECT_EQ(number, 7u);
  EXPECT_FALSE(store.GetNumber("good", "count", number));
  EXPECT_FALSE(store.HasKey("too"));
  EXPECT_FALSE(store.HasKey("bad"));
  EXPECT_FALSE(store.HasKey("big"));
  EXPECT_FALSE(store.HasKey("odd"));
}

TEST_F(WinsetRegistry, MissingTooLargeOrUnreadableStores) {
  platform::CRegistryStore store;
  EXPECT_TRUE(store.Load(StorePath()));  // missing: empty
  EXPECT_FALSE(store.HasKey("x"));

  WriteStore(std::string(platform::CRegistryStore::kMaxFileSize + 1, 'a'));
  EXPECT_FALSE(store.Load(StorePath()));

  std::filesystem::remove(StorePath());
  std::filesystem::create_directory(StorePath());
  EXPECT_FALSE(store.Load(StorePath()));
}

TEST_F(WinsetRegistry, KeysOpenForReading) {
  platform::CRegistryStore store;
  store.SetString("HKEY_CURRENT_USER\\Software\\Maker\\Game", "InstallDir", "C:\\Games");
  store.SetNumber("HKEY_CURRENT_USER\\Software\\Maker\\Game", "Installed", 1);
  ASSERT_TRUE(store.Save(StorePath()));

  win32only::CRegistry key;
  ASSERT_TRUE(key.Open(win32only::kHKeyCurrentUser, "Software\\Maker\\Game"));
  std::string text;
  uint32_t number = 0;
  ASSERT_TRUE(key.QueryString("InstallDir", text));
  EXPECT_EQ(text, "C:\\Games");
  ASSERT_TRUE(key.QueryNumber("Installed", number));
  EXPECT_EQ(number, 1u);
  EXPECT_FALSE(key.QueryString("Missing", text));

  // The same subkey under another root is another key; opening closes the
  // key held before.
  EXPECT_FALSE(key.Open(win32only::kHKeyLocalMachine, "Software\\Maker\\Game"));
  EXPECT_FALSE(key.IsOpen());
  EXPECT_FALSE(key.QueryString("InstallDir", text));
  EXPECT_FALSE(key.Open(0x12345, "Software\\Maker\\Game"));
}

}  // namespace
