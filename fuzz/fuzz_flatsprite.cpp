// Fuzzes the flat sprite's save record: the flat name, the surface area and
// the name-pairs block (CG pairs, sound pairs, the rate).  The sprite has no
// flat file manager, so only the empty name loads.  A record that loads
// saves to bytes that load back to the same name, area, pairs and rate.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fileimage.h"
#include "parts/core/partssound.h"
#include "parts/flat/flatsprite.h"

namespace {

class CSilentSounds final : public partsengine::IPartsSoundOutput {
public:
  bool PlayNamedSound(int32_t, const std::string&, const std::string&) override { return true; }
  bool PlayFromMemory(int32_t, const void*, int32_t, int32_t) override { return true; }
  void SetupSet(int32_t, int32_t, bool) override {}
  bool ReleaseChannels(int32_t) override { return true; }
};

using SpriteRef = common::CInterfacePtr<partsengine::CFlatSprite>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  static CSilentSounds* sounds = [] {
    auto* s = new CSilentSounds;
    partsengine::SetPartsSoundOutputForTest(s);
    return s;
  }();
  (void)sounds;
  SpriteRef sprite(new partsengine::CFlatSprite(nullptr, nullptr), common::AdoptRef);
  fileimage::CFileImageAnalyser reader(data, size);
  if (!sprite->Load(45, reader, false))
    return 0;
  fileimage::CFileImageMaker first;
  sprite->Save(first);
  SpriteRef again(new partsengine::CFlatSprite(nullptr, nullptr), common::AdoptRef);
  fileimage::CFileImageAnalyser second(first.GetData(), first.GetSize());
  if (!again->Load(45, second, false) || second.GetRemaining() != 0)
    std::abort();
  // The pairs come back whole (a hash map saves them in its own order).
  const partsengine::CFlatNamePairs& a = sprite->NamePairs();
  const partsengine::CFlatNamePairs& b = again->NamePairs();
  if (again->GetFlatName() != sprite->GetFlatName() || again->GetSurfaceArea() != sprite->GetSurfaceArea() ||
      a.CGPairs().size() != b.CGPairs().size() || a.SoundPairs().size() != b.SoundPairs().size() ||
      std::memcmp(&a.PlaybackRate, &b.PlaybackRate, sizeof(float)) != 0)
    std::abort();
  for (const auto& [name, pair] : a.CGPairs())
    if (b.GetCGPairName(name) != pair.replacement)
      std::abort();
  for (const auto& [name, pair] : a.SoundPairs())
    if (b.GetSoundPairName(name) != pair.replacement)
      std::abort();
  std::string dump;
  sprite->Dump("", dump);
  return 0;
}
