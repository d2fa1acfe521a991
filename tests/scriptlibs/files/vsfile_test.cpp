// The "VSFile" library over a temporary save folder.
#include "scriptlibs/files/vsfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "tests/support/hllharness.h"
#include "tests/support/pagefixtures.h"
#include "tests/support/storewriter.h"
#include "tests/support/tempfolder.h"

namespace {

using qeb43vm::CHLLArg;
using storewriter::Bytes;
using storewriter::CRecord;
namespace pf = pagefixtures;

// The enumerator values are the function numbers that Call hands to VSFileDispatcher: kOpen is 0
// and each later entry is one more, so reordering them changes which library function every test
// calls.
enum EFunction {
  kOpen,
  kOpenToRead,
  kClose,
  kWriteSmallInt,
  kWriteInt,
  kWriteFloat,
  kWriteString,
  kReadSmallInt,
  kReadInt,
  kReadFloat,
  kReadString,
};

// Each test gets a freshly created component and its own temporary save folder. TearDown destroys
// the component even when a test ends early.
class VSFile : public ::testing::Test {
protected:
  // ASSERT_TRUE in SetUp stops the test before its body runs if the component cannot be created.
  void SetUp() override { ASSERT_TRUE(vsfile::CreateComponent()); }
  void TearDown() override { vsfile::DestroyComponent(); }

  // Call takes the builder by value, builds the arguments, dispatches them and counts any nonzero
  // answer as success. Every helper below reports the library's answer through this one test.
  bool Call(int function, hllharness::CArgBuilder args) {
    std::vector<CHLLArg> built = args.Build();
    return h.Call(vsfile::VSFileDispatcher, function, built).GetValue() != 0;
  }
  bool Open(const std::string& name) { return Call(kOpen, h.Args().String(name)); }
  bool OpenToRead(const std::string& name) { return Call(kOpenToRead, h.Args().String(name)); }
  bool Close() { return Call(kClose, h.Args()); }
  // The variable starts at -99 so a test can tell whether a read wrote it. The value is copied out
  // whether or not the read succeeded. The same helper serves kReadInt and kReadSmallInt.
  bool ReadInt(int function, int32_t& value) {
    const hllharness::SSlot slot = h.NewIntVariable(-99);
    const bool read = Call(function, h.Args().RefInt(slot));
    value = h.ReadSlot(slot);
    return read;
  }
  // ReadSlot yields the variable's 32-bit word, so the float is recovered by copying those bits.
  // The variable starts at -1.0f.
  bool ReadFloat(float& value) {
    const hllharness::SSlot slot = h.NewFloatVariable(-1.0f);
    const bool read = Call(kReadFloat, h.Args().Ref(qeb43vm::kTypeRefFloat, slot));
    const int32_t bits = h.ReadSlot(slot);
    std::memcpy(&value, &bits, sizeof value);
    return read;
  }
  // The string page starts as "before" and is passed by reference for the library to overwrite.
  // PageDec releases the page after its text is copied, so each call in the reading loop makes and
  // drops one page.
  bool ReadString(std::string& text) {
    const int32_t page = h.NewString("before");
    const bool read = Call(kReadString, std::move(h.Args().Page(pf::RefString(), page)));
    text = h.PageText(page);
    h.Pages().PageDec(page);
    return read;
  }

  // The tests use it to inspect and plant files by name: Exists, Get, Put, MakeFolder and At.
  testsupport::CTempSaveFolder m_folder;
  hllharness::CHLLHarness h;
};

// The expected file is an eight-byte header, a one-byte tag 0x01, and 5 as four little-endian
// bytes: 8 + 1 + 4 = 13 bytes.
TEST_F(VSFile, AnIntIsItsTagAndFourBytesAfterTheHeader) {
  ASSERT_TRUE(Open("five.vsf"));
  EXPECT_TRUE(Call(kWriteInt, h.Args().Int(5)));
  EXPECT_FALSE(m_folder.Exists("five.vsf")) << "nothing is stored before the close";
  ASSERT_TRUE(Close());
  EXPECT_EQ(m_folder.Get("five.vsf"), (Bytes{0x56, 0x53, 0x46, 0x00, 0, 0, 0, 0, 0x01, 0x05, 0, 0, 0}));
}

TEST_F(VSFile, ValuesComeBackInOrderAndKind) {
  ASSERT_TRUE(Open("v.vsf"));
  // 300 does not fit in a byte, and the record expects tag 0 followed by 44 (300 - 256).
  // WriteSmallInt keeps only the low byte.
  EXPECT_TRUE(Call(kWriteSmallInt, h.Args().Int(300)));
  EXPECT_TRUE(Call(kWriteInt, h.Args().Int(-2)));
  EXPECT_TRUE(Call(kWriteFloat, h.Args().Float(2.5f)));
  EXPECT_TRUE(Call(kWriteString, h.Args().String("\x82\xa0text")));
  EXPECT_TRUE(Call(kWriteString, h.Args().String("")));
  ASSERT_TRUE(Close());
  // ValueFile puts the header in front of the record. Each value is a tag byte then its payload: 0
  // with one byte, 1 with an int, 2 with a float, 3 with zero-terminated text.
  EXPECT_EQ(m_folder.Get("v.vsf"), storewriter::ValueFile(CRecord()
                                                              .Byte(0)
                                                              .Byte(44)
                                                              .Byte(1)
                                                              .Int(-2)
                                                              .Byte(2)
                                                              .Float(2.5f)
                                                              .Byte(3)
                                                              .Text("\x82\xa0text")
                                                              .Byte(3)
                                                              .Text("")
                                                              .Get()));

  ASSERT_TRUE(OpenToRead("v.vsf"));
  int32_t value = 0;
  EXPECT_TRUE(ReadInt(kReadSmallInt, value));
  // The small int reads back as its stored byte, 44, not the 300 that was written.
  EXPECT_EQ(value, 44);
  EXPECT_TRUE(ReadInt(kReadInt, value));
  EXPECT_EQ(value, -2);
  float real = 0;
  EXPECT_TRUE(ReadFloat(real));
  EXPECT_EQ(real, 2.5f);
  std::string text;
  EXPECT_FALSE(ReadInt(kReadInt, value)) << "a text where an int is asked for";
  // A failed read leaves the variable at the helper's -99, so nothing was written.
  EXPECT_EQ(value, -99);
  // The tag was consumed: each of the text's 7 bytes is now taken as a tag.
  for (int i = 0; i < 7; ++i)
    EXPECT_FALSE(ReadString(text)) << i;
  // The text's 7 bytes are its six bytes plus the zero that Text appends. Once they are used up,
  // the next tag is the empty text's 3, followed only by its zero.
  EXPECT_TRUE(ReadString(text)) << "the empty text's own tag and zero byte";
  EXPECT_EQ(text, "");
  EXPECT_FALSE(ReadString(text)) << "past the last value";
  EXPECT_TRUE(Close());
}

// An empty file still opens for reading and fails only at the first read. A file with a wrong
// header is refused by the opening itself.
TEST_F(VSFile, FilesThatCannotBeReadAsValues) {
  m_folder.Put("empty.vsf", {});
  EXPECT_TRUE(OpenToRead("empty.vsf"));
  int32_t value = 0;
  EXPECT_FALSE(ReadInt(kReadInt, value)) << "an empty file has nothing to read";
  // The header is checked field by field: the version must be the 0 the library writes, the
  // three-letter tag must match and be followed by a zero, and the version takes four bytes, not
  // one.
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"version 1", storewriter::ValueFile({}, 1)},
      {"wrong tag", CRecord().Text("VSX").Int(0).Get()},
      {"tag without zero", CRecord().Raw("VSF").Get()},
      {"short version", CRecord().Text("VSF").Byte(0).Get()},
  };
  for (const auto& c : cases) {
    m_folder.Put("bad.vsf", c.file);
    EXPECT_FALSE(OpenToRead("bad.vsf")) << c.what;
    // After a refused opening nothing is open for reading, so the read fails as well.
    EXPECT_FALSE(ReadInt(kReadInt, value)) << c.what;
  }
  EXPECT_FALSE(OpenToRead("missing.vsf"));

  // Payloads cut short.
  const Bytes cut[] = {
      storewriter::ValueFile(CRecord().Byte(1).Byte(5).Get()),
      storewriter::ValueFile(CRecord().Byte(0).Get()),
      storewriter::ValueFile(CRecord().Byte(3).Raw("abc").Get()),
  };
  const int functions[] = {kReadInt, kReadSmallInt, kReadString};
  for (int i = 0; i < 3; ++i) {
    m_folder.Put("cut.vsf", cut[i]);
    // No Close is called between cases: each reading opening replaces the file opened before it.
    ASSERT_TRUE(OpenToRead("cut.vsf"));
    std::string text;
    EXPECT_FALSE(functions[i] == kReadString ? ReadString(text) : ReadInt(functions[i], value)) << i;
  }
}

TEST_F(VSFile, WritesNeedAFileOpenForWriting) {
  // No file is open at all here.
  EXPECT_FALSE(Call(kWriteInt, h.Args().Int(1)));
  m_folder.Put("r.vsf", storewriter::ValueFile({}));
  ASSERT_TRUE(OpenToRead("r.vsf"));
  EXPECT_FALSE(Call(kWriteInt, h.Args().Int(1)));
  EXPECT_TRUE(Close());
  // A close with nothing open succeeds, so closing twice is harmless.
  EXPECT_TRUE(Close()) << "nothing open";
}

TEST_F(VSFile, APendingWriteIsStoredByTheNextOpeningAndByARestart) {
  ASSERT_TRUE(Open("first.vsf"));
  EXPECT_TRUE(Call(kWriteInt, h.Args().Int(1)));
  ASSERT_TRUE(Open("second.vsf"));
  // Opening the second file stored the first file's pending int before the second opening
  // returned.
  EXPECT_EQ(m_folder.Get("first.vsf"), storewriter::ValueFile(CRecord().Byte(1).Int(1).Get()));
  EXPECT_TRUE(Call(kWriteInt, h.Args().Int(2)));
  // Creating the component again without destroying it stores the file still pending. TearDown
  // then destroys the component as usual.
  ASSERT_TRUE(vsfile::CreateComponent());
  EXPECT_EQ(m_folder.Get("second.vsf"), storewriter::ValueFile(CRecord().Byte(1).Int(2).Get()));
}

// A file that cannot be stored fails the call that stores it, a close or
// the opening that closes it first, and is dropped: the library opens the
// next file at once, whatever the name.  (Here the subfolder went away: the
// store makes no folders.)
TEST_F(VSFile, AFailedStoreFailsItsCallAndTheNextFileOpens) {
  // The same sequence runs twice, once ending in a close and once in a new opening, because either
  // one is what stores a pending file.
  for (const bool byOpening : {false, true}) {
    SCOPED_TRACE(byOpening ? "stored by the next opening" : "stored by a close");
    m_folder.MakeFolder("sub");
    ASSERT_TRUE(Open("sub\\later.vsf"));
    EXPECT_TRUE(Call(kWriteInt, h.Args().Int(3)));
    // std::filesystem::remove only deletes an empty folder. This works because the pending int is
    // still in memory and later.vsf has not been written.
    std::filesystem::remove(m_folder.At("sub"));
    if (byOpening) {
      EXPECT_FALSE(Open("other.vsf")) << "storing the pending file failed";
    } else {
      EXPECT_FALSE(Close()) << "the folder is missing";
      EXPECT_TRUE(Close()) << "nothing is open any more";
    }
    EXPECT_FALSE(Call(kWriteInt, h.Args().Int(4))) << "the failed file is closed";
    ASSERT_TRUE(Open("other.vsf"));
    EXPECT_TRUE(Call(kWriteInt, h.Args().Int(5)));
    EXPECT_TRUE(Close());
    EXPECT_EQ(m_folder.Get("other.vsf"), storewriter::ValueFile(CRecord().Byte(1).Int(5).Get()));
    m_folder.MakeFolder("sub");
    ASSERT_TRUE(Open("sub\\later.vsf")) << "the same name works again once it can be stored";
    EXPECT_TRUE(Close());
    // A file opened and closed with no writes holds the header alone.
    EXPECT_EQ(m_folder.Get("sub/later.vsf"), storewriter::ValueFile({}));
    // remove_all clears the folder and its stored file, so the next pass's MakeFolder starts from
    // nothing.
    std::filesystem::remove_all(m_folder.At("sub"));
  }
}

// A name the store never takes (leading out of the save folder) is refused
// with a line saying so: for writing by the close that would store it (the
// opening touches no disk), for reading by the opening; nothing is left open
// and the next file opens.  Without a save folder nothing is kept.
TEST_F(VSFile, ANameOutsideTheSaveFolderIsRefusedWithALine) {
  const std::string write = SJIS(" 】に書き込めません：");
  const std::string read = SJIS(" 】を読み込めません：");
  const std::string outside = SJIS("セーブフォルダの中のファイル名ではありません");
  // The refused names are a parent step, a rooted path, a drive-letter path and a doubled
  // separator, which leaves an empty folder name.
  for (const std::string name : {"..\\up.vsf", "\\abs.vsf", "C:x.vsf", "sub\\\\x.vsf"}) {
    SCOPED_TRACE(name);
    CDebugOutputCapture output;
    EXPECT_TRUE(Open(name));
    EXPECT_TRUE(Call(kWriteInt, h.Args().Int(1)));
    EXPECT_FALSE(Close());
    EXPECT_FALSE(Call(kWriteInt, h.Args().Int(2))) << "the refused file is closed";
    EXPECT_FALSE(OpenToRead(name));
    // The refused reading opening left nothing open, so this close succeeds.
    EXPECT_TRUE(Close());
    // Exactly two lines are expected: one from the refused close and one from the refused reading
    // opening.
    EXPECT_EQ(output.Lines(), (std::vector<std::string>{SJIS("ファイル【 ") + name + write + outside,
                                                        SJIS("ファイル【 ") + name + read + outside}));
    ASSERT_TRUE(Open("next.vsf"));
    EXPECT_TRUE(Close());
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_folder.HostPath()).parent_path() / "up.vsf"));
  const std::string saveFolder = globals::SaveFolder();
  globals::SaveFolder().clear();
  EXPECT_TRUE(Open("x.vsf"));
  EXPECT_FALSE(Close());
  EXPECT_FALSE(OpenToRead("x.vsf"));
  globals::SaveFolder() = saveFolder;
}

// A file the store cannot keep is refused by the close with one line that
// names it as the script did (the store's folder is no part of it), whatever
// the reason; nothing is written, outside the save folder least of all.
TEST_F(VSFile, RefusalsNameTheFileAsTheScriptGaveIt) {
  // The symlink made below points into this folder. If it stays empty, no write escaped through
  // the link.
  testsupport::CTempFolder outside;
  // A folder named like a value file, for the case that names a folder instead of a file.
  m_folder.MakeFolder("folder.vsf");
  // An ordinary file that the "plain\\a.vsf" case tries to use as a folder.
  m_folder.PutText("plain", "a file");
  std::filesystem::create_directory_symlink(outside.HostPath(), m_folder.At("away"));
  const struct {
    std::string name;
    const char* reason;
  } cases[] = {
      {"sub_missing\\a.vsf", "フォルダが存在しません"},
      {"sub_missing/a.vsf", "フォルダが存在しません"},
      {SJIS("ソフト\\セーブ.vsf"), "フォルダが存在しません"},
      {"folder.vsf", "フォルダです"},
      {"plain\\a.vsf", "フォルダが存在しません"},
      {"away\\a.vsf", "ゲームフォルダとセーブフォルダの外にあります"},
      {"..\\up.vsf", "セーブフォルダの中のファイル名ではありません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDebugOutputCapture output;
    ASSERT_TRUE(Open(c.name));
    EXPECT_TRUE(Call(kWriteInt, h.Args().Int(1)));
    EXPECT_FALSE(Close());
    EXPECT_EQ(output.Lines(), (std::vector<std::string>{SJIS("ファイル【 ") + c.name + SJIS(" 】に書き込めません：") +
                                                        common::SJISFromUTF8Literal(c.reason)}));
  }
  // No case wrote through the link, into the folder named folder.vsf, or over the plain file.
  EXPECT_TRUE(std::filesystem::is_empty(outside.HostPath()));
  EXPECT_TRUE(std::filesystem::is_empty(m_folder.At("folder.vsf")));
  EXPECT_EQ(m_folder.GetText("plain"), "a file");
}

}  // namespace
