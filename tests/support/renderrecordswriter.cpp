/*
 * Builds the render options and depth-of-field records with a file image maker. Each Write
 * function starts an empty buffer and passes it to the matching Append, so the scene writer can
 * embed the same bytes in a larger record.
 */
#include "tests/support/renderrecordswriter.h"

#include "base/fileimage.h"
#include "scene3d/render/renderoptions.h"

namespace renderrecordswriter {

SRenderOptionsRecord::SRenderOptionsRecord()
    : pairs{{sealengine::kRenderOptionEdge, 0},
            {sealengine::kRenderOptionLighting, 1},
            {sealengine::kRenderOptionDepthOfField, 0}} {}

void AppendRenderOptions(Bytes& out, const SRenderOptionsRecord& r) {
  fileimage::CFileImageMaker maker;
  // The count comes first: the override when set, else the number of pairs. This lets a record
  // claim more or fewer pairs than actually follow.
  maker.WriteInt32(static_cast<int32_t>(r.count.value_or(static_cast<uint32_t>(r.pairs.size()))));
  for (const auto& [key, value] : r.pairs) {
    maker.WriteInt32(key);
    maker.WriteInt32(value);
  }
  for (int32_t v : r.ints)
    maker.WriteInt32(v);
  out.insert(out.end(), maker.GetBytes().begin(), maker.GetBytes().end());
}

Bytes WriteRenderOptions(const SRenderOptionsRecord& record) {
  Bytes out;
  AppendRenderOptions(out, record);
  return out;
}

void AppendDofSettings(Bytes& out, const SDofSettingsRecord& r) {
  fileimage::CFileImageMaker maker;
  maker.WriteU8(r.flag);
  for (float v : r.values)
    maker.WriteFloat(v);
  out.insert(out.end(), maker.GetBytes().begin(), maker.GetBytes().end());
}

Bytes WriteDofSettings(const SDofSettingsRecord& record) {
  Bytes out;
  AppendDofSettings(out, record);
  return out;
}

}  // namespace renderrecordswriter
