// STAND-IN until the GUI controls land (see widgetview_standin.h).
#include "parts/core/widgetview_standin.h"

#include "parts/core/component.h"
#include "parts/gui/button.h"
#include "parts/gui/checkbox.h"
#include "parts/gui/combobox.h"
#include "parts/gui/form.h"
#include "parts/gui/formgroup.h"
#include "parts/gui/layoutbox.h"
#include "parts/gui/listbox.h"
#include "parts/gui/messagewindow.h"
#include "parts/gui/panel.h"
#include "parts/gui/radiobuttonbox.h"
#include "parts/gui/scrollbar.h"
#include "parts/gui/usercomponent.h"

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
  if (type == kPartsTypeListBox)
    return CreateListBoxView(context, registry, component);
  if (type == kPartsTypeComboBox)
    return CreateComboBoxView(context, registry, component);
  if (type == kPartsTypeRadioButtonBox)
    return CreateRadioButtonBoxView(registry, component);
  if (type == kPartsTypeLayoutBox)
    return CreateLayoutBoxView(context, registry, component);
  if (type == kPartsTypePanel)
    return CreatePanelView(context, registry, component);
  if (type == kPartsTypeForm)
    return CreateFormView(context, registry, component);
  if (type == kPartsTypeFormGroup)
    return CreateFormGroupView(context, registry, component);
  if (type == kPartsTypeUserComponent)
    return CreateUserComponentView(context, registry, component);
  return new CPlaceholderWidgetView(type, component);
}

}  // namespace partsengine
