// The 521-bit lagged Fibonacci generator lives in base/ (the character-map
// streams below the script libraries use it); this name stays for its users.
#pragma once

#include "base/rand521.h"
