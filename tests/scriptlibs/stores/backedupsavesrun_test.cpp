// A save folder the player backed up with hard links ("cp -al SaveData
// SaveData.bak"), and save files that are symbolic links to files beside
// them, end to end: tazrerun saves over them as over any save (a resume
// state, a group save, a value file, a copy, a deletion, the stores and
// settings written at the end) with status 0 and no notice, each save a
// new file under its name, and the backup and the links' files keep their
// bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/buildpaths.h"
#include "tests/support/gamefolder.h"
#include "tests/support/programrun.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport::consoleprogram;
using testsupport::CGameFolder;

const char kDeclarations[] = R"(library VSFile
  function Open bool string
  function OpenToRead bool string
  function Close bool
  function WriteSmallInt bool int
  function WriteInt bool int
end
library CommonSystemData
  function Load bool
  function SetInt bool string int
end
group Game
global int count
global int value group Game
)";

std::string Text(const char* literal) { return "  NewString \"" + std::string(literal) + "\"\n"; }
std::string Call(const char* library, const char* function) {
  return "  CallHll " + std::string(library) + " " + function + " 0\n";
}

// Every kind of save a game makes while it runs; the engine adds its
// settings when it ends.
const std::vector<SStep>& Steps() {
  static const std::vector<SStep> steps = {
      {Text("key") + Text("resume.asd") + RefGlobal(0) + Call("system", "ResumeSave") + ShowBool(), {"true"}},
      {Text("key") + Text("group.asd") + Text("Game") + RefGlobal(0) + Call("system", "SaveGlobalGroup") + ShowBool(),
       {"true"}},
      {Text("values.vsf") + Call("VSFile", "Open") + ShowBool() + "  Push 7\n" + Call("VSFile", "WriteInt") +
           "  Pop\n" + Call("VSFile", "Close") + ShowBool(),
       {"true", "true"}},
      {Text("copy.asd") + Text("resume.asd") + Call("system", "CopySaveFile") + ShowBool(), {"true"}},
      {Text("gone.asd") + Call("system", "RemoveSaveFile") + ShowBool(), {"true"}},
      {Call("CommonSystemData", "Load") + "  Pop\n" + Text("runs") + "  Push 1\n" + Call("CommonSystemData", "SetInt") +
           ShowBool(),
       {"true"}},
  };
  return steps;
}

// Every file below a folder with its bytes.
std::map<std::string, std::string> Files(const CGameFolder& home, const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(home.At(folder)))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), home.At(folder)).string()] =
          home.GetText(folder + "/" + fs::relative(entry.path(), home.At(folder)).string());
  return files;
}

TEST(BackedUpSavesRun, SavesGoOnOverAHardLinkedBackupAndLinkedSaveFiles) {
  CGameFolder game;
  CGameFolder home;
  game.WriteStartIni("GameName = \"Backed Up\"\nBootName = \"" + CGameFolder::UniqueBootName("backedup") + "\"\n");
  std::string error;
  ASSERT_TRUE(game.WriteProgram("code.ain", MainProgram(kDeclarations, BodyOf(Steps())), &error)) << error;
  const std::string saves = "TazreSoft/Backed Up/SaveData";
  const auto run = [&] {
    const testsupport::SProgramRun result =
        testsupport::RunProgramIn(game.HostPath(), TAZRE_TAZRERUN, "-C=1", home.HostPath());
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(testsupport::ShownTexts(result.output), ShownBy(Steps())) << result.output;
    for (const char* refusal : {"失敗しました", "ません："})
      EXPECT_EQ(result.output.find(refusal), std::string::npos) << result.output;
  };

  // The first run makes the saves (the deletion finds nothing to delete).
  run();
  for (const char* name : {"resume.asd", "group.asd", "values.vsf", "copy.asd", "CommonSystemData.sav", "Volume.sav",
                           "ShowQVSetting.sav", "MouseCursorSetting.sav"})
    ASSERT_TRUE(fs::is_regular_file(home.At(saves + "/" + name))) << name;

  // The player backs the folder up with hard links ("cp -al"), and two
  // saves (one a script writes, one the engine writes) become links to
  // files beside them.
  home.WriteFile(saves + "/gone.asd", "to be deleted");
  fs::create_directories(home.At(saves + ".bak"));
  for (const auto& entry : fs::directory_iterator(home.At(saves)))
    fs::create_hard_link(entry.path(), home.At(saves + ".bak") / entry.path().filename());
  for (const char* name : {"values.vsf", "MouseCursorSetting.sav"}) {
    const std::string linked = std::string(name) + ".linked";
    home.WriteFile(saves + "/" + linked, "the link's own");
    fs::remove(home.At(saves + "/" + name));
    fs::create_symlink(linked, home.At(saves + "/" + name));
  }
  const std::map<std::string, std::string> backup = Files(home, saves + ".bak");
  ASSERT_GE(backup.size(), 9u);

  run();
  EXPECT_EQ(Files(home, saves + ".bak"), backup);
  for (const char* name : {"values.vsf", "MouseCursorSetting.sav"}) {
    EXPECT_EQ(home.GetText(saves + "/" + name + ".linked"), "the link's own") << name;
    EXPECT_FALSE(fs::is_symlink(home.At(saves + "/" + name))) << name;
  }
  for (const char* name : {"resume.asd", "group.asd", "values.vsf", "copy.asd", "CommonSystemData.sav", "Volume.sav",
                           "ShowQVSetting.sav", "MouseCursorSetting.sav"})
    EXPECT_EQ(fs::hard_link_count(home.At(saves + "/" + name)), 1u) << name << ": a new file of its own";
  EXPECT_FALSE(fs::exists(home.At(saves + "/gone.asd")));
  EXPECT_EQ(home.GetText(saves + ".bak/gone.asd"), "to be deleted");
}

}  // namespace
