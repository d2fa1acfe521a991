// The start-up settings file: grammar, values, lists, includes and every
// message of its table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/globals/globals.h"
#include "system/mainsystem/inifile.h"
#include "tests/support/gamefolder.h"
#include "tests/support/notices.h"
#include "tests/support/settingsfolder.h"

namespace {

using testsupport::CGameFolder;
using testsupport::CNoticeCapture;

// The fixture points the global game folder at a fresh per-test folder, so a bare name such as
// "TazreStart.ini" passed to Load resolves inside it. Clearing the folder in TearDown keeps a
// stale path from reaching later tests.
class IniFileTest : public ::testing::Test {
protected:
  void SetUp() override { globals::GameFolder() = m_folder.EnginePath(); }
  void TearDown() override { globals::GameFolder().clear(); }

  // Loads "TazreStart.ini" written from UTF-8 text.
  bool Load(const std::string& text) {
    // Each call overwrites the same settings file and reloads it into the shared m_ini. Tests that
    // call Load more than once therefore keep reusing one object.
    m_folder.WriteStartIni(text);
    return m_ini.Load("TazreStart.ini");
  }

  CGameFolder m_folder;
  CNoticeCapture m_notices;
  // Tests that need untouched defaults build their own local CIniFile instead of this shared one.
  startup::CIniFile m_ini;
};

TEST_F(IniFileTest, EmptyOrCommentOnlyFileKeepsEveryDefault) {
  // The three inputs are an empty file, one holding only comments and blank lines with spaces or
  // tabs, and a comment with no final line feed.
  for (const char* text : {"", "; only a comment\n// another\n   \n\t\n", "// no line feed at the end"}) {
    // A fresh object per input keeps the defaults from being hidden by a value an earlier input
    // set.
    startup::CIniFile ini;
    m_folder.WriteStartIni(text);
    ASSERT_TRUE(ini.Load("TazreStart.ini")) << text;
    EXPECT_EQ(ini.GetIniFileVersion(), 1);
    EXPECT_STREQ(ini.GetGameName(), "");
    EXPECT_STREQ(ini.GetCodeName(), "code.ain");
    EXPECT_EQ(ini.GetBootName(), "Qeb40Mutex");
    EXPECT_STREQ(ini.GetDLLFolderName(), "DLL");
    EXPECT_STREQ(ini.GetSaveFolder(), "SaveData");
    EXPECT_FALSE(ini.GetUseJoypad());
    EXPECT_EQ(ini.GetLoadDLL(0), nullptr);
  }
  // This is checked once, after the loop: none of the three inputs raises any message.
  EXPECT_TRUE(m_notices.Errors().empty());
}

TEST_F(IniFileTest, ReadsEveryKeyAndAnswersFixedViewSizes) {
  // The text checks several behaviours: several keys share one line separated only by spaces,
  // VolumeValancer accepts a string index and a two-value list, and the second GameName replaces
  // the first.
  ASSERT_TRUE(
      Load("IniFileVersion = 2.5\n"
           "GameName = \"ゲーム名\"\n"
           "RegName = Reg1\n"
           "CodeName = \"main.ain\"\n"
           "BootName = \"BootX\"\n"
           "DLL = \"Plugins\"\n"
           "SaveFolder = \"Saves\"\n"
           "ViewWidth = 1920 ViewHeight = 1080 SubViewWidth = 5 SubViewHeight = -7\n"
           "VolumeValancer[1] = 20, 30\n"
           "VolumeValancer[\"x\"] = 1\n"
           "MainVM = 1 UseCD = false MsgSkipName = \"m\" ShowSoundSettingMenu = 1\n"
           "MainSurfaceBpp = 32 DefaultVolumeRate = 0.5\n"
           "GameName = \"Later wins\"\n"));
  EXPECT_EQ(m_ini.GetIniFileVersion(), 2);  // "%d" reads the leading integer
  EXPECT_STREQ(m_ini.GetGameName(), "Later wins");
  EXPECT_STREQ(m_ini.GetRegName(), "Reg1");
  EXPECT_STREQ(m_ini.GetCodeName(), "main.ain");
  EXPECT_EQ(m_ini.GetBootName(), "BootX");
  EXPECT_STREQ(m_ini.GetDLLFolderName(), "Plugins");
  EXPECT_STREQ(m_ini.GetSaveFolder(), "Saves");
  EXPECT_EQ(m_ini.GetParsedViewWidth(), 1920);
  // The parsed width 1920 is kept and answered by GetParsedViewWidth. The view size getters still
  // answer 1280x720, and the sub view sizes ignore the 5 and -7 that were read.
  EXPECT_EQ(m_ini.GetViewWidth(), 1280);
  EXPECT_EQ(m_ini.GetViewHeight(), 720);
  EXPECT_EQ(m_ini.GetSubViewWidth(), 1280);
  EXPECT_EQ(m_ini.GetSubViewHeight(), 720);
  EXPECT_TRUE(m_notices.Errors().empty());
}

TEST_F(IniFileTest, UseJoypadIsTrueOnlyForExactText) {
  // Only the exact lower-case word counts as true, with or without quotes. "TRUE", "True" and the
  // number 1 all give false, and none of them is an error.
  const struct {
    const char* value;
    bool expected;
  } rows[] = {{"true", true}, {"\"true\"", true}, {"TRUE", false}, {"1", false}, {"\"True\"", false}};
  for (const auto& row : rows) {
    startup::CIniFile ini;
    m_folder.WriteStartIni(std::string("UseJoypad = ") + row.value);
    ASSERT_TRUE(ini.Load("TazreStart.ini")) << row.value;
    EXPECT_EQ(ini.GetUseJoypad(), row.expected) << row.value;
  }
}

TEST_F(IniFileTest, StringWithDoubleByteCharacterWhoseSecondByteIsAQuote) {
  // 0x81 0x22 is not a valid character, but the scanner still takes the
  // second byte with the lead byte, so the string does not end there.
  m_folder.WriteFile("TazreStart.ini", std::string("GameName = \"a\x81\"b\"\n"));
  ASSERT_TRUE(m_ini.Load("TazreStart.ini"));
  EXPECT_EQ(std::string(m_ini.GetGameName()), std::string("a\x81\"b"));
}

// Every row of the message table: the text, the result, the one message.
TEST_F(IniFileTest, MessageTable) {
  // Each row holds a label, the settings text, the expected Load result and the exact list of
  // messages in order. Scanner failures (a bad character, an unclosed string, a dot in an unquoted
  // value, an overlong token) give the "の解析に失敗しました" form. Grammar failures give the "解析エラー" form.
  const struct {
    const char* name;
    const char* text;
    bool result;
    std::vector<std::string> errors;
  } rows[] = {
      {"bad character where a key is expected",
       "GameName = \"x\"\n#",
       false,
       {"【 TazreStart.ini 】の解析に失敗しました"}},
      {"string without its closing quote",
       "GameName = \"x\"\n\"never closed",
       false,
       {"【 TazreStart.ini 】の解析に失敗しました"}},
      {"unquoted file name: the dot ends the value",
       "CodeName = code.ain",
       false,
       {"【 TazreStart.ini 】の解析に失敗しました"}},
      {"missing =", "GameName \"x\"", false, {"【 TazreStart.ini 】解析エラー"}},
      {"missing value at the end", "GameName =", false, {"【 TazreStart.ini 】解析エラー"}},
      {"value that is not a number", "ViewWidth = wide", false, {"【 TazreStart.ini 】解析エラー"}},
      {"bad character where a value belongs", "ViewWidth = #", false, {"【 TazreStart.ini 】解析エラー"}},
      {"missing [ in VolumeValancer", "VolumeValancer = 1", false, {"【 TazreStart.ini 】解析エラー"}},
      {"missing { in LoadDLL", "LoadDLL = \"a.dll\"", false, {"【 TazreStart.ini 】解析エラー"}},
      {"unrecognised key, =, number: three messages",
       "Unknown = 5\nGameName = \"ok\"",
       true,
       {"ＩＮＩファイルに解析不能な記号【 Unknown 】が見つかりました",
        "ＩＮＩファイルに解析不能な記号【 = 】が見つかりました",
        "ＩＮＩファイルに解析不能な記号【 5 】が見つかりました"}},
      {"keys compare with case",
       "gamename = \"x\"",
       true,
       {"ＩＮＩファイルに解析不能な記号【 gamename 】が見つかりました",
        "ＩＮＩファイルに解析不能な記号【 = 】が見つかりました",
        "ＩＮＩファイルに解析不能な記号【 x 】が見つかりました"}},
      {"list element without its separator",
       "LoadDLL = { \"a.dll\" \"b.dll\" }",
       false,
       {"ＩＮＩファイル【 TazreStart.ini 】\n【 a.dll 】の後に【 , 】がありません"}},
      {"missing include", "LoadDLL = { \"missing.inc\" }", false, {"【 missing.inc 】の読み込みに失敗しました"}},
  };
  // Messages are cleared and a new object is made per row, so each row's message list and result
  // stand alone.
  for (const auto& row : rows) {
    m_notices.Clear();
    startup::CIniFile ini;
    m_folder.WriteStartIni(row.text);
    EXPECT_EQ(ini.Load("TazreStart.ini"), row.result) << row.name;
    EXPECT_EQ(m_notices.Errors(), row.errors) << row.name;
  }
}

TEST_F(IniFileTest, MissingFileAndFolderOfTheSameName) {
  // A missing file and a folder carrying the file's name both fail with the same read message, one
  // per call.
  EXPECT_FALSE(m_ini.Load("TazreStart.ini"));
  m_folder.MakeFolder("Other.ini");
  EXPECT_FALSE(m_ini.Load("Other.ini"));
  EXPECT_EQ(m_notices.Errors(), (std::vector<std::string>{"【 TazreStart.ini 】の読み込みに失敗しました",
                                                          "【 Other.ini 】の読み込みに失敗しました"}));
}

TEST_F(IniFileTest, FailedReadKeepsWhatWasAppliedBefore) {
  // Reading stops at the bad value: GameName, applied before it, stays, and RegName, which comes
  // after it, is never set.
  EXPECT_FALSE(Load("GameName = \"kept\"\nViewWidth = x\nRegName = \"never\""));
  EXPECT_STREQ(m_ini.GetGameName(), "kept");
  EXPECT_STREQ(m_ini.GetRegName(), "");
}

TEST_F(IniFileTest, LoadDLLListsAndIncludes) {
  m_folder.WriteFile("Extra.INC", "LoadDLL = { \"c.dll\" }\nGameName = \"from include\"");
  m_folder.WriteFile("opt.inn", "LoadDLL = { \"d.dll\" }");
  // Includes expand in place, so "c.dll" from Extra.INC lands between "b.dll" and "d.dll". The
  // missing "absent.inn" adds nothing and raises no message, while a missing ".inc" fails. An
  // empty list adds nothing, and a later list appends rather than replaces.
  ASSERT_TRUE(
      Load("LoadDLL = {\n"
           "  \"a.dll\",  ; comment inside the list\n"
           "  // another comment\n"
           "  \"b.dll\", \"Extra.INC\", \"absent.inn\", \"opt.inn\"\n"
           "}\n"
           "LoadDLL = { }\n"
           "LoadDLL = {\"e.dll\"}"));
  std::vector<std::string> list;
  // GetLoadDLL answers nullptr past the last entry, which ends this loop.
  for (int i = 0; m_ini.GetLoadDLL(i); ++i)
    list.push_back(m_ini.GetLoadDLL(i));
  EXPECT_EQ(list, (std::vector<std::string>{"a.dll", "b.dll", "c.dll", "d.dll", "e.dll"}));
  EXPECT_EQ(m_ini.GetLoadDLL(-1), nullptr);
  // A key set inside an included file applies to the including object.
  EXPECT_STREQ(m_ini.GetGameName(), "from include");
  EXPECT_TRUE(m_notices.Errors().empty());
}

TEST_F(IniFileTest, ListEndingAtTheEndOfDataSucceeds) {
  // A trailing comma with no closing brace at the end of the data is accepted, and the element
  // before it is kept.
  ASSERT_TRUE(Load("LoadDLL = { \"a.dll\","));
  EXPECT_STREQ(m_ini.GetLoadDLL(0), "a.dll");
}

TEST_F(IniFileTest, IncludeCyclesAndFailingIncludesFail) {
  m_folder.WriteFile("self.inc", "LoadDLL = { \"self.inc\" }");
  // A file that includes itself fails, and so does a two-file cycle a→b→a. An include with a
  // grammar error fails with a message that names the include, not the start file.
  EXPECT_FALSE(Load("LoadDLL = { \"self.inc\" }"));
  m_folder.WriteFile("a.inc", "LoadDLL = { \"b.inc\" }");
  m_folder.WriteFile("b.inc", "LoadDLL = { \"a.inc\" }");
  EXPECT_FALSE(Load("LoadDLL = { \"a.inc\" }"));
  m_folder.WriteFile("broken.inn", "GameName");
  EXPECT_FALSE(Load("LoadDLL = { \"broken.inn\" }"));
  EXPECT_EQ(m_notices.Errors().back(), "【 broken.inn 】解析エラー");
}

TEST_F(IniFileTest, OverlongTokenIsRejected) {
  // 12287 characters is the longest string value accepted; one more character fails. A
  // 20000-character bare word fails with the scanner form of the message.
  EXPECT_TRUE(Load("GameName = \"" + std::string(12287, 'x') + "\""));
  EXPECT_EQ(std::string(m_ini.GetGameName()).size(), 12287u);
  EXPECT_FALSE(Load("GameName = \"" + std::string(12288, 'x') + "\""));
  EXPECT_FALSE(Load(std::string(20000, 'k')));
  EXPECT_EQ(m_notices.Errors().back(), "【 TazreStart.ini 】の解析に失敗しました");
}

// Settings files that are no regular files, or too big, fail at once with
// the read message: a FIFO without a writer, a device, a 4 GB sparse file.
TEST_F(IniFileTest, OnlyRegularFilesOfBoundedSizeAreRead) {
  // The FIFO has no writer. Load must return false here rather than wait on it.
  ASSERT_EQ(mkfifo(m_folder.At("TazreStart.ini").c_str(), 0600), 0);
  EXPECT_FALSE(m_ini.Load("TazreStart.ini"));
  std::filesystem::remove(m_folder.At("TazreStart.ini"));
  // The link points at a device, so following it does not lead to a regular file.
  std::filesystem::create_symlink("/dev/zero", m_folder.At("zero.inc"));
  {
    std::ofstream big(m_folder.At("big.inc"), std::ios::binary);
    big << "GameName = \"x\"\n";
  }
  // The file is enlarged without writing its data. Its first bytes are valid settings, so only its
  // size can refuse it.
  std::filesystem::resize_file(m_folder.At("big.inc"), 4000000000ull);
  for (const char* name : {"zero.inc", "big.inc"}) {
    startup::CIniFile ini;
    EXPECT_FALSE(ini.Load(name)) << name;
  }
  EXPECT_EQ(m_notices.Errors(), (std::vector<std::string>{"【 TazreStart.ini 】の読み込みに失敗しました",
                                                          "【 zero.inc 】の読み込みに失敗しました",
                                                          "【 big.inc 】の読み込みに失敗しました"}));
}

// An include tree that names the same files again and again at every level
// would be read exponentially often: every read counts against one limit.
TEST_F(IniFileTest, IncludeTreesAreBoundedInTotal) {
  // Level k names level k+1 twice: 2^13 reads for 13 levels, well within
  // the nesting limit.
  testsupport::CMemorySettingsFolder folder;
  // Level k names level k+1 twice. Counting from the start file: 1 + 1 + 2 + … + 4096 = 8192
  // reads, far more than the limit allows.
  for (int level = 0; level < 12; ++level) {
    const std::string next = "l" + std::to_string(level + 1) + ".inc";
    folder.Put("l" + std::to_string(level) + ".inc", "LoadDLL = { \"" + next + "\", \"" + next + "\" }");
  }
  folder.Put("l12.inc", "GameName = \"leaf\"");
  folder.Put("TazreStart.ini", "LoadDLL = { \"l0.inc\" }");
  startup::CIniFile ini;
  // This Load overload reads through the in-memory folder, which counts every read. Reading stops
  // at exactly kMaxFileReads reads with a single message.
  EXPECT_FALSE(ini.Load("TazreStart.ini", folder));
  EXPECT_EQ(folder.Reads(), startup::CIniFile::kMaxFileReads);
  const std::vector<std::string> errors = m_notices.Errors();
  ASSERT_EQ(errors.size(), 1u);
  // A substring search is used because the full message also names a file.
  EXPECT_NE(errors[0].find("インクルードファイルは 255 個までです"), std::string::npos) << errors[0];

  // A tree within the limit (128 reads) is read whole.
  folder.Put("TazreStart.ini", "LoadDLL = { \"l6.inc\" }");
  startup::CIniFile small;
  EXPECT_TRUE(small.Load("TazreStart.ini", folder));
  EXPECT_STREQ(small.GetGameName(), "leaf");
}

// The start file may name 255 include files; the 256th gets a message that
// names the limit.
TEST_F(IniFileTest, TheIncludeLimitIsNamed) {
  for (const int includes : {255, 256}) {
    testsupport::CMemorySettingsFolder folder;
    std::string list;
    for (int i = 0; i < includes; ++i) {
      folder.Put("i" + std::to_string(i) + ".inc", "SaveFolder = \"s" + std::to_string(i) + "\"");
      // The first element has no leading comma; each later one is prefixed with ", ".
      list += (i ? ", \"i" : "\"i") + std::to_string(i) + ".inc\"";
    }
    folder.Put("TazreStart.ini", "LoadDLL = { " + list + " }");
    m_notices.Clear();
    startup::CIniFile ini;
    // With 256 includes, the 256th file, i255.inc, is the one named in the failure message.
    EXPECT_EQ(ini.Load("TazreStart.ini", folder), includes == 255) << includes;
    if (includes == 255)
      EXPECT_TRUE(m_notices.Errors().empty());
    else
      EXPECT_EQ(m_notices.Errors(),
                std::vector<std::string>{"【 i255.inc 】の解析に失敗しました\nインクルードファイルは 255 個までです"});
  }
}

// "GameName" and "SaveFolder" name folders below the save root: a value
// that could lead out of it is a malformed entry.
TEST_F(IniFileTest, FolderNamesThatLeaveTheSaveRootAreRefused) {
  const struct {
    const char* entry;
    bool result;
  } rows[] = {
      {"SaveFolder = \"..\\..\\x\"", false}, {"SaveFolder = \"a/../../x\"", false}, {"SaveFolder = \"\\abs\"", false},
      {"SaveFolder = \"/abs\"", false},      {"SaveFolder = \"C:\\x\"", false},     {"GameName = \"..\"", false},
      {"GameName = \"D:game\"", false},      {"SaveFolder = \"Save\\Data\"", true}, {"SaveFolder = \"..x\"", true},
      {"GameName = \"ゲーム: 続編\"", true}, {"SaveFolder = \"\"", true},
  };
  for (const auto& row : rows) {
    m_notices.Clear();
    startup::CIniFile ini;
    m_folder.WriteStartIni(row.entry);
    EXPECT_EQ(ini.Load("TazreStart.ini"), row.result) << row.entry;
    // Every refusal gives one grammar message, and SaveFolder keeps its default even when the
    // refused key was GameName.
    if (!row.result) {
      EXPECT_EQ(m_notices.Errors(), std::vector<std::string>{"【 TazreStart.ini 】解析エラー"}) << row.entry;
      EXPECT_STREQ(ini.GetSaveFolder(), "SaveData") << row.entry;
    }
  }
}

// One file's unknown symbols show 20 notices and one closing line.
TEST_F(IniFileTest, ManyUnknownSymbolsDoNotFlood) {
  std::string text;
  // Each bare word on its own line gives one notice. 30 of them show the first 20 plus one line
  // counting the 10 left out.
  for (int i = 0; i < 30; ++i)
    text += "Unknown" + std::to_string(i) + "\n";
  EXPECT_TRUE(Load(text));
  const std::vector<std::string> errors = m_notices.Errors();
  ASSERT_EQ(errors.size(), 21u);
  EXPECT_EQ(errors[19], "ＩＮＩファイルに解析不能な記号【 Unknown19 】が見つかりました");
  EXPECT_EQ(errors[20], "【 TazreStart.ini 】について同じ種類の通知があと 10 件ありました（表示を省略しました）");
}

}  // namespace

namespace {

// Damaged files end cleanly at the data's end, whatever byte comes last.
TEST_F(IniFileTest, DamagedDataEndsCleanly) {
  // Each row pairs raw bytes with the expected Load result. A lead byte at the very end is
  // harmless inside a comment but fails a value or a string. NULs are accepted both inside a
  // string and as the whole file. A number too large for its type is still accepted.
  const struct {
    std::string bytes;
    bool result;
  } rows[] = {
      {"; comment ending in a lead byte \x81", true},
      {"GameName = \"x\" \x81", false},
      {"GameName = \"\x81", false},
      {"GameName = \"x\x81\"", false},  // the quote is the lead byte's second byte
      {std::string("GameName = \"a\0b\"", 16), true},
      {std::string("\0\0\0", 3), true},
      {"/", false},
      {"ViewWidth = -", false},
      {"ViewWidth = 1.2.3", false},  // "1.2" then ".3" where a key is expected
      {"VolumeValancer[", false},
      {"VolumeValancer[1]=2,", false},
      {"LoadDLL = {", true},
      {"LoadDLL = { \"a.dll\" ,", true},
      {"ViewWidth = 99999999999999999999", true},
  };
  for (const auto& row : rows) {
    startup::CIniFile ini;
    // WriteFile is used so the bytes reach the file as given, including NULs and lone lead bytes.
    m_folder.WriteFile("TazreStart.ini", row.bytes);
    EXPECT_EQ(ini.Load("TazreStart.ini"), row.result) << row.bytes;
  }
}

}  // namespace
