// The component table: every component of the engine in creation order, and
// what the component supplier answers for each.
//
// A row is {name in the order log, start-up, destruction}; the component
// manager creates rows forward and destroys them backward.  A component
// exposes `bool <ns>::CreateComponent()` and `void <ns>::DestroyComponent()`
// (TAZRE_COMPONENT below); one that needs the instance handle, the main
// system or the supplier takes them from the context in a row of its own.
#include "base/nutria.h"
#include "devtools/debugger/controller.h"
#include "devtools/logwindow/crayfishlogviewer.h"
#include "exdata/exwriter.h"
#include "exdata/mainexfile.h"
#include "graphics/sprites/spriteengine.h"
#include "graphics/text/textsurfacemanager.h"
#include "media/archive/afacomponent.h"
#include "media/cg/cgmanager.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/sprite.h"
#include "parts/scriptlib/partscomponent.h"
#include "scene3d/scene/app.h"
#include "scene3d/scene/modelengine.h"
#include "scriptlibs/builtin/hashmaplib.h"
#include "scriptlibs/files/textfile.h"
#include "scriptlibs/files/vsfile.h"
#include "scriptlibs/scenario/advengine.h"
#include "scriptlibs/stores/anteater.h"
#include "scriptlibs/stores/clipboard.h"
#include "scriptlibs/stores/commonsystemdata.h"
#include "scriptlibs/stores/httpdownloader.h"
#include "scriptlibs/stores/msgskip.h"
#include "scriptlibs/stores/passregister.h"
#include "scriptlibs/system/inputstring.h"
#include "scriptlibs/system/mathcomponent.h"
#include "scriptlibs/system/outputlog.h"
#include "scriptlibs/system/systemservice.h"
#include "sound/soundengine.h"
#include "system/hostapi/sysinfo.h"
#include "system/ibis/inputengine.h"
#include "system/mainsystem/components.h"

namespace mainsystem {
namespace {

#define TAZRE_COMPONENT(ns)                                                                    \
  SComponentRow {                                                                              \
#ns, [](const SComponentContext&) { return ns::CreateComponent(); }, &ns::DestroyComponent \
  }

bool ClearEXWriterFactories(const SComponentContext&) {
  exwriter::ClearFactories();
  return true;
}

// What the "SystemService" library reports of the machine: the host layer's
// texts.  Its screen captures are the sprite engine's view.
bool CreateSystemService(const SComponentContext& context) {
  systemservice::SetViewRenderer(&chipmunk::DrawToSurface);
  systemservice::SMachineInformation machine;
  machine.cpu = [](std::string& vendor, uint32_t& signature, uint32_t& features, std::string& brand) {
    win32only::GetCPUInfo(vendor, signature, features, brand);
  };
  machine.memory = &win32only::GetMemoryInfo;
  machine.osText = &win32only::GetOSText;
  machine.screenModeText = &win32only::GetScreenModeText;
  machine.countryCode = &win32only::GetCountryCode;
  return systemservice::CreateComponent(context.supplier, machine);
}

void DestroySystemService() {
  systemservice::DestroyComponent();
  systemservice::SetViewRenderer(nullptr);
}

// The 3D application, handed to the parts engine's 3D layers as their
// plug-in table while it lives.
bool CreateSealEngine(const SComponentContext& context) {
  if (!sealengine::CreateComponent(context.supplier))
    return false;
  partsengine::Set3DLayerScene(sealengine::GetApp());
  return true;
}

void DestroySealEngine() {
  partsengine::Set3DLayerScene(nullptr);
  sealengine::DestroyComponent();
}

// The script debugger's controller is made by the first debug plug-in load,
// not at the start; as the last row its global is the first thing released.
bool DebuggerLinkMadeByThePlugins(const SComponentContext&) { return true; }

const SComponentRow kComponents[] = {
    TAZRE_COMPONENT(mainexfile),
    TAZRE_COMPONENT(surfacefactory),
    TAZRE_COMPONENT(graph),
    TAZRE_COMPONENT(afafactory),
    TAZRE_COMPONENT(decodecg),
    TAZRE_COMPONENT(textsurface),
    TAZRE_COMPONENT(math),
    {"systemservice", &CreateSystemService, &DestroySystemService},
    TAZRE_COMPONENT(outputlog),
    TAZRE_COMPONENT(msgskip),
    TAZRE_COMPONENT(marmot),
    TAZRE_COMPONENT(inputstring),
    TAZRE_COMPONENT(passregister),
    TAZRE_COMPONENT(vsfile),
    TAZRE_COMPONENT(ibis),
    TAZRE_COMPONENT(cgmanager),
    TAZRE_COMPONENT(chipmunk),
    TAZRE_COMPONENT(kiwi),
    TAZRE_COMPONENT(partsengine),
    {"sealengine", &CreateSealEngine, &DestroySealEngine},
    TAZRE_COMPONENT(anteater),
    TAZRE_COMPONENT(commonsystemdata),
    {"crayfish", [](const SComponentContext& c) { return crayfish::CreateComponent(c.instance); },
     &crayfish::DestroyComponent},
    TAZRE_COMPONENT(httpdownloader),
    TAZRE_COMPONENT(clipboard),
    TAZRE_COMPONENT(textfile),
    TAZRE_COMPONENT(advengine),
    {nullptr, &ClearEXWriterFactories, &exwriter::ClearFactories},
    TAZRE_COMPONENT(hashmap),
    {nullptr, &DebuggerLinkMadeByThePlugins, &qvanalysis::ReleaseDebuggerLink},
};

#undef TAZRE_COMPONENT

}  // namespace

std::span<const SComponentRow> ComponentTable() { return kComponents; }

// ---- what the supplier answers -------------------------------------------------
void* CComponentSupplier::GetComponent(const SInterfaceId* id) {
  if (!id)
    return nullptr;
  if (*id == kDecodeCGId)
    return decodecg::GetDecodeCG().Detach();
  if (*id == kDecodeCG2Id)
    return decodecg::GetDecodeCG2().Detach();
  if (*id == kGraphId) {
    common::CInterfacePtr<IGraph> graph;
    return graph::AssignGlobalGraph(graph) ? graph.Detach() : nullptr;
  }
  if (*id == kSurfaceFactoryId)
    return surfacefactory::GetSurfaceFactory().Detach();
  // The model engine is not counted: it is handed out borrowed.
  if (*id == kMarmotModelEngineId)
    return static_cast<IMarmotModelEngine*>(marmot::GetModelEngine());
  if (*id == kPartsEngineId)
    return partsengine::QueryDrawD3DPluginManager(id);
  if (*id == kDecompressorId)
    return static_cast<IDecompressor*>(nutria::CreateZlibDecompressor().Detach());
  const SInterfaceId compressors[] = {kCompressorDefaultId, kCompressorFastestId, kCompressorBestId,
                                      kCompressorStoredId};
  for (int type = 0; type < 4; ++type) {
    if (*id == compressors[type])
      return static_cast<ICompressor*>(nutria::CreateZlibCompressor(type).Detach());
  }
  return nullptr;
}

}  // namespace mainsystem
