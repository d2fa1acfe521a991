// The scene's depth-of-field settings: an on flag and the three values handed
// to the depth-of-field pass (focus, range and strength; the pass scales the
// strength by 0.001 on its way to the shader).
//
// Binary form: one byte flag (written as 1 or 0; only 1 reads as on), then the
// three values as 32-bit floats; 13 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
}  // namespace fileimage

namespace sealengine {

inline constexpr size_t kDofSettingsSize = 13;

class CDofSettings {
public:
  void Write(fileimage::CFileImageMaker& out) const;
  // All or nothing: on failure the settings are left as they were.
  bool Read(fileimage::CFileImageAnalyser& in);

  bool operator==(const CDofSettings& other) const = default;

  bool on = false;
  float values[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace sealengine
