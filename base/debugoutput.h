// Debug output: the one way to write a diagnostic line.  Each call hands the
// text at once to every destination: standard output in console mode (as a
// UTF-8 line), the development environment when one is linked, and the log
// sink when one is set.  Text is Shift-JIS.
#pragma once

#include <string>

void DebugPrint(const std::string& text);
void DebugPrintLine(const std::string& text);
void DebugPrintToIDE(const std::string& text);
