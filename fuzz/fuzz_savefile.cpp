// Fuzzes the readers of save files: the container, group saves, resume
// states and their comments, loading into a machine with a small program.
// Input: one mode byte, then a body (or, for mode 3, a whole container).
//   0 group load   1 resume load   2 comments read and rewrite
//   3 container, then group load
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/globals/globals.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/savewriter.h"
#include "vm/pages/pagetable.h"
#include "vm/save/globalloader.h"
#include "vm/save/memorystream.h"
#include "vm/save/resumestate.h"
#include "vm/save/savefileaccess.h"

namespace {

struct SFixture {
  fakevmhost::CFakeVMHost host;
  common::CInterfacePtr<qeb43vm::CJaffaVM> vm;
  qeb43vm::CSaveFileAccess access;
  qeb43vm::CResumeStore store{access};
  SFixture() {
    std::string error;
    vm = fakevmhost::MakeMachine(host, savewriter::FuzzProgram(), error);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SFixture* fixture = new SFixture;
  if (size < 1 || fixture->vm.IsNull())
    return 0;
  qeb43vm::CJaffaVM& vm = *fixture->vm.Get();
  const uint8_t mode = data[0] & 3;
  memory::CMemoryStream body;
  if (mode == 3) {
    if (!fixture->access.Unpack(std::vector<uint8_t>(data + 1, data + size), body))
      return 0;
  } else {
    body.Assign(data + 1, int32_t(size - 1));
  }
  int32_t count = 0;
  if (mode == 0 || mode == 3) {
    qeb43vm::CGlobalLoader loader(fixture->access, vm.Image(), vm.Pages());
    loader.LoadGroupBody("Game", "key", "fuzz.asd", body, count);
    return 0;
  }
  // The whole body goes into a memory file.
  memory::CMemoryStream file;
  file.WriteBytes(data + 1, int32_t(size - 1));
  fixture->store.WriteFile("<memory>fuzz", file, true);
  if (mode == 1) {
    qeb43vm::CResumeState resume;
    qeb43vm::SResumeSnapshot state;
    resume.Load("<memory>fuzz", state, vm.Image(), vm.Pages(), "key", fixture->store);
    return 0;
  }
  std::vector<std::string> comments;
  qeb43vm::ReadResumeComments("<memory>fuzz", "key", comments, fixture->store);
  qeb43vm::WriteResumeComments("<memory>fuzz", "key", {"a", "b"}, fixture->store);
  return 0;
}
