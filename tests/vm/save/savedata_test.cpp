// The save-data store over the process-wide save folder.
#include <gtest/gtest.h>

#include "base/globals/globals.h"
#include "tests/support/gamefolder.h"
#include "vm/save/savedata.h"

namespace {

TEST(SaveDataTest, StoresFilesInTheSaveFolderOnly) {
  common::CInterfacePtr<ISaveData> store;
  savedata::CreateSaveData(store);
  ASSERT_TRUE(store.IsNotNull());
  const std::vector<uint8_t> bytes = {1, 2, 0, 3};
  std::vector<uint8_t> read;

  globals::SaveFolder().clear();
  EXPECT_FALSE(store->Write("a.sav", bytes));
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
  for (const char* name : {"..\\escape.sav", "sub/x.sav", "\\root.sav", "C:x.sav", ""})
    EXPECT_FALSE(store->Write(name, bytes)) << name;
  EXPECT_FALSE(folder.Exists("../escape.sav"));
  globals::SaveFolder().clear();
}

}  // namespace
