// Saving and loading a program state of 10^5 values: group saves through the
// save folder, resume states through the memory store and the save folder.
// The reference in the same run is the container alone: the same body packed
// and written, then read and unpacked, so the ratio shows what building and
// parsing the body costs on top of compression and the disk.
#include <benchmark/benchmark.h>

#include <string>

#include "base/file.h"
#include "base/globals/globals.h"
#include "tests/support/fakevmhost.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/program/ainfile.h"
#include "vm/save/globalloader.h"
#include "vm/save/memorystream.h"
#include "vm/save/resumestate.h"
#include "vm/save/savefileaccess.h"

namespace {

// Only these three counts size the arrays the constructor fills; their sum is the 100,000 values,
// half of them ints.
constexpr int32_t kInts = 50000;
constexpr int32_t kFloats = 25000;
constexpr int32_t kStrings = 25000;  // 10^5 values in all

// Shared by every benchmark in the file. `store` is built from `access`, so `access` must stay
// declared above it, because members are initialised in declaration order.
struct SState {
  fakevmhost::CFakeVMHost host;
  common::CInterfacePtr<qeb43vm::CJaffaVM> vm;
  qeb43vm::CSaveFileAccess access;
  qeb43vm::CResumeStore store{access};
  std::string oldFolder;

  // Builds a machine whose program declares one group, "Game", holding three global arrays, then
  // points the save folder at the host's game folder and fills the arrays.
  SState() {
    std::string error;
    vm = fakevmhost::MakeMachine(host,
                                 "group Game\n"
                                 "global array<int> ints group Game\n"
                                 "global array<float> floats group Game\n"
                                 "global array<string> texts group Game\n"
                                 "func Helper int\n  arg int x\n  Push 1\n  Return\nend\n"
                                 "func Main void\nDone:\n  Jump Done\nend\nmain Main\n",
                                 error);
    std::string folder;
    filesystem::FromNativePath(host.GameFolder().string(), folder);
    // The save folder is a process-wide global; the old value is kept so the destructor can put it
    // back.
    oldFolder = globals::SaveFolder();
    globals::SaveFolder() = folder + "\\";
    qeb43vm::CPageTable& pages = vm->Pages();
    // The result stays -1 when `GetPageSlot` fails. `slot(0)`, `slot(1)` and `slot(2)` are taken
    // as ints, floats and texts, following their order in the program text.
    const auto slot = [&](int32_t i) {
      int32_t v = -1;
      pages.GetPageSlot(pages.GetGlobalPageNumber(), i, v);
      return v;
    };
    qeb43vm::CArrayPage* ints = pages.GetArrayPage(slot(0));
    ints->Alloc(kInts);
    for (int32_t i = 0; i < kInts; ++i)
      ints->ElementWords(i)[0] = i * 7919;
    qeb43vm::CArrayPage* floats = pages.GetArrayPage(slot(1));
    floats->Alloc(kFloats);
    // Element 10 holds 2.5.
    for (int32_t i = 0; i < kFloats; ++i)
      floats->SetFloat(i, float(i) * 0.25f);
    qeb43vm::CArrayPage* texts = pages.GetArrayPage(slot(2));
    texts->Alloc(kStrings);
    for (int32_t i = 0; i < kStrings; ++i)
      texts->SetString(i, ("text number " + std::to_string(i)).c_str());
  }
  ~SState() { globals::SaveFolder() = oldFolder; }

  // Each resume benchmark makes this once, outside its timed loop, and passes it unchanged to
  // every `Save`.
  qeb43vm::SResumeSnapshot Snapshot() {
    qeb43vm::SResumeSnapshot s;
    s.codeOffset = int32_t(vm->Image().FindFunction("Helper")->codeOffset) + 2;
    s.localStack = {vm->Pages().GetGlobalPageNumber()};
    s.frameStack = {4};
    return s;
  }
};

// Whichever benchmark calls this first pays for building the machine and filling the values,
// before its timed loop starts.
SState& State() {
  static SState* state = new SState;  // lives for the run
  return *state;
}

// Returns 0 when the body cannot be read, and the byte counter of the caller then reports zero.
int64_t BodySize(const std::string& file) {
  memory::CMemoryStream body;
  return State().access.ReadBody(file, body) ? int64_t(body.Size()) : 0;
}

void BM_GroupSave(benchmark::State& st) {
  SState& s = State();
  qeb43vm::CGlobalLoader loader(s.access, s.vm->Image(), s.vm->Pages());
  int32_t count = 0;
  for (auto _ : st)
    benchmark::DoNotOptimize(loader.SaveGroup("Game", "key", "bench.asd", count));
  // For example, 100 iterations of a 2,000,000-byte body report 200,000,000 bytes.
  st.SetBytesProcessed(st.iterations() * BodySize("bench.asd"));
}
BENCHMARK(BM_GroupSave)->Unit(benchmark::kMillisecond);

void BM_GroupLoad(benchmark::State& st) {
  SState& s = State();
  qeb43vm::CGlobalLoader loader(s.access, s.vm->Image(), s.vm->Pages());
  int32_t count = 0;
  // One save before the loop makes sure the file exists, so that every timed iteration loads the
  // same body.
  loader.SaveGroup("Game", "key", "bench.asd", count);
  for (auto _ : st)
    benchmark::DoNotOptimize(loader.LoadGroup("Game", "key", "bench.asd", count));
  st.SetBytesProcessed(st.iterations() * BodySize("bench.asd"));
}
BENCHMARK(BM_GroupLoad)->Unit(benchmark::kMillisecond);

// Reference: the group save's body packed and written, read and unpacked.
void BM_ContainerOnly(benchmark::State& st) {
  SState& s = State();
  qeb43vm::CGlobalLoader loader(s.access, s.vm->Image(), s.vm->Pages());
  int32_t count = 0;
  // The body is taken once from a real group save. The loop then only writes and reads it, so the
  // gap to the group benchmarks is the cost of building and parsing.
  loader.SaveGroup("Game", "key", "bench.asd", count);
  memory::CMemoryStream body;
  s.access.ReadBody("bench.asd", body);
  for (auto _ : st) {
    s.access.WriteBody("ref.asd", body.Data(), int32_t(body.Size()));
    // A new stream on each iteration, so each read starts empty.
    memory::CMemoryStream read;
    benchmark::DoNotOptimize(s.access.ReadBody("ref.asd", read));
  }
  st.SetBytesProcessed(st.iterations() * int64_t(body.Size()));
}
BENCHMARK(BM_ContainerOnly)->Unit(benchmark::kMillisecond);

void BM_ResumeMemorySaveLoad(benchmark::State& st) {
  SState& s = State();
  const qeb43vm::SResumeSnapshot snapshot = s.Snapshot();
  int64_t bytes = 0;
  for (auto _ : st) {
    qeb43vm::CResumeState resume;
    qeb43vm::SResumeSnapshot loaded;
    // Both the save and the load go through the memory store under a "<memory>" name. Each
    // iteration writes and reads the body once, hence the factor of 2 below.
    resume.Save("<memory>bench", snapshot, s.vm->Image(), s.vm->Pages(), "key", s.store);
    benchmark::DoNotOptimize(resume.Load("<memory>bench", loaded, s.vm->Image(), s.vm->Pages(), "key", s.store));
  }
  memory::CMemoryStream body;
  // If the file cannot be read back, `bytes` stays 0.
  if (s.store.ReadFile("<memory>bench", body, true))
    bytes = int64_t(body.Size());
  st.SetBytesProcessed(st.iterations() * bytes * 2);
}
BENCHMARK(BM_ResumeMemorySaveLoad)->Unit(benchmark::kMillisecond);

void BM_ResumeDiskSaveLoad(benchmark::State& st) {
  SState& s = State();
  const qeb43vm::SResumeSnapshot snapshot = s.Snapshot();
  for (auto _ : st) {
    qeb43vm::CResumeState resume;
    qeb43vm::SResumeSnapshot loaded;
    // The same round trip as the memory variant, but the plain name goes to the save folder, where
    // `BodySize` reads it afterwards.
    resume.Save("resume.asd", snapshot, s.vm->Image(), s.vm->Pages(), "key", s.store);
    benchmark::DoNotOptimize(resume.Load("resume.asd", loaded, s.vm->Image(), s.vm->Pages(), "key", s.store));
  }
  st.SetBytesProcessed(st.iterations() * BodySize("resume.asd") * 2);
}
BENCHMARK(BM_ResumeDiskSaveLoad)->Unit(benchmark::kMillisecond);

}  // namespace
