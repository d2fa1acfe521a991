// The save-data store and the save-file container.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/vm/save/savefixture.h"
#include "vm/save/memorystream.h"
#include "vm/save/savedata.h"
#include "vm/save/savefileaccess.h"

namespace {

using savewriter::Bytes;

// Two stores made separately act on the one save folder, so a file written through the first is
// seen and read by the second. Deleting a file that is absent still returns true.
TEST(SaveDataStore, WritesReadsTestsAndDeletesWholeFiles) {
  fakevmhost::CFakeVMHost host;
  savetest::CSaveFolder folder(host);
  common::CInterfacePtr<ISaveData> first;
  common::CInterfacePtr<ISaveData> second;
  savedata::CreateSaveData(first);
  savedata::CreateSaveData(second);
  const std::vector<uint8_t> bytes = {1, 0, 2, 0xFF};
  std::vector<uint8_t> read;

  EXPECT_TRUE(first->Write("a.asd", bytes));
  EXPECT_TRUE(second->Exists("a.asd")) << "every store acts on the same folder";
  EXPECT_TRUE(second->Read("a.asd", read));
  EXPECT_EQ(read, bytes);
  EXPECT_TRUE(first->Delete("a.asd"));
  EXPECT_FALSE(first->Exists("a.asd"));
  EXPECT_TRUE(first->Delete("a.asd")) << "nothing left to delete";
  EXPECT_FALSE(first->Read("a.asd", read));

  // The empty list writes a zero-byte body, and the regular-file check proves that a file was made
  // rather than a success merely reported.
  EXPECT_TRUE(first->Write("empty.asd", {}));
  EXPECT_TRUE(first->Read("empty.asd", read));
  EXPECT_TRUE(read.empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.Host("empty.asd")));
}

TEST(SaveDataStore, FoldersAndSubfolders) {
  fakevmhost::CFakeVMHost host;
  savetest::CSaveFolder folder(host);
  // A folder with a save file's name is not reported as existing, and Delete returns true while
  // leaving the folder in place.
  std::filesystem::create_directories(folder.Host("dir.asd"));
  EXPECT_FALSE(savedata::SaveFileExists("dir.asd"));
  EXPECT_TRUE(savedata::DeleteSaveFile("dir.asd"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Host("dir.asd"))) << "a folder is never deleted";

  // The write fails while "sub" is missing and succeeds once the folder exists, with "\\" reaching
  // "sub/x.asd" on the host.
  EXPECT_FALSE(savedata::WriteSaveFile("sub\\x.asd", {1})) << "the store makes no folders";
  EXPECT_FALSE(folder.Exists("sub"));
  std::filesystem::create_directories(folder.Host("sub"));
  EXPECT_TRUE(savedata::WriteSaveFile("sub\\x.asd", {1}));
  EXPECT_TRUE(folder.Exists("sub/x.asd"));
}

TEST(SaveDataStore, RefusesNamesOutsideTheSaveFolderAndWorksOnlyWithOne) {
  fakevmhost::CFakeVMHost host;
  {
    savetest::CSaveFolder folder(host);
    // Each name climbs out of the folder, is rooted, is drive-relative, has an empty component or
    // is empty, and each is refused both for writing and for testing.
    for (const char* name :
         {"..\\escape.asd", "sub/../../x.asd", "\\root.asd", "/root.asd", "C:x.asd", "", "a\\\\b.asd", "a\\..\\b"}) {
      EXPECT_FALSE(savedata::WriteSaveFile(name, {1})) << name;
      EXPECT_FALSE(savedata::SaveFileExists(name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(host.GameFolder() / "escape.asd"));
  }
  // The fixture's scope has ended here, so this keeps and then puts back whatever save folder was
  // set before the test.
  const std::string old = globals::SaveFolder();
  globals::SaveFolder().clear();
  std::vector<uint8_t> read;
  EXPECT_FALSE(savedata::WriteSaveFile("a.asd", {1}));
  EXPECT_FALSE(savedata::ReadSaveFile("a.asd", read));
  EXPECT_FALSE(savedata::SaveFileExists("a.asd"));
  EXPECT_TRUE(savedata::DeleteSaveFile("a.asd"));
  globals::SaveFolder() = old;
}

TEST(SaveFileContainer, RoundTripsBodiesOfEverySize) {
  fakevmhost::CFakeVMHost host;
  savetest::CSaveFolder folder(host);
  qeb43vm::CSaveFileAccess access;
  // The sizes run from an empty body to one of 300000 bytes. Each byte is i * 7 + i / 3 cut to
  // eight bits, so for i = 3 it is 21 + 1 = 22.
  for (size_t size : {size_t(0), size_t(1), size_t(1000), size_t(300000)}) {
    Bytes body(size);
    for (size_t i = 0; i < size; ++i)
      body[i] = uint8_t(i * 7 + i / 3);
    ASSERT_TRUE(access.WriteBody("c.asd", body.data(), int32_t(body.size())));
    const Bytes file = folder.Read("c.asd");
    // Every file begins with an eight-byte head: the bytes 'G', 'D', 1, 1, then the body's length
    // as a 32-bit integer at offset 4.
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{'G', 'D', 1, 1}));
    EXPECT_EQ(savewriter::ReadInt(file, 4), int32_t(size));
    memory::CMemoryStream read;
    ASSERT_TRUE(access.ReadBody("c.asd", read)) << size;
    ASSERT_EQ(read.Size(), size);
    // A read body comes back rewound to position 0, and the byte comparison is skipped for the
    // empty body.
    EXPECT_EQ(read.GetPosition(), 0);
    EXPECT_TRUE(size == 0 || std::equal(body.begin(), body.end(), read.Data()));
  }
}

TEST(SaveFileContainer, RefusesDamagedContainers) {
  fakevmhost::CFakeVMHost host;
  savetest::CSaveFolder folder(host);
  qeb43vm::CSaveFileAccess access;
  // Each case starts from one packed body; the cases pass Pack a stored length other than the
  // body's own, and two of them pass other head bytes.
  const Bytes body = savewriter::CBodyWriter().Str("key").Int(1000).Int(8).Data();
  const Bytes good = savewriter::Pack(body);
  struct SCase {
    const char* what;
    Bytes file;
  } cases[] = {
      {"empty file", {}},
      {"shorter than the head", Bytes(good.begin(), good.begin() + 7)},
      {"other letters", savewriter::Pack(body, -1, std::string("GE\1\1", 4))},
      {"other version bytes", savewriter::Pack(body, -1, std::string("GD\1\2", 4))},
      {"stored length too short", savewriter::Pack(body, int64_t(body.size()) - 1)},
      {"stored length beyond any inflation", savewriter::Pack(body, 0x7FFFFFF0)},
      {"negative stored length", savewriter::Pack(body, 0x80000000LL)},
      {"stream cut short", Bytes(good.begin(), good.end() - 3)},
      {"stream damaged",
       [&] {
         // Bytes 10 and 12 lie past the eight-byte head, so the stream is damaged while the head
         // stays valid.
         Bytes f = good;
         f[10] ^= 0x55;
         f[12] ^= 0xAA;
         return f;
       }()},
  };
  for (const SCase& c : cases) {
    // Every case overwrites the same "bad.asd" before it is read.
    folder.Write("bad.asd", c.file);
    memory::CMemoryStream read;
    EXPECT_FALSE(access.ReadBody("bad.asd", read)) << c.what;
  }
  memory::CMemoryStream read;
  EXPECT_FALSE(access.ReadBody("missing.asd", read));

  // Once its codecs are released, the same access can neither read a good file nor write a new
  // one, and the failed write leaves no file behind.
  access.ReleaseCodecs();
  folder.Write("good.asd", good);
  EXPECT_FALSE(access.ReadBody("good.asd", read)) << "no decompressor";
  EXPECT_FALSE(access.WriteBody("new.asd", body.data(), int32_t(body.size()))) << "no compressor";
  EXPECT_FALSE(folder.Exists("new.asd"));
}

}  // namespace
