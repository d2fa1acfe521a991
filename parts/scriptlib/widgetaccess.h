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

// One widget kind as the script functions reach it: the control class V of
// widget code `type`.  A parts without such a view (a number below 1, no
// engine) makes getters answer their `none` and setters do nothing.
//   constexpr CWidgetAccess<CGUICheckBoxView> kCheckBox(kPartsTypeCheckBox);
//   kCheckBox.Read(parts, false, [](const CGUICheckBoxModel& m) { return m.IsEnabled(); });
template <class V>
class CWidgetAccess {
public:
  constexpr explicit CWidgetAccess(int32_t type) : m_type(type) {}

  // The parts' view of the kind (WidgetViewAs).
  V* View(int32_t parts) const { return WidgetViewAs<V>(parts, m_type); }
  // Its model; null without the view.
  auto* Model(int32_t parts) const {
    V* view = View(parts);
    return view ? &view->Model() : nullptr;
  }
  // A model getter: `none` without the view.
  template <class T, class F>
  T Read(int32_t parts, T none, F read) const {
    const V* view = View(parts);
    return view ? T(read(view->Model())) : none;
  }
  // A model setter; nothing without the view.
  template <class F>
  void Change(int32_t parts, F change) const {
    if (V* view = View(parts))
      change(view->Model());
  }

private:
  int32_t m_type;
};

}  // namespace script
}  // namespace partsengine
