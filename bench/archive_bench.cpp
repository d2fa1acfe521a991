// Reading every entry of a 10,000-entry archive by name, against the same
// bytes read from one plain file in the same run: the plain reads take a
// fresh buffer and one positioned read per entry from an open file, so the
// ratio shows what the lookup, the key form and the archive's buffers cost.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/globals/globals.h"
#include "base/interfaceptr.h"
#include "media/archive/afafile.h"
#include "platform/files.h"
#include "tests/support/afawriter.h"
#include "tests/support/gamefolder.h"

namespace {

constexpr int kEntries = 10000;

struct SEntry {
  std::string name;
  uint64_t offset = 0;
  size_t size = 0;
};

struct SState {
  testsupport::CGameFolder folder;
  std::vector<SEntry> entries;
  common::CInterfacePtr<afafactory::CAFAFile> readers[2];  // versions 2 and 3
  platform::CReadFile plain;
  int64_t totalBytes = 0;

  SState() {
    globals::GameFolder() = folder.EnginePath();
    afawriter::CAFAWriter v2(2);
    afawriter::CAFAWriter v3(3);
    std::string data;
    uint32_t seed = 12345;
    for (int i = 0; i < kEntries; ++i) {
      seed = seed * 1103515245u + 12345u;
      const size_t size = 256 + (seed >> 8) % 3841;  // 256 to 4096 bytes
      char name[32];
      std::snprintf(name, sizeof name, "cg\\ev%05d.qnt", i);
      const std::string bytes(size, static_cast<char>('a' + i % 26));
      entries.push_back({name, data.size(), size});
      data += bytes;
      v2.Add(name, bytes);
      v3.Add(name, bytes);
      totalBytes += static_cast<int64_t>(size);
    }
    v2.WriteFile(folder.HostPath() + "/bench2.afa");
    v3.WriteFile(folder.HostPath() + "/bench3.afa");
    folder.WriteFile("plain.bin", data);
    for (int v = 0; v < 2; ++v) {
      readers[v] = common::AdoptInterface(new afafactory::CAFAFile);
      if (!readers[v]->AddArchive(v == 0 ? "bench2" : "bench3"))
        std::abort();
    }
    if (!plain.Open(folder.HostPath() + "/plain.bin"))
      std::abort();
  }
};

SState& State() {
  static SState* state = new SState;  // lives for the run
  return *state;
}

void BM_ArchiveReadEveryEntry(benchmark::State& st) {
  SState& s = State();
  afafactory::CAFAFile& reader = *s.readers[st.range(0) == 3 ? 1 : 0].Get();
  for (auto _ : st) {
    for (const SEntry& entry : s.entries) {
      IMemory* memory = reader.ReadAll(entry.name.c_str());
      benchmark::DoNotOptimize(memory->GetData());
      memory->Release();
    }
  }
  st.SetBytesProcessed(st.iterations() * s.totalBytes);
  st.SetItemsProcessed(st.iterations() * kEntries);
}
BENCHMARK(BM_ArchiveReadEveryEntry)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Reference: the same bytes from one open plain file.
void BM_PlainFileReadSameBytes(benchmark::State& st) {
  SState& s = State();
  for (auto _ : st) {
    for (const SEntry& entry : s.entries) {
      std::vector<uint8_t> buffer(entry.size);
      benchmark::DoNotOptimize(s.plain.ReadAt(entry.offset, buffer.data(), buffer.size()));
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  st.SetBytesProcessed(st.iterations() * s.totalBytes);
  st.SetItemsProcessed(st.iterations() * kEntries);
}
BENCHMARK(BM_PlainFileReadSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
