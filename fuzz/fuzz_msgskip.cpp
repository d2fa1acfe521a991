// The "MsgSkip.msk" reader.  Input: two bytes of the program's message count
// (little-endian), then the file.  Any file loads or fails without a crash
// and without reading past its flags; a store that loaded saves and loads
// again to the same flags and records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scriptlibs/stores/msgskip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  const int32_t messages = int32_t(data[0] | data[1] << 8);
  // No save folder is set: Init reads no file.
  msgskip::CMsgSkip store;
  store.Init(messages, "");
  if (!store.LoadFromBytes(data + 2, size - 2))
    return 0;
  const std::vector<uint8_t> saved = store.SaveToBytes();
  msgskip::CMsgSkip again;
  again.Init(messages, "");
  if (!again.LoadFromBytes(saved.data(), saved.size()) || again.Flags() != store.Flags() ||
      again.Records() != store.Records() || again.StoredText() != store.StoredText())
    std::abort();
  return 0;
}
