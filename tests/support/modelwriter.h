// Writes the binary block of a parts model for tests and fuzz seeds, at any
// format version from 34 to 45, from the fields of a model: the version gates
// are the reader's own constants, the layout is written out here field by
// field (independent of the model's own Save).
#pragma once

#include <cstdint>
#include <vector>

namespace partsengine {
class CGUIModel;
}

namespace modelwriter {

using Bytes = std::vector<uint8_t>;

// count: written as the child count instead of the list's size.
Bytes WriteModelBlock(const partsengine::CGUIModel& model, int32_t version);
Bytes WriteModelBlock(const partsengine::CGUIModel& model, int32_t version, int32_t childCount);

}  // namespace modelwriter
