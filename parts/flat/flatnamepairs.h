// partsengine::CFlatNamePairs: what a flat sprite shows in place of the
// animation's own items, and how fast it plays.
//
// A CG pair replaces the library image (or atlas part) of a name by a CG of
// the CG manager, loaded when the pair is added; a sound pair replaces the
// sound of a name by a named sound of the sound engine.  Names are keys in
// lookup form (NormalizeFlatName), so "a/b" and "a\b" are one pair.  The
// playback rate multiplies the time given to the animation.
//
// The drawers, sound layers and emitters of the sprite's animation read the
// pairs; the sprite changes them and then reloads what they affect.  Main
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/interfaceptr.h"
#include "interfaces/isurface.h"
#include "parts/core/partssound.h"

namespace common {
class CEXTreeReader;
}
namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

class CDumpWriter;

class CFlatNamePairs {
public:
  struct SCGPair {
    std::string replacement;
    common::CInterfacePtr<ISurface> surface;  // empty when the CG did not load
  };
  struct SSoundPair {
    std::string replacement;
    common::CInterfacePtr<ISound> sound;
  };
  using CGPairMap = std::unordered_map<std::string, SCGPair>;
  using SoundPairMap = std::unordered_map<std::string, SSoundPair>;

  CFlatNamePairs();

  // ---- CG pairs ------------------------------------------------------------------------
  // Loads the replacement at once; replaces a pair of the same name.
  void AddCGPair(std::string_view name, const std::string& replacement);
  std::string GetCGPairName(std::string_view name) const;
  bool HasCGPair(std::string_view name) const;
  // Empty without a pair or when its CG was not loaded.
  common::CInterfacePtr<ISurface> GetCGPairSurface(std::string_view name) const;
  // The replacement's size; the outputs stay as they are without a surface.
  void GetCGPairSize(std::string_view name, int32_t& width, int32_t& height) const;
  void RemoveCGPair(std::string_view name);
  void ClearCGPairs();
  bool HasAnyCGPair() const { return !m_cgPairs.empty(); }

  // ---- sound pairs ---------------------------------------------------------------------
  void AddSoundPair(std::string_view name, const std::string& replacement);
  std::string GetSoundPairName(std::string_view name) const;
  // Empty without a pair.
  common::CInterfacePtr<ISound> GetSoundObject(std::string_view name) const;
  void RemoveSoundPair(std::string_view name);
  void ClearSoundPairs();

  // ---- persistence ---------------------------------------------------------------------
  // CG pair count, pairs (name, replacement, each zero-ended), sound pair
  // count, pairs, the rate as a float.
  void Save(fileimage::CFileImageMaker& writer) const;
  // Clears both maps, then reads pairs one by one against the bytes left
  // (a count of 0 or less reads none); false at the first short read, the
  // pairs read so far kept.
  bool Load(fileimage::CFileImageAnalyser& reader);
  // "ＣＧ名ペアリスト", its pairs, "サウンド名ペアリスト", its pairs, "FPS".
  void Dump(CDumpWriter& writer) const;
  // Both lists in order and "FPS" (0.0 when absent).
  void ReadEX(const common::CEXTreeReader& tree);

  const CGPairMap& CGPairs() const { return m_cgPairs; }
  const SoundPairMap& SoundPairs() const { return m_soundPairs; }

  float PlaybackRate = 1.0f;

private:
  const SCGPair* FindCG(std::string_view name) const;
  const SSoundPair* FindSound(std::string_view name) const;

  CGPairMap m_cgPairs;
  SoundPairMap m_soundPairs;
};

}  // namespace partsengine
