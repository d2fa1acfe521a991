// Records a tool sends on its channel (12-byte packets), each handed as it
// comes to the script debugger (over the sample paused machine and debug
// information of two source files) and to the log viewer, parts tool and
// sound tool plug-ins.  Whatever pages, elements, frames, files, lines and
// logs the numbers name, nothing reads outside what is there, and no record
// changes the machine's pages (a value write needs a connected tool, which
// no input has).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "devtools/debugfile/debugfile.h"
#include "devtools/debugger/controller.h"
#include "devtools/debugger/model.h"
#include "devtools/pluginhost/qvlogviewer.h"
#include "devtools/pluginhost/qvparts.h"
#include "devtools/pluginhost/qvsound.h"
#include "interfaces/ivm.h"
#include "platform/shell.h"
#include "platform/toolchannel.h"
#include "tests/support/debugawriter.h"
#include "tests/support/debugmachine.h"
#include "tests/support/fakedebugviews.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/tempfolder.h"
#include "vm/debug/debugviews.h"

namespace {

// The sample machine as the main system's IVM.
class CSampleVM final : public common::UncountedInterface<IVM> {
public:
  explicit CSampleVM(const qvanalysis::SEvaluationContext& views) : m_views(views) {}
  bool Initialize(IMainSystem*, IInitMainSystem*) override { return true; }
  bool Run() override { return true; }
  bool RunUntilMessageCall() override { return true; }
  void* QueryInterface(const SInterfaceId* id) override {
    using qeb43vm::CVMDebugViews;
    if (*id == CVMDebugViews::kDebugId)
      return m_views.debug;
    if (*id == CVMDebugViews::kDebugPageIds[0])
      return m_views.page;
    if (*id == CVMDebugViews::kDebugAinFileId)
      return m_views.ainFile;
    if (*id == common::InterfaceIdOf<qeb43vm::IVMSetTraceCallback>())
      return static_cast<qeb43vm::IVMSetTraceCallback*>(&trace);
    return nullptr;
  }
  testsupport::CFakeTrace trace;

private:
  qvanalysis::SEvaluationContext m_views;
};

// An editor the debugger would start is only counted.
class CCountingLauncher final : public platform::IProcessLauncher {
public:
  bool Launch(const std::vector<std::string>&) override {
    ++launched;
    return true;
  }
  int launched = 0;
};

debugawriter::SVariable Declaration(int32_t kind, const char* name, int32_t code, int32_t slot, int32_t function) {
  debugawriter::SVariable variable;
  variable.kind = kind;
  variable.name = name;
  variable.type = debugawriter::SType{code, "", 0, {}};
  variable.slotIndex = slot;
  variable.functionNumber = function;
  return variable;
}

struct SWorld {
  SWorld() {
    built = debugmachine::BuildSampleWorld(machine, sample);
    debugawriter::SDebugInfo info;
    // The machine stands at code offset 0: line 0 of "main.jaf".
    debugawriter::SSourceFile main{"main.jaf", "int score;", {0, 4, 8, -1, 12}, {}};
    main.declarations = {Declaration(0, "score", 10, 0, -1), Declaration(1, "n", 10, 0, sample.recurse),
                         Declaration(3, "level", 10, 2, sample.update), Declaration(2, "kLimit", 10, 0, -1)};
    info.files.push_back(main);
    info.files.push_back({"sub\\other.jaf", "", {16, 20}, {}});
    info.functions.push_back({"Main", "Main()", {}, {}, "main.jaf", 1});
    const debugawriter::Bytes bytes = debugawriter::WriteFile(info);
    built = built && debugFile.LoadFromMemory(bytes.data(), bytes.size());
    vm = std::make_unique<CSampleVM>(machine.Context());
    system.Serve<IDebugFile>(&debugFile);
    system.Serve(mainsystem::kVMId, [this]() -> void* { return static_cast<IVM*>(vm.get()); });
    mainsystem::SetMainSystem(&system);
    game.MakeFolder("QV");
    game.PutText("main.jaf", "int score;\r\n");
    built = built && reader.Attach(machine.Context().debug, machine.Context().page, machine.Context().ainFile);
  }

  // What the tool can see of the pages: the page list and the global page.
  std::vector<uint8_t> Pages() {
    fileimage::CFileImageMaker maker;
    reader.WritePageList(maker);
    int32_t page = machine.GlobalPage(), element = -1;
    if (!reader.WritePage(maker, page, element))
      __builtin_trap();
    return maker.GetBytes();
  }

  testsupport::CTempSaveFolder game;
  debugmachine::CDebugMachine machine;
  debugmachine::SSampleWorld sample;
  std::unique_ptr<CSampleVM> vm;
  debugfile::CDebugFile debugFile;
  testsupport::CFakeMainSystem system{testsupport::CFakeMainSystem::kWithSettings};
  qvanalysis::CModel reader{nullptr};
  CCountingLauncher launcher;
  platform::CScopedProcessLauncher scopedLauncher{launcher};
  bool built = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SWorld* world = new SWorld();
  if (!world->built)
    __builtin_trap();
  const std::vector<uint8_t> before = world->Pages();
  std::remove(world->game.At("QV/BreakPointFile.txt").c_str());

  common::CInterfacePtr<qvanalysis::CController> debugger;
  debugger.Attach(new qvanalysis::CController(1, 2));
  if (!debugger->Initialize())
    __builtin_trap();
  common::CInterfacePtr<IJaffaDebugPlugin> plugins[3];
  plugins[0].Attach(new qvlogviewer::CQVLogViewer(1));
  plugins[1].Attach(new qvparts::CQVParts(1));
  plugins[2].Attach(new qvsound::CQVSound(1));

  for (size_t at = 0; at + platform::kToolRecordSize <= size; at += platform::kToolRecordSize) {
    platform::SToolRecord record;
    if (!platform::DecodeToolRecord(data + at, platform::kToolRecordSize, record))
      __builtin_trap();
    debugger->OnWindowMessage(1, record.message, record.wParam, record.lParam);
    for (auto& plugin : plugins)
      plugin->OnWindowMessage(1, record.message, record.wParam, record.lParam);
  }

  for (auto& plugin : plugins)
    plugin->Close();
  debugger->Close();
  if (world->Pages() != before)
    __builtin_trap();
  return 0;
}
