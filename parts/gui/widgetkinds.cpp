/*
 * Lists every widget type code with its kind name and the function that makes its view, and hands
 * the list to the parts kind table. Each row's maker receives the type code, the sprite context,
 * the parts list table and the component. The adapters here let creators that need fewer of these
 * fill a row.
 */
#include "parts/gui/widgetkinds.h"

#include "parts/core/kindtable.h"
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
namespace {

// A maker that takes no type code.
template <CGUIView* (*Create)(SSpriteContext*, CPartsListTable*, CGUIComponent&)>
CGUIView* MakeWidgetView(int32_t, SSpriteContext* context, CPartsListTable* registry, CGUIComponent& component) {
  // The type code is dropped. The creator is fixed at compile time, so each row gets its own
  // adapter instance.
  return Create(context, registry, component);
}

// The radio button box's creator takes neither the type code nor the sprite context, so both are
// dropped here.
CGUIView* MakeRadioButtonBoxView(int32_t, SSpriteContext*, CPartsListTable* registry, CGUIComponent& component) {
  return CreateRadioButtonBoxView(registry, component);
}

// Both scrollbar rows use CreateScrollbarView without an adapter, so it receives the type code and
// one maker serves both rows.
const SViewKindRow kWidgetKinds[] = {
    {kPartsTypeButton, "ボタン", MakeWidgetView<CreateButtonView>},
    {kPartsTypeCheckBox, "チェックボックス", MakeWidgetView<CreateCheckBoxView>},
    {kPartsTypeVScrollbar, "縦スクロールバー", CreateScrollbarView},
    {kPartsTypeHScrollbar, "横スクロールバー", CreateScrollbarView},
    {kPartsTypeTextBox, "テキストボックス", MakeWidgetView<CreateTextBoxView>},
    {kPartsTypeListBox, "リストボックス", MakeWidgetView<CreateListBoxView>},
    {kPartsTypeComboBox, "コンボボックス", MakeWidgetView<CreateComboBoxView>},
    {kPartsTypeMultiTextBox, "マルチラインテキストボックス", MakeWidgetView<CreateMultiTextBoxView>},
    {kPartsTypeLayoutBox, "レイアウトボックス", MakeWidgetView<CreateLayoutBoxView>},
    {kPartsTypeRadioButtonBox, "ラジオボタンボックス", MakeRadioButtonBoxView},
    {kPartsTypeMessageWindow, "メッセージウィンドウ", MakeWidgetView<CreateMessageWindowView>},
    {kPartsTypeSpinBox, "スピンボックス", MakeWidgetView<CreateSpinBoxView>},
    {kPartsTypePanel, "パネル", MakeWidgetView<CreatePanelView>},
    {kPartsTypeForm, "フォーム", MakeWidgetView<CreateFormView>},
    {kPartsTypeFormGroup, "フォームグループ", MakeWidgetView<CreateFormGroupView>},
    {kPartsTypeUserComponent, "ユーザコンポーネント", MakeWidgetView<CreateUserComponentView>},
};

}  // namespace

void RegisterWidgetKinds(CPartsKindTable& table) { table.AddViews(kWidgetKinds); }

}  // namespace partsengine
