// The pixel-operations component.  The object lives in graph.cpp, so that
// code which only uses the operations does not pull in the global.
#include "media/surface/graphcomponent.h"

#include "media/surface/graph.h"

namespace graph {
namespace {

common::CInterfacePtr<IGraph>& GraphGlobal() {
  static common::CInterfacePtr<IGraph> global;
  return global;
}

}  // namespace

bool CreateComponent() {
  GraphGlobal().Release();
  // Built outside the lock (the tables take a moment); Attach releases
  // anything installed meanwhile.
  GraphGlobal().Attach(new CGraphImplement);
  return true;
}

void DestroyComponent() { GraphGlobal().Release(); }

bool AssignGlobalGraph(common::CInterfacePtr<IGraph>& out) {
  out = GraphGlobal();
  return out.IsNotNull();
}

}  // namespace graph
