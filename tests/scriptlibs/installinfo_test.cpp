// The "InstallInfo" library: product keys in the registry settings store of a
// temporary configuration folder, and the package kind from "RegName".
#include "scriptlibs/system/installinfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "base/sjis.h"
#include "platform/registry.h"
#include "interfaces/imainsystem.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/hllharness.h"
#include "tests/support/scratchfolder.h"

namespace {

using qeb43vm::CHLLArg;

// XDG_CONFIG_HOME points at a scratch folder while each test runs, so the store that StoreKeys
// saves at DefaultPath lies inside it. The previous value is restored afterwards.
class InstallInfo : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.Made());
    // Whether the variable was set is recorded, so TearDown can restore it or remove it exactly as
    // it was.
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    m_hadPrevious = previous != nullptr;
    if (m_hadPrevious)
      m_previous = previous;
    setenv("XDG_CONFIG_HOME", m_folder.Path().c_str(), 1);
  }
  void TearDown() override {
    if (m_hadPrevious)
      setenv("XDG_CONFIG_HOME", m_previous.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  // Replaces the store with these keys.
  void StoreKeys(const std::vector<std::string>& keys) {
    // A fresh store holding only these keys is saved over the previous one, so each case sees
    // nothing from the one before.
    platform::CRegistryStore store;
    for (const std::string& key : keys)
      store.CreateKey(key);
    std::string path;
    ASSERT_TRUE(platform::CRegistryStore::DefaultPath(path));
    ASSERT_TRUE(store.Save(path));
  }

private:
  scratch::CScratchFolder m_folder;
  bool m_hadPrevious = false;
  std::string m_previous;
};

TEST_F(InstallInfo, AProductIsInstalledWhenAnyOfItsKeysExists) {
  // Runs before StoreKeys, when no store file exists yet.
  EXPECT_FALSE(installinfo::IsInstalled("Game")) << "no store at all";
  struct SCase {
    std::vector<std::string> keys;
    std::string name;
    bool installed;
  } cases[] = {
      // Only the fourth key tried.
      {{"HKEY_CURRENT_USER\\SOFTWARE\\TazreSoft\\Game"}, "Game", true},
      {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\TazreSoftGames\\Game"}, "Game", true},
      // A deeper name, and a key that exists because a key below it does.
      {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\TazreSoftGames\\Series\\Game"}, "Series\\Game", true},
      {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\TazreSoftGames\\Series\\Game"}, "Series", true},
      {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\TazreSoftGames\\Series\\Game"}, "Game", false},
      // A longer name is another key.
      {{"HKEY_CURRENT_USER\\SOFTWARE\\TazreSoft\\GameX"}, "Game", false},
      {{"HKEY_CURRENT_USER\\SOFTWARE\\TazreSoft\\Game"}, "Game\\", true},
      // An empty name tests the parent keys themselves.
      {{"HKEY_CURRENT_USER\\SOFTWARE\\TazreSoft\\Other"}, "", true},
      {{"HKEY_CURRENT_USER\\SOFTWARE\\Elsewhere\\Game"}, "", false},
      {{"HKEY_USERS\\SOFTWARE\\TazreSoft\\Game"}, "Game", false},
      {{"HKEY_CURRENT_USER\\SOFTWARE\\TazreSoft\\" + SJIS("表示")}, SJIS("表示"), true},
  };
  for (const SCase& c : cases) {
    StoreKeys(c.keys);
    EXPECT_EQ(installinfo::IsInstalled(c.name), c.installed) << c.keys[0] << " / " << c.name;
  }

  StoreKeys({"HKEY_CURRENT_USER\\SOFTWARE\\TazreSoft\\Game"});
  hllharness::CHLLHarness h;
  // Through the dispatcher, function 0 answers a bool. "Gam" is only a prefix of the stored key,
  // so it answers 0.
  for (const auto& [name, expected] : {std::pair{"Game", 1}, std::pair{"Gam", 0}}) {
    auto args = h.Args().String(name).Build();
    const qeb43vm::CHLLValue result = h.Call(InstallInfoDispatcher, 0, args);
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeBool);
    EXPECT_EQ(result.GetValue(), expected) << name;
  }
}

// Kind 2 means the last backslash-separated part of the name starts with uppercase "DL"; anything
// else is kind 1. "DLFolder\\Game" is kind 1 because only "Game" is checked.
TEST(InstallInfoPackage, DownloadPackagesAreNamedDL) {
  struct SCase {
    std::string regName;
    int kind;
  } cases[] = {
      {"DLGame", 2},
      {"Folder\\DLGame", 2},
      {"DL", 2},
      {"Game", 1},
      {"dl", 1},
      {"D", 1},
      {"", 1},
      {"DLFolder\\Game", 1},
      // The second byte of "表" is no separator.
      {SJIS("表") + "DLGame", 1},
      {SJIS("表") + "\\DLGame", 2},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(installinfo::PackageKindOfRegName(c.regName), c.kind) << c.regName;
}

TEST(InstallInfoPackage, TheKindComesFromTheStartUpSettings) {
  testsupport::CFakeMainSystem mainSystem;
  mainSystem.ini.regName = "Maker\\DLTitle";
  // A null main system and a main system without the settings service both give 0, not 1.
  EXPECT_EQ(installinfo::GetPackageKind(nullptr), 0);
  EXPECT_EQ(installinfo::GetPackageKind(&mainSystem), 0) << "no settings service";
  // Registers the fake settings under IQeb40Ini2, so GetPackageKind can read regName.
  mainSystem.Serve<IQeb40Ini2>(&mainSystem.ini);
  EXPECT_EQ(installinfo::GetPackageKind(&mainSystem), 2);
  mainSystem.ini.regName = "Maker\\Title";
  EXPECT_EQ(installinfo::GetPackageKind(&mainSystem), 1);

  // Through the library: the harness's main system has no start-up settings.
  hllharness::CHLLHarness h;
  std::vector<CHLLArg> none;
  // Function 1 answers an int, 0 here because the harness has no settings. Function 2 is unknown
  // and returns no value.
  const qeb43vm::CHLLValue result = h.Call(InstallInfoDispatcher, 1, none);
  EXPECT_EQ(result.GetType(), qeb43vm::kTypeInt);
  EXPECT_EQ(result.GetValue(), 0);
  EXPECT_TRUE(h.Call(InstallInfoDispatcher, 2, none).IsNone());
}

}  // namespace
