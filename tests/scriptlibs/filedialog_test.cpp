// The "FileDialog" library: what it asks the dialog program and what it makes
// of the answer, and that without a display every dialog is cancelled.
#include "scriptlibs/stores/filedialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/sjis.h"
#include "platform/dialogs.h"
#include "platform/filedialogs.h"
#include "scriptlibs/files/textfile.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"
#include "tests/support/hllharness.h"
#include "tests/support/pagefixtures.h"
#include "tests/support/scripteddialog.h"
#include "tests/support/tempfolder.h"

namespace {

namespace pf = pagefixtures;
using qeb43vm::CHLLValue;

enum EFunction { kOpen = 0, kSave, kFolder };

using testsupport::CScriptedDialog;

// The dialogs run under a main system whose main window has a handle (no
// window of the window system, so nothing to attach to).
class FileDialogLibrary : public testing::Test {
protected:
  void SetUp() override {
    m_window.handle = 0x1234;
    m_system.Serve<IMainWindow>(&m_window);
    mainsystem::SetMainSystem(&m_system);
  }
  void TearDown() override { mainsystem::SetMainSystem(nullptr); }

  // A file dialog call; the path variable is read back into `path`.
  bool File(int function, std::string& path, const std::string& title, const std::string& folder,
            const std::vector<std::string>& names, const std::vector<std::string>& patterns) {
    const int32_t page = h.NewString(path);
    auto args = h.Args()
                    .Page(pf::RefString(), page)
                    .String(title)
                    .String(folder)
                    .Page(pf::Array(pf::String()), h.NewStringArray(names))
                    .Page(pf::Array(pf::String()), h.NewStringArray(patterns))
                    .Build();
    const CHLLValue result = h.Call(FileDialogDispatcher, function, args);
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeBool);
    path = h.PageText(page);
    return result.GetValue() != 0;
  }
  bool Folder(const std::string& title, std::string& folder) {
    const int32_t page = h.NewString(folder);
    auto args = h.Args().String("").String(title).Page(pf::RefString(), page).Build();
    const CHLLValue result = h.Call(FileDialogDispatcher, kFolder, args);
    folder = h.PageText(page);
    return result.GetValue() != 0;
  }

  testsupport::CFakeMainWindow m_window;
  testsupport::CFakeMainSystem m_system;
  hllharness::CHLLHarness h;
};

TEST_F(FileDialogLibrary, HeadlessEveryDialogIsCancelled) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_FALSE(platform::HasDisplay());
  std::string path = "\\tmp\\before.txt";
  EXPECT_FALSE(File(kOpen, path, "t", "\\tmp", {"Text"}, {"*.txt"}));
  EXPECT_FALSE(File(kSave, path, "t", "\\tmp", {}, {}));
  EXPECT_EQ(path, "\\tmp\\before.txt");
  std::string folder = "\\tmp";
  EXPECT_FALSE(Folder("t", folder));
  EXPECT_EQ(folder, "\\tmp");
}

TEST_F(FileDialogLibrary, OpenAsksWithTitleFolderAndFiltersAndTakesTheChoice) {
  CScriptedDialog dialog("/tmp/選んだ.txt\n", 0);
  std::string path;
  ASSERT_TRUE(File(kOpen, path, SJIS("開く"), "\\tmp\\data\\", {SJIS("テキスト"), "All"}, {"*.txt;*.log", "*.*"}));
  EXPECT_EQ(path, "\\tmp\\" + SJIS("選んだ") + ".txt");
  ASSERT_EQ(dialog.runs, 1);
  EXPECT_TRUE(dialog.Has("--title=開く"));
  // The initial folder without its trailing backslash, as a folder.
  EXPECT_TRUE(dialog.Has("--filename=/tmp/data/"));
  EXPECT_TRUE(dialog.Has("--file-filter=テキスト | *.txt *.log"));
  EXPECT_TRUE(dialog.Has("--file-filter=All | *.*"));
  EXPECT_FALSE(dialog.Has("--save"));
}

TEST_F(FileDialogLibrary, SaveConfirmsOverwritingAndStartsAtTheCurrentName) {
  CScriptedDialog dialog("/tmp/data/out.sav\n", 0);
  std::string path = "out.sav";
  ASSERT_TRUE(File(kSave, path, "", "\\tmp\\data", {}, {}));
  EXPECT_EQ(path, "\\tmp\\data\\out.sav");
  EXPECT_TRUE(dialog.Has("--save"));
  EXPECT_TRUE(dialog.Has("--confirm-overwrite"));
  EXPECT_TRUE(dialog.Has("--filename=/tmp/data/out.sav"));
  // No title given: the dialog's own shows.
  for (const std::string& arg : dialog.args)
    EXPECT_NE(arg.rfind("--title", 0), 0u) << arg;
}

TEST_F(FileDialogLibrary, FilterListsOfDifferentLengthsShowNothing) {
  CScriptedDialog dialog("/tmp/x.txt\n", 0);
  std::string path = "unchanged";
  EXPECT_FALSE(File(kOpen, path, "t", "", {"Text", "All"}, {"*.txt"}));
  EXPECT_EQ(path, "unchanged");
  // A filter list that is no list of strings shows nothing either.
  const int32_t page = h.NewString(path);
  auto args = h.Args()
                  .Page(pf::RefString(), page)
                  .String("t")
                  .String("")
                  .Page(pf::Array(pf::Int()), h.NewIntArray({1}))
                  .Page(pf::Array(pf::String()), h.NewStringArray({"*.txt"}))
                  .Build();
  EXPECT_EQ(h.Call(FileDialogDispatcher, kOpen, args).GetValue(), 0);
  EXPECT_EQ(dialog.runs, 0);
}

TEST_F(FileDialogLibrary, CancellingLeavesThePathAlone) {
  CScriptedDialog dialog("", 1);
  std::string path = "\\tmp\\kept.txt";
  EXPECT_FALSE(File(kOpen, path, "t", "", {}, {}));
  EXPECT_EQ(path, "\\tmp\\kept.txt");
  EXPECT_EQ(dialog.runs, 1);
}

// Every dialog belongs to the main window: without a main system, a main
// window or its handle the call answers false and shows nothing.  A window
// the window system does not know is not attached to.
TEST_F(FileDialogLibrary, WithoutAMainWindowNothingIsShown) {
  CScriptedDialog dialog("/tmp/x.txt\n", 0);
  std::string path = "kept";
  std::string folder = "\\tmp";
  ASSERT_TRUE(File(kOpen, path, "t", "", {}, {}));
  for (const std::string& arg : dialog.args)
    EXPECT_NE(arg.rfind("--attach", 0), 0u) << arg;
  path = "kept";
  m_window.handle = 0;
  EXPECT_FALSE(File(kOpen, path, "t", "", {}, {}));
  m_system.Withhold<IMainWindow>();
  EXPECT_FALSE(File(kSave, path, "t", "", {}, {}));
  mainsystem::SetMainSystem(nullptr);
  EXPECT_FALSE(File(kOpen, path, "t", "", {}, {}));
  EXPECT_FALSE(Folder("t", folder));
  EXPECT_EQ(dialog.runs, 1);
  EXPECT_EQ(path, "kept");
  EXPECT_EQ(folder, "\\tmp");
}

// What the player picks, a script may write wherever it lies: the file
// picked (not its neighbours), and what lies below a picked folder.
TEST_F(FileDialogLibrary, ThePlayersPicksMayBeWrittenWhereverTheyLie) {
  testsupport::CTempSaveFolder game;  // where scripts write otherwise
  testsupport::CTempFolder elsewhere;
  elsewhere.MakeFolder("picked");
  std::string file;
  EXPECT_FALSE(textfile::WriteTextFile(elsewhere.EngineAt("chosen.txt"), "x"));
  {
    CScriptedDialog dialog(elsewhere.At("chosen.txt") + "\n", 0);
    ASSERT_TRUE(File(kSave, file, "t", "", {}, {}));
  }
  EXPECT_TRUE(textfile::WriteTextFile(file, "x"));
  EXPECT_EQ(elsewhere.GetText("chosen.txt"), "x");
  EXPECT_FALSE(textfile::WriteTextFile(elsewhere.EngineAt("neighbour.txt"), "x"));
  std::string folder;
  EXPECT_FALSE(textfile::WriteTextFile(elsewhere.EngineAt("picked/below.txt"), "x"));
  {
    CScriptedDialog dialog(elsewhere.At("picked") + "\n", 0);
    ASSERT_TRUE(Folder("t", folder));
  }
  EXPECT_TRUE(textfile::WriteTextFile(folder + "\\below.txt", "x"));
  EXPECT_EQ(elsewhere.GetText("picked/below.txt"), "x");
  filesystem::ForgetPlayerChoices();
  EXPECT_FALSE(textfile::WriteTextFile(file, "y"));
  EXPECT_FALSE(elsewhere.Exists("neighbour.txt"));
}

TEST_F(FileDialogLibrary, FolderDialogStartsAtTheVariablesFolder) {
  CScriptedDialog dialog("/tmp/chosen\n", 0);
  std::string folder = "\\tmp\\start\\";
  ASSERT_TRUE(Folder(SJIS("フォルダ"), folder));
  EXPECT_EQ(folder, "\\tmp\\chosen");
  EXPECT_TRUE(dialog.Has("--directory"));
  EXPECT_TRUE(dialog.Has("--title=フォルダ"));
  EXPECT_TRUE(dialog.Has("--filename=/tmp/start/"));
}

}  // namespace
