// Loading a compiled EX file of about 10 MB (value records, arrays, keyed
// tables and trees, as game data holds them).  The reference in the same
// run is the file read and its data chunk unscrambled and inflated alone,
// so the ratio shows what reading the records into the data model costs on
// top of the disk and zlib.
//
// Analysing an EX text of about 5 MB of the same kinds of definitions (with
// constants and comments), in bytes per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/nutria.h"
#include "exdata/definefactory.h"
#include "exdata/exbinary.h"
#include "exdata/exfile.h"
#include "exdata/text/textanalyser.h"
#include "tests/support/extfwriter.h"

namespace {

using namespace extfwriter;

// A small deterministic generator, so the data compresses like real data
// rather than like a repeated pattern.
struct SRandom {
  uint32_t state = 12345;
  // A linear congruential step modulo 2^32 through unsigned wraparound. Next returns the top 24
  // bits, so values stay below 2^24 and cast to non-negative int32_t; from the seed 12345 the
  // first call returns 342300.
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

// Each group adds five records named Group<n>Value, Text, List, Table and Tree, and adds 4576 to
// the size estimate. The loop stops once the estimate reaches the target, so 14 << 20 = 14,680,064
// gives 3209 groups.
std::vector<SRecord> MakeRecords(size_t targetFileSize) {
  std::vector<SRecord> records;
  SRandom random;
  size_t estimate = 0;
  for (int group = 0; estimate < targetFileSize; ++group) {
    const std::string prefix = "Group" + std::to_string(group);
    records.emplace_back(prefix + "Value", Int(static_cast<int32_t>(random.Next())));
    records.emplace_back(prefix + "Text", String("text " + std::to_string(random.Next())));
    std::vector<SValue> elements;
    // The list alternates floats at even positions and ints at odd ones, 64 in all.
    for (int i = 0; i < 64; ++i)
      elements.push_back(i % 2 ? Int(static_cast<int32_t>(random.Next())) : Float(float(random.Next()) * 0.5f));
    records.emplace_back(prefix + "List", Array(std::move(elements)));
    std::vector<std::vector<SValue>> rows;
    // 200 rows of four values each, one value per column declared below and in the same order.
    for (int r = 0; r < 200; ++r)
      rows.push_back({Int(r), String("row" + std::to_string(random.Next() % 100000)),
                      Float(float(random.Next() % 1000) / 8.0f), Int(static_cast<int32_t>(random.Next()))});
    records.emplace_back(
        prefix + "Table",
        Table({SColumn(1, "id", 0, 1), SColumn(3, "name"), SColumn(2, "w"), SColumn(1, "v")}, std::move(rows)));
    // The tree is one branch of 16 leaves named node0 to node15.
    std::vector<STreeChild> children;
    for (int i = 0; i < 16; ++i)
      children.push_back({"node" + std::to_string(i), Leaf(Int(static_cast<int32_t>(random.Next())))});
    records.emplace_back(prefix + "Tree", Tree(Branch(std::move(children))));
    estimate += 64 * 5 + 200 * 20 + 16 * 12 + 64;  // about what one group adds to the file
  }
  return records;
}

struct SFixture {
  std::string hostPath;
  std::string enginePath;
  Bytes bytes;
  Bytes packed;  // the data chunk, as stored
  uint32_t unpackedSize = 0;

  SFixture() {
    SFile file;
    file.records = MakeRecords(14u << 20);  // the estimate runs high: about 10 MB of file
    bytes = WriteFile(file);
    // The written file starts with a 32-byte header whose last four bytes hold the unpacked size,
    // little-endian; the data chunk is everything after it.
    const size_t packedStart = 32;
    // The top byte is widened to uint32_t first, so the shift by 24 is done unsigned; the other
    // bytes, promoted to int, stay below 2^24 after shifting.
    unpackedSize = bytes[28] | bytes[29] << 8 | bytes[30] << 16 | uint32_t{bytes[31]} << 24;
    packed.assign(bytes.begin() + packedStart, bytes.end());
    // The file goes to the system temp folder under a fixed name and is removed in the destructor;
    // the loader is given the engine form of the path that FromNativePath produces.
    hostPath = (std::filesystem::temp_directory_path() / "tazre-bench-ex.ex").string();
    std::FILE* out = std::fopen(hostPath.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    filesystem::FromNativePath(hostPath, enginePath);
  }
  ~SFixture() { std::remove(hostPath.c_str()); }
};

// Built on first use and shared by both binary benchmarks, so the file is generated and written
// once per process.
SFixture& Fixture() {
  static SFixture fixture;
  return fixture;
}

void BM_EXTFLoadFile(benchmark::State& state) {
  SFixture& f = Fixture();
  for (auto _ : state) {
    // Each iteration loads from disk anew, and a null reader marks the benchmark as failed.
    common::CInterfacePtr<IEXReader> reader = exfile::LoadBinaryEXReader(f.enginePath);
    benchmark::DoNotOptimize(reader.Get());
    if (reader.IsNull())
      state.SkipWithError("the file did not load");
  }
  // Throughput is counted in bytes of the file on disk, the same measure the reference uses, so
  // the two rates compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
  state.counters["file_MB"] = double(f.bytes.size()) / (1 << 20);
  state.counters["unpacked_MB"] = double(f.unpackedSize) / (1 << 20);
}
BENCHMARK(BM_EXTFLoadFile)->Unit(benchmark::kMillisecond);

void BM_EXTFReference_ReadAndInflateOnly(benchmark::State& state) {
  SFixture& f = Fixture();
  const common::CInterfacePtr<IDecompressor> inflater = nutria::CreateZlibDecompressor();
  for (auto _ : state) {
    std::vector<uint8_t> file;
    // Does by hand only the steps the reference stands for: read the whole file, copy the bytes
    // after the 32-byte header, descramble them in place, then inflate into a buffer of exactly
    // the size the header gives.
    filesystem::ReadFileToVector(f.enginePath, file, exfile::CEXBinaryAnalyser::kMaxImageBytes);
    std::vector<uint8_t> packed(file.begin() + 32, file.end());
    exfile::DescrambleEXData(packed.data(), packed.size());
    std::vector<uint8_t> unpacked(f.unpackedSize);
    const bool ok =
        inflater->Decompress(unpacked.data(), int32_t(unpacked.size()), packed.data(), int32_t(packed.size()));
    benchmark::DoNotOptimize(unpacked.data());
    if (!ok)
      state.SkipWithError("the data did not inflate");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}
BENCHMARK(BM_EXTFReference_ReadAndInflateOnly)->Unit(benchmark::kMillisecond);

// ---- EX text ------------------------------------------------------------------------------

std::string MakeText(size_t targetSize) {
  SRandom random;
  // The text opens with a constant list and a define that the Rate lines and the table's default v
  // = NEXT refer to.
  std::string text = "// generated definitions\nconst int BASE = 100, NEXT, LAST\n#define SCALE = 2.5\n";
  // Groups are appended until the text reaches 5 << 20 = 5,242,880 bytes, so it ends past that at
  // the end of a whole group.
  for (int group = 0; text.size() < targetSize; ++group) {
    const std::string prefix = "Group" + std::to_string(group);
    text += prefix + "Value = " + std::to_string(random.Next() % 100000) + "\n";
    text += prefix + "Rate = (BASE * SCALE + " + std::to_string(random.Next() % 100) + ".5)  /* mixed */\n";
    text += prefix + "Text = \"text " + std::to_string(random.Next()) + "\"\n";
    text += prefix + "List = [";
    // The 32 list entries alternate whole numbers and numbers ending in .25; every entry, the last
    // one too, is followed by a comma.
    for (int i = 0; i < 32; ++i)
      text += std::to_string(random.Next() % 1000) + (i % 2 ? ".25, " : ", ");
    // The table header declares a key column and defaults for w and v; each of the 100 rows then
    // gives all four values.
    text += "]\n" + prefix + "Table(key int id, string name, float w = 1.0, int v = NEXT)\n{\n";
    for (int r = 0; r < 100; ++r)
      text += "  " + std::to_string(r) + ", \"row" + std::to_string(random.Next() % 100000) + "\", " +
              std::to_string(random.Next() % 1000) + ".5, " + std::to_string(random.Next() % 100000) + "\n";
    text += "}\n" + prefix + "Tree\n";
    // Eight nodes, each a * line followed by a ** line holding its value.
    for (int i = 0; i < 8; ++i)
      text += "* node" + std::to_string(i) + "\n** value = " + std::to_string(random.Next() % 1000) + "\n";
  }
  return text;
}

const std::string& Text() {
  // Generated once on first use; the timing loop only analyses it.
  static const std::string text = MakeText(5u << 20);
  return text;
}

void BM_EXTextAnalyse(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    // A fresh factory and log are made each iteration, so no definitions carry over between
    // analyses.
    exfile::CDefineDataFactory set;
    std::string log;
    exfile::CEXTextAnalyser analyser(&log);
    const bool ok = analyser.AnalyseImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), set, nullptr);
    benchmark::DoNotOptimize(set.Size());
    // On failure, the first 200 characters of the analyser's log become the error message.
    if (!ok)
      state.SkipWithError(log.substr(0, 200).c_str());
  }
  // Bytes per second of source text, the measure the header names.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["text_MB"] = double(text.size()) / (1 << 20);
}
BENCHMARK(BM_EXTextAnalyse)->Unit(benchmark::kMillisecond);

}  // namespace
