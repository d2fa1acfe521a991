// See leaksuppressions.cpp.
#pragma once

namespace platform {

// Always true; calling it links the process's leak-checker suppressions.
bool LeakSuppressionsLinked();

}  // namespace platform
