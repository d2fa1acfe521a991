// Seeds of the widget records: a button, a check box, both kinds of scroll
// bar, a radio button box, a list box, a combo box, a text box, a
// multi-line text box, a spin box, a layout box, a panel, a form, a form
// group and a user component saved by their views, records written by the
// tests' record writers at the versions around the override names and the
// one-byte text position, a layout box record of the version before its
// byte fields, and spin boxes whose value is clamped to a bound of -0.
#include "base/fileimage.h"
#include "fuzz/seeds/registry.h"
#include "parts/core/component.h"
#include "parts/core/partslist.h"
#include "parts/core/partsnumber.h"
#include "parts/gui/button.h"
#include "parts/gui/checkbox.h"
#include "parts/gui/combobox.h"
#include "parts/gui/form.h"
#include "parts/gui/formgroup.h"
#include "parts/gui/layoutbox.h"
#include "parts/gui/listbox.h"
#include "parts/gui/multilinetextbox.h"
#include "parts/gui/panel.h"
#include "parts/gui/radiobuttonbox.h"
#include "parts/gui/scrollbar.h"
#include "parts/gui/spinbox.h"
#include "parts/gui/textbox.h"
#include "parts/gui/usercomponent.h"
#include "tests/support/buttonrecordwriter.h"
#include "tests/support/listrecordwriter.h"
#include "tests/support/textboxrecordwriter.h"
#include "tests/support/widgetrecordwriter.h"

namespace {

// The type code, the version byte of fuzz_widgetload (34 + byte % 12), then
// the record.
fuzzseeds::Bytes WidgetInput(int32_t type, int32_t version, const fuzzseeds::Bytes& record) {
  // The type goes in as four little-endian bytes, and the version as its offset from 34. The
  // target reads that byte back as 34 + byte % 12, so version 38 is written as 4 and read back as
  // 38. Only versions 34 to 45 come back unchanged.
  fuzzseeds::Bytes input{uint8_t(type), uint8_t(type >> 8), uint8_t(type >> 16), uint8_t(type >> 24),
                         uint8_t(version - 34)};
  // No length is written, so the record takes up everything after the five header bytes.
  input.insert(input.end(), record.begin(), record.end());
  return input;
}

}  // namespace

// Each widget gets its own component number in one table. A view set up for one seed is then never
// reused by another.
TAZRE_FUZZ_SEEDS(widgetload) {
  partsengine::CPartsListTable registry(nullptr, nullptr);
  auto parts = registry.GetOrCreateComponent(1);
  // GetTypedView hands back a view of the requested type, and the static_cast depends on that type
  // matching CGUIButtonView.
  auto* button = static_cast<partsengine::CGUIButtonView*>(parts->GetTypedView(partsengine::kPartsTypeButton));
  button->Model().SetCGName("button");
  button->Model().SetText("OK");
  button->Model().SetTextPosition(9);
  fileimage::CFileImageMaker saved;
  // Save writes the record in the current format, so the seed is labelled kPartsDataVersion. The
  // other saved seeds follow the same pattern.
  button->Save(saved);
  Add("saved button", WidgetInput(partsengine::kPartsTypeButton, partsengine::kPartsDataVersion, saved.GetBytes()));

  // These records come from the tests' writer rather than a view. The name and a multi-line text
  // reach the older layouts the view no longer writes.
  buttonrecordwriter::SButtonRecord record;
  record.flatName = "flat";
  record.text = "A\nB";
  // Versions 38 and 39 lie on either side of the format change the file header mentions. Both
  // layouts are seeded for the same record.
  for (int32_t version : {38, 39}) {
    Add("written button " + std::to_string(version),
        WidgetInput(partsengine::kPartsTypeButton, version, buttonrecordwriter::WriteButtonRecord(version, record)));
  }

  auto* check = static_cast<partsengine::CGUICheckBoxView*>(
      registry.GetOrCreateComponent(2)->GetTypedView(partsengine::kPartsTypeCheckBox));
  check->Model().SetOverrideCheckedCGName("tick");
  check->Model().SetText("Yes");
  // The checked state is set through the view, not the model. The saved record then carries the
  // state the view reports.
  check->SetChecked(true);
  fileimage::CFileImageMaker savedCheck;
  check->Save(savedCheck);
  Add("saved check box",
      WidgetInput(partsengine::kPartsTypeCheckBox, partsengine::kPartsDataVersion, savedCheck.GetBytes()));
  widgetrecordwriter::SCheckBoxRecord checkRecord;
  checkRecord.cgName = "box";
  checkRecord.overrideFlatName = "f";
  checkRecord.text = "A\nB";
  checkRecord.buttonMode = 1;
  // Four consecutive versions of the check box are written from one record, so each version's
  // field layout gets a seed.
  for (int32_t version : {36, 37, 38, 39}) {
    Add("written check box " + std::to_string(version),
        WidgetInput(partsengine::kPartsTypeCheckBox, version,
                    widgetrecordwriter::WriteCheckBoxRecord(version, checkRecord)));
  }

  // Both scroll bar directions get the same settings and are numbered 3 + type, which keeps their
  // components apart from each other.
  for (int32_t type : {partsengine::kPartsTypeVScrollbar, partsengine::kPartsTypeHScrollbar}) {
    auto* bar = static_cast<partsengine::CGUIScrollbarView*>(
        registry.GetOrCreateComponent(3 + type)->GetTypedView(type));
    bar->SetDisplay(10);
    bar->Model().SetScrollRate(0.5f);
    bar->Model().SetCGName("bar");
    bar->Model().SetTotalLink(7);
    fileimage::CFileImageMaker savedBar;
    bar->Save(savedBar);
    Add("saved scroll bar " + std::to_string(type),
        WidgetInput(type, partsengine::kPartsDataVersion, savedBar.GetBytes()));
  }
  // A total of 0 and a negative display are values a view would not save. Only some name slots are
  // filled; the rest keep their defaults.
  widgetrecordwriter::SScrollbarRecord barRecord;
  barRecord.cgNames[0] = "cg";
  barRecord.cgNames[2] = "next";
  barRecord.flatNames[4] = "back";
  barRecord.total = 0;
  barRecord.display = -40;
  // Only the vertical type is used for the written records. The loader is expected to read both
  // directions through the same record layout.
  for (int32_t version : {36, 37}) {
    Add("written scroll bar " + std::to_string(version),
        WidgetInput(partsengine::kPartsTypeVScrollbar, version,
                    widgetrecordwriter::WriteScrollbarRecord(version, barRecord)));
  }

  // This record is built by the writer and labelled with the current data version, unlike the
  // view-saved seeds around it.
  Add("radio button box",
      WidgetInput(partsengine::kPartsTypeRadioButtonBox, partsengine::kPartsDataVersion,
                  widgetrecordwriter::WriteRadioButtonBoxRecord(3, {5, 7, 5})));

  // The layout box, panel, form, form group and user component as saved.
  auto saveWidget = [&](int32_t number, int32_t type, auto fill) {
    // Every filler receives the base view pointer and casts it to its own view type. saveWidget
    // then saves the view and returns the bytes for WidgetInput.
    partsengine::CGUIView* view = registry.GetOrCreateComponent(number)->GetTypedView(type);
    fill(view);
    fileimage::CFileImageMaker out;
    view->Save(out);
    return out.GetBytes();
  };
  Add("saved layout box", WidgetInput(partsengine::kPartsTypeLayoutBox, partsengine::kPartsDataVersion,
                                      saveWidget(20, partsengine::kPartsTypeLayoutBox, [](partsengine::CGUIView* v) {
                                        auto& model = static_cast<partsengine::CGUILayoutBoxView*>(v)->Model();
                                        model.SetLayoutType(2);
                                        // Wrapping is turned on with a rate of 0.5, and the wrap
                                        // size is marked as a rate.
                                        model.SetWrap(true, 0.5f);
                                        model.SetWrapSizeIsRate(true);
                                        model.SetArrangement(9);
                                        model.SetPadding(1, 2, 3, 4);
                                      })));
  // This record is written field by field in the layout before the byte fields: an int32, a byte,
  // a float, a byte, an int32, then four int32 paddings of 5, 0, 10 and 0.
  fileimage::CFileImageMaker oldBox;
  oldBox.WriteInt32(1);
  oldBox.WriteU8(1);
  oldBox.WriteFloat(40.0f);
  oldBox.WriteU8(0);
  oldBox.WriteInt32(5);
  for (int32_t padding : {5, 0, 10, 0})
    oldBox.WriteInt32(padding);
  // The version is taken from the constant, so the seed follows kLayoutBoxByteFieldsVersion if it
  // moves.
  Add("layout box 38",
      WidgetInput(partsengine::kPartsTypeLayoutBox, partsengine::kLayoutBoxByteFieldsVersion - 1, oldBox.GetBytes()));
  Add("saved panel", WidgetInput(partsengine::kPartsTypePanel, partsengine::kPartsDataVersion,
                                 saveWidget(21, partsengine::kPartsTypePanel, [](partsengine::CGUIView* v) {
                                   auto& model = static_cast<partsengine::CGUIPanelView*>(v)->Model();
                                   // The alpha of 128 is neither opaque nor clear. The two
                                   // SetGradient calls fill two separate slots.
                                   model.SetColor(1, 2, 3, 128);
                                   model.SetGradient(0, 10);
                                   model.SetGradient(3, 500);
                                 })));
  Add("saved form", WidgetInput(partsengine::kPartsTypeForm, partsengine::kPartsDataVersion,
                                saveWidget(22, partsengine::kPartsTypeForm, [](partsengine::CGUIView* v) {
                                  auto& model = static_cast<partsengine::CGUIFormView*>(v)->Model();
                                  // Quotes inside the title test how the record stores text that
                                  // contains quote characters.
                                  model.SetTitle("title \"q\"");
                                  model.SetIconName("icon");
                                  model.SetFolded(true);
                                  model.SetCloseStep(1);
                                })));
  Add("saved form group", WidgetInput(partsengine::kPartsTypeFormGroup, partsengine::kPartsDataVersion,
                                      saveWidget(23, partsengine::kPartsTypeFormGroup, [](partsengine::CGUIView* v) {
                                        auto& model = static_cast<partsengine::CGUIFormGroupView*>(v)->Model();
                                        model.DockBelow(3, 5);
                                        model.DockRight(3, 8);
                                        // The snap flags are a mix of true and false, so no single
                                        // default value covers them all.
                                        model.SetSnapOf(5, true, false, false, true);
                                        model.AddEntry();
                                        model.AddMemberList(1);
                                      })));
  Add("saved user component",
      WidgetInput(partsengine::kPartsTypeUserComponent, partsengine::kPartsDataVersion,
                  saveWidget(24, partsengine::kPartsTypeUserComponent, [](partsengine::CGUIView* v) {
                    auto& model = static_cast<partsengine::CGUIUserComponentView*>(v)->Model();
                    model.SetName("component");
                    model.SetData("key", "value");
                    // An empty key with an empty value is saved next to a normal pair.
                    model.SetData("", "");
                  })));

  auto* list = static_cast<partsengine::CGUIListBoxView*>(
      registry.GetOrCreateComponent(40)->GetTypedView(partsengine::kPartsTypeListBox));
  for (const char* item : {"one", "two", "three"})
    list->Model().AddItem(item);
  list->Model().SetSelection(1);
  list->Model().SetCGName("list");
  fileimage::CFileImageMaker savedList;
  list->Save(savedList);
  Add("saved list box",
      WidgetInput(partsengine::kPartsTypeListBox, partsengine::kPartsDataVersion, savedList.GetBytes()));
  // A row height of 0 and a selection of 5 are written, although only two items follow.
  listrecordwriter::SListBoxRecord listRecord;
  listRecord.rowHeight = 0;
  listRecord.items = {"a", "b"};
  listRecord.selection = 5;
  Add("written list box", WidgetInput(partsengine::kPartsTypeListBox, partsengine::kPartsDataVersion,
                                      listrecordwriter::WriteListBoxRecord(listRecord)));
  // The count field says 0x7FFFFFFF while the same two items follow. The loader meets a count that
  // the remaining bytes cannot satisfy.
  listRecord.count = 0x7FFFFFFF;
  Add("list box claiming many items", WidgetInput(partsengine::kPartsTypeListBox, partsengine::kPartsDataVersion,
                                                  listrecordwriter::WriteListBoxRecord(listRecord)));
  // A row height of 1, a height of 2^30 and 4000 empty items describe a list far larger than any
  // view could show.
  listrecordwriter::SListBoxRecord tallList;
  tallList.rowHeight = 1;
  tallList.height = 0x40000000;
  tallList.items.assign(4000, std::string());
  Add("list box taller than any view", WidgetInput(partsengine::kPartsTypeListBox, partsengine::kPartsDataVersion,
                                                   listrecordwriter::WriteListBoxRecord(tallList)));

  auto* combo = static_cast<partsengine::CGUIComboBoxView*>(
      registry.GetOrCreateComponent(41)->GetTypedView(partsengine::kPartsTypeComboBox));
  // The combo box gets its items and selection through the view (AddItem, Select), not through its
  // model.
  for (const char* item : {"red", "green"})
    combo->AddItem(item);
  combo->Select(1);
  fileimage::CFileImageMaker savedCombo;
  combo->Save(savedCombo);
  Add("saved combo box",
      WidgetInput(partsengine::kPartsTypeComboBox, partsengine::kPartsDataVersion, savedCombo.GetBytes()));
  listrecordwriter::SComboBoxRecord comboRecord;
  comboRecord.text = "chosen";
  // A negative list row height sits alongside a valid text and three items.
  comboRecord.listRowHeight = -3;
  comboRecord.items = {"x", "y", "z"};
  comboRecord.selection = 2;
  Add("written combo box", WidgetInput(partsengine::kPartsTypeComboBox, partsengine::kPartsDataVersion,
                                       listrecordwriter::WriteComboBoxRecord(comboRecord)));

  // The text boxes and the spin box, saved by their views.
  auto* textBox = static_cast<partsengine::CGUITextBoxView*>(
      registry.GetOrCreateComponent(50)->GetTypedView(partsengine::kPartsTypeTextBox));
  // The text is five bytes ("abc" plus two high bytes) against a limit of 4. The saved record then
  // holds text longer than its maximum.
  textBox->Model().SetText("abc\x82\xA0");
  textBox->Model().SetMaxChars(4);
  textBox->Model().SetCGName("frame");
  fileimage::CFileImageMaker savedTextBox;
  textBox->Save(savedTextBox);
  Add("saved text box",
      WidgetInput(partsengine::kPartsTypeTextBox, partsengine::kPartsDataVersion, savedTextBox.GetBytes()));
  auto* memo = static_cast<partsengine::CGUIMultiTextBoxView*>(
      registry.GetOrCreateComponent(51)->GetTypedView(partsengine::kPartsTypeMultiTextBox));
  // The text has three lines, and the last one is made of high bytes only. The scroll position and
  // the hidden second scroll bar go into the same saved record.
  memo->Model().SetText("a\nbb\n\x82\xA0");
  memo->Model().SetScrollPos(40, 7);
  memo->Model().SetScrollbarShown(1, false);
  memo->Model().SetCGName("memo");
  memo->Model().SetPadding(1, 2, 3, 4);
  fileimage::CFileImageMaker savedMemo;
  memo->Save(savedMemo);
  Add("saved multi-line text box",
      WidgetInput(partsengine::kPartsTypeMultiTextBox, partsengine::kPartsDataVersion, savedMemo.GetBytes()));
  auto* spin = static_cast<partsengine::CGUISpinBoxView*>(
      registry.GetOrCreateComponent(52)->GetTypedView(partsengine::kPartsTypeSpinBox));
  // The bounds are set before the value, so the value 1.25 is compared against a range that
  // already exists. It lies inside -5 to 5.
  spin->Model().SetMinimum(-5.0f);
  spin->Model().SetMaximum(5.0f);
  spin->Model().SetDecimals(2);
  spin->Model().SetValue(1.25f);
  spin->Model().SetCGName("spin");
  fileimage::CFileImageMaker savedSpin;
  spin->Save(savedSpin);
  Add("saved spin box",
      WidgetInput(partsengine::kPartsTypeSpinBox, partsengine::kPartsDataVersion, savedSpin.GetBytes()));

  textboxrecordwriter::STextBoxRecord boxRecord;
  boxRecord.text = "abcdef";
  // The text has six characters against a maximum of 3, so the written record already exceeds its
  // own limit.
  boxRecord.maxChars = 3;
  boxRecord.readOnly = 2;
  Add("written text box", WidgetInput(partsengine::kPartsTypeTextBox, partsengine::kPartsDataVersion,
                                      textboxrecordwriter::WriteTextBoxRecord(boxRecord)));
  textboxrecordwriter::SMultiTextBoxRecord memoRecord;
  memoRecord.text = "a\n\nb";
  // A negative scroll position and a padding of 300 are written directly. The view's setters are
  // not used to produce them.
  memoRecord.scrollPos[0] = -3;
  memoRecord.padding[0] = 300;
  Add("written multi-line text box",
      WidgetInput(partsengine::kPartsTypeMultiTextBox, partsengine::kPartsDataVersion,
                  textboxrecordwriter::WriteMultiTextBoxRecord(memoRecord)));
  textboxrecordwriter::SSpinBoxRecord spinRecord;
  // The minimum is above the maximum, and the decimals are negative.
  spinRecord.minimum = 5.0f;
  spinRecord.maximum = 1.0f;
  spinRecord.decimals = -1;
  Add("written spin box", WidgetInput(partsengine::kPartsTypeSpinBox, partsengine::kPartsDataVersion,
                                      textboxrecordwriter::WriteSpinBoxRecord(spinRecord)));
  // A value below a minimum of -0 with a maximum of +0: clamped, it keeps
  // the minimum's sign at every load.
  textboxrecordwriter::SSpinBoxRecord zeroRecord;
  zeroRecord.minimum = -0.0f;
  zeroRecord.maximum = 0.0f;
  zeroRecord.value = -1.0f;
  Add("written spin box between -0 and +0", WidgetInput(partsengine::kPartsTypeSpinBox, partsengine::kPartsDataVersion,
                                                        textboxrecordwriter::WriteSpinBoxRecord(zeroRecord)));
  // The -0 case is built again through the model setters and saved, so the view's save path is
  // seeded as well as the writer's. The bounds are set before the value, so the value meets them.
  auto* zeroSpin = static_cast<partsengine::CGUISpinBoxView*>(
      registry.GetOrCreateComponent(53)->GetTypedView(partsengine::kPartsTypeSpinBox));
  zeroSpin->Model().SetMinimum(-0.0f);
  zeroSpin->Model().SetMaximum(0.0f);
  zeroSpin->Model().SetValue(-1.0f);
  fileimage::CFileImageMaker savedZeroSpin;
  zeroSpin->Save(savedZeroSpin);
  Add("saved spin box between -0 and +0",
      WidgetInput(partsengine::kPartsTypeSpinBox, partsengine::kPartsDataVersion, savedZeroSpin.GetBytes()));
}
