// What the "PartsEngine" widget function tests share: the sprite tests'
// engine with a CG manager (check box sizes and linked parts measure CGs),
// the widget view of a parts, and the font calls without a state.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "parts/core/component.h"
#include "tests/parts/scriptlib/spritefunctions.h"

namespace partstest {

class WidgetFunctionsTest : public SpriteFunctionsTest {
protected:
  // The parts' view as class V with widget code `type` (made when the parts
  // has another view).
  template <class V>
  V& Widget(int32_t parts, int32_t type) {
    V* view = dynamic_cast<V*>(Stack().GetTypedView(parts, type));
    EXPECT_NE(view, nullptr) << "parts " << parts << " type " << type;
    return *view;
  }
  // The view code the parts has now; -1 without a parts or a view.
  int32_t ViewCode(int32_t parts) {
    std::shared_ptr<partsengine::CGUIComponent> p = Engine().FindComponent(parts);
    return p ? p->GetViewType() : -1;
  }

  // A widget font getter's ten values, read from variables that start at
  // -7; `missing` names no variable for that one.
  STestFont WidgetFont(std::string_view getter, int32_t parts, int missing = -1) {
    std::vector<SSlot> slots;
    hllharness::CArgBuilder args = h.Args();
    args.Int(parts);
    for (int i = 0; i < 10; ++i) {
      const bool real = i == 5 || i == 9;
      slots.push_back(i == missing ? NoVariable() : real ? h.NewFloatVariable(-7) : h.NewIntVariable(-7));
      args.Ref(real ? qeb43vm::kTypeRefFloat : qeb43vm::kTypeRefInt, slots.back());
    }
    Call(getter, args);
    auto i = [&](int k) { return k == missing ? -7 : h.ReadSlot(slots[size_t(k)]); };
    auto f = [&](int k) { return k == missing ? -7.0f : SlotFloat(h, slots[size_t(k)]); };
    return STestFont{i(0), i(1), i(2), i(3), i(4), f(5), i(6), i(7), i(8), f(9)};
  }
  void SetWidgetFont(std::string_view setter, int32_t parts, const STestFont& font) {
    hllharness::CArgBuilder args = h.Args();
    Call(setter, args.Int(parts)
                     .Int(font.type)
                     .Int(font.size)
                     .Int(font.red)
                     .Int(font.green)
                     .Int(font.blue)
                     .Float(font.weight)
                     .Int(font.edgeRed)
                     .Int(font.edgeGreen)
                     .Int(font.edgeBlue)
                     .Float(font.edge));
  }

  // Each queued message of the main scene as (parts number, event id),
  // popped from the head.
  std::vector<std::pair<int32_t, int32_t>> DrainMessages() {
    std::vector<std::pair<int32_t, int32_t>> out;
    while (Int("GetMessageEventID") != -1) {
      out.emplace_back(Int("GetMessagePartsNumber"), Int("GetMessageEventID"));
      Call("PopMessage");
    }
    return out;
  }
};

}  // namespace partstest
