// File dialogs over a stand-in for the dialog program: the arguments it is
// given and what the dialog objects make of its answer.
#include "system/hostapi/filedialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "platform/filedialogs.h"
#include "tests/support/scripteddialog.h"

namespace {

using win32only::SFileDialogBlock;

using testsupport::CScriptedDialog;

// Filters are added in this order, so index 1 is the bmp type and index 2 the jpg type. An ASSERT
// failure here returns only from this helper, not from the calling test.
void AddScreenshotFilters(SFileDialogBlock& block) {
  ASSERT_TRUE(win32only::AddFileDialogFilter(block, SJIS("ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp)"), "*.bmp"));
  ASSERT_TRUE(win32only::AddFileDialogFilter(block, SJIS("jpegﾌｧｲﾙ (*.jpg)"), "*.jpg"));
}

TEST(WinsetFileDialogs, BlocksStartEmptyWithTheirFlags) {
  win32only::COpenFileDlg open;
  win32only::CSaveFileDlg save;
  win32only::CSaveFileNameDlg shot;
  EXPECT_EQ(open.Block().flags, 12u);
  EXPECT_EQ(save.Block().flags, 14u);
  EXPECT_EQ(shot.Block().flags, 0x0008002Eu);
  EXPECT_EQ(shot.Block().filterIndex, 1);
  EXPECT_EQ(shot.Block().fileSize, 260u);
  EXPECT_EQ(open.Block().fileSize, 512u);
  EXPECT_TRUE(open.Block().file.empty());
  EXPECT_EQ(open.Block().filterUsed, 0);
}

TEST(WinsetFileDialogs, FilterListLayoutAndOverflow) {
  SFileDialogBlock block;
  ASSERT_TRUE(win32only::AddFileDialogFilter(block, "Text", "*.txt"));
  // "Text\0*.txt\0" is 11 bytes and filterUsed counts them. A further zero after them ends the
  // list, which is why 12 bytes are compared.
  EXPECT_EQ(block.filterUsed, 11);
  EXPECT_EQ(std::string(block.filter.data(), 12), std::string("Text\0*.txt\0\0", 12));

  // Two filters that together with their zeros pass 1024 bytes do not fit;
  // the list stays as it was and keeps its end.
  SFileDialogBlock full;
  ASSERT_TRUE(win32only::AddFileDialogFilter(full, std::string(600, 'a'), "*.a"));
  EXPECT_FALSE(win32only::AddFileDialogFilter(full, std::string(500, 'b'), "*.b"));
  // 600 + 1 + 3 + 1 = 605 bytes. The 'b' filter would need 505 more, 1110 in all, over 1024.
  EXPECT_EQ(full.filterUsed, 605);
  EXPECT_EQ(full.Filters().size(), 1u);
  // Exactly filling the buffer but its last zero byte still fits.
  ASSERT_TRUE(win32only::AddFileDialogFilter(full, std::string(1024 - 605 - 3 - 1, 'c'), "d"));
  EXPECT_EQ(full.filterUsed, 1023);
  EXPECT_EQ(full.filter[1023], '\0');
  EXPECT_EQ(full.Filters().size(), 2u);
  // Even an empty name and an empty pattern need two zero bytes, and only one byte is left.
  EXPECT_FALSE(win32only::AddFileDialogFilter(full, "", ""));
}

TEST(WinsetFileDialogs, TheFileNameFollowsTheType) {
  struct SCase {
    const char* typed;
    int filter;
    const char* expected;
  } cases[] = {
      {"shot.jpg", 1, "shot.bmp"},
      {"shot", 2, "shot.jpg"},
      {"C:\\pics\\shot.bmp", 2, "shot.jpg"},  // the folder part is dropped
      {"a.b.c", 1, "a.b.bmp"},
      {"shot.jpg", 3, "shot"},
      {"\x95\x5C.jpg", 1, "\x95\x5C.bmp"},  // 0x5C inside a two-byte character is no separator
  };
  // Index 1 gives .bmp and index 2 gives .jpg, while index 3 removes the extension. Only the last
  // dot counts, as "a.b.c" shows.
  for (const SCase& c : cases)
    EXPECT_EQ(win32only::FileNameForType(c.typed, c.filter), c.expected) << c.typed;
}

TEST(WinsetFileDialogs, SaveDialogArgumentsAndAnswer) {
  // The scripted dialog answers with this line and exit status 0.
  CScriptedDialog dialog("/tmp/pics/Game_1.jpg\n", 0);
  win32only::CSaveFileNameDlg shot;
  AddScreenshotFilters(shot.Block());
  shot.Block().filterIndex = 2;
  shot.Block().file = "Game_1.jpg";
  // The block holds backslash paths. The dialog receives them with slashes, and its answer is
  // turned back into backslashes.
  shot.Block().initialFolder = "\\tmp\\pics";
  shot.Block().title = SJIS("保存");
  ASSERT_TRUE(shot.Run());
  EXPECT_EQ(shot.Block().file, "\\tmp\\pics\\Game_1.jpg");
  EXPECT_EQ(shot.Block().filterIndex, 2);

  EXPECT_EQ(dialog.args[0], "zenity");
  EXPECT_TRUE(dialog.Has("--save"));
  EXPECT_TRUE(dialog.Has("--confirm-overwrite"));
  EXPECT_TRUE(dialog.Has("--title=保存"));
  EXPECT_TRUE(dialog.Has("--filename=/tmp/pics/Game_1.jpg"));
  // The filter in use comes first.
  const auto jpeg = std::find(dialog.args.begin(), dialog.args.end(), "--file-filter=jpegﾌｧｲﾙ (*.jpg) | *.jpg");
  const auto bmp = std::find(dialog.args.begin(), dialog.args.end(), "--file-filter=ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp) | *.bmp");
  ASSERT_NE(jpeg, dialog.args.end());
  ASSERT_NE(bmp, dialog.args.end());
  // The jpg filter is listed first because filterIndex 2 selects it.
  EXPECT_LT(jpeg, bmp);
}

TEST(WinsetFileDialogs, TheChosenNameDecidesTheType) {
  struct SCase {
    const char* output;
    int startFilter;
    const char* file;
    int filter;
  } cases[] = {
      {"/tmp/a.BMP\n", 2, "\\tmp\\a.BMP", 1},  // letter case does not matter
      {"/tmp/a\n", 2, "\\tmp\\a.jpg", 2},      // no extension: the shown type's
      {"/tmp/a.png\n", 1, "\\tmp\\a.bmp", 1},
  };
  // A known extension in the answer picks the filter whatever was shown. An unknown one, like
  // .png, is replaced by the shown type's extension.
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.output);
    CScriptedDialog dialog(c.output, 0);
    win32only::CSaveFileNameDlg shot;
    AddScreenshotFilters(shot.Block());
    shot.Block().filterIndex = c.startFilter;
    ASSERT_TRUE(shot.Run());
    EXPECT_EQ(shot.Block().file, c.file);
    EXPECT_EQ(shot.Block().filterIndex, c.filter);
  }
}

TEST(WinsetFileDialogs, CancelledOrUnusableAnswersChangeNothing) {
  struct SCase {
    const char* what;
    std::string output;
    int status;
  } cases[] = {
      {"cancelled", "", 1},
      {"empty answer", "\n", 0},
      {"two lines", "/tmp/a\n/tmp/b\n", 0},
      {"too long for the buffer", "/" + std::string(600, 'x'), 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CScriptedDialog dialog(c.output, c.status);
    win32only::COpenFileDlg open;
    open.Block().file = "keep";
    // Status 1 means cancelled. An empty line, two lines, or 601 bytes for a 512-byte buffer are
    // all refused and "keep" survives.
    EXPECT_FALSE(open.Run());
    EXPECT_EQ(open.Block().file, "keep");

    std::string result = "unchanged", display = "same";
    // The same answers must leave both folder outputs as they were.
    EXPECT_FALSE(win32only::BrowseForFolder(result, 0, display, "t", "\\tmp"));
    EXPECT_EQ(result, "unchanged");
    EXPECT_EQ(display, "same");
  }
}

TEST(WinsetFileDialogs, FolderDialog) {
  CScriptedDialog dialog("/tmp/some/Folder\n", 0);
  std::string result, display;
  ASSERT_TRUE(win32only::BrowseForFolder(result, 0, display, SJIS("フォルダ"), "\\tmp\\some"));
  EXPECT_EQ(result, "\\tmp\\some\\Folder");
  // The display name is the last path component of the answer.
  EXPECT_EQ(display, "Folder");
  EXPECT_TRUE(dialog.Has("--directory"));
  // The starting folder is passed with a trailing slash, so the dialog opens inside it.
  EXPECT_TRUE(dialog.Has("--filename=/tmp/some/"));
  EXPECT_FALSE(dialog.Has("--save"));
}

TEST(WinsetFileDialogs, WithoutADisplayEveryDialogIsCancelled) {
  // Tests run on the offscreen driver: zenity is never started.
  win32only::COpenFileDlg open;
  EXPECT_FALSE(open.Run());
}

}  // namespace
