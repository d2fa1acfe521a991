// Seeds of the save-file readers: a group save and a resume state of the
// fuzz program with values of every kind, as bodies and as a container, and
// a comment-only resume head.
#include <string>

#include "base/file.h"
#include "base/globals/globals.h"
#include "fuzz/seeds/registry.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/savewriter.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/program/ainfile.h"
#include "vm/save/globalloader.h"
#include "vm/save/resumestate.h"
#include "vm/save/savefileaccess.h"

namespace {

// Puts the mode byte before the data. This file uses 0 for a group body, 3 for a group file, 1 for
// a resume body and 2 for resume comments.
fuzzseeds::Bytes WithMode(uint8_t mode, const savewriter::Bytes& bytes) {
  fuzzseeds::Bytes out{mode};
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

// Looks the name up among the image's globals and returns the page number held in its slot. It
// returns -1 when the name is absent, or when GetPageSlot leaves the value unset.
int32_t GlobalSlot(qeb43vm::CJaffaVM& vm, const std::string& name) {
  const auto& globals = vm.Image().GetGlobals();
  for (size_t i = 0; i < globals.size(); ++i)
    if (globals[i].name == name) {
      int32_t v = -1;
      vm.Pages().GetPageSlot(vm.Pages().GetGlobalPageNumber(), int32_t(i), v);
      return v;
    }
  return -1;
}

// Gives the program's globals values worth saving.
void Fill(qeb43vm::CJaffaVM& vm) {
  qeb43vm::CPageTable& pages = vm.Pages();
  // Global slot 0 is set to 42.
  pages.SetPageSlot(pages.GetGlobalPageNumber(), 0, 42);
  // Each fill runs only when the lookup yields a page, so a global that is missing or has no page
  // is skipped.
  if (qeb43vm::CStringPage* s = pages.GetStringPage(GlobalSlot(vm, "gs")))
    s->AssignText("text");
  if (qeb43vm::CArrayPage* grid = pages.GetArrayPage(GlobalSlot(vm, "grid"))) {
    grid->Alloc(2);
    for (int32_t i = 0; i < 2; ++i)
      if (qeb43vm::CArrayPage* row = pages.GetArrayPage(grid->ElementWords(i)[0])) {
        row->Alloc(3);
        for (int32_t j = 0; j < 3; ++j)
          row->ElementWords(j)[0] = i * 10 + j;
      }
  }
  if (qeb43vm::CArrayPage* outers = pages.GetArrayPage(GlobalSlot(vm, "outers")))
    outers->Alloc(2);
  if (qeb43vm::CArrayPage* texts = pages.GetArrayPage(GlobalSlot(vm, "texts"))) {
    texts->Alloc(2);
    texts->SetString(0, "first");
  }
}

}  // namespace

TAZRE_FUZZ_SEEDS(savefile) {
  fakevmhost::CFakeVMHost host;
  std::string error;
  common::CInterfacePtr<qeb43vm::CJaffaVM> vm = fakevmhost::MakeMachine(host, savewriter::FuzzProgram(), error);
  // Without a machine or a native form of the game folder, no seeds are written.
  if (vm.IsNull())
    return;
  std::string folder;
  if (!filesystem::FromNativePath(host.GameFolder().string(), folder))
    return;
  const std::string oldFolder = globals::SaveFolder();
  // The save folder points at the game folder with a trailing backslash until the old value is put
  // back after the last seed.
  globals::SaveFolder() = folder + "\\";
  Fill(*vm.Get());

  qeb43vm::CSaveFileAccess access;
  savewriter::Bytes file;
  savewriter::Bytes body;
  int32_t count = 0;
  qeb43vm::CGlobalLoader loader(access, vm->Image(), vm->Pages());
  // The group is saved, read back from the store and unpacked. Both the unpacked body and the
  // packed file become seeds.
  if (loader.SaveGroup("Game", "key", "g.asd", count) && access.GetStore()->Read("g.asd", file) &&
      savewriter::Unpack(file, body)) {
    Add("group-body", WithMode(0, body));
    Add("group-file", WithMode(3, file));
    // A log is written into the same file, and a third seed is taken once the file is read again.
    loader.WriteLog("key", "g.asd", "a log");
    if (access.GetStore()->Read("g.asd", file) && savewriter::Unpack(file, body))
      Add("group-body-log", WithMode(0, body));
  }
  Add("group-version7", WithMode(0, savewriter::GroupSaveVersion7("key", "Game", "gi", 7)));

  qeb43vm::CResumeStore store(access);
  const qeb43vm::SFunction* main = vm->Image().FindFunction("Main");
  const qeb43vm::SFunction* helper = vm->Image().FindFunction("Helper");
  qeb43vm::SResumeSnapshot state;
  // The position lies two bytes into Helper, and the return stack holds -1 and then an offset two
  // bytes into Main.
  state.codeOffset = int32_t(helper->codeOffset) + 2;
  state.valueStack = {1, 2};
  state.localStack = {vm->Pages().GetGlobalPageNumber()};
  state.frameStack = {4};
  state.returnStack = {-1, int32_t(main->codeOffset) + 2};
  // Comments are written to r.asd first, and the state is then saved under the same name.
  qeb43vm::WriteResumeComments("r.asd", "key", {"comment"}, store);
  qeb43vm::CResumeState resume;
  if (resume.Save("r.asd", state, vm->Image(), vm->Pages(), "key", store) && access.GetStore()->Read("r.asd", file) &&
      savewriter::Unpack(file, body)) {
    Add("resume-body", WithMode(1, body));
    // The same body under mode 2 as well, so the comment reader also reads it.
    Add("resume-comments", WithMode(2, body));
  }
  Add("resume-head-version7", WithMode(2, savewriter::ResumeHead("key", 7, {"a", "b"}).Data()));
  globals::SaveFolder() = oldFolder;
}
