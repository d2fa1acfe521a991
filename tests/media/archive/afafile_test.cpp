// The archive reader over written archives of both versions.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/debugoutput.h"
#include "base/interfaceptr.h"
#include "base/sjis.h"
#include "media/archive/afafile.h"
#include "media/archive/afaformat.h"
#include "tests/media/archive/archivefixture.h"
#include "tests/support/afawriter.h"
#include "tests/support/largefiles.h"

namespace {

using afafactory::CAFAFile;
using afawriter::Bytes;
using afawriter::CAFAWriter;
using archivetest::Listed;
using archivetest::Results;
using archivetest::Take;
using FileNames = std::vector<std::string>;

// Shift-JIS: "表" ends in the byte value of '\'; "ア" ends in 'A'.
const std::string kHyo = "\x95\x5C";
// Used to check that key forms lower-case single-byte letters but leave the second byte of a
// double-byte character as it is, even when that byte equals 'A'.
const std::string kKatakanaA = "\x83\x41";

// Adopts the new reader so the pointer holds its only reference; each test starts from a reader
// with no archives added.
common::CInterfacePtr<CAFAFile> NewReader() { return common::AdoptInterface(new CAFAFile); }

// Overwrites four bytes starting at `at` with `value`, lowest byte first: 0x12345678 written at 8
// leaves 78 56 34 12 in bytes 8 to 11. There is no bounds check, so `at + 3` must lie inside
// `bytes`.
void PutU32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Parameterised on the archive version and built on the temporary game folder fixture, so each
// TEST_P runs once per listed version with a fresh folder.
class Archive : public archivetest::CArchiveFolder, public testing::WithParamInterface<int> {
protected:
  // Returns a new writer on each call, so archives built in one test or call share no entries with
  // another.
  CAFAWriter Writer() const { return CAFAWriter(GetParam()); }
};

// Runs every Archive test for versions 2 and 3 and names the instances v2 and v3.
INSTANTIATE_TEST_SUITE_P(Versions, Archive, testing::Values(2, 3),
                         [](const testing::TestParamInfo<int>& info) { return "v" + std::to_string(info.param); });

// Entries are stored and looked up in key form: the final part's extension is dropped, letters are
// lower-cased and '/' is read as '\'.
TEST_P(Archive, NamesAreFoundInKeyForm) {
  Put("data.afa", Writer()
                      .Add("ev001.qnt", "first")
                      .Add("bg\\room.png", "room")
                      .Add(kHyo + ".qnt", "hyo")
                      .Add(kKatakanaA + "Z.ajp", "kana")
                      .Add("Dir.v2\\Pic.QNT", "dotted folder"));
  auto reader = NewReader();
  ASSERT_TRUE(reader->AddArchive("data.afa"));
  // The listing keeps archive order. Only the last part loses its extension, so the dot in the
  // folder "Dir.v2" survives while ".QNT" goes.
  EXPECT_EQ(Listed(*reader.Get()), (FileNames{"ev001", "bg\\room", kHyo, kKatakanaA + "z", "dir.v2\\pic"}));

  // Each query is paired with the bytes it should read, where "<null>" means no buffer, as Take
  // returns it. Exists must agree with whether a buffer came back, so any extension matches but a
  // shorter name, a trailing separator or an empty name does not.
  const struct {
    const char* name;
    std::string expected;
  } cases[] = {
      {"ev001", "first"},
      {"EV001", "first"},
      {"ev001.qnt", "first"},
      {"ev001.ajp", "first"},
      {"bg/room", "room"},
      {"BG\\ROOM.bmp", "room"},
      {"dir.v2/pic", "dotted folder"},
      {"DIR.V2\\PIC.png", "dotted folder"},
      {"ev00", "<null>"},
      {"ev001\\", "<null>"},
      {"", "<null>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Take(reader->ReadAll(c.name)), c.expected) << c.name;
    EXPECT_EQ(reader->Exists(c.name), c.expected != "<null>") << c.name;
  }
  // The scan of the name steps over both bytes of a double-byte character, so this trail byte
  // neither splits a folder nor stops ".png" from being stripped.
  EXPECT_EQ(Take(reader->ReadAll((kHyo + ".png").c_str())), "hyo") << "a second byte '\\' splits nothing";
  // The query is lower-cased like the stored name, so the trailing 'Z' matches the listed 'z'
  // while the kana bytes stay as they are.
  EXPECT_EQ(Take(reader->ReadAll((kKatakanaA + "Z").c_str())), "kana");
  EXPECT_FALSE(reader->Exists("\x83\x61z")) << "a second byte 'A' is not lower-cased";
  // A null name counts as a miss.
  EXPECT_FALSE(reader->Exists(nullptr));
}

TEST_P(Archive, ReadsPartsOrWholeEntries) {
  // Holds bytes 0 to 99, so a read that starts at the wrong place or is cut short shows up as a
  // mismatch.
  std::string hundred(100, '\0');
  for (size_t i = 0; i < hundred.size(); ++i)
    hundred[i] = static_cast<char>(i);
  // Nonempty entries on both sides of "hundred" and "empty" catch reads whose start or length
  // comes from the wrong record.
  Put("data.afa", Writer().Add("before", "xyz").Add("hundred", hundred).Add("empty", "").Add("after", "end"));
  auto reader = NewReader();
  ASSERT_TRUE(reader->AddArchive("data"));
  // A requested length of 0, of 200 (over the entry's 100 bytes) or of the largest unsigned value
  // gives the whole entry. Only a smaller nonzero length such as 10 cuts the read.
  EXPECT_EQ(Take(reader->Read("hundred", 200)), hundred);
  EXPECT_EQ(Take(reader->Read("hundred", 0)), hundred);
  EXPECT_EQ(Take(reader->Read("hundred", 0xFFFFFFFFu)), hundred);
  EXPECT_EQ(Take(reader->Read("hundred", 10)), hundred.substr(0, 10));
  EXPECT_EQ(Take(reader->ReadAll("after")), "end");
  // An empty entry yields a buffer of size 0 rather than null, so callers can tell it apart from a
  // missing name.
  IMemory* empty = reader->ReadAll("empty");
  ASSERT_NE(empty, nullptr) << "an empty entry gives an empty buffer";
  EXPECT_EQ(empty->GetSize(), 0);
  empty->Release();
  EXPECT_EQ(reader->ReadAll("missing"), nullptr);

  // A read's buffer is an ordinary buffer afterwards.
  IMemory* memory = reader->ReadAll("after");
  ASSERT_NE(memory, nullptr);
  // Growing keeps the old bytes and zero-fills the new ones: "end" resized to 5 reads as "end"
  // followed by two zero bytes.
  ASSERT_TRUE(memory->Resize(5));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(memory->GetData()), 5), std::string("end\0\0", 5));
  // Shrinking keeps only the first bytes of the buffer.
  ASSERT_TRUE(memory->Resize(2));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(memory->GetData()), 2), "en");
  // Unlike Resize, Allocate discards the contents and gives zeroed bytes of the new size.
  ASSERT_TRUE(memory->Allocate(3));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(memory->GetData()), 3), std::string(3, '\0'));
  // A negative size is refused.
  EXPECT_FALSE(memory->Allocate(-1));
  // Clear releases the data: the size becomes 0 and the data pointer null.
  memory->Clear();
  EXPECT_EQ(memory->GetSize(), 0);
  EXPECT_EQ(memory->GetData(), nullptr);
  memory->Release();
}

TEST_P(Archive, RepeatedNamesKeepTheFirstRecordAndAreListedOnce) {
  // "A.ajp" shares key form "a" with "a.qnt", and "B.png" in the second archive shares "b". The
  // first record added keeps the key, and a duplicate adds no entry.
  Put("one.afa", Writer().Add("a.qnt", "1").Add("b", "2").Add("A.ajp", "3").Add("c", "4"));
  Put("two.afa", Writer().Add("B.png", "5").Add("d", "6"));
  auto reader = NewReader();
  ASSERT_TRUE(reader->AddArchive("one"));
  ASSERT_TRUE(reader->AddArchive("two"));
  // Six records hold four distinct keys: a, b, c and d.
  EXPECT_EQ(reader->GetEntryCount(), 4);
  EXPECT_EQ(Listed(*reader.Get()), (FileNames{"a", "b", "c", "d"}));
  EXPECT_EQ(Take(reader->ReadAll("a")), "1");
  EXPECT_EQ(Take(reader->ReadAll("b")), "2");
  EXPECT_EQ(Take(reader->ReadAll("d")), "6");
  // An empty key matches every entry, so all four become results in entry order.
  EXPECT_EQ(reader->FindContaining(""), 4);
  EXPECT_EQ(Results(*reader.Get()), (FileNames{"a", "b", "c", "d"}));
}

TEST_P(Archive, SearchesMatchTheKeyInKeyForm) {
  Put("data.afa", Writer().Add("ev001.qnt", "").Add("ev002.qnt", "").Add("bg\\ev_room.qnt", "").Add("sys\\btn", ""));
  auto reader = NewReader();
  ASSERT_TRUE(reader->AddArchive("data"));
  IAFAFile& file = *reader.Get();
  // Each case names a search method, a key and the results in entry order. The key is put in key
  // form first: "EV00.qnt" loses its case and extension, and "BG/" becomes "bg\". "sys\btn\x" is
  // longer than any name and so matches none. An empty or null key matches every entry.
  const struct {
    int32_t (IAFAFile::*find)(const char*);
    const char* key;
    FileNames expected;
  } cases[] = {
      {&IAFAFile::FindContaining, "ev", {"ev001", "ev002", "bg\\ev_room"}},
      {&IAFAFile::FindPrefix, "ev", {"ev001", "ev002"}},
      {&IAFAFile::FindSuffix, "room", {"bg\\ev_room"}},
      {&IAFAFile::FindContaining, "EV00.qnt", {"ev001", "ev002"}},
      {&IAFAFile::FindPrefix, "BG/", {"bg\\ev_room"}},
      {&IAFAFile::FindSuffix, "1", {"ev001"}},
      {&IAFAFile::FindContaining, "sys\\btn\\x", {}},
      {&IAFAFile::FindPrefix, "", {"ev001", "ev002", "bg\\ev_room", "sys\\btn"}},
      {&IAFAFile::FindSuffix, nullptr, {"ev001", "ev002", "bg\\ev_room", "sys\\btn"}},
  };
  for (const auto& c : cases) {
    // The return value is the result count. The result list then holds the matching names in the
    // order the entries were added.
    EXPECT_EQ((file.*c.find)(c.key), static_cast<int32_t>(c.expected.size())) << (c.key ? c.key : "null");
    EXPECT_EQ(Results(file), c.expected) << (c.key ? c.key : "null");
  }
  // Leaves two results, "ev001" and "ev002", so index 2 is one past the end.
  file.FindPrefix("ev");
  common::CStringWrapper name("untouched");
  // An index out of range empties the output string instead of leaving its old text.
  file.GetResultName(&name, 2);
  EXPECT_EQ(name.str(), "");
  file.GetResultName(&name, -1);
  EXPECT_EQ(name.str(), "");
  // There are four entries, so index 4 is out of range.
  file.GetEntryName(&name, 4);
  EXPECT_EQ(name.str(), "");
  // A null output pointer is ignored.
  file.GetResultName(nullptr, 0);
  file.GetEntryName(nullptr, 0);
}

TEST_P(Archive, ThePathTextDecidesWhetherAnArchiveIsReadAgain) {
  // This archive's flag is written false, and GetFlag reports the flag of the archive last read.
  Put("data.afa", Writer().Add("x", "old").SetFlag(false));
  auto reader = NewReader();
  ASSERT_TRUE(reader->AddArchive("data.afa"));
  EXPECT_FALSE(reader->GetFlag());
  Put("data.afa", Writer().Add("x", "new").Add("y", "added"));
  // The call succeeds without reading the file, because this path text has already been added. The
  // rewritten file's "y" therefore stays unseen.
  ASSERT_TRUE(reader->AddArchive("data.afa"));
  EXPECT_FALSE(reader->Exists("y")) << "the same path text is not read again";
  // A path that differs only in case counts as new, so the file is read again. GetFlag then reads
  // true from the rewritten archive, whose writer set no flag.
  ASSERT_TRUE(reader->AddArchive("DATA.afa"));
  EXPECT_TRUE(reader->GetFlag());
  EXPECT_EQ(Take(reader->ReadAll("y")), "added") << "another path text reads the file again";
  EXPECT_EQ(Take(reader->ReadAll("x")), "old") << "a name already present keeps its first record";
}

TEST_P(Archive, AnEntryPastTheFileEndIsNotRead) {
  Bytes bytes = Writer().Add("a", "0123456789").Add("b", "tail").Build();
  bytes.resize(bytes.size() - 6);  // "b" and the last two bytes of "a" are gone
  PutBytes("cut.afa", bytes);
  auto reader = NewReader();
  ASSERT_TRUE(reader->AddArchive("cut"));
  // The record for "b" is in the table, so the entry exists, but none of its data is in the file.
  EXPECT_TRUE(reader->Exists("b"));
  EXPECT_EQ(reader->ReadAll("b"), nullptr);
  // "a" is 10 bytes long but only 8 remain in the file. ReadAll returns null rather than a partial
  // buffer, while the bounded read below succeeds.
  EXPECT_EQ(reader->ReadAll("a"), nullptr);
  EXPECT_EQ(Take(reader->Read("a", 8)), "01234567") << "the part that is there can be read";
}

TEST_P(Archive, ReadersOnSeveralThreadsWhileAnotherArchiveIsAdded) {
  CAFAWriter first = Writer();
  CAFAWriter second = Writer();
  // Gives 200 entries per archive, named a0 to a199 and b0 to b199, with contents A0 to A199 and
  // B0 to B199, so every read can be checked.
  for (int i = 0; i < 200; ++i) {
    first.Add("a" + std::to_string(i), "A" + std::to_string(i));
    second.Add("b" + std::to_string(i), "B" + std::to_string(i));
  }
  Put("first.afa", first);
  Put("second.afa", second);
  auto reader = NewReader();
  ASSERT_TRUE(reader->AddArchive("first"));
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  // Four threads each read every "a" entry five times, while the main thread adds the second
  // archive. Lookups therefore run while the entry table grows.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 5; ++round)
        for (int i = 0; i < 200; ++i)
          if (Take(reader->ReadAll(("a" + std::to_string(i)).c_str())) != "A" + std::to_string(i))
            ++wrong;
    });
  }
  // Adds the second archive while the reader threads run; none of their reads may come back wrong.
  EXPECT_TRUE(reader->AddArchive("second"));
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0);
  // 200 names from each archive, all distinct, give 400 entries.
  EXPECT_EQ(reader->GetEntryCount(), 400);
}

// ---------------------------------------------------------------------------
// Damaged archives

struct SDamage {
  const char* label;
  Bytes bytes;
  const char* message;  // UTF-8, followed by 【bad.afa】
};

// Builds a valid two-entry archive of the given version and applies one mutation, so each case
// differs from a good file by a single change.
Bytes Damaged(int version, void (*damage)(Bytes&)) {
  CAFAWriter w(version);
  w.Add("keep", "kept").Add("other", "x");
  Bytes bytes = w.Build();
  damage(bytes);
  return bytes;
}

// Each case pairs damaged bytes with the one message AddArchive must print. The three messages are
// the version check, the header parse and the file-info parse, and which one a case expects shows
// the stage of reading that rejects it.
std::vector<SDamage> DamageCases() {
  const char* version = "AFAファイルのバージョン確認に失敗しました【bad.afa】";
  const char* header = "AFAファイルのヘッダ解析に失敗しました。【bad.afa】";
  const char* info = "AFAファイルのファイルインフォ解析に失敗しました。【bad.afa】";
  using afafactory::kV2HeaderSize;
  // Version 2 cases change the words at kV2HeaderSize + 4 and + 8, or one byte of the compressed
  // table. Version 3 cases change the information length at byte 4 or cut the file to 24 bytes.
  // The other cases are a truncated preamble, a version-2 file with the value 3 at byte 16, and
  // tables that claim more entries than they hold.
  return {
      {"shorter than the preamble", {'A', 'F', 'A', 'H', 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, version},
      {"version bytes 4", Damaged(2, [](Bytes& b) { PutU32(b, 8, 4); }), version},
      {"version 2 tag with version 3 behind it", Damaged(2, [](Bytes& b) { PutU32(b, 16, 3); }), version},
      {"v2 block shorter than its head", Damaged(2, [](Bytes& b) { PutU32(b, kV2HeaderSize + 4, 15); }), header},
      {"v2 packed table past the end", Damaged(2, [](Bytes& b) { PutU32(b, kV2HeaderSize + 4, 0x7FFFFFFF); }), header},
      {"v2 unpacked length below the stream's",
       Damaged(2, [](Bytes& b) { PutU32(b, kV2HeaderSize + 8, b[kV2HeaderSize + 8] - 1u); }), header},
      {"v2 broken zlib stream", Damaged(2, [](Bytes& b) { b[afafactory::kV2TableOffset + 4] ^= 0xFF; }), header},
      {"v2 table claims more entries", CAFAWriter(2).Add("keep", "kept").SetClaimedEntryCount(3).Build(), info},
      {"v2 huge entry count", CAFAWriter(2).Add("keep", "kept").SetClaimedEntryCount(0xFFFFFFFF).Build(), info},
      {"v3 information length 0", Damaged(3, [](Bytes& b) { PutU32(b, 4, 0); }), info},
      {"v3 negative information length", Damaged(3, [](Bytes& b) { PutU32(b, 4, 0x80000000); }), info},
      {"v3 information past the end", Damaged(3, [](Bytes& b) { PutU32(b, 4, uint32_t(b.size())); }), info},
      {"v3 cut inside the information", Damaged(3, [](Bytes& b) { b.resize(24); }), info},
      {"v3 table claims more entries", CAFAWriter(3).Add("keep", "kept").SetClaimedEntryCount(3).Build(), info},
      {"v3 huge entry count", CAFAWriter(3).Add("keep", "kept").SetClaimedEntryCount(0x7FFFFFFF).Build(), info},
  };
}

// A plain temporary game folder with no version parameter; each case chooses its version itself.
class DamagedArchive : public archivetest::CArchiveFolder {};

TEST_F(DamagedArchive, EachFailureIsReportedAndTheArchiveNotRecorded) {
  for (const SDamage& c : DamageCases()) {
    // Every case overwrites the same bad.afa, and a new reader per case keeps one failure from
    // affecting the next.
    PutBytes("bad.afa", c.bytes);
    auto reader = NewReader();
    // Captures debug output so that exactly one message line can be checked. The expected message
    // is converted from UTF-8 to Shift-JIS before it is compared.
    CDebugOutputCapture capture;
    EXPECT_FALSE(reader->AddArchive("bad")) << c.label;
    EXPECT_EQ(capture.Lines(), (FileNames{common::SJISFromUTF8Literal(c.message)})) << c.label;
    capture.Clear();
    // A failed path is not recorded, so a second AddArchive reads the file again and prints one
    // more line. A path that succeeded would instead be skipped.
    EXPECT_FALSE(reader->AddArchive("bad")) << c.label << ": a failed path is tried again";
    EXPECT_EQ(capture.Lines().size(), 1u) << c.label;
  }
}

// Tables that ask for far more than their entries can use fail without
// taking what they ask: a stream of under a megabyte that inflates to
// 256 MiB behind two entries, and (sparse) files whose packed table or
// information block claims gigabytes the file does hold.
TEST_F(DamagedArchive, TablesAreHeldToWhatTheirEntriesCanUse) {
  const char* header = "AFAファイルのヘッダ解析に失敗しました。【bad.afa】";
  const char* info = "AFAファイルのファイルインフォ解析に失敗しました。【bad.afa】";
  // 256 << 20 gives 268435456 bytes of padding.
  const uint64_t kBomb = uint64_t{256} << 20;
  // `write` puts the file on disk and reports whether that worked, so the large cases can write
  // their sparse files directly.
  struct SCase {
    const char* label;
    std::function<bool()> write;
    const char* message;
  } cases[] = {
      {"v2 table inflating to 256 MiB",
       [&] { return CAFAWriter(2).Add("keep", "kept").Add("other", "x").SetTablePadding(kBomb).WriteFile(HostPath("bad.afa")); },
       header},
      {"v3 table inflating to 256 MiB",
       [&] { return CAFAWriter(3).Add("keep", "kept").Add("other", "x").SetTablePadding(kBomb).WriteFile(HostPath("bad.afa")); },
       info},
      {"v2 packed table of 2 GB",
       [&] {
         // Sets the word at kV2HeaderSize + 4 of a small valid head to 2,000,000,000 and extends
         // the file sparsely to 2.1 GB. The claimed length is then present in the file.
         Bytes head = CAFAWriter(2).Add("keep", "kept").Build();
         PutU32(head, afafactory::kV2HeaderSize + 4, 2000000000u);
         return testsupport::WriteSparseFile(HostPath("bad.afa"), head, 2100000000ull);
       },
       header},
      {"v3 information block of 2 GB",
       [&] {
         Bytes head = CAFAWriter(3).Add("keep", "kept").Build();
         PutU32(head, 4, 2000000000u);
         return testsupport::WriteSparseFile(HostPath("bad.afa"), head, 2100000000ull);
       },
       info},
  };
  for (const SCase& c : cases) {
    ASSERT_TRUE(c.write()) << c.label;
    auto reader = NewReader();
    CDebugOutputCapture capture;
    // Measures peak memory growth from here on, so the reader must refuse the table before
    // allocating the size it claims.
    const testsupport::CPeakGrowth growth;
    EXPECT_FALSE(reader->AddArchive("bad")) << c.label;
    EXPECT_LT(growth.Bytes(), testsupport::kModestGrowthBytes) << c.label;
    EXPECT_EQ(capture.Lines(), (FileNames{common::SJISFromUTF8Literal(c.message)})) << c.label;
  }
  // Padding within what the entries can use is only an odd table.
  Put("odd.afa", CAFAWriter(2).Add("keep", "kept").SetTablePadding(100));
  EXPECT_TRUE(NewReader()->AddArchive("odd"));
}

// A table whose stream ends before the length it declares reads as one that
// ends in zero bytes: the archive opens with every entry the stream holds.
// Entries the count claims beyond them read as zeros (an empty name).
TEST_F(DamagedArchive, ATableWrittenShortOpens) {
  for (const int version : {2, 3}) {
    // The declared length exceeds the real stream by amounts from 1 byte to almost 2 GiB. Every
    // one of them must still open.
    for (const uint32_t surplus : {1u, 100u, 0x7FFF0000u}) {
      Put("short.afa", CAFAWriter(version).Add("keep", "kept").Add("other", "x").SetDeclaredSurplus(surplus));
      auto reader = NewReader();
      CDebugOutputCapture capture;
      EXPECT_TRUE(reader->AddArchive("short")) << version << " " << surplus;
      EXPECT_EQ(Listed(*reader.Get()), (FileNames{"keep", "other"})) << version << " " << surplus;
      EXPECT_EQ(Take(reader->ReadAll("other")), "x");
      // A short stream is not reported: no message line is printed.
      EXPECT_TRUE(capture.Lines().empty());
    }
  }
  // Claims two entries while the stream holds one. The 24 declared bytes past the stream read as
  // zeros, so the second claimed entry lists with an empty name.
  Put("claims.afa", CAFAWriter(2).Add("keep", "kept").SetClaimedEntryCount(2).SetDeclaredSurplus(24));
  auto reader = NewReader();
  EXPECT_TRUE(reader->AddArchive("claims"));
  EXPECT_EQ(Listed(*reader.Get()), (FileNames{"keep", ""}));
  EXPECT_EQ(Take(reader->ReadAll("keep")), "kept");
}

TEST_F(DamagedArchive, EntriesReadBeforeATableFailureStay) {
  PutBytes("bad.afa", CAFAWriter(2).Add("keep", "kept").SetClaimedEntryCount(2).Build());
  PutBytes("bad3.afa", CAFAWriter(3).Add("also", "kept3").SetClaimedEntryCount(2).Build());
  auto reader = NewReader();
  CDebugOutputCapture capture;
  // Both calls fail, yet the records read before each table failure stay in the reader and can be
  // read.
  EXPECT_FALSE(reader->AddArchive("bad"));
  EXPECT_FALSE(reader->AddArchive("bad3"));
  EXPECT_EQ(Listed(*reader.Get()), (FileNames{"keep", "also"}));
  EXPECT_EQ(Take(reader->ReadAll("keep")), "kept");
  EXPECT_EQ(Take(reader->ReadAll("also")), "kept3");
}

TEST_F(DamagedArchive, AMissingFileIsReportedByItsArchiveName) {
  auto reader = NewReader();
  CDebugOutputCapture capture;
  // The file is sought under the archive name with its extension changed to .afa, and the message
  // shows that name.
  EXPECT_FALSE(reader->AddArchive("sub\\nothing.dat"));
  EXPECT_EQ(capture.Lines(), (FileNames{SJIS("AFAファイルのオープンに失敗しました。【sub\\nothing.afa】")}));
  // A missing file adds no entries.
  EXPECT_EQ(reader->GetEntryCount(), 0);
}

// Offsets are data start + stored offset in 64 bits: nothing wraps round
// to the file's start, and data past 4 GiB is reachable.
TEST_F(DamagedArchive, EntryOffsetsDoNotWrapAt4GiB) {
  Bytes bytes = CAFAWriter(2).Add("first", "0123456789").Add("second", "abc").Build();
  PutU32(bytes, afafactory::kV2DataStartOffset, 0xFFFFFFFFu);  // "second" would wrap to offset 9
  PutBytes("wrap.afa", bytes);
  auto reader = NewReader();
  ASSERT_TRUE(reader->AddArchive("wrap"));
  // Data start 0xFFFFFFFF plus the offsets puts "first" at 4 GiB - 1 and "second" at 0x100000009,
  // both past the file's end, so both reads fail.
  EXPECT_EQ(reader->ReadAll("first"), nullptr);
  EXPECT_EQ(reader->ReadAll("second"), nullptr);
}

TEST_F(DamagedArchive, DataBeyond4GiBIsRead) {
  // "far" follows 32 bytes of "pad" at data start 4 GiB - 16, so it lies at
  // 4 GiB + 16 of a sparse file.
  Bytes bytes = CAFAWriter(2).Add("pad", std::string(32, 'p')).Add("far", "far").Build();
  // A data start of 0xFFFFFFF0 is 4 GiB - 16. "pad" then covers 4 GiB - 16 up to 4 GiB + 16, and
  // "far" starts at 0x100000010.
  PutU32(bytes, afafactory::kV2DataStartOffset, 0xFFFFFFF0u);
  // Removes the 35 data bytes (32 of "pad" and 3 of "far") so the file holds only the header and
  // the table before it is extended.
  bytes.resize(bytes.size() - 35);
  PutBytes("big.afa", bytes);
  const std::string host = HostPath("big.afa");
  const uint64_t farAt = 0x100000010ull;
  const int fd = ::open(host.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // Extends the file with a hole to just past "far". Where the file system cannot hold a file this
  // large, the test is skipped.
  if (::ftruncate(fd, static_cast<off_t>(farAt + 3)) != 0) {
    ::close(fd);
    GTEST_SKIP() << "no sparse files past 4 GiB here";
  }
  ASSERT_EQ(::pwrite(fd, "far", 3, static_cast<off_t>(farAt)), 3);
  ::close(fd);
  auto reader = NewReader();
  ASSERT_TRUE(reader->AddArchive("big"));
  EXPECT_EQ(Take(reader->ReadAll("far")), "far");
  // The range of "pad" lies in the hole, so it reads as zeros.
  EXPECT_EQ(Take(reader->ReadAll("pad")), std::string(32, '\0'));
}

}  // namespace
