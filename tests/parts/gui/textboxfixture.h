// What the text box, multi-line text box and spin box tests share: a
// headless parts screen with the pointer and keys under the test's control,
// a recording input service and clipboard, glyph boxes of known widths (a
// one-byte character is (size + 1) / 2 wide, a two-byte one size wide), and
// an active layer whose root the boxes hang from, so that a focused box
// takes typed text and shows its caret.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/partslist.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/surface/drawstate.h"
#include "scriptlibs/system/inputstring.h"
#include "tests/parts/core/fakeinput.h"
#include "tests/parts/partstest.h"
#include "tests/support/glyphboxes.h"
#include "tests/support/partsscreen.h"
#include "tests/support/recordingtextinput.h"

namespace textboxtest {

// Answers that the one layer it knows is the active one.
class CActiveLayerStack final : public partsengine::IMakeGUIComponent {
public:
  void OnComponentCreated(partsengine::CGUIComponent&) override {}
  bool IsActiveLayerRoot(const partsengine::CGUIComponent& root) override { return active && &root == layerRoot; }
  const partsengine::CGUIComponent* layerRoot = nullptr;
  bool active = true;
};

// Names the events a parts raises, in order: "Changed", "Fixed", ...
class CTextBoxEventLog final : public partsengine::IEventObserver {
public:
  void OnEvent(partsengine::IEventSender*, const partsengine::IEventArgs& args) override {
    switch (args.GetEventType()) {
      case partsengine::kEventChanged:
        events.push_back("Changed");
        break;
      case partsengine::kEventFixed:
        events.push_back("Fixed");
        break;
      case partsengine::kEventCreated:
        events.push_back("Created");
        break;
      default:
        break;
    }
  }
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(events);
    return taken;
  }
  std::vector<std::string> events;
};

// An EX node "S" holding the lines (UTF-8 source, Shift-JIS out).
inline common::CInterfacePtr<IEXReader> ReadBoxEX(const std::vector<std::string>& lines) {
  std::string text = "S\r\n";
  for (const std::string& line : lines)
    text += "*\t" + line + "\r\n";
  return partstest::ReadEXText(partstest::ToSJIS(text));
}

class TextBoxFixture : public testing::Test {
protected:
  TextBoxFixture() {
    screen.System().Serve<IInputString>(&ime);
    inputstring::CreateComponent();
    registry.SetControllerStack(nullptr);
    layer = std::make_unique<partsengine::CGUIController>(registry.GetOrCreateComponent(9000),
                                                          registry.GetOrCreateComponent(9001), &registry, nullptr);
    stack.layerRoot = layer->GetRoot();
    registry.SetOwnerStack(&stack);
  }
  ~TextBoxFixture() override {
    layer.reset();
    inputstring::DestroyComponent();
  }

  // A parts of the type under the layer's root.
  std::shared_ptr<partsengine::CGUIComponent> MakeParts(int32_t number, int32_t type) {
    auto parts = registry.GetOrCreateComponent(number);
    partsengine::CGUIComponent* root = layer->GetRoot();
    if (root->TreeLink().AttachChild(number))
      root->Model().AddChildNumber(number);
    parts->SetType(type, 1);
    return parts;
  }
  void Update(partsengine::CGUIComponent& parts, int32_t elapsed = 16) {
    parts.Update(elapsed, elapsed, drawState, 0, 0);
  }
  // The controller subject of a sub-part: what the mouse and keys reach.
  static partsengine::CEventSubject& InputOf(partsengine::CGUIComponent& part) {
    return part.GetPartsView()->GetController()->Subject();
  }
  // A key pressed and released on the part: trigger, down, press, up.
  static void Tap(partsengine::CGUIComponent& part, int32_t key) {
    InputOf(part).Notify(partsengine::SKeyTriggerEventArgs(key));
    InputOf(part).Notify(partsengine::SKeyDownEventArgs(key));
    InputOf(part).Notify(partsengine::SKeyPressEventArgs(key));
    InputOf(part).Notify(partsengine::SKeyUpEventArgs(key));
  }
  static void Hold(partsengine::CGUIComponent& part, int32_t key) {
    InputOf(part).Notify(partsengine::SKeyTriggerEventArgs(key));
    InputOf(part).Notify(partsengine::SKeyDownEventArgs(key));
  }
  static void Release(partsengine::CGUIComponent& part, int32_t key) {
    InputOf(part).Notify(partsengine::SKeyUpEventArgs(key));
  }
  // A key pressed with Ctrl held.
  static void CtrlTap(partsengine::CGUIComponent& part, int32_t key) {
    Hold(part, 17);
    Tap(part, key);
    Release(part, 17);
  }

  testsupport::CPartsScreen screen{640, 480};
  partstest::CFakeInput input{screen.System()};
  testsupport::CRecordingTextInput ime;
  testsupport::CRecordingClipboard clipboard;
  glyphboxes::CGlyphBoxes boxes;
  glyphboxes::CUseGlyphBoxes useBoxes{boxes};
  partsengine::SSpriteContext context;
  partsengine::CPartsListTable registry{nullptr, &context};
  CActiveLayerStack stack;
  std::unique_ptr<partsengine::CGUIController> layer;
  partsengine::SPartsDrawState drawState;
};

}  // namespace textboxtest
