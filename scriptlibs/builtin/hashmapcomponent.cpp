// The HashMap component: the store made empty at every start and restart.
// (Its own file, so that linking the library does not link the component.)
#include "scriptlibs/builtin/hashmaplib.h"
#include "scriptlibs/builtin/hashmapstore.h"

namespace hashmap {

namespace {
bool g_componentExists = false;
}  // namespace

bool CreateComponent() {
  g_componentExists = true;
  return ResetHashMapStore();
}

void DestroyComponent() {
  GetHashMapStore().Reset();
  g_componentExists = false;
}

bool ComponentExists() { return g_componentExists; }

}  // namespace hashmap
