// User notices: message boxes with the game title as caption; in console mode
// the text goes to the debug output between marker lines instead.
//
// The text is used up to its first NUL and shown exactly as given (no
// formatting happens here).  Console mode is read at each call.  Where no
// display exists (headless without console mode) nothing blocks: the notice
// is written to the debug output as in console mode (which shows it on
// standard error) and the call answers as console mode does.  Every box
// belongs to the game's window (platform::ShowMessageBox).
#pragma once

#include <string>

namespace usernotice {

// Always returns false, so a failing function can report and return at once:
//   return usernotice::Error(text);
bool Error(const std::string& text);
// True for OK (console mode always answers OK), false for cancel and when the
// box could not be shown.
bool ErrorOkCancel(const std::string& text);
void ShowMessage(const std::string& text);

}  // namespace usernotice
