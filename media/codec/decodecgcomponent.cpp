// The image decoder component.  The decoders live in their own files, so
// that code which decodes with its own factory does not pull in the global.
#include "media/codec/decodecgcomponent.h"

#include "media/codec/decodecg.h"
#include "media/surface/surfacefactory.h"

namespace decodecg {
namespace {

common::CInterfacePtr<IDecodeCG2>& DecodeCGGlobal() {
  static common::CInterfacePtr<IDecodeCG2> global;
  return global;
}

}  // namespace

bool CreateComponent() {
  DecodeCGGlobal().Release();
  DecodeCGGlobal().Attach(new CDecodeCG(surfacefactory::GetSurfaceFactory()));
  return true;
}

void DestroyComponent() { DecodeCGGlobal().Release(); }

common::CInterfacePtr<IDecodeCG2> GetDecodeCG2() { return DecodeCGGlobal(); }

common::CInterfacePtr<IDecodeCG> GetDecodeCG() {
  const common::CInterfacePtr<IDecodeCG2> decoder = DecodeCGGlobal();
  return common::CInterfacePtr<IDecodeCG>(decoder.Get());
}

}  // namespace decodecg
