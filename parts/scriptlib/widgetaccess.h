// How the "PartsEngine" widget families reach a parts' widget view.  Each
// family works on the view of its widget type code (0 button, 1 check box,
// 2 and 3 the vertical and the horizontal scroll bar, 4 text box, 5 list box,
// and so on up to 15): a missing parts is made, and a parts with any other
// view (a widget of another code, the other scroll direction included, or
// a parts view) is given a new view of the code with a fresh model first.
#pragma once

#include <cstdint>

namespace partsengine {

class CGUIView;

namespace script {

// The main scene's parts `number` with a view of widget code `type`; null
// without an engine, for a number below 1 or a code outside 0..15.  The
// registry holds the parts (and the parts its view) for as long as the
// caller does nothing that removes parts or changes their type.
CGUIView* WidgetViewOf(int32_t number, int32_t type);

// The same as the control class V of the code; null where the code's view
// is not a V (a code whose control is not in the build yet).
template <class V>
V* WidgetViewAs(int32_t number, int32_t type) {
  return dynamic_cast<V*>(WidgetViewOf(number, type));
}

}  // namespace script
}  // namespace partsengine
