// The archive factory as an engine component.  Kept in a file of its own:
// nothing else here refers to these functions, so the component manager's
// references alone decide whether they are linked.
#include "media/archive/afacomponent.h"

#include "media/archive/afafactory.h"

namespace afafactory {

bool CreateComponent() { return CreateFactory(); }

void DestroyComponent() { DestroyFactory(); }

bool ComponentExists() { return GetAFAFactory() != nullptr; }

}  // namespace afafactory
