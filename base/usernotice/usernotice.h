// User notices: message boxes with the game title as caption; in console mode
// the text goes to the debug output between marker lines instead.
#pragma once

#include <string>

namespace usernotice {

// Always returns false, so a failing function can report and return at once:
//   return usernotice::Error(text);
bool Error(const std::string& text);
// True for OK (console mode always answers OK), false for cancel.
bool ErrorOkCancel(const std::string& text);
void ShowMessage(const std::string& text);

}  // namespace usernotice
