// The one place where the page heap names the type descriptor it is built
// on.  Switch this include to "vm/pages/objtype.h" when that lands.
#pragma once

#include "vm/pages/objtype.h"
