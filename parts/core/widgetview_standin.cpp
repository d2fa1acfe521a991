// STAND-IN until the GUI controls land (see widgetview_standin.h).
#include "parts/core/widgetview_standin.h"

#include "parts/core/component.h"
#include "parts/gui/button.h"
#include "parts/gui/checkbox.h"
#include "parts/gui/messagewindow.h"
#include "parts/gui/multilinetextbox.h"
#include "parts/gui/radiobuttonbox.h"
#include "parts/gui/scrollbar.h"
#include "parts/gui/spinbox.h"
#include "parts/gui/textbox.h"

namespace partsengine {

CPlaceholderWidgetView::CPlaceholderWidgetView(int32_t type, CGUIComponent& component) : m_type(type) {
  m_subject.SetSource(&component);
  m_subject.AddObserver(&component);
}

CGUIView* CreateWidgetView(int32_t type, SSpriteContext* context, CPartsListTable* registry,
                           CGUIComponent& component) {
  if (type < kPartsTypeButton || type > kPartsTypeUserComponent)
    return nullptr;
  if (type == kPartsTypeButton)
    return CreateButtonView(context, registry, component);
  if (type == kPartsTypeMessageWindow)
    return CreateMessageWindowView(context, registry, component);
  if (type == kPartsTypeCheckBox)
    return CreateCheckBoxView(context, registry, component);
  if (type == kPartsTypeVScrollbar || type == kPartsTypeHScrollbar)
    return CreateScrollbarView(type, context, registry, component);
  if (type == kPartsTypeRadioButtonBox)
    return CreateRadioButtonBoxView(registry, component);
  if (type == kPartsTypeTextBox)
    return CreateTextBoxView(context, registry, component);
  if (type == kPartsTypeMultiTextBox)
    return CreateMultiTextBoxView(context, registry, component);
  if (type == kPartsTypeSpinBox)
    return CreateSpinBoxView(context, registry, component);
  return new CPlaceholderWidgetView(type, component);
}

}  // namespace partsengine
