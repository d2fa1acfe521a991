// The tazrerun program end to end: game folder selection, the patch library,
// exit statuses, the single-instance refusal and plug-in loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "system/hostapi/singleinstance.h"
#include "tests/support/gamefolder.h"
#include "tests/support/programrun.h"

namespace {

using testsupport::CGameFolder;

using SRunResult = testsupport::SProgramRun;
using testsupport::RunProgramIn;

class BootTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_game.WriteStartIni("GameName = \"Boot Game\"\nBootName = \"" + m_bootName + "\"\n");
    m_game.WriteProgram();
  }
  SRunResult Run(const std::string& arguments = "-C=1", const std::string& environment = "") {
    return RunProgramIn(m_game.HostPath(), TAZRE_TAZRERUN, arguments, m_home.HostPath(), environment);
  }

  CGameFolder m_game;
  CGameFolder m_home;
  std::string m_bootName = CGameFolder::UniqueBootName("boot");
};

TEST_F(BootTest, NormalStartEndsWithZeroAndMakesTheSaveFolders) {
  const SRunResult result = Run();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(std::filesystem::is_directory(m_home.HostPath() + "/TazreSoft/Boot Game/SaveData"));
  EXPECT_TRUE(std::filesystem::is_directory(m_home.HostPath() + "/TazreSoft/Boot Game/Screenshot"));
}

TEST_F(BootTest, FailedStartsExitNonZeroWithTheirMessage) {
  const struct {
    const char* name;
    std::string ini;
    std::string message;
  } rows[] = {
      {"unknown key only warns", "Unknown = 1\nBootName = \"" + m_bootName + "\"", ""},
      {"malformed entry", "GameName =", "【 TazreStart.ini 】解析エラー"},
      {"plug-in name with a slash", "BootName = \"" + m_bootName + "\"\nLoadDLL = { \"../x.dll\" }",
       "DLL【 ../x.dll 】の読み込みに失敗しました"},
  };
  for (const auto& row : rows) {
    m_game.WriteStartIni(row.ini);
    const SRunResult result = Run();
    if (row.message.empty()) {
      EXPECT_EQ(result.status, 0) << row.name << result.output;
      EXPECT_NE(result.output.find("ＩＮＩファイルに解析不能な記号【 Unknown 】が見つかりました"), std::string::npos);
    } else {
      EXPECT_NE(result.status, 0) << row.name;
      EXPECT_NE(result.output.find(row.message), std::string::npos) << row.name << result.output;
    }
  }
}

TEST_F(BootTest, MissingSettingsFileFailsAndAFolderOfThatNameDoesNotCount) {
  std::filesystem::remove(m_game.HostPath() + "/TazreStart.ini");
  SRunResult result = Run();
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.output.find("【 TazreStart.ini 】の読み込みに失敗しました"), std::string::npos) << result.output;
  m_game.MakeFolder("TazreStart.ini");
  result = Run();
  EXPECT_NE(result.status, 0);
}

TEST_F(BootTest, SecondInstanceIsRefused) {
  win32only::CDualBoot running;
  ASSERT_TRUE(running.Create(m_bootName));
  const SRunResult result = Run();
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.output.find("『Boot Game』は、\n既に起動しています"), std::string::npos) << result.output;
}

TEST_F(BootTest, ExecutableFolderBecomesTheGameFolderWhenOnlyItHoldsTheSettings) {
  const std::string program = m_game.HostPath() + "/tazrerun";
  std::filesystem::copy_file(TAZRE_TAZRERUN, program);
  CGameFolder elsewhere;
  const SRunResult result = RunProgramIn(elsewhere.HostPath(), program, "-C=1", m_home.HostPath());
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(std::filesystem::is_directory(m_home.HostPath() + "/TazreSoft/Boot Game/SaveData"));
}

TEST_F(BootTest, PatchLibraryTakesTheWholeRun) {
  std::filesystem::copy_file(std::string(TAZRE_PLUGIN_DIR) + "/patchprobe.so", m_game.HostPath() + "/TazreRunPatch.so");
  std::filesystem::remove(m_game.HostPath() + "/TazreStart.ini");  // never read
  const std::string probe = m_game.HostPath() + "/probe.txt";
  const SRunResult result =
      Run("-C=1 word", "TAZRE_PATCH_PROBE_OUT='" + probe + "' TAZRE_STARTUP_TOKEN=abc0123456789abc0123456789abc0123");
  EXPECT_EQ(result.status, 42) << result.output;
  std::ifstream in(probe);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "0 0 [-C=1 word] 1 abc0123456789abc0123456789abc0123\n");
  EXPECT_FALSE(std::filesystem::exists(m_home.HostPath() + "/TazreSoft"));
}

TEST_F(BootTest, PatchLibraryThatCannotRunFailsAndAFolderOfThatNameIsIgnored) {
  m_game.WriteFile("TazreRunPatch.so", "not a library");
  EXPECT_NE(Run().status, 0);
  std::filesystem::remove(m_game.HostPath() + "/TazreRunPatch.so");
  m_game.MakeFolder("TazreRunPatch.so");
  EXPECT_EQ(Run().status, 0);
}

TEST_F(BootTest, LoadsAPlugInFromTheCommandLinePluginFolder) {
  CGameFolder plugins;
  std::filesystem::copy_file(std::string(TAZRE_PLUGIN_DIR) + "/probeplugin.so", plugins.HostPath() + "/probe.so");
  m_game.WriteStartIni("BootName = \"" + m_bootName + "\"\nLoadDLL = { \"probe.dll\" }");
  const SRunResult result = Run("-C=1 -D=" + plugins.HostPath());
  EXPECT_EQ(result.status, 0) << result.output;
  std::string logged = "plug-in library loaded: " + plugins.HostPath() + "/probe.so";
  std::replace(logged.begin(), logged.end(), '/', '\\');  // logged in engine form
  EXPECT_NE(result.output.find(logged), std::string::npos) << result.output;
}

}  // namespace
