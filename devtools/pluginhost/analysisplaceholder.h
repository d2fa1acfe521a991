// Stand-in for the script debugger's plug-in ("QVAnalysis") until the
// debugger lands: it initialises, shows its caption and cannot open.
#pragma once

#include <cstdint>

#include "base/interfaceptr.h"
#include "interfaces/ijaffadebugplugin.h"

namespace qvanalysis {

// The plug-in of the "QVAnalysis" slot (a new reference).
common::CInterfacePtr<IJaffaDebugPlugin> GetController(uintptr_t window, uintptr_t instance);
// Opens the debugger's tool (command-line switch "A"); false: it cannot.
bool OpenDebuggerTool();

}  // namespace qvanalysis
