/*
 * Serializes a shadow settings record field by field, in a fixed order, through CFileImageMaker.
 * The bytes are appended to a caller's buffer so that an enclosing record can embed them.
 * WriteShadowSettings does the same over an empty buffer.
 */
#include "tests/support/shadowsettingswriter.h"

#include <iterator>

#include "base/fileimage.h"
#include "scene3d/render/shadowsettings.h"

namespace shadowsettingswriter {

// The defaults come from the renderer's constants, so an untouched record matches what the reader
// treats as default.
SShadowSettingsRecord::SShadowSettingsRecord()
    : bias(sealengine::kDefaultShadowBias),
      sizeLevel(sealengine::kDefaultShadowSizeLevel),
      margins(std::begin(sealengine::kDefaultShadowMargins), std::end(sealengine::kDefaultShadowMargins)),
      splits(std::begin(sealengine::kDefaultShadowSplits), std::end(sealengine::kDefaultShadowSplits)),
      density(sealengine::kDefaultShadowDensity),
      minimumRadius(sealengine::kDefaultShadowMinimumRadius) {}

void AppendShadowSettings(Bytes& out, const SShadowSettingsRecord& r) {
  fileimage::CFileImageMaker maker;
  maker.WriteInt32(r.on);
  maker.WriteInt32(r.fitMode);
  for (float v : r.lightDirection)
    maker.WriteFloat(v);
  maker.WriteFloat(r.bias);
  maker.WriteInt32(r.sizeLevel);
  // An overridden count is written instead of the size while every value is still written;
  // marginCount 10 with four margins gives 10 followed by four floats.
  maker.WriteInt32(static_cast<int32_t>(r.marginCount.value_or(static_cast<uint32_t>(r.margins.size()))));
  for (float v : r.margins)
    maker.WriteFloat(v);
  maker.WriteInt32(static_cast<int32_t>(r.splitCount.value_or(static_cast<uint32_t>(r.splits.size()))));
  for (float v : r.splits)
    maker.WriteFloat(v);
  // The density and minimum radius follow the split values directly.
  maker.WriteFloat(r.density);
  maker.WriteFloat(r.minimumRadius);
  out.insert(out.end(), maker.GetBytes().begin(), maker.GetBytes().end());
}

Bytes WriteShadowSettings(const SShadowSettingsRecord& record) {
  Bytes out;
  AppendShadowSettings(out, record);
  return out;
}

}  // namespace shadowsettingswriter
