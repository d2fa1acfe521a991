/*
 * Implements the combo box widget: a model that holds the field text, the drop-down list's
 * settings and its own copy of the items, and a view that draws all of it through four sub-parts.
 * The model writes a fixed binary order that Load reads back, and it dumps and reads EX data
 * through one shared key table. Setters mark the model changed. The next Update then rebuilds the
 * background, text and arrow constructions, pushes the list settings into the list box and, while
 * the combo box is shown, re-places every sub-part. Script-driven item edits go to the model and
 * the list box together. OnEvent opens and closes the list and takes the chosen row back as the
 * selection and the text.
 */
#include "parts/gui/combobox.h"

#include <algorithm>
#include <climits>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/construction/constructionsprite.h"
#include "parts/core/component.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/partsview.h"
#include "parts/gui/button.h"
#include "parts/gui/listbox.h"
#include "parts/gui/widgetfaces.h"
#include "parts/gui/widgetkeys.h"
#include "parts/gui/widgetrecord.h"
#include "parts/sprites/textsprite.h"
#include "parts/surface/drawstate.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {

namespace {

constexpr int32_t kComboBoxArrowGrey = 200;
constexpr int32_t kComboBoxEnterKey = 13;
constexpr int32_t kComboBoxEscapeKey = 27;
constexpr int32_t kComboBoxUpKey = 38;
constexpr int32_t kComboBoxDownKey = 40;

// Clamps a 64-bit sum into the int32 range instead of letting it wrap; for example INT32_MAX + 5
// gives INT32_MAX and INT32_MIN - 1 gives INT32_MIN.
int32_t SaturateComboBoxInt(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Keeps a margin between 0 and half the extent, so the two margins never cross. For example,
// margin 30 on a 40 extent gives 20, and margin -3 gives 0. An extent of 1 or below gives 0.
int32_t LimitComboBoxMargin(int32_t margin, int32_t size) { return std::clamp(margin, 0, std::max(size / 2, 0)); }

}  // namespace

// ===========================================================================
// The model
// ===========================================================================

CGUIComboBoxModel::CGUIComboBoxModel() : CListModelBase(200, 16), m_listFont(DefaultListTextProperty()) {}

// Each setter goes through SetWidgetField, which raises m_changed so the view's next Update calls
// Rebuild.
void CGUIComboBoxModel::SetText(const std::string& text) { SetWidgetField(m_text, text, m_changed); }

void CGUIComboBoxModel::SetListRowHeight(int32_t height) { SetWidgetField(m_listRowHeight, height, m_changed); }
void CGUIComboBoxModel::SetListHeight(int32_t height) { SetWidgetField(m_listHeight, height, m_changed); }

// The two coordinates are compared and stored separately, so a change to either one marks the
// model.
void CGUIComboBoxModel::SetListMargin(int32_t x, int32_t y) {
  SetWidgetField(m_listMarginX, x, m_changed);
  SetWidgetField(m_listMarginY, y, m_changed);
}

void CGUIComboBoxModel::SetListScrollPos(int32_t position) { SetWidgetField(m_listScrollPos, position, m_changed); }

// An equal property is dropped without touching m_changed, which avoids a needless rebuild.
void CGUIComboBoxModel::SetListFontProperty(const textsurface::CTextSurfaceProperty& property) {
  if (!WidgetTextPropertyDiffers(property, m_listFont))
    return;
  m_listFont = property;
  m_changed = true;
}

void CGUIComboBoxModel::SetListCharSpacing(int32_t spacing) { SetWidgetField(m_listCharSpacing, spacing, m_changed); }

// The face is written in two pieces with the text between them. Load must read in exactly this
// order: size, margin and CG name, then text, then font and spacing. It returns true without
// checking the writer.
bool CGUIComboBoxModel::Save(fileimage::CFileImageMaker& writer) const {
  using P = EWidgetFacePiece;
  m_face.Save(writer, {P::kSize, P::kMargin, P::kCGName});
  writer.WriteCString(m_text);
  m_face.Save(writer, {P::kFont, P::kCharSpacing});
  for (int32_t value : {m_listRowHeight, m_listHeight, m_listMarginX, m_listMarginY, m_listScrollPos})
    writer.WriteInt32(value);
  WriteWidgetFont(writer, m_listFont);
  WriteListItems(writer, m_items);
  writer.WriteInt32(m_selection);
  writer.WriteInt32(m_listCharSpacing);
  return true;
}

// The version is ignored and the reads mirror Save. The first short read returns false, leaving
// the fields read so far overwritten and m_changed untouched.
bool CGUIComboBoxModel::Load(int32_t, fileimage::CFileImageAnalyser& reader) {
  using P = EWidgetFacePiece;
  if (!m_face.Load(reader, {P::kSize, P::kMargin, P::kCGName}) || !reader.ReadCString(m_text) ||
      !m_face.Load(reader, {P::kFont, P::kCharSpacing}))
    return false;
  // The pointer list has the same order as Save's value list, so each int lands in the field it
  // came from.
  for (int32_t* field : {&m_listRowHeight, &m_listHeight, &m_listMarginX, &m_listMarginY, &m_listScrollPos}) {
    if (!reader.ReadInt32(*field))
      return false;
  }
  if (!ReadWidgetFont(reader, m_listFont) || !ReadListItems(reader, m_items) || !reader.ReadInt32(m_selection) ||
      !reader.ReadInt32(m_listCharSpacing))
    return false;
  m_changed = true;
  return true;
}

// Built once on first use; the row order is the dump order, and the same rows drive ReadEX.
const WidgetKeys<CGUIComboBoxModel>& CGUIComboBoxModel::Keys() {
  using M = CGUIComboBoxModel;
  using K = SWidgetKeyRows<M>;
  using F = SWidgetFaceRows<M, &M::m_face>;
  static const WidgetKeys<M> keys = {
      F::Size(0, 0),
      F::Margin(0, 0),
      F::CGName(),
      K::StringKey<&M::m_text>(WidgetTextKey()),
      F::Font(0, 0, true),
      F::CharSpacing(),
      K::IntKey<&M::m_listHeight>(SJIS("リストボックスサイズ"), 0),
      K::IntKey<&M::m_listRowHeight>(SJIS("リストボックス行の高さ"), 0),
      K::IntsKey<&M::m_listMarginX, &M::m_listMarginY>(SJIS("リストボックスマージン"), {0, 0}),
      K::IntKey<&M::m_listScrollPos>(SJIS("リストボックススクロール位置"), 0),
      K::FontKey<&M::m_listFont>(0, 0, SJIS("リストボックス"), true),
      K::IntKey<&M::m_selection>(SJIS("リストボックス選択インデックス"), 0),
      K::IntKey<&M::m_listCharSpacing>(SJIS("リストボックス文字間隔"), 0),
      K::CustomKey(
          SJIS("リストボックスリスト内容"),
          [](const M& model, CDumpWriter& writer, const SWidgetKey<M>& row, const SWidgetKeyContext&) {
            // The items have no plain key type, so this row dumps them under the row's key.
            DumpListItems(writer.GetIndent(), writer.GetOutput(), row.key, model.m_items);
          },
          [](M& model, const common::CEXTreeReader& tree, const SWidgetKey<M>& row, const SWidgetKeyContext&) {
            // Reading replaces the whole item list with what the tree holds under the key.
            model.m_items = ReadEXListItems(tree, row.key);
          }),
  };
  return keys;
}

// Always succeeds; the output is appended through the writer.
bool CGUIComboBoxModel::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  DumpWidgetKeys(Keys(), *this, writer);
  return true;
}

bool CGUIComboBoxModel::ReadEX(const common::CEXTreeReader& tree) {
  ReadWidgetKeys(Keys(), *this, tree);
  // Marked changed regardless of which keys were present, so the next Update rebuilds from the new
  // values.
  m_changed = true;
  return true;
}

// ===========================================================================
// The view
// ===========================================================================

CGUIView* CreateComboBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner) {
  // The caller takes the returned pointer.
  return new CGUIComboBoxView(context, registry, owner);
}

// The sub-parts are created in declaration order: background, text, arrow, list. The three arrow
// drawers start with the same grey in every channel. The list starts hidden, which is what makes
// the combo box start closed.
CGUIComboBoxView::CGUIComboBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner)
    : CGUIWidgetView(kPartsTypeComboBox, context, registry, owner, {kEventScroll, kEventChanged, kEventChangedFlg}),
      m_background(AddSubPart()),
      m_text(AddSubPart()),
      m_arrow(AddSubPart()),
      m_list(AddSubPart()),
      m_arrowDrawers{{kComboBoxArrowGrey, kComboBoxArrowGrey, kComboBoxArrowGrey},
                     {kComboBoxArrowGrey, kComboBoxArrowGrey, kComboBoxArrowGrey},
                     {kComboBoxArrowGrey, kComboBoxArrowGrey, kComboBoxArrowGrey}} {
  // Drawer indexes 0, 1 and 2 are the normal, on-cursor and pressed looks; Rebuild hands them to
  // the arrow button by the same indexes.
  m_arrowDrawers[0].SetRoutine(&CGUIPlainCG::DrawDownArrowNormal);
  m_arrowDrawers[1].SetRoutine(&CGUIPlainCG::DrawDownArrowOnCursor);
  m_arrowDrawers[2].SetRoutine(&CGUIPlainCG::DrawDownArrowDown);
  m_arrow->SetType(kPartsTypeButton, 1);
  m_list->SetType(kPartsTypeListBox, 1);
  m_list->Model().shown = false;
}

// If anything re-typed the list sub-part, it is made a list box again here, so the static_cast
// below always sees a list box view.
CGUIListBoxView& CGUIComboBoxView::ListBox() const {
  if (m_list->GetViewType() != kPartsTypeListBox)
    m_list->SetType(kPartsTypeListBox, 1);
  return *static_cast<CGUIListBoxView*>(m_list->GetView());
}

// Only the field's own size is reported; the state is ignored and an open list adds nothing.
void CGUIComboBoxView::GetSize(int32_t& width, int32_t& height, int32_t) const {
  width = m_model.GetWidth();
  height = m_model.GetHeight();
}

// Both flags are needed. SetListOpen touches only `shown`, so a list hidden in the editor still
// reads as closed.
bool CGUIComboBoxView::IsListOpen() const { return m_list->Model().shown && m_list->Model().shownInEditor; }

void CGUIComboBoxView::SetListOpen(bool open) { m_list->Model().shown = open; }

// Events are matched to a sub-part by comparing the sender with that part's subject address.
bool CGUIComboBoxView::IsFrom(IEventSender* sender, CGUIComponent& part) const {
  return sender == static_cast<const IEventSender*>(&part.Subject());
}

// The first three sub-parts follow the caller's choice. The list's controllers always go to the
// second list, so they are handled after every other part's.
void CGUIComboBoxView::CollectControllers(PartsControllerList& first, PartsControllerList& second, bool toSecond) {
  for (CGUIComponent* part : {m_background, m_text, m_arrow}) {
    if (CGUIView* view = part->GetView())
      view->CollectControllers(first, second, toSecond);
  }
  if (CGUIView* view = m_list->GetView())
    view->CollectControllers(first, second, true);
}

void CGUIComboBoxView::CollectDrawParts(LLPartsList& list, bool collect) {
  // A part is drawn only when shown, shown in the editor and not fully transparent.
  auto drawable = [](const CGUIComponent& part) {
    const CGUIModel& model = part.Model();
    return model.shown && model.shownInEditor && model.alpha != 0;
  };
  for (CGUIComponent* part : {m_background, m_text, m_arrow}) {
    CGUIView* view = part->GetView();
    if (view != nullptr && drawable(*part))
      view->CollectDrawParts(list, collect);
  }
  // Drawn at once, the list comes last; collected, it waits for the pass
  // that gathers the parts on top.
  if (!collect)
    CollectListDrawParts(list, false);
}

// The top pass is where a collected list finally gets its sprites.
void CGUIComboBoxView::CollectTopDrawParts(LLPartsList& list) { CollectListDrawParts(list, true); }

void CGUIComboBoxView::CollectListDrawParts(LLPartsList& list, bool collect) {
  const CGUIModel& model = m_list->Model();
  if (!model.shown || !model.shownInEditor || model.alpha == 0)
    return;
  if (CGUIView* view = m_list->GetView())
    view->CollectDrawParts(list, collect);
}

// The order matters. The growth is added to the stored size and the model is marked changed.
// Rebuild runs on any change. Sub-parts are placed only while shown, before they update. Then the
// list box's scroll position is copied back. For example, width 200 with extraWidth 20 becomes
// 220.
void CGUIComboBoxView::Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) {
  if (extraWidth != 0 || extraHeight != 0) {
    m_model.SetSize(SaturateComboBoxInt(int64_t(m_model.GetWidth()) + extraWidth),
                    SaturateComboBoxInt(int64_t(m_model.GetHeight()) + extraHeight));
    m_model.SetChanged(true);
  }
  if (m_model.IsChanged())
    Rebuild();
  if (state.shown)
    Synchronise();
  m_set.UpdateAll(elapsed, state, extraWidth, extraHeight);
  // Scrolling inside the list box happens outside the model, so it is copied back here to keep
  // saves and dumps in step with it.
  const int32_t listScroll = ListBox().Model().GetScrollPos();
  if (listScroll != m_model.GetListScrollPos())
    m_model.SetListScrollPos(listScroll);
  m_set.UpdateMouseOver();
  NotifyCreated();
}

void CGUIComboBoxView::Rebuild() {
  // Cleared first, so changes made during the rebuild itself (the list settings below) do not
  // trigger another one.
  m_model.SetChanged(false);
  m_background->SetType(kPartsTypeLowLevel, 1);
  m_text->SetType(kPartsTypeLowLevel, 1);
  // The arrow is re-typed only when it is not already a button, so an existing button view is kept
  // across rebuilds.
  if (m_arrow->GetViewType() != kPartsTypeButton)
    m_arrow->SetType(kPartsTypeButton, 1);
  const int32_t width = m_model.GetWidth();
  const int32_t height = m_model.GetHeight();
  const int32_t mx = LimitComboBoxMargin(m_model.GetMarginX(), width);
  const int32_t my = LimitComboBoxMargin(m_model.GetMarginY(), height);
  // The field font is fitted to the field height less the vertical margin.
  const textsurface::CTextSurfaceProperty property = FitListTextProperty(m_model.GetFontProperty(), height, my);

  CGUIPartsView& background = PartsViewOf(*m_background);
  ClearConstruction(background, 1);
  // A named CG that exists is used as the background. Otherwise the background is a white fill,
  // narrowed by kListBoxScrollbarWidth so it leaves room for the arrow. A non-positive fill size
  // leaves the construction empty.
  if (WidgetCGExists(m_model.GetCGName())) {
    ConstructionCreateCGSurface(background, m_model.GetCGName(), 1);
  } else {
    const int32_t fieldWidth = SaturateComboBoxInt(int64_t(width) - kListBoxScrollbarWidth);
    if (fieldWidth > 0 && height > 0) {
      ConstructionCreatePixelSurface(background, fieldWidth, height, 1);
      if (CConstructionSprite* sprite = GetConstructionSprite(background, 1))
        sprite->AddBlendFill(fieldWidth, height, 255, 255, 255);
    }
  }
  BuildConstruction(background, 1);

  if (CTextSprite* text = PartsViewOf(*m_text).GetTextSprite(1)) {
    text->SetTextProperty(property);
    // The text area is the field less the left margin and the arrow's width, and the height less
    // both vertical margins. For example, height 16 with margin y 2 gives 12. Negative results
    // become 0.
    text->SetTextRect(0, 0, std::max(SaturateComboBoxInt(int64_t(width) - mx - kListBoxScrollbarWidth), 0),
                      std::max(SaturateComboBoxInt(int64_t(height) - 2 * int64_t(my)), 0));
    text->SetText(m_model.GetText());
  }

  if (m_arrow->GetViewType() == kPartsTypeButton) {
    CGUIButtonModel& arrow = static_cast<CGUIButtonView*>(m_arrow->GetView())->Model();
    // The arrow is one scrollbar width wide and as high as the field; all three states use the
    // grey drawers.
    arrow.SetSize(kListBoxScrollbarWidth, height);
    arrow.SetChanged(true);
    for (int32_t i = 0; i < 3; ++i)
      arrow.SetCustomDrawer(i, &m_arrowDrawers[i]);
  }
  ApplyListSettings();
}

void CGUIComboBoxView::ApplyListSettings() {
  CGUIListBoxModel& list = ListBox().Model();
  const int32_t width = m_model.GetWidth();
  const int32_t listHeight = m_model.GetListHeight();
  // A negative width or list height leaves the list box's size as it was.
  if (width >= 0 && listHeight >= 0)
    list.SetSize(width, listHeight);
  // The row height is kept at least 1, so the list never gets rows of zero or negative height.
  list.SetRowHeight(std::max(m_model.GetListRowHeight(), 1));
  list.SetMargin(m_model.GetListMarginX(), m_model.GetListMarginY());
  list.SetFontProperty(m_model.GetListFontProperty());
  list.SetCharSpacing(m_model.GetListCharSpacing());
}

// Runs every shown update. It places all sub-parts relative to the owner's origin offset and
// copies the owner's mipmap, pointer and swipe settings to each of them.
void CGUIComboBoxView::Synchronise() {
  const CGUIModel& owner = GetOwner().Model();
  const int32_t width = m_model.GetWidth();
  const int32_t height = m_model.GetHeight();
  int32_t ox = 0, oy = 0;
  GetWidgetOriginOffset(owner.originMode, width, height, ox, oy);
  const int32_t mx = LimitComboBoxMargin(m_model.GetMarginX(), width);
  const int32_t my = LimitComboBoxMargin(m_model.GetMarginY(), height);
  m_set.ForEach([&](CGUIComponent& part) {
    CGUIModel& model = part.Model();
    model.mipmap = owner.mipmap;
    model.pointerPassesThrough = owner.pointerPassesThrough;
    model.swipeMode = owner.swipeMode;
  });

  CGUIModel& background = m_background->Model();
  background.x = float(ox);
  background.y = float(oy);
  // Only the background takes clicks for the field. Sound names 2 and 3 are copied from the owner,
  // so the field and the arrow play the owner's sounds.
  background.clickAllowed = true;
  background.soundNames[2] = owner.soundNames[2];
  background.soundNames[3] = owner.soundNames[3];
  // While focused, the field is tinted by multiplying the blue channel fully and red and green by
  // 200.
  if (IsFocused())
    background.SetMultiplyColor(200, 200, 255);
  else
    background.SetMultiplyColor(255, 255, 255);

  CGUIModel& text = m_text->Model();
  text.x = float(int64_t(mx) + ox);
  text.y = float(int64_t(my) + oy);
  // The text lets the pointer through, so a click on the words reaches the background beneath.
  text.pointerPassesThrough = true;

  CGUIModel& arrow = m_arrow->Model();
  // The arrow sits flush with the field's right end, for example at ox + 200 -
  // kListBoxScrollbarWidth for a 200-wide field.
  arrow.x = float(int64_t(ox) + width - kListBoxScrollbarWidth);
  arrow.y = float(oy);
  arrow.soundNames[2] = owner.soundNames[2];
  arrow.soundNames[3] = owner.soundNames[3];

  // The open list is never clipped by the field's ancestors; it opens below
  // the field when the view has room for it there, else upward.
  m_list->inheritClip = false;
  const int64_t listHeight = ListBox().GetHeight(1);
  const int64_t screenY = int64_t(GetOwner().GetScreenY());
  const int64_t viewHeight = systemservice::GetViewHeight();
  CGUIModel& list = m_list->Model();
  // Compares the list's bottom edge, if opened below, with the view height. For example, view 600,
  // list 150, screen y 400, oy 0 and height 16 give 566 < 600, so it opens below. At screen y 440
  // it would be 606, so the list is anchored at the field's top with origin mode 7.
  if (viewHeight > listHeight + screenY + oy + height) {
    list.originMode = 1;
    list.x = float(ox);
    list.y = float(int64_t(oy) + height);
  } else {
    list.originMode = 7;
    list.x = float(ox);
    list.y = float(oy);
  }
}

// A height below 2 is stored as 1, for example 0 or -5 become 1. The list box picks it up at the
// next Rebuild.
void CGUIComboBoxView::SetListRowHeight(int32_t height) { m_model.SetListRowHeight(height < 2 ? 1 : height); }

void CGUIComboBoxView::SetListScrollPos(int32_t position) {
  // The model keeps the value for saving; the list box scrolls at once instead of waiting for
  // Update.
  m_model.SetListScrollPos(position);
  ListBox().SetScrollPos(position);
}

void CGUIComboBoxView::AddItem(const std::string& text) {
  // Every item edit is applied to the model's copy and the list box's copy alike, so their indexes
  // stay aligned.
  m_model.AddItem(text);
  ListBox().Model().AddItem(text);
}

void CGUIComboBoxView::InsertItem(int32_t index, const std::string& text) {
  m_model.InsertItem(index, text);
  ListBox().Model().InsertItem(index, text);
}

void CGUIComboBoxView::SetItem(int32_t index, const std::string& text) {
  m_model.SetItem(index, text);
  ListBox().Model().SetItem(index, text);
}

void CGUIComboBoxView::RemoveItem(int32_t index) {
  m_model.RemoveItem(index);
  ListBox().Model().RemoveItem(index);
}

void CGUIComboBoxView::ClearItems() {
  m_model.ClearItems();
  ListBox().Model().ClearItems();
}

void CGUIComboBoxView::Select(int32_t index) {
  m_model.SetSelection(index);
  // The list box's SelectAndNotify sends the list's Selected, which OnEvent turns into closing the
  // list and setting the text.
  ListBox().SelectAndNotify(index);
}

bool CGUIComboBoxView::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  if (!m_model.Load(version, reader))
    return false;
  // Marking Created as already sent stops NotifyCreated in Update from raising Created for a
  // loaded part. A failed model load returns before this and applies nothing.
  m_subject.MarkCreatedSent();
  ApplyLoadedModel();
  return true;
}

bool CGUIComboBoxView::ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf&) {
  if (!m_model.ReadEX(tree))
    return false;
  m_subject.MarkCreatedSent();
  ApplyLoadedModel();
  return true;
}

// Copies the whole loaded model into the list box. Text and selection are taken first and written
// back last, so whatever the selections below change in the model, the loaded values remain.
void CGUIComboBoxView::ApplyLoadedModel() {
  CGUIListBoxView& list = ListBox();
  CGUIListBoxModel& listModel = list.Model();
  const std::string text = m_model.GetText();
  const int32_t selection = m_model.GetSelection();
  if (m_model.GetWidth() >= 0 && m_model.GetListHeight() >= 0)
    listModel.SetSize(m_model.GetWidth(), m_model.GetListHeight());
  listModel.SetRowHeight(m_model.GetListRowHeight() < 2 ? 1 : m_model.GetListRowHeight());
  listModel.SetMargin(m_model.GetListMarginX(), m_model.GetListMarginY());
  list.SetScrollPos(m_model.GetListScrollPos());
  listModel.SetFontProperty(m_model.GetListFontProperty());
  list.SelectAndNotify(selection);
  listModel.SetCharSpacing(m_model.GetListCharSpacing());
  listModel.SetItems(m_model.GetItems());
  m_model.SetSelection(selection);
  list.SelectAndNotify(m_model.GetSelection());
  m_model.SetText(text);
}

void CGUIComboBoxView::OnEvent(IEventSender* sender, const IEventArgs& args) {
  // Read once before the switch, so every case sees the state from before this event.
  const bool open = IsListOpen();
  switch (args.GetEventType()) {
    case kEventMouseWheel:
      if (!open) {
        const auto& wheel = static_cast<const SMouseWheelEventArgs&>(args);
        // Forward notches move up and backward notches move down. For example, selection 3 with
        // one forward notch gives 2. Below 0 becomes 0; the upper end is left to the list box.
        const int64_t index = int64_t(m_model.GetSelection()) - wheel.forward + wheel.backward;
        ListBox().SelectAndNotify(SaturateComboBoxInt(std::max<int64_t>(index, 0)));
      }
      break;
    case kEventMouseClick:
      if (IsFrom(sender, *m_arrow) || IsFrom(sender, *m_background)) {
        // A click opens the list only when there are items, first moving the list's selection to
        // the current one; a click while open closes it.
        if (!open && m_model.GetItemCount() != 0) {
          ListBox().SelectAndNotify(m_model.GetSelection());
          SetListOpen(true);
        } else if (open) {
          SetListOpen(false);
        }
      }
      break;
    case kEventKeyTrigger: {
      const int32_t key = static_cast<const SKeyTriggerEventArgs&>(args).key;
      // Enter chooses the cursor's row only while open; Escape closes whether open or not.
      if (key == kComboBoxEnterKey && open)
        ListBox().SelectAndNotify(ListBox().GetCursor());
      else if (key == kComboBoxEscapeKey)
        SetListOpen(false);
      break;
    }
    case kEventKeyPress: {
      const int32_t key = static_cast<const SKeyPressEventArgs&>(args).key;
      // Only up and down are handled. While open they move the cursor one row. While closed they
      // put the cursor on the current selection. Either way the list ends up open.
      if (key != kComboBoxUpKey && key != kComboBoxDownKey)
        break;
      CGUIListBoxView& list = ListBox();
      if (open)
        list.MoveCursor(key == kComboBoxUpKey ? list.GetCursor() - 1 : list.GetCursor() + 1);
      else
        list.MoveCursor(m_model.GetSelection());
      SetListOpen(true);
      break;
    }
    case kEventSelected:
      // Only Selected from the list sub-part is taken. It closes the list, stores the index and
      // copies that row's text into the field.
      if (IsFrom(sender, *m_list)) {
        const int32_t index = static_cast<const SSelectedEventArgs&>(args).value;
        SetListOpen(false);
        m_model.SetSelection(index);
        m_model.SetText(ListBox().Model().GetItem(index));
      }
      break;
    default:
      break;
  }
  // Every event, handled or not, is passed on with its original sender.
  m_subject.Notify(args, sender);
}

}  // namespace partsengine
