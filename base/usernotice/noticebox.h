// Helpers shared by the user notices and the two dialogs of this folder.
#pragma once

#include <string>

namespace usernotice::detail {

// Shift-JIS engine text to UTF-8 for the platform edge.
std::string ToUTF8(const std::string& sjis);

}  // namespace usernotice::detail
