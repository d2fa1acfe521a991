// The built-in debug plug-ins by name.
#include "devtools/debugger/controller.h"
#include "devtools/pluginhost/pluginhost.h"
#include "devtools/pluginhost/qvlogviewer.h"
#include "devtools/pluginhost/qvparts.h"
#include "devtools/pluginhost/qvsound.h"

namespace debugplugin {

SCreatedPlugin CreateBuiltinPlugin(const std::string& name, uintptr_t window, uintptr_t instance) {
  // known starts true and only the final else clears it. So every listed name counts as known,
  // even one whose creation gives an empty pointer, and LoadPlugin tells the two cases apart.
  SCreatedPlugin created;
  created.known = true;
  if (name == "QVAnalysis")
    created.plugin = qvanalysis::GetController(window, instance);
  else if (name == "QVParts")
    created.plugin.Attach(new qvparts::CQVParts(window));
  else if (name == "QVLogViewer")
    created.plugin.Attach(new qvlogviewer::CQVLogViewer(window));
  else if (name == "QVSound")
    created.plugin.Attach(new qvsound::CQVSound(window));
  else
    created.known = false;
  return created;
}

}  // namespace debugplugin
