// Small helpers of the main system: Shift-JIS aware backslash handling for
// engine paths, whole-file reads, and composing a message from a template
// with "%s" slots.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace mainsystem {

// A Shift-JIS lead byte: the byte after it belongs to the same character.
constexpr bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }

// Position of the last backslash that is a character of its own (never the
// second byte of a double-byte character), or npos.
size_t FindLastBackslash(std::string_view path);
// Same for the last character being a backslash.
bool EndsWithBackslash(std::string_view path);
// The folder and the name joined by exactly one backslash (the name alone
// when the folder is empty).
std::string JoinPath(const std::string& folder, const std::string& name);
// The folder with exactly one trailing backslash.
std::string WithTrailingBackslash(const std::string& folder);
// True for a path that stays inside the folder it is joined to: not
// absolute (no leading "\" or "/"), no drive prefix ("C:"), and no ".."
// among its names (split at one-byte "\" and "/").  The empty path is the
// folder itself.
bool IsContainedRelativePath(std::string_view path);

// Replaces each "%s" of the template by the next argument, in order; every
// other byte is copied.  The arguments never act as templates themselves.
std::string ComposeMessage(const std::string& format, std::initializer_list<std::string> args);

// Writes "tazrerun: ", the text (Shift-JIS, written as UTF-8) and the
// detail (already UTF-8, such as a system's error text) as one line on
// standard error, whatever the console mode: for failures that must never
// end a run silently.
void TellStandardError(const std::string& text, const std::string& utf8Detail = std::string());

// Whole-file and existence checks on engine paths (Shift-JIS, backslashes).
// A file of more than maxBytes bytes, or one that is no regular file, cannot
// be read.
bool ReadWholeFile(const std::string& path, std::string& data, uint32_t maxBytes);
// Exists and is not a folder.
bool IsFile(const std::string& path);
// The UTF-8 host path of an engine path, names resolved case-insensitively
// where they exist; empty when the path has no host form.
std::string ToHostPath(const std::string& path);
// The engine form of a UTF-8 host path; empty when it has none.
std::string FromHostPath(const std::string& hostPath);

}  // namespace mainsystem
