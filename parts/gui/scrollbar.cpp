/*
 * Implements the scroll bar's data model and its view. The model holds the amounts, geometry,
 * position and rate, and the image names. It marks itself changed when edited, and saves, loads,
 * dumps and reads EX data in one fixed field order. The view owns four sub-parts created in its
 * constructor. Each Update rebuilds the buttons, bar and track when the model is changed, then
 * follows the linked parts, places the sub-parts and raises Scroll if the position or rate moved
 * since the last report. OnEvent turns sub-part mouse events into drags and steps, which all end
 * in the model's SetScrollPos or SetScrollRate.
 */
#include "parts/gui/scrollbar.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "media/cg/cgmanager.h"
#include "parts/construction/constructionsprite.h"
#include "parts/core/component.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/inputsource.h"
#include "parts/core/partslist.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/flat/flatfilemanager.h"
#include "parts/gui/button.h"
#include "parts/gui/checkbox.h"
#include "parts/gui/widgetfaces.h"
#include "parts/gui/widgetkeys.h"
#include "parts/gui/widgetrecord.h"
#include "parts/surface/drawstate.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {

namespace {

// Each grey level is passed as all three colour components of the plain drawers and the fill.
constexpr int32_t kScrollbarBarGrey = 150;
constexpr int32_t kScrollbarTrackGrey = 200;
constexpr int32_t kScrollbarArrowGrey = 200;

// Callers do their sums in int64 and narrow here, so an overflowing sum sticks at the int32 end
// instead of wrapping: INT32_MAX + 1 stays INT32_MAX.
int32_t SaturateScrollbarInt(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// A float truncated toward zero into int32: not a number gives 0, values
// beyond the range the nearest end (a saved rate can hold anything).
int32_t TruncateScrollbarFloat(double value) {
  if (std::isnan(value))
    return 0;
  if (value >= double(INT32_MAX))
    return INT32_MAX;
  if (value <= double(INT32_MIN))
    return INT32_MIN;
  // In range, the value truncates toward zero: 49.5 gives 49 and -0.7 gives 0.
  return int32_t(value);
}

// a ÷ b in float, with the quotients of IEEE division for b = 0 (which the
// sanitizers would report as a division by zero).
float DivideScrollbarFloat(float a, float b) {
  if (b != 0.0f)
    return a / b;
  if (a == 0.0f || std::isnan(a))
    return NAN;
  // The sign of the infinity follows the signs of both operands, so zero's sign matters: 3 ÷ -0
  // gives -infinity and -3 ÷ +0 gives -infinity.
  return (a > 0.0f) == !std::signbit(b) ? INFINITY : -INFINITY;
}

// Comparing the bits as well as the values makes an identical NaN equal to itself, while == still
// treats +0 and -0 as equal. A reloaded or unchanged rate therefore never counts as a change.
bool SameScrollbarRate(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || a == b; }

// The base name gates everything: with no base the result is empty even if an override is set.
// Otherwise a non-empty override replaces base + tail outright, with no base prefix added.
std::string DeriveScrollbarName(const std::string& base, const std::string& overrideName, const std::string& tail) {
  if (base.empty())
    return std::string();
  return overrideName.empty() ? base + tail : overrideName;
}

// Maps the bar's sub-part states 1 and 2 to the normal and on-cursor suffixes; every other state,
// in practice 3, gets the down suffix.
std::string ScrollbarBarSuffix(int32_t state) {
  switch (state) {
    case 1:
      return WidgetNormalSuffix();
    case 2:
      return WidgetOnCursorSuffix();
    default:
      return WidgetDownSuffix();
  }
}

}  // namespace

// ===========================================================================
// The model
// ===========================================================================

CGUIScrollbarModel::CGUIScrollbarModel() : m_prevButtonName(SJIS("上ボタン")), m_nextButtonName(SJIS("下ボタン")) {}

int32_t CGUIScrollbarModel::GetRange() const {
  // The subtraction is done in int64 so that, for example, total INT32_MAX with display -1 does
  // not overflow. The result is clamped at 0 when display exceeds total: total 100, display 1
  // gives 99.
  return SaturateScrollbarInt(std::max<int64_t>(int64_t(m_total) - m_display, 0));
}

int32_t CGUIScrollbarModel::GetTrack() const {
  // With the defaults 256 − 24 − 24 the track is 208. The track can be negative when the buttons
  // are longer than the bar.
  return SaturateScrollbarInt(int64_t(m_length) - m_prevSize - m_nextSize);
}

void CGUIScrollbarModel::SetScrollPos(int32_t position) {
  const int32_t range = GetRange();
  // The clamp takes the upper bound first, so a negative range (impossible here, since GetRange is
  // never below 0) could not lift the result above 0.
  position = std::max(std::min(position, range), 0);
  float rate = 1.0f;
  if (range != 0) {
    const float quotient = float(position) / float(range);
    // The quotient is kept within 0..1 explicitly. With range 99, position 33 gives a rate of
    // about 0.333, and position 150 clamps to 99 and rate 1.0.
    rate = quotient >= 1.0f ? 1.0f : quotient > 0.0f ? quotient : 0.0f;
  }
  // Only a real change of position or rate sets m_changed, so repeated calls with the same value
  // cause no rebuild.
  if (position == m_position && SameScrollbarRate(rate, m_rate))
    return;
  m_position = position;
  m_rate = rate;
  m_changed = true;
}

void CGUIScrollbarModel::SetScrollRate(float rate) {
  // NaN and anything above 1 become 1. The negated test on the next line also sends -0 and
  // negative rates to 0.
  if (std::isnan(rate) || rate > 1.0f)
    rate = 1.0f;
  if (!(rate > 0.0f))
    rate = 0.0f;
  const int32_t range = GetRange();
  // With range 99 and rate 0.5, the product 49.5 truncates to position 49. The rate stays 0.5
  // rather than 49 ÷ 99.
  const int32_t position = std::clamp(TruncateScrollbarFloat(double(float(range) * rate)), 0, range);
  if (position == m_position && SameScrollbarRate(rate, m_rate))
    return;
  m_position = position;
  m_rate = rate;
  m_changed = true;
}

// These setters all go through SetWidgetField with m_changed, so a later Update rebuilds the
// sub-parts from the new values.
void CGUIScrollbarModel::SetTotal(int32_t total) { SetWidgetField(m_total, total, m_changed); }
void CGUIScrollbarModel::SetDisplay(int32_t display) { SetWidgetField(m_display, display, m_changed); }
void CGUIScrollbarModel::SetLength(int32_t length) { SetWidgetField(m_length, length, m_changed); }
void CGUIScrollbarModel::SetBreadth(int32_t width) { SetWidgetField(m_width, width, m_changed); }
void CGUIScrollbarModel::SetPrevSize(int32_t size) { SetWidgetField(m_prevSize, size, m_changed); }
void CGUIScrollbarModel::SetNextSize(int32_t size) { SetWidgetField(m_nextSize, size, m_changed); }
void CGUIScrollbarModel::SetTotalLink(int32_t number) { SetWidgetField(m_totalLink, number, m_changed); }
void CGUIScrollbarModel::SetDisplayLink(int32_t number) { SetWidgetField(m_displayLink, number, m_changed); }
void CGUIScrollbarModel::SetPrevButtonName(const std::string& name) {
  SetWidgetField(m_prevButtonName, name, m_changed);
}
void CGUIScrollbarModel::SetNextButtonName(const std::string& name) {
  SetWidgetField(m_nextButtonName, name, m_changed);
}
void CGUIScrollbarModel::SetCGName(const std::string& name) { SetWidgetField(m_cgName, name, m_changed); }
void CGUIScrollbarModel::SetPrevCGName(const std::string& name) { SetWidgetField(m_prevCGName, name, m_changed); }
void CGUIScrollbarModel::SetNextCGName(const std::string& name) { SetWidgetField(m_nextCGName, name, m_changed); }
void CGUIScrollbarModel::SetBarCGName(const std::string& name) { SetWidgetField(m_barCGName, name, m_changed); }
void CGUIScrollbarModel::SetBackgroundCGName(const std::string& name) {
  SetWidgetField(m_backgroundCGName, name, m_changed);
}
void CGUIScrollbarModel::SetFlatName(const std::string& name) { SetWidgetField(m_flatName, name, m_changed); }
void CGUIScrollbarModel::SetPrevFlatName(const std::string& name) { SetWidgetField(m_prevFlatName, name, m_changed); }
void CGUIScrollbarModel::SetNextFlatName(const std::string& name) { SetWidgetField(m_nextFlatName, name, m_changed); }
void CGUIScrollbarModel::SetBarFlatName(const std::string& name) { SetWidgetField(m_barFlatName, name, m_changed); }
void CGUIScrollbarModel::SetBackgroundFlatName(const std::string& name) {
  SetWidgetField(m_backgroundFlatName, name, m_changed);
}

// The arrow names use the current button name, so switching between vertical and horizontal
// changes the derived arrow image names.
std::string CGUIScrollbarModel::GetPrevButtonCGName() const {
  return DeriveScrollbarName(m_cgName, m_prevCGName, SJIS("／") + m_prevButtonName);
}
std::string CGUIScrollbarModel::GetNextButtonCGName() const {
  return DeriveScrollbarName(m_cgName, m_nextCGName, SJIS("／") + m_nextButtonName);
}
std::string CGUIScrollbarModel::GetBarCGNameDerived() const {
  return DeriveScrollbarName(m_cgName, m_barCGName, SJIS("／バー"));
}
std::string CGUIScrollbarModel::GetBackgroundCGNameDerived() const {
  return DeriveScrollbarName(m_cgName, m_backgroundCGName, SJIS("／背景"));
}
std::string CGUIScrollbarModel::GetPrevButtonFlatName() const {
  return DeriveScrollbarName(m_flatName, m_prevFlatName, SJIS("／") + m_prevButtonName);
}
std::string CGUIScrollbarModel::GetNextButtonFlatName() const {
  return DeriveScrollbarName(m_flatName, m_nextFlatName, SJIS("／") + m_nextButtonName);
}
std::string CGUIScrollbarModel::GetBarFlatNameDerived() const {
  return DeriveScrollbarName(m_flatName, m_barFlatName, SJIS("／バー"));
}
std::string CGUIScrollbarModel::GetBackgroundFlatNameDerived() const {
  return DeriveScrollbarName(m_flatName, m_backgroundFlatName, SJIS("／背景"));
}

// The write order here must match Load and the Keys table: seven ints, the rate, the step, the ten
// names in pairs of five, then the two links. It always returns true.
bool CGUIScrollbarModel::Save(fileimage::CFileImageMaker& writer) const {
  for (int32_t value : {m_length, m_width, m_prevSize, m_nextSize, m_total, m_display, m_position})
    writer.WriteInt32(value);
  writer.WriteFloat(m_rate);
  writer.WriteInt32(m_step);
  for (const std::string* name : {&m_cgName, &m_prevCGName, &m_nextCGName, &m_barCGName, &m_backgroundCGName,
                                  &m_flatName, &m_prevFlatName, &m_nextFlatName, &m_barFlatName, &m_backgroundFlatName})
    writer.WriteCString(*name);
  writer.WriteInt32(m_totalLink);
  writer.WriteInt32(m_displayLink);
  return true;
}

// Reading stops at the first failed field and returns false, leaving the earlier fields set and
// m_changed untouched.
bool CGUIScrollbarModel::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  for (int32_t* value : {&m_length, &m_width, &m_prevSize, &m_nextSize, &m_total, &m_display, &m_position}) {
    if (!reader.ReadInt32(*value))
      return false;
  }
  if (!reader.ReadFloat(m_rate) || !reader.ReadInt32(m_step))
    return false;
  // The loaded rate is passed through FiniteDumpFloat before it is kept.
  m_rate = FiniteDumpFloat(m_rate);
  const bool overrides = version >= kWidgetOverrideNamesVersion;
  std::string* const cgNames[] = {&m_cgName, &m_prevCGName, &m_nextCGName, &m_barCGName, &m_backgroundCGName};
  std::string* const flatNames[] = {&m_flatName, &m_prevFlatName, &m_nextFlatName, &m_barFlatName,
                                    &m_backgroundFlatName};
  for (std::string* const* group : {cgNames, flatNames}) {
    // Records older than kWidgetOverrideNamesVersion hold only the base name of each group, so
    // only index 0 (the CG base, then the flat base) is read and the overrides keep their current
    // values.
    for (int32_t i = 0; i < (overrides ? 5 : 1); ++i) {
      if (!reader.ReadCString(*group[i]))
        return false;
    }
  }
  if (!reader.ReadInt32(m_totalLink) || !reader.ReadInt32(m_displayLink))
    return false;
  // Success marks the model changed so that the next Update rebuilds every sub-part from the
  // loaded data.
  m_changed = true;
  return true;
}

const WidgetKeys<CGUIScrollbarModel>& CGUIScrollbarModel::Keys() {
  using M = CGUIScrollbarModel;
  using K = SWidgetKeyRows<M>;
  // The table is built once, on first use, and shared by Dump and ReadEX. Its row order follows
  // the save record.
  static const WidgetKeys<M> keys = {
      K::IntKey<&M::m_length>(SJIS("長さ"), 0),
      K::IntKey<&M::m_width>(SJIS("幅"), 0),
      K::IntKey<&M::m_prevSize>(SJIS("前サイズ"), 0),
      K::IntKey<&M::m_nextSize>(SJIS("次サイズ"), 0),
      K::IntKey<&M::m_total>(SJIS("全体スクロール量"), 0),
      K::IntKey<&M::m_display>(SJIS("表示量"), 0),
      K::IntKey<&M::m_position>(SJIS("スクロール位置"), 0),
      K::FloatKey<&M::m_rate>(SJIS("スクロールレート"), 0.0f),
      K::IntKey<&M::m_step>(SJIS("ボタンクリック移動量"), 0),
      // The ten names in record order.
      K::StringKey<&M::m_cgName>(WidgetCGNameKey()),
      K::StringKey<&M::m_prevCGName>(SJIS("上書き前ＣＧ名")),
      K::StringKey<&M::m_nextCGName>(SJIS("上書き次ＣＧ名")),
      K::StringKey<&M::m_barCGName>(SJIS("上書きバーＣＧ名")),
      K::StringKey<&M::m_backgroundCGName>(SJIS("上書き背景ＣＧ名")),
      K::StringKey<&M::m_flatName>(WidgetFlatNameKey()),
      K::StringKey<&M::m_prevFlatName>(SJIS("上書き前フラット名")),
      K::StringKey<&M::m_nextFlatName>(SJIS("上書き次フラット名")),
      K::StringKey<&M::m_barFlatName>(SJIS("上書きバーフラット名")),
      K::StringKey<&M::m_backgroundFlatName>(SJIS("上書き背景フラット名")),
      K::ReferenceKey<&M::m_totalLink>(SJIS("全体スクロール量サイズ連動")),
      K::ReferenceKey<&M::m_displayLink>(SJIS("表示量サイズ連動")),
  };
  // The reference rows store the link numbers; dumping and EX reading convert them through the
  // context's nameOf and numberOf.
  return keys;
}

bool CGUIScrollbarModel::Dump(const std::string& indent, std::string& out, const PartsNameOf& nameOf) const {
  // Dumping always reports success; the key rows write each field through the writer.
  CDumpWriter writer(indent, out);
  SWidgetKeyContext context;
  context.nameOf = &nameOf;
  DumpWidgetKeys(Keys(), *this, writer, context);
  return true;
}

// ReadEX sets changed whatever the tree held, so even a tree with no keys forces a rebuild.
bool CGUIScrollbarModel::ReadEX(const common::CEXTreeReader& tree, const PartsNumberOf& numberOf) {
  SWidgetKeyContext context;
  context.numberOf = &numberOf;
  ReadWidgetKeys(Keys(), *this, tree, context);
  m_changed = true;
  return true;
}

// ===========================================================================
// The view
// ===========================================================================

CGUIView* CreateScrollbarView(int32_t type, SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner) {
  // Any type other than the horizontal type gives the vertical view that the constructor sets up.
  auto* view = new CGUIScrollbarView(context, registry, owner);
  if (type == kPartsTypeHScrollbar)
    view->SetHorizontal();
  return view;
}

// The sub-parts are added in the order background, previous, next, bar, which matches the member
// declaration order, so the initialisers run in this order. The eight arrow drawers all start as
// the same grey; SetVertical and SetHorizontal then pick their routines.
CGUIScrollbarView::CGUIScrollbarView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner)
    : CGUIWidgetView(kPartsTypeVScrollbar, context, registry, owner, {kEventChanged, kEventChangedFlg, kEventSelected}),
      m_background(AddSubPart()),
      m_prev(AddSubPart()),
      m_next(AddSubPart()),
      m_bar(AddSubPart()),
      m_registry(registry),
      m_prevDrawers{{kScrollbarArrowGrey, kScrollbarArrowGrey, kScrollbarArrowGrey},
                    {kScrollbarArrowGrey, kScrollbarArrowGrey, kScrollbarArrowGrey},
                    {kScrollbarArrowGrey, kScrollbarArrowGrey, kScrollbarArrowGrey},
                    {kScrollbarArrowGrey, kScrollbarArrowGrey, kScrollbarArrowGrey}},
      m_nextDrawers{{kScrollbarArrowGrey, kScrollbarArrowGrey, kScrollbarArrowGrey},
                    {kScrollbarArrowGrey, kScrollbarArrowGrey, kScrollbarArrowGrey},
                    {kScrollbarArrowGrey, kScrollbarArrowGrey, kScrollbarArrowGrey},
                    {kScrollbarArrowGrey, kScrollbarArrowGrey, kScrollbarArrowGrey}} {
  // Installs the up and down arrow routines; CreateScrollbarView switches to horizontal afterwards
  // when needed.
  SetVertical();
}

void CGUIScrollbarView::SetVertical() {
  using P = CGUIPlainCG;
  m_vertical = true;
  const P::Routine prev[4] = {&P::DrawUpArrowNormal, &P::DrawUpArrowOnCursor, &P::DrawUpArrowDown,
                              &P::DrawUpArrowDisabled};
  const P::Routine next[4] = {&P::DrawDownArrowNormal, &P::DrawDownArrowOnCursor, &P::DrawDownArrowDown,
                              &P::DrawDownArrowDisabled};
  // Index 0..3 is normal, on cursor, down, disabled, the order in which BuildButton hands the
  // drawers to the buttons.
  for (int32_t i = 0; i < 4; ++i) {
    m_prevDrawers[i].SetRoutine(prev[i]);
    m_nextDrawers[i].SetRoutine(next[i]);
  }
  // The button names feed the derived arrow image names, so each orientation looks for its own
  // arrow images.
  m_model.SetPrevButtonName(SJIS("上ボタン"));
  m_model.SetNextButtonName(SJIS("下ボタン"));
}

void CGUIScrollbarView::SetHorizontal() {
  using P = CGUIPlainCG;
  m_vertical = false;
  const P::Routine prev[4] = {&P::DrawLeftArrowNormal, &P::DrawLeftArrowOnCursor, &P::DrawLeftArrowDown,
                              &P::DrawLeftArrowDisabled};
  const P::Routine next[4] = {&P::DrawRightArrowNormal, &P::DrawRightArrowOnCursor, &P::DrawRightArrowDown,
                              &P::DrawRightArrowDisabled};
  for (int32_t i = 0; i < 4; ++i) {
    m_prevDrawers[i].SetRoutine(prev[i]);
    m_nextDrawers[i].SetRoutine(next[i]);
  }
  // Setting these names through the model's setters marks the model changed, so an already built
  // view rebuilds its arrow buttons.
  m_model.SetPrevButtonName(SJIS("左ボタン"));
  m_model.SetNextButtonName(SJIS("右ボタン"));
}

// The state argument is ignored: the scroll bar's size does not depend on the sub-part state.
void CGUIScrollbarView::GetSize(int32_t& width, int32_t& height, int32_t) const {
  width = m_vertical ? m_model.GetBreadth() : m_model.GetLength();
  height = m_vertical ? m_model.GetLength() : m_model.GetBreadth();
}

void CGUIScrollbarView::SetSize(int32_t width, int32_t height) {
  m_model.SetBreadth(m_vertical ? width : height);
  m_model.SetLength(m_vertical ? height : width);
}

// Re-applying the current position re-clamps it to the new range and recomputes the rate. For
// example, with display 1 and position 99, lowering total to 50 gives range 49, position 49 and
// rate 1.0.
void CGUIScrollbarView::SetTotal(int32_t total) {
  if (total == m_model.GetTotal())
    return;
  m_model.SetTotal(total);
  m_model.SetScrollPos(m_model.GetScrollPos());
}

void CGUIScrollbarView::SetDisplay(int32_t display) {
  if (display == m_model.GetDisplay())
    return;
  m_model.SetDisplay(display);
  m_model.SetScrollPos(m_model.GetScrollPos());
}

// The effective total: a linked parts' size when the link resolves, else the stored amount.
int32_t CGUIScrollbarView::GetTotal() const { return GetLinkedPartsLength(m_model.GetTotalLink(), m_model.GetTotal()); }

int32_t CGUIScrollbarView::GetDisplay() const {
  return GetLinkedPartsLength(m_model.GetDisplayLink(), m_model.GetDisplay());
}

int32_t CGUIScrollbarView::GetLinkedPartsLength(int32_t number, int32_t defaultValue) const {
  // Link number 0 means no link. Each failed step of the lookup (no registry, no such parts, no
  // view) falls back to the stored amount.
  if (number == 0 || m_registry == nullptr)
    return defaultValue;
  std::shared_ptr<CGUIComponent> parts = m_registry->FindComponent(number);
  if (!parts)
    return defaultValue;
  common::CInterfacePtr<CGUIView> view = parts->GetViewRef();
  if (!view)
    return defaultValue;
  const int32_t state = view->GetState();
  // The linked parts is measured in its own current state, along this bar's axis.
  return m_vertical ? view->GetHeight(state) : view->GetWidth(state);
}

bool CGUIScrollbarView::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  const bool loaded = m_model.Load(version, reader);
  // Marking Created as sent, and copying the loaded position and rate into the notified fields,
  // makes the next UpdateScrollState see nothing to report.
  m_subject.MarkCreatedSent();
  m_notifiedPosition = m_model.GetScrollPos();
  m_notifiedRate = m_model.GetScrollRate();
  return loaded;
}

bool CGUIScrollbarView::ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf& numberOf) {
  const bool read = m_model.ReadEX(tree, numberOf);
  m_subject.MarkCreatedSent();
  m_notifiedPosition = m_model.GetScrollPos();
  m_notifiedRate = m_model.GetScrollRate();
  return read;
}

// The bar's length comes from the flat image, else the CG image, else a proportional length. The
// 16-pixel minimum applies only to the proportional case.
int32_t CGUIScrollbarView::ComputeBarLength() const {
  // A total of 0 or less leaves nothing to show in proportion (and with a
  // negative display amount the range would not be 0).
  if (m_model.GetRange() == 0 || m_model.GetTotal() <= 0)
    return 0;
  int32_t width = 0, height = 0;
  const std::string flat = m_model.GetBarFlatNameDerived();
  // Only the normal-state image is measured; the bar's other states are assumed to share its size.
  if (WidgetFlatExists(GetSpriteContext(), flat + WidgetNormalSuffix())) {
    GetFlatPartsSize(*GetSpriteContext(), flat + WidgetNormalSuffix(), width, height);
    return m_vertical ? height : width;
  }
  const std::string cg = m_model.GetBarCGNameDerived();
  if (WidgetCGExists(cg + WidgetNormalSuffix())) {
    // A CG that exists but whose size cannot be read gives length 0, which hides the bar.
    if (!cgmanager::GetCGSize(cg + WidgetNormalSuffix(), width, height))
      width = height = 0;
    return m_vertical ? height : width;
  }
  // The proportional length is track ÷ total × display. With track 208, total 100 and display 50
  // it is 104; with display 1 it is 2.08, which becomes 16.
  const float proportional = float(m_model.GetTrack()) / float(m_model.GetTotal()) * float(m_model.GetDisplay());
  return std::max(TruncateScrollbarFloat(double(proportional)), kScrollbarMinBarLength);
}

void CGUIScrollbarView::BuildButton(CGUIComponent& part, int32_t size, const std::string& cg, const std::string& flat,
                                    CGUIPlainCG* drawers) {
  // The sub-part is turned into a button first; if it then has no button view, nothing else is
  // set.
  part.SetType(kPartsTypeButton, 1);
  CGUIView* view = part.GetView();
  if (view == nullptr || view->GetViewType() != kPartsTypeButton)
    return;
  CGUIButtonModel& button = static_cast<CGUIButtonView*>(view)->Model();
  // A size of 0 leaves the button's size alone; UpdateScrollState hides such a button.
  if (size != 0) {
    const int32_t breadth = m_model.GetBreadth();
    button.SetSize(m_vertical ? breadth : size, m_vertical ? size : breadth);
  }
  // The arrows are disabled whenever there is nothing to scroll, that is, when the range is 0.
  button.SetEnabled(m_model.GetRange() != 0);
  button.SetCGName(cg);
  button.SetFlatName(flat);
  // The drawers must outlive the button; they are members of this view, passed by address.
  for (int32_t i = 0; i < 4; ++i)
    button.SetCustomDrawer(i, &drawers[i]);
}

void CGUIScrollbarView::BuildBar() {
  // The bar is rebuilt as a low-level part on every rebuild, and stays clickable so the track and
  // drag events reach OnEvent.
  m_bar->SetType(kPartsTypeLowLevel, 1);
  m_bar->Model().clickAllowed = true;
  // A bar length of 0 or less, as for range 0, hides the bar and skips building its images.
  if (m_barLength <= 0) {
    m_bar->Model().shown = false;
    return;
  }
  CGUIPartsView& bar = PartsViewOf(*m_bar);
  const std::string flat = m_model.GetBarFlatNameDerived();
  const std::string cg = m_model.GetBarCGNameDerived();
  const int32_t breadth = m_model.GetBreadth();
  // Each of the three bar states is resolved on its own: flat first, then CG, else a plain drawn
  // face. The states can therefore mix image sources.
  for (int32_t state = 1; state <= 3; ++state) {
    const std::string suffix = ScrollbarBarSuffix(state);
    // An empty derived name is tested as it stands rather than as a bare suffix.
    if (WidgetFlatExists(GetSpriteContext(), flat.empty() ? flat : flat + suffix)) {
      SetStateFlat(bar, flat + suffix, state);
      continue;
    }
    if (WidgetCGExists(cg.empty() ? cg : cg + suffix)) {
      bar.SetCG(cg + suffix, 0, state);
      continue;
    }
    // For the plain face the construction is cleared first so the old surface is not kept. With no
    // positive breadth the construction is built empty.
    ClearConstruction(bar, state);
    if (breadth > 0) {
      CGUIPlainCG drawer(kScrollbarBarGrey, kScrollbarBarGrey, kScrollbarBarGrey);
      static constexpr CGUIPlainCG::Routine kBarRoutines[3] = {&CGUIPlainCG::DrawNormal, &CGUIPlainCG::DrawOnCursor,
                                                               &CGUIPlainCG::DrawDown};
      // States 1..3 index the routines 0..2: normal, on cursor, down.
      drawer.SetRoutine(kBarRoutines[state - 1]);
      const int32_t width = m_vertical ? breadth : m_barLength;
      const int32_t height = m_vertical ? m_barLength : breadth;
      ConstructionCreatePixelSurface(bar, width, height, state);
      ApplyConstructionBuilder(bar, &drawer, width, height, state);
    }
    BuildConstruction(bar, state);
  }
}

// The background has only state 1: flat, else CG, else a grey blend fill the size of the track.
void CGUIScrollbarView::BuildBackground() {
  m_background->SetType(kPartsTypeLowLevel, 1);
  CGUIPartsView& background = PartsViewOf(*m_background);
  const std::string flat = m_model.GetBackgroundFlatNameDerived();
  const std::string cg = m_model.GetBackgroundCGNameDerived();
  if (WidgetFlatExists(GetSpriteContext(), flat)) {
    SetStateFlat(background, flat, 1);
  } else if (WidgetCGExists(cg)) {
    background.SetCG(cg, 0, 1);
  } else {
    ClearConstruction(background, 1);
    const int32_t breadth = m_model.GetBreadth();
    const int32_t track = m_model.GetTrack();
    // A zero or negative breadth or track leaves the surface empty, for example when the buttons
    // fill the whole length.
    if (breadth > 0 && track > 0) {
      const int32_t width = m_vertical ? breadth : track;
      const int32_t height = m_vertical ? track : breadth;
      ConstructionCreatePixelSurface(background, width, height, 1);
      if (CConstructionSprite* sprite = GetConstructionSprite(background, 1))
        sprite->AddBlendFill(width, height, kScrollbarTrackGrey, kScrollbarTrackGrey, kScrollbarTrackGrey);
    }
    BuildConstruction(background, 1);
  }
  // Clicks must reach the track so that a press on it can start a drag in OnEvent.
  m_background->Model().clickAllowed = true;
}

void CGUIScrollbarView::Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) {
  const int32_t alongAxis = m_vertical ? extraHeight : extraWidth;
  const int32_t acrossAxis = m_vertical ? extraWidth : extraHeight;
  // The extra size is added to the stored length and breadth, saturating, before the change check,
  // so a change in size is built in this same update.
  m_model.SetLength(SaturateScrollbarInt(int64_t(m_model.GetLength()) + alongAxis));
  m_model.SetBreadth(SaturateScrollbarInt(int64_t(m_model.GetBreadth()) + acrossAxis));
  m_set.UpdateMouseOver();
  // Changed is cleared before rebuilding; UpdateScrollState may set it again, which rebuilds on
  // the next update.
  if (m_model.IsChanged()) {
    m_model.SetChanged(false);
    // The bar length must be computed before BuildBar, which reads m_barLength.
    m_barLength = ComputeBarLength();
    BuildButton(*m_prev, m_model.GetPrevSize(), m_model.GetPrevButtonCGName(), m_model.GetPrevButtonFlatName(),
                m_prevDrawers);
    BuildButton(*m_next, m_model.GetNextSize(), m_model.GetNextButtonCGName(), m_model.GetNextButtonFlatName(),
                m_nextDrawers);
    BuildBar();
    BuildBackground();
  }
  // Scroll state comes after the rebuild so the placement uses the new bar length. The sub-parts
  // are then updated and Created is raised last.
  UpdateScrollState(state);
  m_set.UpdateAll(elapsed, state, extraWidth, extraHeight);
  NotifyCreated();
}

void CGUIScrollbarView::UpdateScrollState(const SPartsDrawState& state) {
  // A linked size that differs from the stored total is stored and re-clamped. Changed is forced
  // so the next Update recomputes the bar length.
  const int32_t total = GetLinkedPartsLength(m_model.GetTotalLink(), m_model.GetTotal());
  if (total != m_model.GetTotal()) {
    m_model.SetTotal(total);
    m_model.SetScrollPos(m_model.GetScrollPos());
    m_model.SetChanged(true);
  }
  const int32_t display = GetLinkedPartsLength(m_model.GetDisplayLink(), m_model.GetDisplay());
  if (display != m_model.GetDisplay()) {
    m_model.SetDisplay(display);
    m_model.SetScrollPos(m_model.GetScrollPos());
    m_model.SetChanged(true);
  }
  const int32_t range = m_model.GetRange();
  // The arrows show whenever their size is non-zero. The bar shows only with a non-zero range and
  // a positive length.
  m_prev->Model().shown = m_model.GetPrevSize() != 0;
  m_next->Model().shown = m_model.GetNextSize() != 0;
  m_bar->Model().shown = range != 0 && m_barLength > 0;
  // While the owner is hidden, placement and the Scroll report wait; the pending change is
  // reported on the first shown update.
  if (!state.shown)
    return;

  const int32_t track = m_model.GetTrack();
  // The bar moves along the free track: track 208, bar 104 and rate 0.5 give offset 52. The result
  // is kept at 0 or more when the bar is longer than the track.
  const int32_t barOffset =
      std::max(TruncateScrollbarFloat(double((float(track) - float(m_barLength)) * m_model.GetScrollRate())), 0);
  const CGUIModel& owner = GetOwner().Model();
  int32_t ox = 0, oy = 0;
  // The sub-parts are placed relative to the owner's origin mode, using the scroll bar's state-1
  // size.
  GetWidgetOriginOffset(owner.originMode, GetWidth(1), GetHeight(1), ox, oy);
  const int64_t prevSize = m_model.GetPrevSize();
  // The next button sits at the far end: length 256 with next size 24 places it at 224.
  const int64_t nextPlace = int64_t(m_model.GetLength()) - m_model.GetNextSize();
  auto place = [&](CGUIComponent& part, int64_t along) {
    part.Model().x = float(m_vertical ? ox : ox + along);
    part.Model().y = float(m_vertical ? oy + along : oy);
  };
  place(*m_prev, 0);
  place(*m_next, nextPlace);
  place(*m_bar, prevSize + barOffset);
  place(*m_background, prevSize);

  // Every sub-part takes the owner's mipmap, pointer and swipe settings and sound slot 2. Only the
  // arrows take slot 3.
  for (CGUIComponent* part : {m_background, m_prev, m_next, m_bar}) {
    CGUIModel& model = part->Model();
    model.mipmap = owner.mipmap;
    model.soundNames[2] = owner.soundNames[2];
    model.pointerPassesThrough = owner.pointerPassesThrough;
    model.swipeMode = owner.swipeMode;
    if (part == m_prev || part == m_next)
      model.soundNames[3] = owner.soundNames[3];
  }

  // Scroll is raised once per change, with the position and range, comparing against the last
  // reported values rather than the previous update.
  if (m_model.GetScrollPos() != m_notifiedPosition || !SameScrollbarRate(m_model.GetScrollRate(), m_notifiedRate)) {
    m_notifiedPosition = m_model.GetScrollPos();
    m_notifiedRate = m_model.GetScrollRate();
    SScrollEventArgs scroll(m_notifiedPosition, range);
    m_subject.Notify(scroll);
  }
}

int32_t CGUIScrollbarView::ReadMouseAlongAxis() const {
  int32_t x = 0, y = 0;
  ReadInputPointer(x, y);
  // The pointer is converted from window to view coordinates so it compares with the sub-parts'
  // screen positions.
  return systemservice::WindowToViewInt(m_vertical ? y : x);
}

void CGUIScrollbarView::BeginDrag(bool onBackground) {
  // State 3 with stateHold keeps the bar drawn pressed while the pointer leaves it during the
  // drag.
  PartsViewOf(*m_bar).SetState(3);
  m_bar->Model().stateHold = true;
  m_dragging = true;
  m_dragStart = ReadMouseAlongAxis();
  if (onBackground) {
    const float origin = m_vertical ? m_background->GetScreenY() : m_background->GetScreenX();
    const float freeTrack = float(int64_t(m_model.GetTrack()) - m_barLength);
    // A track press centres the bar on the pointer. Origin 24, pointer 100 and bar 104 give 100 −
    // 24 − 52 = 24, and 24 ÷ 104 ≈ 0.23. A free track of 0 gives an infinity or NaN, which
    // SetScrollRate turns into 1 or 0.
    m_model.SetScrollRate(DivideScrollbarFloat(float(m_dragStart) - origin - float(m_barLength / 2), freeTrack));
  }
  // The start rate is taken after any track jump, so DragTo moves relative to where the bar now
  // is.
  m_dragStartRate = m_model.GetScrollRate();
}

void CGUIScrollbarView::DragTo() {
  const float freeTrack = float(int64_t(m_model.GetTrack()) - m_barLength);
  const float moved = float(int64_t(ReadMouseAlongAxis()) - m_dragStart);
  // Dragging is relative to the press: with a free track of 104, moving 26 pixels adds 0.25 to the
  // start rate. SetScrollRate then limits the sum to 0..1.
  m_model.SetScrollRate(DivideScrollbarFloat(moved, freeTrack) + m_dragStartRate);
}

void CGUIScrollbarView::EndDrag() {
  m_bar->Model().stateHold = false;
  m_dragging = false;
}

void CGUIScrollbarView::OnEvent(IEventSender* sender, const IEventArgs& args) {
  // Every event is passed on to this view's listeners before it is interpreted, whether or not it
  // comes from a sub-part.
  m_subject.Notify(args, sender);
  // The sender is matched by the address of each sub-part's subject.
  auto from = [&](CGUIComponent* part) { return static_cast<IEventSender*>(&part->Subject()) == sender; };
  const bool onTrack = from(m_bar) || from(m_background);
  const int32_t range = m_model.GetRange();
  switch (args.GetEventType()) {
    case kEventKeyTrigger:
      // Only key 1 on the bar or the track starts a drag, and only when there is something to
      // scroll.
      if (static_cast<const SKeyTriggerEventArgs&>(args).key == 1 && onTrack && range > 0)
        BeginDrag(from(m_background));
      break;
    case kEventKeyDown:
      // Drag moves need both an active drag and an event from the bar or the track.
      if (static_cast<const SKeyDownEventArgs&>(args).key == 1 && onTrack && range > 0 && m_dragging)
        DragTo();
      break;
    case kEventKeyPress:
      if (static_cast<const SKeyPressEventArgs&>(args).key != 1)
        break;
      // Steps use int64 and saturate; SetScrollPos then clamps to 0..range, so stepping past
      // either end stops there.
      if (from(m_prev))
        m_model.SetScrollPos(SaturateScrollbarInt(int64_t(m_model.GetScrollPos()) - m_model.GetStep()));
      else if (from(m_next))
        m_model.SetScrollPos(SaturateScrollbarInt(int64_t(m_model.GetScrollPos()) + m_model.GetStep()));
      break;
    case kEventKeyUp:
      // Only a release reported by the bar or the track ends the drag.
      if (static_cast<const SKeyUpEventArgs&>(args).key == 1 && onTrack)
        EndDrag();
      break;
    default:
      break;
  }
}

}  // namespace partsengine
