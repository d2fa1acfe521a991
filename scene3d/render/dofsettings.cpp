/*
 * Writes and reads the depth-of-field settings in their 13-byte form.
 */
#include "scene3d/render/dofsettings.h"

#include "base/fileimage.h"

namespace sealengine {

void CDofSettings::Write(fileimage::CFileImageMaker& out) const {
  out.WriteU8(on ? 1 : 0);
  for (float v : values)
    out.WriteFloat(v);
}

bool CDofSettings::Read(fileimage::CFileImageAnalyser& in) {
  if (in.GetRemaining() < kDofSettingsSize)
    return false;
  // Reading into a copy leaves this object unchanged when a read fails.
  CDofSettings read;
  uint8_t flag = 0;
  if (!in.ReadU8(flag))
    return false;
  read.on = flag == 1;
  for (float& v : read.values)
    if (!in.ReadFloat(v))
      return false;
  *this = read;
  return true;
}

}  // namespace sealengine
