// The type descriptor the page heap is built on.
#pragma once

#include "vm/pages/objtype.h"
