// IAFAFactory: the engine's registry of open archives, one reader per
// archive number.  Several ".afa" files may be merged under one number.
//
// Paths are relative to the game folder; their extension is replaced by
// ".afa".  The engine's own archives are named from the "CodeName" start-up
// setting without its extension followed by the archive's name (code.ain and
// "CG.afa" give codeCG.afa) and opened under the numbers below.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "base/interfaceid.h"
#include "interfaces/iafafile.h"

// Archive numbers the engine's components use.
inline constexpr int32_t kAFANumberCG = 2;        // "CG.afa"
inline constexpr int32_t kAFANumberFlat = 3;      // "Flat.afa"
inline constexpr int32_t kAFANumberPact = 4;      // "Pact.afa"
inline constexpr int32_t kAFANumberSound = 5;     // "Sound.afa", then "Voice.afa"
inline constexpr int32_t kAFANumberScenario = 7;  // "SF.afa"
inline constexpr int32_t kAFANumber3D = 8;        // "3D.afa"

class IAFAFactory : public IInterface {
public:
  // Whether <name without extension>.afa is a file (not a folder) in the
  // game folder.
  virtual bool Exists(const char* name) = 0;
  // Adds the archive to the number's reader (made empty first when there is
  // none).  An archive already added under the same path text answers true
  // at once.
  virtual bool Open(int32_t number, const char* path) = 0;
  // The number's reader, made empty first when there is none.  Borrowed and
  // never null; a caller that keeps it takes its own reference.
  virtual IAFAFile* GetFile(int32_t number) = 0;

protected:
  ~IAFAFactory() = default;
};

TAZRE_INTERFACE_ID(IAFAFactory, "{2279A7CB-55BA-4047-A032-FF4D818ED535}");
