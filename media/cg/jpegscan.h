// The size of a JPEG file found by walking its markers, without decoding.
//
// From offset 0: every marker is 0xFF and a code.  Start and end of image
// (D8, D9) are two bytes long; a frame header (C0-C3, C5-C7, C9-CB, CD-CF)
// holds the height and then the width as big-endian 16-bit values five
// bytes after its marker; any other marker is followed by a big-endian
// segment length L and the next marker lies 2 + L bytes after it.  Each step
// moves forward, so the walk ends within the file.
#pragma once

#include <cstdint>
#include <string>

namespace cgmanager {

// False (outputs unchanged) when the file cannot be read, a byte where a
// marker must be is not 0xFF, or the walk leaves the file before a frame
// header.
bool ScanJPEGFileSize(const std::string& path, int32_t& width, int32_t& height);

}  // namespace cgmanager
