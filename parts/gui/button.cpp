/*
 * Builds a push button. CGUIButtonModel keeps the face settings, the text and the CG and flat base
 * names, and derives four state names from each base; CGUIButtonView turns the model into a
 * low-level face part with three states. Each Update grows the size by any extra extent, rebuilds
 * the states when the model changed, copies the owner's hit and sound settings onto the face while
 * it is shown, then updates the sub-parts. Each state is drawn from a flat if its derived name
 * exists, else from a CG with text over it, else from a plain coloured box or a custom drawer with
 * text.
 */
#include "parts/gui/button.h"

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "media/cg/cgmanager.h"
#include "parts/core/component.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/flat/flatfilemanager.h"
#include "parts/gui/plaincg.h"
#include "parts/gui/widgetfaces.h"
#include "parts/gui/widgetkeys.h"
#include "parts/gui/widgetrecord.h"
#include "parts/surface/drawstate.h"

namespace partsengine {

namespace {

// The images of the enabled look by face state, and of the disabled look.
constexpr int32_t kButtonNormalImage = 0;
// Index 3 is the fourth derived name, used for all three face states while the button is disabled;
// indices 0 to 2 serve the enabled states 1 to 3.
constexpr int32_t kButtonDisabledImage = 3;

// An empty base gives four empty names, so a cleared CG or flat falls through to the next look;
// otherwise each name is the base plus WidgetStateSuffix of its index.
void DeriveButtonNames(const std::string& base, std::string (&names)[4]) {
  for (int32_t i = 0; i < 4; ++i)
    names[i] = base.empty() ? std::string() : base + WidgetStateSuffix(i);
}

}  // namespace

// ===========================================================================
// The model
// ===========================================================================

void CGUIButtonModel::SetCGName(const std::string& name) {
  // An unchanged name returns early, so a rebuild is requested only on a real change.
  if (name == m_face.cgName)
    return;
  m_face.cgName = name;
  DeriveButtonNames(name, m_cgNames);
  m_changed = true;
}

void CGUIButtonModel::SetFlatName(const std::string& name) {
  if (name == m_face.flatName)
    return;
  m_face.flatName = name;
  DeriveButtonNames(name, m_flatNames);
  m_changed = true;
}

// The index is masked to 0..3, e.g. 5 selects slot 1.
void CGUIButtonModel::SetCustomDrawer(int32_t index, IAddConstructionPartsProcess* drawer) {
  if (m_drawers[index & 3] == drawer)
    return;
  m_drawers[index & 3] = drawer;
  m_changed = true;
}

// Save writes the names inside the face block, while Load reads them separately through the
// setters; the two byte layouts must stay in step.
bool CGUIButtonModel::Save(fileimage::CFileImageMaker& writer) const {
  using P = EWidgetFacePiece;
  m_face.Save(writer, {P::kSize, P::kEnabled, P::kColour, P::kFont, P::kCGName, P::kFlatName});
  writer.WriteCString(m_text);
  writer.WriteU8(m_textPosition);
  m_face.Save(writer, {P::kCharSpacing, P::kLineSpacing});
  return true;
}

bool CGUIButtonModel::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  using P = EWidgetFacePiece;
  if (!m_face.Load(reader, {P::kSize, P::kEnabled, P::kColour, P::kFont}))
    return false;
  // The names go through their setters, which derive the state names.
  std::string cgName, flatName;
  if (!reader.ReadCString(cgName))
    return false;
  SetCGName(cgName);
  if (!reader.ReadCString(flatName))
    return false;
  SetFlatName(flatName);
  if (!reader.ReadCString(m_text) ||
      !ReadWidgetByteField(reader, version, kButtonBytePositionVersion, m_textPosition) ||
      !m_face.Load(reader, {P::kCharSpacing, P::kLineSpacing}))
    return false;
  m_changed = true;
  return true;
}

const WidgetKeys<CGUIButtonModel>& CGUIButtonModel::Keys() {
  using M = CGUIButtonModel;
  using K = SWidgetKeyRows<M>;
  using F = SWidgetFaceRows<M, &M::m_face>;
  // The table is built once, and Dump and ReadEX both walk it, so they share the same keys.
  static const WidgetKeys<M> keys = {
      F::Size(0, 0),
      F::Enabled(SJIS("有効"), 0),
      F::Colour(0),
      F::Font(0, 0),
      F::CGName<&M::SetCGName>(),
      F::FlatName<&M::SetFlatName>(),
      K::StringKey<&M::m_text>(WidgetTextKey()),
      K::IntKey<&M::m_textPosition>(WidgetTextPositionKey(), 0),
      F::CharSpacing(),
      F::LineSpacing(),
  };
  return keys;
}

bool CGUIButtonModel::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  DumpWidgetKeys(Keys(), *this, writer);
  return true;
}

// Every read marks the model changed, so the next Update rebuilds even when no value differed.
bool CGUIButtonModel::ReadEX(const common::CEXTreeReader& tree) {
  ReadWidgetKeys(Keys(), *this, tree);
  m_changed = true;
  return true;
}

// ===========================================================================
// The view
// ===========================================================================

CGUIView* CreateButtonView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner) {
  return new CGUIButtonView(context, registry, owner);
}

CGUIButtonView::CGUIButtonView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner)
    : CGUIWidgetView(kPartsTypeButton, context, registry, owner,
                     {kEventScroll, kEventChanged, kEventChangedFlg, kEventSelected}),
      m_face(AddSubPart()) {}

void CGUIButtonView::OnEvent(IEventSender*, const IEventArgs& args) {
  // Clicks on a disabled button are swallowed; every other event is passed on to the subscribers.
  if (args.GetEventType() == kEventMouseClick && !m_model.IsEnabled())
    return;
  m_subject.Notify(args);
}

void CGUIButtonView::Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) {
  // Extra extent grows the stored size and forces a rebuild in this same frame.
  if (extraWidth != 0 || extraHeight != 0) {
    m_model.SetSize(GrowWidgetExtent(m_model.GetWidth(), extraWidth),
                    GrowWidgetExtent(m_model.GetHeight(), extraHeight));
    m_model.SetChanged(true);
  }
  m_set.UpdateMouseOver();
  // Rebuild clears the changed flag before building, so the states are rebuilt once per change.
  if (m_model.IsChanged())
    Rebuild();
  if (state.shown)
    SynchroniseFace();
  m_set.UpdateAll(elapsed, state, extraWidth, extraHeight);
  NotifyCreated();
}

void CGUIButtonView::Rebuild() {
  m_model.SetChanged(false);
  m_face->SetType(kPartsTypeLowLevel, 1);
  CGUIPartsView& face = PartsViewOf(*m_face);
  // Enabled, states 1, 2 and 3 use images 0, 1 and 2, and only state 3 shifts its text; disabled,
  // all three states use image 3 unshifted.
  if (m_model.IsEnabled()) {
    for (int32_t state = 1; state <= 3; ++state)
      BuildState(face, state, state - 1, state == 3);
    return;
  }
  for (int32_t state = 1; state <= 3; ++state)
    BuildState(face, state, kButtonDisabledImage, false);
}

void CGUIButtonView::BuildState(CGUIPartsView& face, int32_t state, int32_t index, bool shiftText) {
  const std::string& flat = m_model.GetDerivedFlatName(index);
  // An existing flat takes over the whole state; no text is added.
  if (WidgetFlatExists(GetSpriteContext(), flat)) {
    SetStateFlat(face, flat, state);
    return;
  }
  const textsurface::CTextSurfaceProperty& property = m_model.GetTextProperty();
  int32_t textWidth = 0, textHeight = 0;
  MeasureWidgetText(property, m_model.GetText(), m_model.GetCharSpacing(), m_model.GetLineSpacing(), textWidth,
                    textHeight);
  int32_t x = 0, y = 0;
  const std::string& cg = m_model.GetDerivedCGName(index);
  if (WidgetCGExists(cg)) {
    int32_t width = 0, height = 0;
    // A failed size query lays the text out as for a 0 by 0 image.
    if (!cgmanager::GetCGSize(cg, width, height))
      width = height = 0;
    PlaceWidgetText(width, height, textWidth, textHeight, m_model.GetTextPosition(), x, y);
    ConstructionCreateCGSurface(face, cg, state);
    ConstructionAddText(face, x, y, m_model.GetText(), property, m_model.GetCharSpacing(), m_model.GetLineSpacing(),
                        state);
    BuildConstruction(face, state);
    return;
  }
  const int32_t width = m_model.GetWidth();
  const int32_t height = m_model.GetHeight();
  // Without a positive size the plain look has nothing to draw, and the state is left as it was.
  if (width <= 0 || height < 1)
    return;
  CGUIPlainCG plain(m_model.GetRed(), m_model.GetGreen(), m_model.GetBlue());
  IAddConstructionPartsProcess* drawer = m_model.GetCustomDrawer(index);
  // Without a custom drawer, the plain colour routine for the index is used, e.g. index 2 draws
  // with DrawDown.
  if (drawer == nullptr) {
    static constexpr CGUIPlainCG::Routine kRoutines[4] = {&CGUIPlainCG::DrawNormal, &CGUIPlainCG::DrawOnCursor,
                                                          &CGUIPlainCG::DrawDown, &CGUIPlainCG::DrawDisabled};
    plain.SetRoutine(kRoutines[index & 3]);
    drawer = &plain;
  }
  PlaceWidgetText(width, height, textWidth, textHeight, m_model.GetTextPosition(), x, y);
  // The pressed state moves the text one pixel right and down, e.g. (4, 6) becomes (5, 7).
  if (shiftText) {
    ++x;
    ++y;
  }
  // The state's construction is cleared, then the pixel surface, the drawer's output and the text
  // are added in that order.
  ClearConstruction(face, state);
  ConstructionCreatePixelSurface(face, width, height, state);
  ApplyConstructionBuilder(face, drawer, width, height, state);
  ConstructionAddText(face, x, y, m_model.GetText(), property, m_model.GetCharSpacing(), m_model.GetLineSpacing(),
                      state);
  BuildConstruction(face, state);
}

void CGUIButtonView::SynchroniseFace() {
  const CGUIModel& owner = GetOwner().Model();
  CGUIModel& face = m_face->Model();
  // The origin offset for the size GetWidth(1) and GetHeight(1) report,
  // with one look at the size.
  int32_t width = 0, height = 0, x = 0, y = 0;
  // The size comes from GetSize, the same look the button reports, and the owner's origin mode
  // turns it into the face's offset.
  GetSize(width, height, 1);
  GetWidgetOriginOffset(owner.originMode, width, height, x, y);
  face.x = float(x);
  face.y = float(y);
  face.clickAllowed = true;
  face.pointerPassesThrough = owner.pointerPassesThrough;
  face.swipeMode = owner.swipeMode;
  face.pixelHitTest = owner.pixelHitTest;
  const bool enabled = m_model.IsEnabled();
  // Sound slots 2 and 3 follow the owner's while enabled and are emptied while disabled; a name is
  // assigned only when it differs.
  for (int32_t index : {2, 3}) {
    if (enabled) {
      if (face.soundNames[index] != owner.soundNames[index])
        face.soundNames[index] = owner.soundNames[index];
    } else {
      face.soundNames[index].clear();
    }
  }
}

// The size comes from the first look that has a name: the flat's parts size, else the CG's size,
// else the model's size, with index 0 when enabled and 3 when disabled. Without a sprite context,
// a named flat leaves width and height as passed in.
void CGUIButtonView::GetSize(int32_t& width, int32_t& height, int32_t) const {
  const int32_t index = m_model.IsEnabled() ? kButtonNormalImage : kButtonDisabledImage;
  const std::string& flat = m_model.GetDerivedFlatName(index);
  if (!flat.empty()) {
    if (SSpriteContext* context = GetSpriteContext())
      GetFlatPartsSize(*context, flat, width, height);
    return;
  }
  const std::string& cg = m_model.GetDerivedCGName(index);
  if (!cg.empty()) {
    cgmanager::GetCGSize(cg, width, height);
    return;
  }
  width = m_model.GetWidth();
  height = m_model.GetHeight();
}

}  // namespace partsengine
