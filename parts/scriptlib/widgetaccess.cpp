/*
 * Looks up the main stack's view of a widget code for a parts number, and answers null for an
 * invalid number or code, or when there is no stack.
 */
#include "parts/scriptlib/widgetaccess.h"

#include "parts/core/controller.h"
#include "parts/core/partsnumber.h"
#include "parts/scriptlib/scriptparts.h"

namespace partsengine::script {

CGUIView* WidgetViewOf(int32_t number, int32_t type) {
  if (!IsPartsNumber(number) || !IsWidgetType(type))
    return nullptr;
  CGUIControllerStack* stack = MainStack();
  return stack ? stack->GetTypedView(number, type) : nullptr;
}

}  // namespace partsengine::script
