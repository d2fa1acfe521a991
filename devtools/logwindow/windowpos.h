// "LogViewerWindowPos.sav": where the log window was when it was last
// closed, kept in the folder the script names.  Little-endian:
//   0  "CFL" and a zero byte     8  left     16  width
//   4  version, 0                12 top      20  height
// The place is the window's client rectangle.  The file is outside input: a
// short or foreign file, another version, or a size or place no screen can
// hold is refused, and the window opens at the default place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace crayfish {

inline constexpr char kWindowPosFileName[] = "LogViewerWindowPos.sav";
inline constexpr char kWindowPosTag[4] = {'C', 'F', 'L', '\0'};
inline constexpr uint32_t kWindowPosVersion = 0;
inline constexpr size_t kWindowPosSize = 24;
// Sizes and places beyond these are no window's.
inline constexpr int32_t kMaxWindowExtent = 16384;
inline constexpr int32_t kMaxWindowOffset = 1 << 20;

struct SWindowPos {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 640;
  int32_t height = 480;
};

// The record read from a file image (bytes after the record are ignored);
// false, `out` untouched, when it is not one.
bool ReadWindowPos(const uint8_t* data, size_t size, SWindowPos& out);
std::vector<uint8_t> WriteWindowPos(const SWindowPos& pos);

// <folder>\LogViewerWindowPos.sav (the folder an engine path).
std::string WindowPosPath(const std::string& folder);
bool LoadWindowPos(const std::string& folder, SWindowPos& out);
// Written whole through a temporary file in the same folder.
bool SaveWindowPos(const std::string& folder, const SWindowPos& pos);

}  // namespace crayfish
