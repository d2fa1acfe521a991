// Plain text on the system clipboard (UTF-8 at this edge).  The clipboard
// belongs to the video system: it is started on first use and kept.
#pragma once

#include <string>

namespace platform {

// False when there is no clipboard or it refused the text.
bool SetClipboardText(const std::string& utf8);
// False, with the output empty, when there is no clipboard or no text on it.
bool GetClipboardText(std::string& utf8);

}  // namespace platform
