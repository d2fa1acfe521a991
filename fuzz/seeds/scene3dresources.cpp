// Seeds for fuzz_zlblitp: packed files of each header rule and LITP records,
// from the test writers.
#include <string>

#include "fuzz/seeds/registry.h"
#include "tests/support/litpwriter.h"
#include "tests/support/zlbwriter.h"

// Every seed after the first two starts from the same 500-byte file of 'p' and changes one header
// field or the trailing bytes, so each one differs from a well-formed file in a single way.
TAZRE_FUZZ_SEEDS(zlblitp) {
  const std::string text(500, 'p');
  const zlbwriter::Bytes data(text.begin(), text.end());
  Add("zlb", zlbwriter::Pack(std::string("a small data file")));
  Add("zlb_repetitive", zlbwriter::Pack(std::string(4000, 'r')));
  zlbwriter::SZlbFile empty(data);
  empty.packedSize = 0;
  Add("zlb_empty", zlbwriter::Write(empty));
  zlbwriter::SZlbFile shortStream(data);
  // 600 is larger than the 500 bytes the stream actually holds.
  shortStream.unpackedSize = 600;
  Add("zlb_short_stream", zlbwriter::Write(shortStream));
  zlbwriter::SZlbFile trailing(data);
  trailing.trailing = {1, 2, 3, 4};
  Add("zlb_trailing", zlbwriter::Write(trailing));

  litpwriter::SLitpRecord record;
  // The values run from -3.0 upward in steps of 0.5: index 0 gives -3.0 and index 6 gives 0.0.
  for (size_t i = 0; i < record.values.size(); ++i)
    record.values[i] = static_cast<float>(i) * 0.5f - 3.0f;
  Add("litp", litpwriter::Write(record));
  // valueBytes is set only after the first write, so only the second LITP seed carries it.
  record.valueBytes = 100;
  Add("litp_short", litpwriter::Write(record));
}
