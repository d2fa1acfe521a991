// The one list of built-in script libraries.  Adding a library: include its
// header and add its `<Name>Library` here; the name must be one of the
// machine's built-in names (vm/program/hllbinder.cpp), which a test checks.
#include "system/mainsystem/libraries.h"

#include "devtools/logwindow/crayfishlogviewer.h"
#include "exdata/exwriter.h"
#include "exdata/mainexfile.h"
#include "graphics/sprites/spritelibrary.h"
#include "graphics/text/textsurfacelibrary.h"
#include "media/archive/afafactorylib.h"
#include "media/cg/cgmanagerlib.h"
#include "parts/scriptlib/partslibrary.h"
#include "scene3d/scene/modelenginelibrary.h"
#include "scene3d/scene/sealenginelibrary.h"
#include "scriptlibs/builtin/arraylib.h"
#include "scriptlibs/builtin/delegatelib.h"
#include "scriptlibs/builtin/hashmaplib.h"
#include "scriptlibs/builtin/numberlibs.h"
#include "scriptlibs/files/textfile.h"
#include "scriptlibs/files/vsfile.h"
#include "scriptlibs/scenario/advengine.h"
#include "scriptlibs/stores/anteater.h"
#include "scriptlibs/stores/clipboard.h"
#include "scriptlibs/stores/commonsystemdata.h"
#include "scriptlibs/stores/filedialog.h"
#include "scriptlibs/stores/fileoperation.h"
#include "scriptlibs/stores/httpdownloader.h"
#include "scriptlibs/stores/msgskip.h"
#include "scriptlibs/stores/passregister.h"
#include "scriptlibs/system/inputstring.h"
#include "scriptlibs/system/installinfo.h"
#include "scriptlibs/system/mathlib.h"
#include "scriptlibs/system/outputlog.h"
#include "scriptlibs/system/stringlib.h"
#include "scriptlibs/system/systemservice.h"
#include "sound/kiwilibrary.h"
#include "system/ibis/inputenginelibrary.h"
#include "vm/hll/machinelibs.h"

namespace mainsystem {
namespace {

// One line per library, in the order of the machine's built-in names.
// clang-format off
constexpr HLLLibraryFunction kLibraries[] = {
    &qeb43vm::systemLibrary,
    &numberlibs::IntLibrary,
    &numberlibs::FloatLibrary,
    &stringlib::StringLibrary,
    &arraylib::ArrayLibrary,
    &hashmap::HashMapLibrary,
    &delegatelib::DelegateLibrary,
    &math::MathLibrary,
    &marmot::MarmotModelEngineLibrary,
    &::FileOperationLibrary,
    &ibis::IbisInputEngineLibrary,
    &anteater::AnteaterADVLogListLibrary,
    &vsfile::VSFileLibrary,
    &::SystemServiceLibrary,
    &passregister::PassRegisterLibrary,
    &commonsystemdata::CommonSystemDataLibrary,
    &::InputStringLibrary,
    &::OutputLogLibrary,
    &msgskip::MsgSkipLibrary,
    &::CrayfishLogViewerLibrary,
    &::ChipmunkSpriteEngineLibrary,
    &partsengine::PartsEngineLibrary,
    &afafactory::AFAFactoryLibrary,
    &mainexfile::MainEXFileLibrary,
    &::InstallInfoLibrary,
    &::FileDialogLibrary,
    &sealengine::SealEngineLibrary,
    &::HTTPDownloaderLibrary,
    &::ClipboardLibrary,
    &qeb43vm::Qeb43VMLibrary,
    &textfile::TextFileLibrary,
    &cgmanager::CGManagerLibrary,
    &advengine::ADVEngineLibrary,
    &::TextSurfaceManagerLibrary,
    &exwriter::EXWriterLibrary,
    &kiwi::KiwiSoundEngineLibrary,
};
// clang-format on

}  // namespace

// The span covers the file's constexpr array, so it stays valid for the whole process. Each entry
// is a table function that is not called here.
std::span<const HLLLibraryFunction> BuiltinLibraries() { return kLibraries; }

// Calls each table function in list order and hands the table it returns to
// qeb43vm::RegisterHLLLibrary.
bool RegisterBuiltinLibraries() {
  bool all = true;
  for (HLLLibraryFunction library : kLibraries)
    all = qeb43vm::RegisterHLLLibrary(library()) && all;
  // True only when every registration succeeded. InitComponents only logs a debug line on false
  // and starts the machine anyway.
  return all;
}

}  // namespace mainsystem
