// The GLSL program files of graphics/shaders/glsl/, compiled in at build time
// (cmake/EmbedText.cmake writes the table), so that no program is read from a
// file at run time.
#pragma once

#include <cstddef>
#include <string_view>

namespace graphengined3d11 {

struct SEmbeddedText {
  const char* name;  // the file name; null ends the table
  const unsigned char* text;
  size_t size;  // bytes, without the zero that follows them
};

extern const SEmbeddedText kGlslFiles[];

// The text of the program file `name` ("sprite_ps.glsl"); empty when there
// is no such file.
inline std::string_view GlslFile(std::string_view name) {
  for (const SEmbeddedText* entry = kGlslFiles; entry->name != nullptr; ++entry)
    if (name == entry->name)
      return std::string_view(reinterpret_cast<const char*>(entry->text), entry->size);
  return {};
}

}  // namespace graphengined3d11
