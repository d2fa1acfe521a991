// Until the parts view lands, a component's parts view is a recording view
// of type 16.
#include "tests/parts/core/recordingview.h"

namespace partsengine {

CGUIView* CreatePartsView(SSpriteContext*, CPartsListTable*, CGUIComponent& component) {
  return new partstest::CRecordingView(kPartsTypeLowLevel, component);
}

}  // namespace partsengine
