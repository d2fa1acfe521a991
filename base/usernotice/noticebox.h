// Helpers shared by the user notices and the two dialogs of this folder.
#pragma once

#include <string>

namespace usernotice::detail {

// Shift-JIS engine text to UTF-8 for the platform edge.
std::string ToUTF8(const std::string& sjis);

// A notice nobody could answer: make it visible on standard error, unless
// standard output already receives the debug output it was written to.
void WriteToStderrUnlessStdoutCarriesIt(const std::string& sjis);

}  // namespace usernotice::detail
