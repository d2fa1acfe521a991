// The save-data store over the process-wide save folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/globals/globals.h"
#include "base/sjis.h"
#include "tests/support/gamefolder.h"
#include "tests/support/notices.h"
#include "vm/save/savedata.h"

namespace {

TEST(SaveDataTest, StoresFilesInTheSaveFolderOnly) {
  common::CInterfacePtr<ISaveData> store;
  savedata::CreateSaveData(store);
  ASSERT_TRUE(store.IsNotNull());
  const std::vector<uint8_t> bytes = {1, 2, 0, 3};
  std::vector<uint8_t> read;

  globals::SaveFolder().clear();
  {
    testsupport::CNoticeCapture notices;
    EXPECT_FALSE(store->Write("a.sav", bytes));
    EXPECT_TRUE(notices.SawNothing()) << "no save folder: nothing kept, nobody told";
  }
  EXPECT_FALSE(store->Exists("a.sav"));
  EXPECT_TRUE(store->Delete("a.sav"));  // nothing to delete without a save folder

  testsupport::CGameFolder folder;
  globals::SaveFolder() = folder.EnginePath() + "\\";
  EXPECT_TRUE(store->Write("a.sav", bytes));
  EXPECT_TRUE(store->Exists("a.sav"));
  EXPECT_TRUE(store->Read("a.sav", read));
  EXPECT_EQ(read, bytes);
  EXPECT_TRUE(store->Delete("a.sav"));
  EXPECT_FALSE(store->Exists("a.sav"));
  EXPECT_TRUE(store->Delete("a.sav"));  // nothing left to delete
  EXPECT_FALSE(store->Read("a.sav", read));

  folder.MakeFolder("dir.sav");
  EXPECT_FALSE(store->Exists("dir.sav"));
  // A name the store does not take is refused with a line naming it.
  for (const char* name : {"..\\escape.sav", "sub\\..\\..\\x.sav", "sub/../../x.sav", "\\root.sav", "/root.sav",
                           "C:x.sav", "sub\\\\x.sav", ""}) {
    testsupport::CNoticeCapture notices;
    EXPECT_FALSE(store->Write(name, bytes)) << name;
    EXPECT_TRUE(notices.Saw(SJIS("ファイル【 ") + name +
                            SJIS(" 】に書き込めません：セーブフォルダの中のファイル名ではありません")))
        << name;
  }
  EXPECT_FALSE(folder.Exists("../escape.sav"));
  EXPECT_FALSE(folder.Exists("../x.sav"));
  globals::SaveFolder().clear();
}

// Names with "\\" or "/" reach subfolders of the save folder that exist; the
// store never makes one, so a write into a missing subfolder fails and
// leaves nothing behind.
TEST(SaveDataTest, SubfoldersAreReachedButNeverMade) {
  testsupport::CGameFolder folder;
  globals::SaveFolder() = folder.EnginePath() + "\\";
  const std::vector<uint8_t> bytes = {7, 8};
  std::vector<uint8_t> read;
  for (const char* name : {"slot\\01.asd", "deep/er/02.asd", "mixed\\way/03.asd"})
    EXPECT_FALSE(savedata::WriteSaveFile(name, bytes)) << name;
  EXPECT_FALSE(folder.Exists("slot"));
  EXPECT_FALSE(folder.Exists("deep"));
  EXPECT_FALSE(folder.Exists("mixed"));
  folder.MakeFolder("slot");
  folder.MakeFolder("deep/er");
  folder.MakeFolder("mixed/way");
  for (const char* name : {"slot\\01.asd", "deep/er/02.asd", "mixed\\way/03.asd"}) {
    EXPECT_TRUE(savedata::WriteSaveFile(name, bytes)) << name;
    EXPECT_TRUE(savedata::SaveFileExists(name)) << name;
    EXPECT_TRUE(savedata::ReadSaveFile(name, read)) << name;
    EXPECT_EQ(read, bytes) << name;
  }
  EXPECT_EQ(folder.Get("slot/01.asd"), bytes);
  EXPECT_EQ(folder.Get("deep/er/02.asd"), bytes);
  EXPECT_EQ(folder.Get("mixed/way/03.asd"), bytes);
  globals::SaveFolder().clear();
}

// What writes that were cut short left beside a file goes at the next write
// of that file; other files' temporaries and other files stay.
TEST(SaveDataTest, StaleTemporaryFilesGoAtTheNextWrite) {
  testsupport::CGameFolder folder;
  globals::SaveFolder() = folder.EnginePath() + "\\";
  folder.PutText(".game.asd.tmp-AbC123", "half");
  folder.PutText(".game.asd.tmp-zzzzzz", "half");
  folder.PutText(".other.asd.tmp-AbC123", "other's");
  folder.PutText(".game.asd.tmp-toolong", "not ours");
  folder.PutText("game.asd.tmp-AbC123", "not hidden: not ours");
  EXPECT_TRUE(savedata::WriteSaveFile("game.asd", {1}));
  EXPECT_FALSE(folder.Exists(".game.asd.tmp-AbC123"));
  EXPECT_FALSE(folder.Exists(".game.asd.tmp-zzzzzz"));
  EXPECT_TRUE(folder.Exists(".other.asd.tmp-AbC123"));
  EXPECT_TRUE(folder.Exists(".game.asd.tmp-toolong"));
  EXPECT_TRUE(folder.Exists("game.asd.tmp-AbC123"));
  EXPECT_EQ(folder.Get("game.asd"), std::vector<uint8_t>{1});
  globals::SaveFolder().clear();
}

// A file larger than a save may be is not read.
TEST(SaveDataTest, OversizedFilesAreNotRead) {
  testsupport::CGameFolder folder;
  globals::SaveFolder() = folder.EnginePath() + "\\";
  folder.PutText("big.asd", "GD");
  std::filesystem::resize_file(folder.At("big.asd"), uint64_t(savedata::kMaxSaveFileBytes) + 1);
  std::vector<uint8_t> read;
  EXPECT_FALSE(savedata::ReadSaveFile("big.asd", read));
  EXPECT_TRUE(read.empty());
  globals::SaveFolder().clear();
}

}  // namespace
