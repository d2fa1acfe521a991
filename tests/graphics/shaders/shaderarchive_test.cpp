// The shader archive reader: tables from the writer, read from a file in the
// game folder and from memory alike.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "graphics/shaders/shaderarchive.h"
#include "tests/support/slkwriter.h"
#include "tests/support/tempfolder.h"

namespace {

using graphengine::CShaderArchive;
using slkwriter::Bytes;
using slkwriter::Entry;
using slkwriter::SArchive;
using slkwriter::SEntry;
namespace slk = graphengine::slk;

// The same name is used to write the temp file and to read it back, so file loads find what Load
// wrote.
constexpr const char* kFileName = "Shader.slk";

enum class EFrom { kFile, kMemory };

// Each test runs once per EFrom. Load picks the source, and m_folder holds the files the file runs
// read.
class ShaderArchiveTest : public ::testing::TestWithParam<EFrom> {
protected:
  // For memory runs the buffer is read directly. For file runs the bytes are first written to
  // kFileName and then read back by name.
  bool Load(CShaderArchive& archive, const Bytes& bytes) {
    if (GetParam() == EFrom::kMemory)
      return archive.ReadFromMemory(bytes);
    m_folder.Put(kFileName, bytes);
    return archive.ReadFromFile(kFileName);
  }

  // What each key reads: its text, or nothing when the lookup fails.
  static std::optional<std::string> Read(CShaderArchive& archive, uint32_t key) {
    // out starts non-empty so that a failed lookup is shown to clear it. A successful lookup comes
    // back as text.
    std::vector<uint8_t> out{1, 2, 3};
    if (!archive.ReadEntry(key, out)) {
      EXPECT_TRUE(out.empty()) << "key " << key;
      return std::nullopt;
    }
    return std::string(out.begin(), out.end());
  }

  testsupport::CTempSaveFolder m_folder;
};

TEST_P(ShaderArchiveTest, StoredAndPackedEntriesReadBack) {
  SArchive archive;
  // Key 7 is stored as is, key 0x01000007 holds 3000 bytes using the writer's default method, and
  // key 0 must be found like any other key.
  archive.entries = {Entry(7, "void main() {}", slk::kMethodStored), Entry(0x01000007, std::string(3000, 'p')),
                     Entry(0, "zero key")};
  CShaderArchive reader;
  ASSERT_TRUE(Load(reader, slkwriter::WriteArchive(archive)));
  // The reader reports which source its table came from.
  EXPECT_EQ(reader.GetSource(),
            GetParam() == EFrom::kFile ? CShaderArchive::ESource::kFile : CShaderArchive::ESource::kMemory);
  EXPECT_EQ(reader.GetEntryCount(), 3u);
  EXPECT_EQ(Read(reader, 7), "void main() {}");
  EXPECT_EQ(Read(reader, 0x01000007), std::string(3000, 'p'));
  EXPECT_EQ(Read(reader, 0), "zero key");
  // A key that is not in the table reads nothing.
  EXPECT_EQ(Read(reader, 8), std::nullopt);
  // Lookups read again each time; nothing is used up.
  EXPECT_EQ(Read(reader, 7), "void main() {}");
}

TEST_P(ShaderArchiveTest, HeadersAndTablesThatDoNotLoad) {
  // One valid archive, used below to make truncated copies.
  const Bytes good = slkwriter::WriteEntries({Entry(1, "one")});
  SArchive wrongMagic = slkwriter::Archive({Entry(1, "one")});
  wrongMagic.magic = "SLC";
  SArchive wrongVersion = slkwriter::Archive({Entry(1, "one")});
  wrongVersion.version = 3;
  SArchive pastTheEnd = slkwriter::Archive({Entry(1, "one")});
  pastTheEnd.entryCount = 1000;  // records would run past the end of the data
  // The cut cases keep 7, 10, 14 and 35 (16 + 19) bytes of the valid archive. The last cuts its
  // one record short.
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"seven bytes", Bytes(good.begin(), good.begin() + 7)},
      {"no table size", Bytes(good.begin(), good.begin() + 10)},
      {"no entry count", Bytes(good.begin(), good.begin() + 14)},
      {"magic", slkwriter::WriteArchive(wrongMagic)},
      {"version", slkwriter::WriteArchive(wrongVersion)},
      {"records past the end", slkwriter::WriteArchive(pastTheEnd)},
      {"last record cut", Bytes(good.begin(), good.begin() + 16 + 19)},
  };
  // Each failed load leaves no source and no readable entry.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CShaderArchive reader;
    EXPECT_FALSE(Load(reader, c.bytes));
    EXPECT_EQ(reader.GetSource(), CShaderArchive::ESource::kNone);
    EXPECT_EQ(Read(reader, 1), std::nullopt);
  }
}

TEST_P(ShaderArchiveTest, EmptyTablesLoadAndAnswerNothing) {
  // Each of these table sizes loads as an empty table: no source and nothing to read.
  for (uint32_t tableSize : {0u, 0x80000000u, 0xFFFFFFFFu}) {
    SArchive archive = slkwriter::Archive({Entry(1, "one")});
    archive.tableSize = tableSize;
    CShaderArchive reader;
    EXPECT_TRUE(Load(reader, slkwriter::WriteArchive(archive))) << tableSize;
    EXPECT_EQ(reader.GetSource(), CShaderArchive::ESource::kNone);
    EXPECT_EQ(Read(reader, 1), std::nullopt);
  }
  for (uint32_t count : {0u, 0x80000001u}) {  // a count with the sign bit set is no entry at all
    SArchive archive = slkwriter::Archive({Entry(1, "one")});
    archive.entryCount = count;
    CShaderArchive reader;
    // The load succeeds but the table is empty.
    EXPECT_TRUE(Load(reader, slkwriter::WriteArchive(archive))) << count;
    EXPECT_EQ(reader.GetEntryCount(), 0u);
    EXPECT_EQ(Read(reader, 1), std::nullopt);
  }
}

TEST_P(ShaderArchiveTest, TheLaterOfTwoRecordsWithOneKeyWins) {
  CShaderArchive reader;
  // The later record with key 5 replaces the first, leaving one entry.
  ASSERT_TRUE(Load(reader, slkwriter::WriteEntries({Entry(5, "first"), Entry(5, "second", 0)})));
  EXPECT_EQ(reader.GetEntryCount(), 1u);
  EXPECT_EQ(Read(reader, 5), "second");
}

TEST_P(ShaderArchiveTest, UnreadableEntriesLeaveTheOthersReadable) {
  // Starts from a readable entry and lets bend change one field, so each key breaks in exactly one
  // way.
  const auto bent = [](uint32_t key, auto bend) {
    SEntry entry = Entry(key, "program text of some length");
    bend(entry);
    return entry;
  };
  SArchive archive;
  // Keys 1 to 8 are each unreadable, key 9 is stored with size 0 and still reads, and keys 100 and
  // 101 around them show the bad records leave their neighbours intact.
  archive.entries = {
      Entry(100, "readable"),
      bent(1, [](SEntry& e) { e.storedSize = 0; }),
      bent(2, [](SEntry& e) { e.method = 2; }),
      bent(3, [](SEntry& e) { e.size = 0; }),              // packed, unpacked size 0
      bent(4, [](SEntry& e) { e.offset = 0x7FFFFFF0; }),   // beyond the end
      bent(5, [](SEntry& e) { e.storedSize = 0x10000; }),  // runs past the end
      bent(6, [](SEntry& e) { e.stored = slkwriter::Text("not a zlib stream"); }),
      bent(7, [](SEntry& e) { e.size = 5; }),           // the stream does not fit
      bent(8, [](SEntry& e) { e.size = 0x7FFFFFFF; }),  // more than a stream can unpack to
      bent(9,
           [](SEntry& e) {  // a stored entry does not use its size
             e.method = slk::kMethodStored;
             e.stored = slkwriter::Text("stored");
             e.size = 0;
           }),
      Entry(101, "also readable", 0),
  };
  CShaderArchive reader;
  // The load itself succeeds; bad records fail only when they are looked up.
  ASSERT_TRUE(Load(reader, slkwriter::WriteArchive(archive)));
  EXPECT_EQ(Read(reader, 100), "readable");
  EXPECT_EQ(Read(reader, 101), "also readable");
  EXPECT_EQ(Read(reader, 9), "stored");
  // Each bent key from 1 to 8 fails on its own and clears its output.
  for (uint32_t key = 1; key <= 8; ++key)
    EXPECT_EQ(Read(reader, key), std::nullopt) << "key " << key;
}

TEST_P(ShaderArchiveTest, ASecondLoadReplacesTheFirst) {
  CShaderArchive reader;
  ASSERT_TRUE(Load(reader, slkwriter::WriteEntries({Entry(1, "old one"), Entry(2, "old two")})));
  // The second table replaces the first: key 1 is gone and key 2 has the new text.
  ASSERT_TRUE(Load(reader, slkwriter::WriteEntries({Entry(2, "new two")})));
  EXPECT_EQ(Read(reader, 1), std::nullopt);
  EXPECT_EQ(Read(reader, 2), "new two");
  // Clear empties the table and resets the source to kNone.
  reader.Clear();
  EXPECT_EQ(reader.GetSource(), CShaderArchive::ESource::kNone);
  EXPECT_EQ(Read(reader, 2), std::nullopt);
}

// Instantiates every ShaderArchiveTest twice, named File and Memory after its source.
INSTANTIATE_TEST_SUITE_P(FileAndMemory, ShaderArchiveTest, ::testing::Values(EFrom::kFile, EFrom::kMemory),
                         [](const auto& info) { return info.param == EFrom::kFile ? "File" : "Memory"; });

TEST(ShaderArchive, MemoryArchivesKeepTheirOwnCopy) {
  CShaderArchive reader;
  EXPECT_TRUE(reader.ReadFromMemory({}));  // nothing to load is no failure
  {
    // The caller's buffer is zeroed in its own scope after the load, so the reads below can
    // succeed only from the reader's own copy.
    Bytes bytes = slkwriter::WriteEntries({Entry(3, "kept", 0), Entry(4, "packed")});
    ASSERT_TRUE(reader.ReadFromMemory(bytes));
    std::fill(bytes.begin(), bytes.end(), 0);
  }
  std::vector<uint8_t> out;
  ASSERT_TRUE(reader.ReadEntry(3, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "kept");
  ASSERT_TRUE(reader.ReadEntry(4, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "packed");
}

TEST(ShaderArchive, FileArchivesReadTheFileAtEachLookup) {
  testsupport::CTempSaveFolder folder;
  CShaderArchive reader;
  // A file that does not exist fails to load.
  EXPECT_FALSE(reader.ReadFromFile("Missing.slk"));
  folder.Put("Data/Shader.slk", slkwriter::WriteEntries({Entry(1, "one", 0)}));
  // Written with a forward slash and read with a backslash: both name the same file.
  ASSERT_TRUE(reader.ReadFromFile("Data\\Shader.slk"));
  std::vector<uint8_t> out;
  EXPECT_TRUE(reader.ReadEntry(1, out));
  // The table stays as loaded; the program bytes come from the file as it is now.
  folder.Put("Data/Shader.slk", slkwriter::WriteEntries({Entry(1, "ONE", 0)}));
  ASSERT_TRUE(reader.ReadEntry(1, out));
  // The new text is as long as the old, so the record loaded earlier still covers exactly these
  // bytes.
  EXPECT_EQ(std::string(out.begin(), out.end()), "ONE");
  // Ten zero bytes no longer hold the record's bytes, so the lookup fails.
  folder.Put("Data/Shader.slk", Bytes(10, 0));
  EXPECT_FALSE(reader.ReadEntry(1, out));
}

}  // namespace
