// The view of each widget type code, from the controls of parts/gui.
#include "parts/core/component.h"
#include "parts/gui/button.h"
#include "parts/gui/checkbox.h"
#include "parts/gui/combobox.h"
#include "parts/gui/form.h"
#include "parts/gui/formgroup.h"
#include "parts/gui/layoutbox.h"
#include "parts/gui/listbox.h"
#include "parts/gui/messagewindow.h"
#include "parts/gui/multilinetextbox.h"
#include "parts/gui/panel.h"
#include "parts/gui/radiobuttonbox.h"
#include "parts/gui/scrollbar.h"
#include "parts/gui/spinbox.h"
#include "parts/gui/textbox.h"
#include "parts/gui/usercomponent.h"

namespace partsengine {

CGUIView* CreateWidgetView(int32_t type, SSpriteContext* context, CPartsListTable* registry,
                           CGUIComponent& component) {
  switch (type) {
    case kPartsTypeButton:
      return CreateButtonView(context, registry, component);
    case kPartsTypeCheckBox:
      return CreateCheckBoxView(context, registry, component);
    case kPartsTypeVScrollbar:
    case kPartsTypeHScrollbar:
      return CreateScrollbarView(type, context, registry, component);
    case kPartsTypeTextBox:
      return CreateTextBoxView(context, registry, component);
    case kPartsTypeListBox:
      return CreateListBoxView(context, registry, component);
    case kPartsTypeComboBox:
      return CreateComboBoxView(context, registry, component);
    case kPartsTypeMultiTextBox:
      return CreateMultiTextBoxView(context, registry, component);
    case kPartsTypeLayoutBox:
      return CreateLayoutBoxView(context, registry, component);
    case kPartsTypeRadioButtonBox:
      return CreateRadioButtonBoxView(registry, component);
    case kPartsTypeMessageWindow:
      return CreateMessageWindowView(context, registry, component);
    case kPartsTypeSpinBox:
      return CreateSpinBoxView(context, registry, component);
    case kPartsTypePanel:
      return CreatePanelView(context, registry, component);
    case kPartsTypeForm:
      return CreateFormView(context, registry, component);
    case kPartsTypeFormGroup:
      return CreateFormGroupView(context, registry, component);
    case kPartsTypeUserComponent:
      return CreateUserComponentView(context, registry, component);
    default:
      return nullptr;
  }
}

}  // namespace partsengine
