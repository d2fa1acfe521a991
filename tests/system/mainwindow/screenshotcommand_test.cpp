// The save-image and snapshot menu commands over a stand-in for the dialog
// program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "platform/filedialogs.h"
#include "system/mainwindow/screenshot.h"
#include "tests/support/framesource.h"
#include "tests/support/notices.h"
#include "tests/support/scripteddialog.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::CScriptedDialog;

class WinsetScreenshotCommand : public testing::Test, protected testsupport::CTempSaveFolder {
protected:
  mainwindow::SScreenshotCommand Command() const {
    mainwindow::SScreenshotCommand command;
    // The date and time below produce the proposed file name Game_20261201_020304.
    command.saveRoot = EngineAt("root");
    command.gameName = "Game";
    command.renderWidth = 8;
    command.renderHeight = 4;
    command.year = 2026, command.month = 12, command.day = 1;
    command.hour = 2, command.minute = 3, command.second = 4;
    return command;
  }
  // The frame is 8x4 pixels, with every byte set to 0x80.
  testsupport::CPictureFrame frame{8, 4, std::vector<uint8_t>(8 * 4 * 4, 0x80)};
  testsupport::CNoticeCapture notices;
};

TEST_F(WinsetScreenshotCommand, FirstScreenshotProposesTheDefaultFolderAndRemembersTheChoice) {
  std::filesystem::create_directory(At("pics"));
  // The scripted dialog answers with this path and status 0, as if the user had picked it.
  CScriptedDialog dialog(At("pics/mine.jpg") + "\n", 0);
  ASSERT_TRUE(mainwindow::RunScreenshotCommand(frame, Command()));

  // With no saved type file, the first proposal is a .bmp name in root/Screenshot. The command
  // creates that folder.
  EXPECT_TRUE(dialog.Has("--filename=" + At("root/Screenshot/Game_20261201_020304.bmp")));
  EXPECT_TRUE(std::filesystem::is_directory(At("root/Screenshot")));
  const std::vector<uint8_t> jpeg = Get("pics/mine.jpg");
  ASSERT_GE(jpeg.size(), 2u);
  EXPECT_EQ(jpeg[0], 0xFF);  // saved as JPEG: the chosen name decides
  // The success notice shows the saved path in backslash form.
  EXPECT_TRUE(notices.Saw(SJIS("スクリーンショットを保存しました\n【 ") + EngineAt("pics\\mine.jpg") + SJIS(" 】")));

  int type = -1;
  ASSERT_TRUE(mainwindow::LoadScreenshotSaveType(type));
  // Saving a .jpg name stores type 1, and the chosen folder is stored too.
  EXPECT_EQ(type, 1);
  mainwindow::CScreenshotFolderPath folder;
  ASSERT_TRUE(folder.Load());
  EXPECT_EQ(folder.GetFolder(), EngineAt("pics"));

  // The next command starts there, on the JPEG filter.
  CScriptedDialog again(At("pics/next.bmp") + "\n", 0);
  ASSERT_TRUE(mainwindow::RunScreenshotCommand(frame, Command()));
  // The next proposal uses the stored folder and the .jpg extension.
  EXPECT_TRUE(again.Has("--filename=" + At("pics/Game_20261201_020304.jpg")));
  const auto firstFilter = std::find_if(again.args.begin(), again.args.end(),
                                        [](const std::string& arg) { return arg.rfind("--file-filter=", 0) == 0; });
  ASSERT_NE(firstFilter, again.args.end());
  // The first file filter offered is the JPEG one.
  EXPECT_EQ(firstFilter->rfind("--file-filter=jpeg", 0), 0u) << *firstFilter;
  // 8 pixels * 3 = 24 bytes per row with no padding, times 4 rows, plus the 54-byte header.
  EXPECT_EQ(Get("pics/next.bmp").size(), 54u + 24u * 4u);
  ASSERT_TRUE(mainwindow::LoadScreenshotSaveType(type));
  // Choosing a .bmp name stores type 0 again.
  EXPECT_EQ(type, 0);
}

TEST_F(WinsetScreenshotCommand, CancelOrAnUnknownStoredTypeSavesNothing) {
  {
    // Empty output with status 1 is treated as a cancel.
    CScriptedDialog dialog("", 1);
    EXPECT_FALSE(mainwindow::RunScreenshotCommand(frame, Command()));
    EXPECT_EQ(dialog.runs, 1);
  }
  EXPECT_TRUE(notices.SawNothing());
  EXPECT_FALSE(Exists("ScreenshotSaveType.sav"));
  EXPECT_FALSE(Exists("ScreenshotFolderPath.sav"));

  // With an unknown stored type, the command fails before the dialog runs.
  ASSERT_TRUE(mainwindow::SaveScreenshotSaveType(7));
  CScriptedDialog dialog(At("x.bmp") + "\n", 0);
  EXPECT_FALSE(mainwindow::RunScreenshotCommand(frame, Command()));
  EXPECT_EQ(dialog.runs, 0);
  EXPECT_FALSE(Exists("x.bmp"));
}

TEST_F(WinsetScreenshotCommand, AFailedSaveIsToldAndNothingIsRemembered) {
  CScriptedDialog dialog(At("missing/shot.bmp") + "\n", 0);
  EXPECT_FALSE(mainwindow::RunScreenshotCommand(frame, Command()));
  // The notice says the screenshot could not be saved. No save type is stored after a failure.
  EXPECT_TRUE(notices.Saw(SJIS("スクリーンショットの保存に失敗しました")));
  EXPECT_FALSE(Exists("ScreenshotSaveType.sav"));
}

TEST_F(WinsetScreenshotCommand, SnapshotDialogsAnswerTheFileName) {
  // Month, day, hour and minute are zero-padded, and each number is followed by its unit
  // character.
  EXPECT_EQ(mainwindow::ProposeSnapshotName(2026, 1, 2, 3, 4), SJIS("Snapshot_2026年01月02日03時04分.asd"));
  std::filesystem::create_directory(At("Snapshot"));
  {
    CScriptedDialog dialog(At("Snapshot/one.asd") + "\n", 0);
    std::string name;
    // In save mode the dialog gets --save and starts on the proposed name in the Snapshot folder
    // under the save root. Only the file name comes back.
    ASSERT_TRUE(mainwindow::ChooseSnapshotFile(true, EngineAt(""), "proposed.asd", name));
    EXPECT_EQ(name, "one.asd");
    EXPECT_TRUE(dialog.Has("--save"));
    EXPECT_TRUE(dialog.Has("--filename=" + At("Snapshot/proposed.asd")));
  }
  {
    CScriptedDialog dialog(At("Snapshot/two.asd") + "\n", 0);
    std::string name;
    // In load mode the proposed name is ignored and the dialog starts in the Snapshot folder
    // itself.
    ASSERT_TRUE(mainwindow::ChooseSnapshotFile(false, EngineAt(""), "ignored.asd", name));
    EXPECT_EQ(name, "two.asd");
    EXPECT_FALSE(dialog.Has("--save"));
    EXPECT_TRUE(dialog.Has("--filename=" + At("Snapshot/")));
  }
  CScriptedDialog cancelled("", 1);
  std::string name = "unchanged";
  // A cancelled dialog returns false and leaves name as it was.
  EXPECT_FALSE(mainwindow::ChooseSnapshotFile(false, EngineAt(""), "", name));
  EXPECT_EQ(name, "unchanged");
}

}  // namespace
