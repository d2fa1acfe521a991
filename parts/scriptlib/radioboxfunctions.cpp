// "PartsEngine" radio button box functions: the box keeps a list of check
// boxes elsewhere in the parts tree, by parts number, and at most one of
// them checked.  Every function gives the parts (made when missing) the
// radio button box view first, replacing a view of another kind; a number
// below 1 makes setters do nothing and getters answer 0 or false.  Members
// are looked up, never made: a number that names no parts, or a parts that
// is no check box, is skipped without a word.
#include <algorithm>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/partsnumber.h"
#include "parts/gui/radiobuttonbox.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"
#include "parts/scriptlib/widgetaccess.h"

namespace partsengine::script {
namespace {

constexpr CWidgetAccess<CGUIRadioButtonBoxView> kRadioButtonBox(CGUIRadioButtonBoxView::kViewType);

}  // namespace

bool IsRadioButtonBoxMember(int32_t parts, int32_t member) {
  const CGUIRadioButtonBoxView* box = kRadioButtonBox.View(parts);
  if (!box)
    return false;
  const std::vector<int32_t>& numbers = box->Model().GetNumbers();
  return std::find(numbers.begin(), numbers.end(), member) != numbers.end();
}

// Every listed member that still exists is left a check box and no longer
// heard; the list is emptied (changed only when it held any).
void ClearRadioButtonBox(int32_t parts) {
  CGUIRadioButtonBoxView* box = kRadioButtonBox.View(parts);
  if (!box)
    return;
  CGUIControllerStack* stack = MainStack();
  const std::vector<int32_t> numbers = box->Model().GetNumbers();
  for (int32_t number : numbers) {
    if (std::shared_ptr<CGUIComponent> member = stack->FindComponent(number))
      member->SetType(kPartsTypeCheckBox, 1);
  }
  box->Clear();
}

// Only an existing check box other than the box itself joins; a checked
// newcomer is unchecked when a member is checked already.  The box hears
// each member once; a listed number moves to the end.
void AddRadioButtonBoxMember(int32_t parts, int32_t member) {
  if (CGUIRadioButtonBoxView* box = kRadioButtonBox.View(parts))
    box->AddCheckBox(member);
}

// The box stops hearing the member (when it exists) and its first
// occurrence leaves the list.
void RemoveRadioButtonBoxMember(int32_t parts, int32_t member) {
  if (CGUIRadioButtonBoxView* box = kRadioButtonBox.View(parts))
    box->RemoveCheckBox(member);
}

int32_t GetRadioButtonBoxMemberCount(int32_t parts) {
  const CGUIRadioButtonBoxView* box = kRadioButtonBox.View(parts);
  return box ? int32_t(box->Model().GetNumbers().size()) : 0;
}

// 0 outside the list.
int32_t GetRadioButtonBoxMember(int32_t parts, int32_t index) {
  const CGUIRadioButtonBoxView* box = kRadioButtonBox.View(parts);
  if (!box)
    return 0;
  const std::vector<int32_t>& numbers = box->Model().GetNumbers();
  return index >= 0 && size_t(index) < numbers.size() ? numbers[size_t(index)] : 0;
}

}  // namespace partsengine::script
