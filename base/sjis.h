// Shift-JIS (code page 932) <-> UTF-8 with the engine's own fixed tables.
// Inside the engine text is Shift-JIS; UTF-8 is used only at the edges.
#pragma once

#include <string>
#include <string_view>

namespace common {

// Both first empty the output; each unconvertible unit becomes "*" and makes
// the result false.
bool SJISToUTF8(std::string& out, std::string_view in);
bool UTF8ToSJIS(std::string& out, std::string_view in);

// Converts a UTF-8 source literal to Shift-JIS (used once per literal).
std::string SJISFromUTF8Literal(const char* utf8);

}  // namespace common

// The Shift-JIS form of a UTF-8 literal, converted once at first use:
//   usernotice::Error(SJIS("ファイル【 ") + name + SJIS(" 】"));
#define SJIS(utf8literal)                                                          \
  ([]() -> const std::string& {                                                    \
    static const std::string converted = common::SJISFromUTF8Literal(utf8literal); \
    return converted;                                                              \
  }())
