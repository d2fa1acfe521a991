// The clipboard object as an engine component.
#include "scriptlibs/stores/clipboard.h"

namespace clipboard {

bool CreateComponent() { return CreateClipboard(); }

void DestroyComponent() { DestroyClipboard(); }

}  // namespace clipboard
