// The pixel-operations component.  The object lives in graph.cpp, so that
// code which only uses the operations does not pull in the global.
#include "media/surface/graphcomponent.h"

#include "media/surface/graph.h"

namespace graph {
namespace {

common::CInterfacePtr<IGraph>& Global() {
  static common::CInterfacePtr<IGraph> global;
  return global;
}

}  // namespace

bool CreateComponent() {
  Global().Release();
  // Built outside the lock (the tables take a moment); Attach releases
  // anything installed meanwhile.
  Global().Attach(new CGraphImplement);
  return true;
}

void DestroyComponent() { Global().Release(); }

bool AssignGlobalGraph(common::CInterfacePtr<IGraph>& out) {
  out = Global();
  return out.IsNotNull();
}

}  // namespace graph
