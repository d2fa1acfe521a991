// Turning the description files into pictures (see cginfofile.h for the
// files).  Each call makes its own decompressor, surfaces and factory
// reference, and only reads the base CG's surface, which may be shared
// through the cache: any thread may compose at any time.
//
// Faults in the files are refused or clipped, never read out of bounds:
//   - a DCF whose base picture is smaller than its canvas minus the margins
//     takes only the base pixels that exist; the rest keep the difference
//     picture's own pixels;
//   - a CCR rectangle reaching outside its base copies the part inside it,
//     at the place it has in the cut; the rest of the cut stays transparent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/interfaceptr.h"
#include "interfaces/icginfo.h"
#include "interfaces/idecodecg.h"
#include "interfaces/igraph.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"

namespace cgmanager {

// Where a composer finds the base CG it names: the CG manager's own lookup,
// which bounds how deep base chains may go.
class ICGBaseSource {
public:
  virtual common::CInterfacePtr<ISurface> LoadBase(const std::string& name) = 0;
  virtual common::CInterfacePtr<ICGInfo> GetBaseInfo(const std::string& name) = 0;

protected:
  ~ICGBaseSource() = default;
};

// The difference picture with every flagged whole block taken from the base
// (inside the base's margins when the base is trimmed).  Empty when the file,
// the picture or the base is missing or they do not fit each other.
common::CInterfacePtr<ISurface> LoadDCF(const uint8_t* data, size_t size, IDecodeCG* decoder, ICGBaseSource& bases);
// The trimmed picture as stored; the canvas travels in the header only.
common::CInterfacePtr<ISurface> LoadPCF(const uint8_t* data, size_t size, IDecodeCG* decoder);
// A new surface of the cut size holding the cut, through the global surface
// factory and pixel operations (empty without either).  The scales are not
// applied.
common::CInterfacePtr<ISurface> LoadCCR(const uint8_t* data, size_t size, ICGBaseSource& bases);
// The same with a given factory and pixel operations.
common::CInterfacePtr<ISurface> LoadCCR(const uint8_t* data, size_t size, ICGBaseSource& bases,
                                        ISurfaceFactory& factory, IGraph& graph);

// A new zeroed surface of the size with the same colour and alpha flags as
// like; empty when like has neither or the factory refuses the size.
common::CInterfacePtr<ISurface> CreateSurfaceLike(ISurfaceFactory& factory, ISurface& like, int32_t width,
                                                  int32_t height);

}  // namespace cgmanager
