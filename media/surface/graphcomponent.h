// The pixel-operations component: one global IGraph.
//
// The global is replaced at every start of the components; holders of the
// old object keep it alive through their references.  The global pointer is
// read and replaced under its own reader/writer lock.
#pragma once

#include "base/interfaceptr.h"
#include "interfaces/igraph.h"

namespace graph {

// Releases the current global object and installs a new one.  True.
bool CreateComponent();
// Releases the global object.
void DestroyComponent();
// Points out at the global object with a new reference; false (and out
// empty) when there is none.
bool AssignGlobalGraph(common::CInterfacePtr<IGraph>& out);

}  // namespace graph
