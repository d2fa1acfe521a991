// The window settings record of every version and its file.
#include "system/mainwindow/windowsetting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tests/support/largefiles.h"
#include "tests/support/notices.h"
#include "tests/support/tempfolder.h"

namespace {

using mainwindow::SWindowSettings;

// Writes a record the way each version laid it out.  Values are raw so a
// test can store flag values other than 0 and 1.
struct SRawRecord {
  int version = 8;
  uint32_t keepDesktop = 0;
  int32_t filter = 3;
  uint32_t minimize = 0;
  uint8_t confirmTitle = 0, confirmQuit = 0;
  uint32_t startFullScreen = 2;
  int32_t left = 10, top = 20, width = 640, height = 360;
  float scale = 0.5f;
  uint8_t resizable = 0;

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out = {'A', 'W', 'S', 0};
    auto u32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    u32(static_cast<uint32_t>(version));
    u32(keepDesktop);
    u32(static_cast<uint32_t>(filter));
    if (version >= 1 && version <= 6)
      u32(0xDEADBEEF);  // fields of old versions, skipped
    if (version >= 2 && version <= 7)
      u32(0xCAFEF00D);
    if (version >= 3)
      u32(minimize);
    if (version >= 4)
      out.push_back(confirmTitle), out.push_back(confirmQuit);
    u32(startFullScreen);
    u32(static_cast<uint32_t>(left));
    u32(static_cast<uint32_t>(top));
    u32(static_cast<uint32_t>(width));
    u32(static_cast<uint32_t>(height));
    if (version >= 5) {
      uint32_t bits = 0;
      std::memcpy(&bits, &scale, 4);
      u32(bits);
    }
    if (version >= 6)
      out.push_back(resizable);
    return out;
  }
};

TEST(WinsetWindowSetting, EveryVersionReadsWithTheDefaultsOfFieldsItLacks) {
  for (int version = 0; version <= 8; ++version) {
    SCOPED_TRACE(version);
    SRawRecord raw;
    raw.version = version;
    SWindowSettings s;
    ASSERT_TRUE(mainwindow::DecodeWindowSettings(raw.Bytes(), s));
    EXPECT_FALSE(s.keepDesktopMode);
    EXPECT_EQ(s.screenFilter, 3);
    EXPECT_EQ(s.minimizeOnDeactivate, version < 3);  // older: true
    EXPECT_EQ(s.confirmTitle, version < 4);
    EXPECT_EQ(s.confirmQuit, version < 4);
    EXPECT_TRUE(s.startFullScreen);  // 2: any non-zero four-byte flag
    EXPECT_EQ(s.savedLeft, 10);
    EXPECT_EQ(s.savedTop, 20);
    EXPECT_EQ(s.savedClientWidth, 640);
    EXPECT_EQ(s.savedClientHeight, 360);
    EXPECT_EQ(s.scale, version < 5 ? 1.0f : 0.5f);
    EXPECT_EQ(s.resizable, version < 6);
  }
}

TEST(WinsetWindowSetting, TheCurrentVersionIsWrittenByteForByte) {
  SWindowSettings s;
  s.keepDesktopMode = false;
  s.screenFilter = 2;
  s.minimizeOnDeactivate = true;
  s.confirmTitle = false;
  s.confirmQuit = true;
  s.startFullScreen = true;
  s.savedLeft = -5;
  s.savedTop = 300;
  s.savedClientWidth = 1280;
  s.savedClientHeight = 720;
  s.scale = 0.75f;  // 0x3F400000
  s.resizable = false;
  const std::vector<uint8_t> expected = {
      'A',  'W',  'S',  0,    8,    0, 0, 0,  // tag, version
      0,    0,    0,    0,    2,    0, 0, 0,  // keep desktop mode, screen filter
      1,    0,    0,    0,    0,    1,        // minimise, confirm title, confirm quit
      1,    0,    0,    0,                    // start full screen
      0xFB, 0xFF, 0xFF, 0xFF, 0x2C, 1, 0, 0,  // left, top
      0,    5,    0,    0,    0xD0, 2, 0, 0,  // client width, height
      0,    0,    0x40, 0x3F, 0,              // scale, resizable
  };
  EXPECT_EQ(mainwindow::EncodeWindowSettings(s), expected);
  EXPECT_EQ(mainwindow::EncodeWindowSettings(SWindowSettings{}).size(), 47u);

  SWindowSettings read;
  ASSERT_TRUE(mainwindow::DecodeWindowSettings(expected, read));
  EXPECT_EQ(mainwindow::EncodeWindowSettings(read), expected);
}

TEST(WinsetWindowSetting, OneByteFlagsAreTrueOnlyForOne) {
  SRawRecord raw;
  raw.confirmTitle = 2;
  raw.confirmQuit = 1;
  raw.resizable = 0xFF;
  raw.keepDesktop = 0x100;  // four-byte flags: any non-zero value
  raw.minimize = 0x80000000u;
  SWindowSettings s;
  ASSERT_TRUE(mainwindow::DecodeWindowSettings(raw.Bytes(), s));
  EXPECT_FALSE(s.confirmTitle);
  EXPECT_TRUE(s.confirmQuit);
  EXPECT_FALSE(s.resizable);
  EXPECT_TRUE(s.keepDesktopMode);
  EXPECT_TRUE(s.minimizeOnDeactivate);
}

TEST(WinsetWindowSetting, RefusedRecordsKeepWhatWasReadBefore) {
  SRawRecord newer;
  newer.version = 9;
  SRawRecord negative;
  negative.version = -1;
  std::vector<uint8_t> wrongTag = SRawRecord{}.Bytes();
  wrongTag[2] = 'X';
  for (const std::vector<uint8_t>& bytes : {newer.Bytes(), negative.Bytes(), wrongTag}) {
    SWindowSettings s;
    EXPECT_FALSE(mainwindow::DecodeWindowSettings(bytes, s));
    EXPECT_TRUE(s.keepDesktopMode);  // the defaults stay
    EXPECT_EQ(s.screenFilter, 1);
  }
  // Every shorter record fails; fields before the cut are kept.
  const std::vector<uint8_t> full = SRawRecord{}.Bytes();
  for (size_t size = 0; size < full.size(); ++size) {
    SWindowSettings s;
    EXPECT_FALSE(mainwindow::DecodeWindowSettings(std::vector<uint8_t>(full.begin(), full.begin() + size), s)) << size;
    if (size >= 16) {
      EXPECT_EQ(s.screenFilter, 3);
    }
    if (size >= 30) {
      EXPECT_EQ(s.savedLeft, 10);
    }
  }
}

TEST(WinsetWindowSetting, AnUnusableScaleIsBroughtIntoRange) {
  struct SCase {
    float stored, read;
  } cases[] = {{NAN, 1.0f}, {5.0f, 1.0f}, {0.0f, 0.1f}, {-3.0f, 0.1f}, {0.25f, 0.25f}};
  for (const SCase& c : cases) {
    SRawRecord raw;
    raw.scale = c.stored;
    SWindowSettings s;
    ASSERT_TRUE(mainwindow::DecodeWindowSettings(raw.Bytes(), s));
    EXPECT_EQ(s.scale, c.read) << c.stored;
  }
}

TEST(WinsetWindowSetting, ValuesByType) {
  SWindowSettings s;
  int value = -1;
  const int defaults[] = {1, 1, 1, 1, 1};
  for (unsigned type = 0; type < 5; ++type) {
    ASSERT_TRUE(s.GetValue(type, value));
    EXPECT_EQ(value, defaults[type]) << type;
  }
  ASSERT_TRUE(s.SetValue(0, 7));  // bools come back as 0 or 1
  ASSERT_TRUE(s.GetValue(0, value));
  EXPECT_EQ(value, 1);
  ASSERT_TRUE(s.SetValue(1, 7));
  ASSERT_TRUE(s.GetValue(1, value));
  EXPECT_EQ(value, 7);
  ASSERT_TRUE(s.SetValue(4, 0));
  EXPECT_FALSE(s.confirmQuit);
  EXPECT_FALSE(s.SetValue(5, 1));
  EXPECT_FALSE(s.GetValue(5, value));
}

class WinsetWindowSettingFile : public testing::Test, protected testsupport::CTempSaveFolder {};

TEST_F(WinsetWindowSettingFile, SaveLoadAndDelete) {
  SWindowSettings saved;
  saved.savedLeft = 33;
  saved.scale = 0.5f;
  ASSERT_TRUE(mainwindow::CWindowSettingFile::Save(saved));
  EXPECT_EQ(Get("WindowSetting.sav"), mainwindow::EncodeWindowSettings(saved));

  SWindowSettings loaded;
  ASSERT_TRUE(mainwindow::CWindowSettingFile::Load(loaded));
  EXPECT_EQ(loaded.savedLeft, 33);
  EXPECT_EQ(loaded.scale, 0.5f);

  ASSERT_TRUE(mainwindow::CWindowSettingFile::Delete());
  EXPECT_FALSE(Exists("WindowSetting.sav"));
  EXPECT_TRUE(mainwindow::CWindowSettingFile::Delete());  // nothing left to delete

  // Missing: the settings stay as they are.
  SWindowSettings untouched;
  untouched.screenFilter = 9;
  EXPECT_TRUE(mainwindow::CWindowSettingFile::Load(untouched));
  EXPECT_EQ(untouched.screenFilter, 9);
}

TEST_F(WinsetWindowSettingFile, EmptyOrDamagedFiles) {
  testsupport::CNoticeCapture notices;
  Put("WindowSetting.sav", {});
  SWindowSettings s;
  EXPECT_FALSE(mainwindow::CWindowSettingFile::Load(s));
  EXPECT_TRUE(notices.Saw(SJIS("セーブファイル【 WindowSetting.sav 】\nの読み込みに失敗しました")));

  notices.Clear();
  SRawRecord newer;
  newer.version = 9;
  Put("WindowSetting.sav", newer.Bytes());
  EXPECT_FALSE(mainwindow::CWindowSettingFile::Load(s));
  EXPECT_TRUE(notices.SawNothing());  // a damaged record fails without a message
  EXPECT_EQ(s.screenFilter, 1);
}

// Without a save folder the settings have no place: nothing is written
// anywhere (never "\\WindowSetting.sav" in the file-system root).
TEST_F(WinsetWindowSettingFile, NothingIsWrittenWithoutASaveFolder) {
  testsupport::CNoticeCapture notices;
  globals::SaveFolder().clear();
  EXPECT_EQ(mainwindow::CWindowSettingFile::Path(), "");
  EXPECT_FALSE(mainwindow::CWindowSettingFile::Save(SWindowSettings{}));
  EXPECT_TRUE(notices.SawNothing());
  SWindowSettings untouched;
  EXPECT_TRUE(mainwindow::CWindowSettingFile::Load(untouched));
  EXPECT_TRUE(mainwindow::CWindowSettingFile::Delete());
}

// A settings file of gigabytes (sparse here) fails at once with the read
// message: nothing of it is read or held.
TEST_F(WinsetWindowSettingFile, AHugeFileFailsBeforeItIsRead) {
  testsupport::CNoticeCapture notices;
  ASSERT_TRUE(testsupport::WriteSparseFile(At("WindowSetting.sav"), {'A', 'W', 'S', 0}, 3000000000ull));
  const testsupport::CPeakGrowth growth;
  SWindowSettings s;
  EXPECT_FALSE(mainwindow::CWindowSettingFile::Load(s));
  EXPECT_LT(growth.Bytes(), testsupport::kModestGrowthBytes);
  EXPECT_TRUE(notices.Saw(SJIS("セーブファイル【 WindowSetting.sav 】\nの読み込みに失敗しました")));
}

// The settings file a link stands for is replaced by the settings
// themselves: what the link named stays as it was.  Temporary files that
// killed writes left go with the next save.
TEST_F(WinsetWindowSettingFile, SavesReplaceALinkAndTakeStaleTemporaryFiles) {
  testsupport::CTempFolder elsewhere;
  elsewhere.PutText("victim", "keep");
  std::filesystem::create_symlink(elsewhere.At("victim"), At("WindowSetting.sav"));
  PutText(".WindowSetting.sav.tmp-a1B2c3", "half");
  SWindowSettings saved;
  saved.savedLeft = 44;
  ASSERT_TRUE(mainwindow::CWindowSettingFile::Save(saved));
  EXPECT_EQ(elsewhere.GetText("victim"), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(At("WindowSetting.sav")));
  EXPECT_EQ(Get("WindowSetting.sav"), mainwindow::EncodeWindowSettings(saved));
  EXPECT_FALSE(Exists(".WindowSetting.sav.tmp-a1B2c3"));
}

TEST_F(WinsetWindowSettingFile, AFailedSaveIsReported) {
  testsupport::CNoticeCapture notices;
  globals::SaveFolder() = EngineAt("missing");
  EXPECT_FALSE(mainwindow::CWindowSettingFile::Save(SWindowSettings{}));
  EXPECT_TRUE(notices.Saw(SJIS("セーブファイル【 WindowSetting.sav 】\nの保存に失敗しました")));
}

}  // namespace
