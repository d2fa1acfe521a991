// The compiled EX format: scrambling, every record kind through the writer
// and the reader, and the reader's answers to damaged images.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/definefactory.h"
#include "exdata/definetree.h"
#include "exdata/exbinary.h"
#include "exdata/extfformat.h"
#include "tests/support/extfwriter.h"
#include "tests/support/largefiles.h"

namespace {

using extfwriter::Array;
using extfwriter::Branch;
using extfwriter::Bytes;
using extfwriter::Float;
using extfwriter::Int;
using extfwriter::Leaf;
using extfwriter::SColumn;
using extfwriter::SFile;
using extfwriter::SRecord;
using extfwriter::String;
using extfwriter::Table;
using extfwriter::Tree;

// set is made up front, so even a failed analysis leaves a set holding whatever was read before
// the failure.
struct SResult {
  bool ok = false;
  std::string log;
  std::unique_ptr<exfile::CDefineDataFactory> set = std::make_unique<exfile::CDefineDataFactory>();
};

// A fresh analyser and an empty set for each call; the analyser logs into result.log, and ok is
// exactly what Analyse returned.
SResult Analyse(const Bytes& bytes) {
  SResult result;
  exfile::CEXBinaryAnalyser analyser(&result.log);
  result.ok = analyser.Analyse(bytes.data(), bytes.size(), *result.set);
  return result;
}

// Every other field keeps the defaults of SFile, so a test can damage one header field at a time.
SFile FileOf(std::vector<SRecord> records) {
  SFile file;
  file.records = std::move(records);
  return file;
}

// The data failure line with no newline; RecordLine appends the failing record's name in brackets
// and a newline, the form logged when one record is refused.
const std::string& DataLine() { return SJIS("外部定義ファイル\nデータの読み込みに失敗しました。"); }
std::string RecordLine(const std::string& name) {
  return SJIS("外部定義ファイル\nデータの読み込みに失敗しました。【") + name + SJIS("】") + "\n";
}

// Scrambling must be a bijection on bytes, and DescrambleEXData must give what DescrambleByte
// gives for each byte.
TEST(EXTFScramble, TableCasesAndTheWriterUndoesTheReader) {
  // No bits and all bits set are unchanged by any rotation.
  EXPECT_EQ(exfile::extf::DescrambleByte(0x00), 0x00);
  EXPECT_EQ(exfile::extf::DescrambleByte(0xFF), 0xFF);
  EXPECT_EQ(exfile::extf::DescrambleByte(0x01), 0x02);  // one bit: rotated left by 1
  EXPECT_EQ(exfile::extf::DescrambleByte(0x03), 0xC0);  // two bits: rotated right by 2
  // Each of the 256 values must come back after ScrambleByte then DescrambleByte.
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(exfile::extf::DescrambleByte(exfile::extf::ScrambleByte(static_cast<uint8_t>(b))), b);
  // Descrambles in place, byte by byte: the two bytes turn into the same values as the single-byte
  // calls above.
  uint8_t bytes[] = {0x01, 0x03};
  exfile::DescrambleEXData(bytes, 2);
  EXPECT_EQ(bytes[0], 0x02);
  EXPECT_EQ(bytes[1], 0xC0);
}

// A sound file with each record kind must read with no log, and every value must come back through
// the set's accessors.
TEST(EXTFReader, ReadsEveryRecordKind) {
  // The third field marks a column with a default and the fourth a key column, as the HasDefault
  // and IsKey checks below confirm.
  SColumn id{exfile::kTypeInt, "id", 0, 1};
  SColumn label{exfile::kTypeString, SJIS("名前"), 1, 0};
  label.stringDefault = "none";
  SColumn weight{exfile::kTypeFloat, "w", 1, 0};
  weight.floatDefault = 0.5f;
  // An int, a float, a string under a Shift-JIS name, an array holding another array and a table,
  // a keyed table and a tree.
  const SFile file = FileOf({
      {"I", Int(-12)},
      {"F", Float(2.25f)},
      {SJIS("文字列"), String(SJIS("こんにちは"))},
      {"A", Array({Int(1), String("two"), Array({Float(3.0f)}), Table({{exfile::kTypeInt, "c"}}, {{Int(9)}})})},
      {"T", Table({id, label, weight}, {{Int(10), String("ten"), Float(1.0f)}, {Int(20), String("x"), Float(2.0f)}})},
      {"R", Tree(Branch({{"leaf", Leaf(Int(5))},
                         {"group", Branch({{"deep", Leaf(Array({String("d")}))}})},
                         {"both", [] {
                            // A leaf that also has a child: "both" holds a definition and a
                            // sub-node at the same time.
                            extfwriter::STreeNode node = Leaf(String("value"));
                            node.children.push_back({"child", Leaf(Int(1))});
                            return node;
                          }()}}))},
  });
  SResult r = Analyse(extfwriter::WriteFile(file));
  ASSERT_TRUE(r.ok) << r.log;
  // A sound image logs nothing at all.
  EXPECT_EQ(r.log, "");
  const exfile::CDefineDataFactory& set = *r.set;
  EXPECT_EQ(set.Size(), 6u);
  EXPECT_EQ(set.Find("I")->ReadInt(0), -12);
  EXPECT_EQ(set.Find("F")->ReadFloat(0), 2.25f);
  EXPECT_EQ(set.Find(SJIS("文字列"))->GetString(""), SJIS("こんにちは"));
  // Records read from a binary image carry no source line.
  EXPECT_EQ(set.Find("I")->GetLine(), exfile::kNoLine);

  exfile::CDefineDataArray* array = set.Find("A")->AsArray();
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->GetCount(), 4);
  EXPECT_EQ(array->GetInt(0, 0), 1);
  common::CStringWrapper text;
  array->GetString(&text, 1, "");
  EXPECT_EQ(text.str(), "two");
  ASSERT_NE(array->GetElement(2)->AsArray(), nullptr);
  EXPECT_EQ(array->GetElement(2)->AsArray()->GetFloat(0, 0), 3.0f);
  ASSERT_NE(array->GetElement(3)->AsTable(), nullptr);
  EXPECT_EQ(array->GetElement(3)->AsTable()->GetInt(0, 0, 0), 9);

  exfile::CDefineDataTable* table = set.Find("T")->AsTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetRowCount(), 2);
  EXPECT_EQ(table->GetColumnCount(), 3);
  // Looks the row up by the key column id: 20 is in row 1.
  EXPECT_EQ(table->FindRowByInt(20), 1);
  EXPECT_EQ(table->GetFloat(1, 2, 0), 2.0f);
  const exfile::CFormatData* column = table->Columns().At(1);
  EXPECT_TRUE(column->HasDefault());
  EXPECT_FALSE(column->IsKey());
  EXPECT_EQ(column->GetStringDefault(), "none");
  EXPECT_EQ(table->Columns().At(2)->GetFloatDefault(), 0.5f);
  EXPECT_TRUE(table->Columns().At(0)->IsKey());

  // Tree leaves are found by dotted paths starting at the record name.
  EXPECT_EQ(set.Find("R.leaf")->ReadInt(0), 5);
  EXPECT_EQ(set.FindNode("R")->GetName(), "R");
  // A branch without a leaf of its own has no definition.
  EXPECT_EQ(set.FindNode("R.group")->GetDefinition(), nullptr);
  ASSERT_NE(set.Find("R.group.deep"), nullptr);
  EXPECT_EQ(set.Find("R.group.deep")->GetName(), "deep");  // a definition takes its node's name
  EXPECT_EQ(set.Find("R.both")->GetString(""), "value");
  EXPECT_EQ(set.Find("R.both.child")->ReadInt(0), 1);
}

TEST(EXTFReader, CountsMeanEmptyListsAndEachGovernsOnlyItsOwnList) {
  // A table without rows still has both counts of its rows header, so an
  // element after it inside an array is read from the right place.
  SRecord nested{"Nest", Array({Table({{exfile::kTypeInt, "c"}}, {}), Int(77)})};
  // Neither columns nor rows; it must still read as a table with 0 columns.
  SRecord noColumns{"NoColumns", Table({}, {})};
  SRecord negative{"Neg", Array({})};
  // As a signed 32-bit count this is negative; the array still reads as an empty array, and
  // "After" must be read from the right offset behind it.
  negative.value.elementCount = 0x80000005u;  // top bit set: no elements
  SResult r = Analyse(extfwriter::WriteFile(FileOf({nested, noColumns, negative, {"After", Int(3)}})));
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(r.set->Find("Nest")->AsArray()->GetInt(1, 0), 77);
  EXPECT_EQ(r.set->Find("Nest")->AsArray()->GetElement(0)->AsTable()->GetRowCount(), 0);
  EXPECT_EQ(r.set->Find("NoColumns")->AsTable()->GetColumnCount(), 0);
  EXPECT_EQ(r.set->Find("Neg")->GetType(), exfile::kTypeArray);
  EXPECT_EQ(r.set->Find("Neg")->AsArray()->GetCount(), 0);
  EXPECT_EQ(r.set->Find("After")->ReadInt(0), 3);
}

// Each damaged image must fail; header damage logs the header line, data chunk damage the data
// line, and an empty image, a wrong version or magic, or packed bytes that do not inflate log
// nothing.
TEST(EXTFReader, HeaderAndDataChunkFailures) {
  const Bytes sound = extfwriter::WriteFile(FileOf({{"A", Int(1)}}));
  const std::string header = SJIS("外部定義ファイル\nヘッダの読み込みに失敗しました。") + "\n";
  const std::string data = DataLine() + "\n";
  // Copies the sound image and writes value little-endian at offset: patched(4, 0x1000) sets bytes
  // 4 to 7 to 00 10 00 00.
  auto patched = [&](size_t offset, uint32_t value) {
    Bytes bytes = sound;
    for (int i = 0; i < 4; ++i)
      bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
  };
  SFile version2 = FileOf({});
  version2.version = 2;
  SFile badMagic = FileOf({});
  badMagic.magic = "EXTX";
  struct SCase {
    const char* name;
    Bytes bytes;
    std::string log;
  } cases[] = {
      {"empty", {}, ""},
      {"seven bytes", Bytes(sound.begin(), sound.begin() + 7), header},
      {"header longer than the image", patched(4, 0x1000), header},
      {"version 2", extfwriter::WriteFile(version2), ""},
      {"magic", extfwriter::WriteFile(badMagic), ""},
      {"no data chunk", Bytes(sound.begin(), sound.begin() + 23), data},
      {"packed size past the end", patched(24, 0x100000), data},
      {"packed data does not inflate",
       [&] {
         // Two bytes inside the packed stream are inverted, so zlib fails and nothing is logged.
         Bytes bytes = sound;
         bytes[32] ^= 0xFF;
         bytes[33] ^= 0xFF;
         return bytes;
       }(),
       ""},
  };
  // Every case must fail and log exactly its own text.
  for (const SCase& c : cases) {
    SResult r = Analyse(c.bytes);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.log, c.log) << c.name;
  }
}

TEST(EXTFReader, TheUnpackedSizeMustBeReachableFromThePackedBytes) {
  SFile file = FileOf({{"A", Int(1)}});
  const Bytes sound = extfwriter::WriteFile(file);
  // The packed size sits little-endian in bytes 24 to 27; the top byte is widened to uint32_t
  // before the shift by 24 so it does not shift into the sign bit of an int.
  const uint32_t packed = sound[24] | sound[25] << 8 | sound[26] << 16 | uint32_t{sound[27]} << 24;

  // The reader's bound is 1032 bytes per packed byte plus 64: with 20 packed bytes, 20704 is
  // accepted and 20705 refused without a log.
  file.unpackedSize = packed * 1032u + 64;  // possible: the rest of the buffer stays zero
  EXPECT_TRUE(Analyse(extfwriter::WriteFile(file)).ok);
  file.unpackedSize = packed * 1032u + 65;  // more than zlib can make of the packed bytes
  SResult r = Analyse(extfwriter::WriteFile(file));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.log, "");
  // A size close to 4 GiB is refused too.
  file.unpackedSize = 0xFFFFFFF0u;
  EXPECT_FALSE(Analyse(extfwriter::WriteFile(file)).ok);
}

// The unpacked buffer takes memory only as the stream fills it: a record
// stream of a few megabytes that declares 200 MiB reads with the rest zero
// and costs what it holds; one that declares 2 GiB is refused before
// anything is made for it.
TEST(EXTFReader, UnpackedSizesCostOnlyWhatTheStreamHolds) {
  // 3 MiB of text, each byte between 1 and 255 so it holds no zero byte, made by a linear
  // congruential step; the top byte of the state is used because its low bits repeat with short
  // periods.
  std::string noise(3u << 20, '\0');
  uint32_t state = 1;
  for (char& c : noise) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(1 + (state >> 24) % 255);
  }
  SFile file = FileOf({{"A", String(noise)}});
  // 200 << 20 is 200 MiB; 0x7FFFFFFF, just under 2 GiB, goes in the second image.
  file.unpackedSize = 200u << 20;
  const Bytes declares200 = extfwriter::WriteFile(file);
  file.unpackedSize = 0x7FFFFFFFu;
  const Bytes declares2G = extfwriter::WriteFile(file);
  {
    // Each measurement has its own CPeakGrowth; this one ends with its block, before the 2 GiB
    // image is read.
    const testsupport::CPeakGrowth growth;
    SResult r = Analyse(declares200);
    EXPECT_TRUE(r.ok) << r.log;
    EXPECT_LT(growth.Bytes(), testsupport::kModestGrowthBytes);
  }
  const testsupport::CPeakGrowth growth;
  SResult r = Analyse(declares2G);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.log, "");
  EXPECT_LT(growth.Bytes(), testsupport::kModestGrowthBytes);
}

// Failures inside the record stream: each case fixes whether reading succeeds and the exact log.
TEST(EXTFReader, RecordFailures) {
  const std::string data = DataLine() + "\n";
  // The third field is the record size written in the record's header.
  SRecord sizeZero{"Z", Int(1), 0};
  SRecord sizeOne{"Z", Int(1), 1};  // the size is only checked, never used to skip
  // A size larger than the data that follows logs the data line.
  SRecord sizeTooLarge{"Z", Int(1), 0x10000};
  SRecord unknownType{"U", Int(1)};
  // 9 is no known value type, so the record is refused and named in the log.
  unknownType.value.type = 9;
  SColumn key{exfile::kTypeInt, "k", 0, 1};
  SColumn value{exfile::kTypeInt, "v"};
  SRecord twoKeys{"K", Table({key, value}, {{Int(1), Int(0)}})};
  // A second column marked as key is refused.
  twoKeys.value.columns[1].key = 1;
  // Both columns are named "v".
  SRecord columnNames{"C", Table({value, value}, {{Int(1), Int(2)}})};
  SRecord duplicateKeys{"D", Table({key, value}, {{Int(5), Int(1)}, {Int(5), Int(2)}})};
  // A column of kind 7 marked as having a default is refused.
  SRecord floatDefault{"FD", Table({{7, "odd", 1}, value}, {{Int(1), Int(2)}})};
  SRecord badNode{"N", Tree(Branch({{"bad", Leaf(Int(1))}}))};
  // The node's own definition gets type 8; the log names the node first and then the record it
  // sits in.
  badNode.value.root.children[0].node.definition[0].type = 8;
  SFile countTooLarge = FileOf({{"A", Int(1)}});
  // The header promises two records but the stream holds one, so the reader runs off the data.
  countTooLarge.recordCount = 2;

  // A duplicate key is expected to log this line twice, and then the record line for "D".
  const std::string duplicateKeyLine = SJIS("　  -1行目: テーブルのキー値が重複しています【値：5】") + "\n";
  struct SCase {
    const char* name;
    SFile file;
    bool ok;
    std::string log;
  } cases[] = {
      {"size 0", FileOf({sizeZero}), false, ""},
      {"size 1", FileOf({sizeOne}), true, ""},
      {"size past the data", FileOf({sizeTooLarge}), false, data},
      {"same name twice", FileOf({{"A", Int(1)}, {"A", Int(2)}}), false, SJIS("定義名が重複しています") + "\n"},
      // A dotted name is looked up as the path a reader would ask for.
      {"a dotted name a tree answers", FileOf({{"T", Tree(Branch({{"x", Leaf(Int(1))}}))}, {"T.x", Int(2)}}), false,
       SJIS("定義名が重複しています") + "\n"},
      {"a dotted name nothing answers", FileOf({{"T", Tree(Branch({{"x", Leaf(Int(1))}}))}, {"T.y", Int(2)}}), true,
       ""},
      {"a quoted name is the plain one", FileOf({{"Q", Int(1)}, {"\"Q\"", Int(2)}}), false,
       SJIS("定義名が重複しています") + "\n"},
      {"unknown type", FileOf({unknownType}), false, RecordLine("U")},
      {"two key columns", FileOf({twoKeys}), false, RecordLine("K")},
      {"repeated column name", FileOf({columnNames}), false, RecordLine("C")},
      {"default of a column of kind 7", FileOf({floatDefault}), false, RecordLine("FD")},
      {"duplicate keys", FileOf({duplicateKeys}), false, duplicateKeyLine + duplicateKeyLine + RecordLine("D")},
      {"bad tree node", FileOf({badNode}), false, RecordLine("bad") + RecordLine("N")},
      {"more records than written", countTooLarge, false, data},
  };
  // Every case is written by the writer, so only the field each case changes is damaged.
  for (const SCase& c : cases) {
    SResult r = Analyse(extfwriter::WriteFile(c.file));
    EXPECT_EQ(r.ok, c.ok) << c.name;
    EXPECT_EQ(r.log, c.log) << c.name;
  }
}

// Type 0 makes "B" fail, yet "A", read before it, stays in the set.
TEST(EXTFReader, DefinitionsReadBeforeAFailureStay) {
  SRecord bad{"B", Int(1)};
  bad.value.type = 0;
  SResult r = Analyse(extfwriter::WriteFile(FileOf({{"A", Int(1)}, bad})));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.set->Find("A"), nullptr);
}

// Rows without cells take no bytes: a table of them reads with that many
// empty rows, up to a bound on such rows for the whole image.
TEST(EXTFReader, RowsWithoutCellsTakeNoBytes) {
  SRecord rows{"R", Table({{exfile::kTypeInt, "c"}}, {})};
  // Three rows with no cells in them: the table reads with 3 empty rows and takes no bytes for
  // them.
  rows.value.rowCount = 3;
  rows.value.cellsPerRow = 0;
  SRecord more = rows;
  more.name = "S";
  more.value.rowCount = 100000;
  SResult r = Analyse(extfwriter::WriteFile(FileOf({rows, more})));
  ASSERT_TRUE(r.ok) << r.log;
  ASSERT_NE(r.set->Find("R"), nullptr);
  EXPECT_EQ(r.set->Find("R")->GetTableObject()->RowCount(), 3u);
  EXPECT_EQ(r.set->Find("S")->GetTableObject()->RowCount(), 100000u);

  // Together with the 3 rows of R this goes past the bound for the whole image, so S is refused
  // and named.
  more.value.rowCount = exfile::CEXBinaryAnalyser::kMaxRowsWithoutCells;
  r = Analyse(extfwriter::WriteFile(FileOf({rows, more})));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.log, RecordLine("S"));
}

// Each count of 0x7FFFFFFF must be refused with the record line instead of being allocated.
TEST(EXTFReader, DamagedCountsAreRefusedBeforeTheyMakeAnything) {
  // Rows without cells beyond what one image may make.
  SRecord rows{"R", Table({{exfile::kTypeInt, "c"}}, {})};
  rows.value.rowCount = 0x7FFFFFFF;
  rows.value.cellsPerRow = 0;
  // One real row, but a cell count per row far beyond the data.
  SRecord cells{"R", Table({{exfile::kTypeInt, "c"}}, {{Int(1)}})};
  cells.value.cellsPerRow = 0x7FFFFFFF;
  SRecord elements{"E", Array({Int(1)})};
  elements.value.elementCount = 0x7FFFFFFF;
  SRecord children{"T", Tree(Branch({{"a", Leaf(Int(1))}}))};
  // A tree root that claims far more children than are written.
  children.value.root.childCount = 0x7FFFFFFF;
  for (const SRecord& record : {rows, cells, elements, children}) {
    SResult r = Analyse(extfwriter::WriteFile(FileOf({record})));
    EXPECT_FALSE(r.ok) << record.name;
    EXPECT_EQ(r.log, RecordLine(record.name)) << record.name;
  }
}

TEST(EXTFReader, NestingIsBoundedInDepth) {
  auto nestedArrays = [](int depth) {
    extfwriter::SValue value = Int(1);
    for (int i = 0; i < depth; ++i)
      value = Array({value});
    return value;
  };
  auto nestedNodes = [](int depth) {
    extfwriter::STreeNode node = Leaf(Int(1));
    for (int i = 0; i < depth; ++i)
      node = Branch({{"n", node}});
    return Tree(node);
  };
  // Arrays nested exactly to the limit and trees one level under it read; one level past it fails,
  // and for arrays the record is named.
  const int limit = exfile::CEXBinaryAnalyser::kMaxNestingDepth;
  EXPECT_TRUE(Analyse(extfwriter::WriteFile(FileOf({{"A", nestedArrays(limit)}}))).ok);
  EXPECT_TRUE(Analyse(extfwriter::WriteFile(FileOf({{"T", nestedNodes(limit - 1)}}))).ok);
  SResult arrays = Analyse(extfwriter::WriteFile(FileOf({{"A", nestedArrays(limit + 1)}})));
  EXPECT_FALSE(arrays.ok);
  EXPECT_EQ(arrays.log, RecordLine("A"));
  EXPECT_FALSE(Analyse(extfwriter::WriteFile(FileOf({{"T", nestedNodes(limit + 1)}}))).ok);
  // Far beyond the limit: refused, not a stack overflow.  (Written by hand:
  // the writer's own model would nest as deeply.)
  fileimage::CFileImageMaker body;
  // Each level is an element count of 1, the array type and a zero; the final 0 leaves the
  // innermost array without elements.
  const int levels = 100000;
  for (int i = 0; i < levels; ++i) {
    body.WriteInt32(1);  // one element
    body.WriteInt32(exfile::kTypeArray);
    body.WriteInt32(0);
  }
  body.WriteInt32(0);
  fileimage::CFileImageMaker stream;
  stream.WriteInt32(exfile::kTypeArray);
  // The record size is the body plus 5 bytes, for the int32 and the one-character name written in
  // front of it.
  stream.WriteInt32(static_cast<int32_t>(5 + body.GetSize()));
  stream.WriteInt32(1);
  stream.WriteString("A");
  stream.WriteBytes(body.GetData(), static_cast<int>(body.GetSize()));
  // The raw stream is wrapped with a header built from a one-record file, so only the nesting
  // itself can fail.
  SResult deep = Analyse(extfwriter::WrapRecordStream(stream.GetBytes(), FileOf({{"A", Int(0)}})));
  EXPECT_FALSE(deep.ok);
  EXPECT_EQ(deep.log, RecordLine("A"));
}

// With no records, the result rests on the compressed data alone: a sound stream reads, a broken
// trailer fails.
TEST(EXTFReader, EmptyRecordListsInflateOrFailByTheirDataAlone) {
  SFile none = FileOf({});
  SResult r = Analyse(extfwriter::WriteFile(none));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.set->Size(), 0u);
  // A negative record count reads as no records.
  none.recordCount = -3;
  EXPECT_TRUE(Analyse(extfwriter::WriteFile(none)).ok);
  // An empty record stream, so the trailer is the only thing to break.
  Bytes broken = extfwriter::WrapRecordStream({}, none);
  broken.back() ^= 0x5A;  // the zlib trailer no longer checks
  EXPECT_FALSE(Analyse(broken).ok);
}

}  // namespace
