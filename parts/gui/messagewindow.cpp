/*
 * Keeps a message window's state in a model and draws it through three sub-parts: background, text
 * and key-wait mark. Each model setter raises the changed flag only when a value differs, and Load
 * and ReadEX raise it always. The view's Update rebuilds all three sub-parts once per change, then
 * tints and places them on every shown frame. Load and ReadEX rebuild at once and show the whole
 * text. SetMessage restarts the text reveal, and the new text reaches the sprite at the next
 * Update.
 */
#include "parts/gui/messagewindow.h"

#include <algorithm>
#include <cmath>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "exdata/mainexfile.h"
#include "media/cg/cgmanager.h"
#include "parts/core/component.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/flat/flatfilemanager.h"
#include "parts/flat/flatsprite.h"
#include "parts/gui/plaincg.h"
#include "parts/gui/widgetfaces.h"
#include "parts/gui/widgetkeys.h"
#include "parts/gui/widgetrecord.h"
#include "parts/sprites/loopcgsprite.h"
#include "parts/sprites/textsprite.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "scriptlibs/stores/msgskip.h"
#include "vm/hll/scriptcalls.h"
#include "vm/vmservices/vmservices.h"

namespace partsengine {

namespace {

// The grey of the plain window face.
constexpr int32_t kMessageWindowPlainGrey = 200;
// The fallback key-wait mark: "▼" at this size with this edge.
constexpr int32_t kMessageWindowMarkFontSize = 24;
constexpr float kMessageWindowMarkEdge = 1.0f;

// The main EX array read once per view for the three brightness channels.
const std::string& MessageWindowBrightnessKey() { return SJIS("Ｅ＿メッセージウィンドウ.明るさ乗算色"); }
// The EX group holding every key-wait mark value.
const std::string& MessageWindowMarkKey() { return SJIS("キー待ちマーク"); }

// The state-1 sprite of a sub-part as the kind asked for (the slot is given
// that kind first); null when it cannot be had.
template <class Sprite>
Sprite* MessageWindowSpriteOf(CGUIComponent& part, int32_t type) {
  // Both the view and its low-level parts must exist; without either there is no sprite.
  CGUIPartsView* view = part.GetPartsView();
  if (view == nullptr || view->GetLLParts() == nullptr)
    return nullptr;
  // The type is checked again after asking for it, because the static_cast below is only valid for
  // a sprite of that type.
  SpritePtr slot = view->GetLLParts()->GetSprite(type, 1);
  if (!slot || slot->GetType() != type)
    return nullptr;
  return static_cast<Sprite*>(slot.Get());
}

// The background's flat sprite when its state-1 slot holds one; the slot is
// never changed here, so asking about a CG or plain background keeps it.
CFlatSprite* MessageWindowFlatOf(CGUIComponent& part) {
  CGUIPartsView* view = part.GetPartsView();
  if (view == nullptr || view->GetLLParts() == nullptr)
    return nullptr;
  // GetSlot only reads the slot and never converts it, so a CG or plain background is left as it
  // is.
  SpritePtr slot = view->GetLLParts()->GetSlot(1);
  if (!slot || slot->GetType() != kSpriteTypeFlat)
    return nullptr;
  return static_cast<CFlatSprite*>(slot.Get());
}

// The text sprite's text position for a window text position: the bottom
// of the column the position is in.
uint8_t MessageWindowColumnPosition(uint8_t position) {
  // Callers pass only 1..9. The column picks the bottom-left, bottom-centre or bottom-right
  // position; for example, 5 gives (5 − 1) % 3 = 1, which maps to 8.
  switch ((position - 1) % 3) {
    case 0:
      return 7;
    case 1:
      return 8;
    default:
      return 9;
  }
}

}  // namespace

// ===========================================================================
// The model
// ===========================================================================

CGUIMessageWindowModel::CGUIMessageWindowModel() {
  // A fresh window writes white text at size 26 with no weight or edge, and lines spaced 3 apart.
  m_face.textProperty.Construct(0, 26, 255, 255, 255, 0.0f, 0.0f, 0, 0, 0);
  m_face.lineSpacing = 3;
}

void CGUIMessageWindowModel::SetActive(bool active) { SetWidgetField(m_active, active, m_changed); }

void CGUIMessageWindowModel::SetInactiveMultiplyColor(int32_t red, int32_t green, int32_t blue) {
  // Changed only when at least one channel differs.
  if (red == m_inactiveColor[0] && green == m_inactiveColor[1] && blue == m_inactiveColor[2])
    return;
  m_inactiveColor[0] = red;
  m_inactiveColor[1] = green;
  m_inactiveColor[2] = blue;
  m_changed = true;
}

void CGUIMessageWindowModel::SetCGName(const std::string& name) { m_face.SetCGName(name, m_changed); }

void CGUIMessageWindowModel::SetFlatName(const std::string& name) { m_face.SetFlatName(name, m_changed); }

void CGUIMessageWindowModel::SetKeyWaitMarkLoopCG(const std::string& name, int32_t start, int32_t count,
                                                  int32_t milliseconds) {
  // The four loop values are taken as one unit, so the window counts as changed if any of them
  // differs.
  if (name == m_markCGName && start == m_markLoopStart && count == m_markLoopCount && milliseconds == m_markLoopTime)
    return;
  m_markCGName = name;
  m_markLoopStart = start;
  m_markLoopCount = count;
  m_markLoopTime = milliseconds;
  m_changed = true;
}

void CGUIMessageWindowModel::SetKeyWaitMarkFlatName(const std::string& name) {
  SetWidgetField(m_markFlatName, name, m_changed);
}

void CGUIMessageWindowModel::SetKeyWaitMarkPos(int32_t x, int32_t y, int32_t z) {
  if (x == m_markPos[0] && y == m_markPos[1] && z == m_markPos[2])
    return;
  m_markPos[0] = x;
  m_markPos[1] = y;
  m_markPos[2] = z;
  m_changed = true;
}

void CGUIMessageWindowModel::SetKeyWaitMarkShow(bool shown) { SetWidgetField(m_markShown, shown, m_changed); }

void CGUIMessageWindowModel::SetMessage(const std::string& text, int32_t number, const std::string& scenarioName,
                                        int32_t scenarioTag, int32_t position) {
  // The same text with the same number is ignored, and the read state is not looked up again.
  if (text == m_text && number == m_messageNumber)
    return;
  m_text = text;
  m_messageNumber = number;
  // A positive number looks up the read state by message number.
  if (number > 0)
    m_alreadyRead = msgskip::IsRead(number);
  // A scenario name overrides the number's answer. With no positive number and no name, the
  // previous read state stays. The scenario values are only consulted and never stored.
  if (!scenarioName.empty())
    m_alreadyRead = msgskip::IsReadPositionReached(scenarioName, scenarioTag, position);
  m_changed = true;
}

void CGUIMessageWindowModel::SetTextArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The area is compared as a whole rectangle, so the window counts as changed if any one of the
  // four values differs.
  const common::CRect area(x, y, width, height);
  if (area == m_textArea)
    return;
  m_textArea = area;
  m_changed = true;
}

void CGUIMessageWindowModel::SetTextPosition(uint8_t position) { SetWidgetField(m_textPosition, position, m_changed); }

void CGUIMessageWindowModel::SetTextProperty(int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue,
                                             float weight, float edgeWidth, int32_t edgeRed, int32_t edgeGreen,
                                             int32_t edgeBlue) {
  textsurface::CTextSurfaceProperty property;
  property.Construct(type, size, red, green, blue, weight, edgeWidth, edgeRed, edgeGreen, edgeBlue);
  m_face.SetTextProperty(property, m_changed);
}

void CGUIMessageWindowModel::SetCharSpeed(int32_t milliseconds) {
  SetWidgetField(m_charSpeed, milliseconds, m_changed);
}

void CGUIMessageWindowModel::SetSpacing(int32_t charSpacing, int32_t lineSpacing) {
  m_face.SetCharSpacing(charSpacing, m_changed);
  m_face.SetLineSpacing(lineSpacing, m_changed);
}

bool CGUIMessageWindowModel::Save(fileimage::CFileImageMaker& writer) const {
  // Load reads fields in this exact order, so the two must change together. The mark's shown flag
  // is not part of the record.
  writer.WriteBool(m_active);
  for (int32_t channel : m_inactiveColor)
    writer.WriteInt32(channel);
  using P = EWidgetFacePiece;
  // Only the face's CG and flat names go here. The font and the spacings are written at their own
  // places further on.
  m_face.Save(writer, {P::kCGName, P::kFlatName});
  writer.WriteCString(m_markCGName);
  writer.WriteCString(m_markFlatName);
  writer.WriteInt32(m_markLoopStart);
  writer.WriteInt32(m_markLoopCount);
  writer.WriteInt32(m_markLoopTime);
  for (int32_t value : m_markPos)
    writer.WriteInt32(value);
  writer.WriteCString(m_text);
  writer.WriteInt32(m_textArea.position.x);
  writer.WriteInt32(m_textArea.position.y);
  writer.WriteInt32(m_textArea.size.width);
  writer.WriteInt32(m_textArea.size.height);
  // The text position is written as a single byte.
  writer.WriteU8(m_textPosition);
  m_face.Save(writer, {P::kFont});
  writer.WriteInt32(m_charSpeed);
  m_face.Save(writer, {P::kCharSpacing, P::kLineSpacing});
  writer.WriteBool(m_alreadyRead);
  writer.WriteInt32(m_messageNumber);
  return true;
}

bool CGUIMessageWindowModel::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  using P = EWidgetFacePiece;
  // Each failed read returns false at once. Fields already read keep their new values, and the
  // changed flag is not raised here.
  if (!reader.ReadBool(m_active))
    return false;
  for (int32_t& channel : m_inactiveColor) {
    if (!reader.ReadInt32(channel))
      return false;
  }
  std::string cgName, flatName;
  if (!reader.ReadCString(cgName))
    return false;
  // The names go through the setters so the face keeps its own comparison and change tracking.
  SetCGName(cgName);
  if (!reader.ReadCString(flatName))
    return false;
  SetFlatName(flatName);
  if (!reader.ReadCString(m_markCGName) || !reader.ReadCString(m_markFlatName) || !reader.ReadInt32(m_markLoopStart) ||
      !reader.ReadInt32(m_markLoopCount) || !reader.ReadInt32(m_markLoopTime))
    return false;
  for (int32_t& value : m_markPos) {
    if (!reader.ReadInt32(value))
      return false;
  }
  if (!reader.ReadCString(m_text))
    return false;
  int32_t area[4] = {};
  for (int32_t& value : area) {
    if (!reader.ReadInt32(value))
      return false;
  }
  m_textArea = common::CRect(area[0], area[1], area[2], area[3]);
  // How the text position is read depends on the record version compared with
  // kMessageWindowBytePositionVersion.
  if (!ReadWidgetByteField(reader, version, kMessageWindowBytePositionVersion, m_textPosition) ||
      !m_face.Load(reader, {P::kFont}) || !reader.ReadInt32(m_charSpeed) ||
      !m_face.Load(reader, {P::kCharSpacing, P::kLineSpacing}) || !reader.ReadBool(m_alreadyRead) ||
      !reader.ReadInt32(m_messageNumber))
    return false;
  // A loaded window always starts with its key-wait mark hidden.
  m_markShown = false;
  m_changed = true;
  return true;
}

const WidgetKeys<CGUIMessageWindowModel>& CGUIMessageWindowModel::Keys() {
  using M = CGUIMessageWindowModel;
  using K = SWidgetKeyRows<M>;
  using F = SWidgetFaceRows<M, &M::m_face>;
  // These rows set both the dump's key order and how EX data is read. A missing message number
  // reads as −1, and every other missing value reads as 0 or empty.
  static const WidgetKeys<M> keys = {
      K::BoolKey<&M::m_active>(SJIS("アクティブ"), 0),
      K::IntArrayKey<&M::m_inactiveColor>(SJIS("非アクティブ時の乗算カラー"), 0),
      F::CGName<&M::SetCGName>(),
      F::FlatName<&M::SetFlatName>(),
      // Without the group every mark value goes back to empty and 0.
      K::GroupKey(MessageWindowMarkKey(),
                  {
                      K::StringKey<&M::m_markCGName>(WidgetCGNameKey()),
                      K::StringKey<&M::m_markFlatName>(WidgetFlatNameKey()),
                      K::IntKey<&M::m_markLoopStart>(SJIS("ループＣＧ開始番号"), 0),
                      K::IntKey<&M::m_markLoopCount>(SJIS("ループＣＧ枚数"), 0),
                      K::IntKey<&M::m_markLoopTime>(SJIS("ループＣＧ切り替え時間"), 0),
                      K::IntArrayKey<&M::m_markPos>(SJIS("座標"), 0),
                  }),
      K::StringKey<&M::m_text>(WidgetTextKey()),
      K::CustomKey(
          SJIS("テキストエリア"),
          [](const M& model, CDumpWriter& writer, const SWidgetKey<M>& row, const SWidgetKeyContext&) {
            // The area is dumped as one array: x, y, width, height.
            const common::CRect& area = model.m_textArea;
            writer.WriteInts(row.key, {area.position.x, area.position.y, area.size.width, area.size.height});
          },
          [](M& model, const common::CEXTreeReader& tree, const SWidgetKey<M>& row, const SWidgetKeyContext&) {
            // Any missing array entry reads as 0.
            const common::CEXArrayReader area(tree.GetArray(row.key));
            model.m_textArea =
                common::CRect(area.GetInt(0, 0), area.GetInt(1, 0), area.GetInt(2, 0), area.GetInt(3, 0));
          }),
      K::IntKey<&M::m_textPosition>(WidgetTextPositionKey(), 0),
      F::Font(0, 0),
      K::IntKey<&M::m_charSpeed>(SJIS("字速度"), 0),
      F::CharSpacing(),
      F::LineSpacing(),
      K::BoolKey<&M::m_alreadyRead>(SJIS("既読判定"), 0),
      K::IntKey<&M::m_messageNumber>(SJIS("メッセージ番号"), -1),
  };
  return keys;
}

bool CGUIMessageWindowModel::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  DumpWidgetKeys(Keys(), *this, writer);
  return true;
}

// Always succeeds. As with Load, the mark is hidden and the window is marked changed.
bool CGUIMessageWindowModel::ReadEX(const common::CEXTreeReader& tree) {
  ReadWidgetKeys(Keys(), *this, tree);
  m_markShown = false;
  m_changed = true;
  return true;
}

// ===========================================================================
// The view
// ===========================================================================

CGUIView* CreateMessageWindowView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner) {
  // Returns a new view created with new.
  return new CGUIMessageWindowView(context, registry, owner);
}

// The view raises Scroll, ChangedFlg and Selected. Its sub-parts are added in this order:
// background, text, mark.
CGUIMessageWindowView::CGUIMessageWindowView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner)
    : CGUIWidgetView(kPartsTypeMessageWindow, context, registry, owner,
                     {kEventScroll, kEventChangedFlg, kEventSelected}),
      m_background(AddSubPart()),
      m_textPart(AddSubPart()),
      m_mark(AddSubPart()) {
  // Missing brightness channels read as 0. These values are what TintAndPlace blends towards as
  // the brightness rate falls.
  for (int32_t i = 0; i < 3; ++i)
    m_brightness[i] = mainexfile::GetArrayInt(MessageWindowBrightnessKey(), i, 0);
  // Tag processing is switched on once, here. RebuildText never changes it.
  if (CTextSprite* text = GetTextSprite())
    text->SetTagProcessing(true);
}

CTextSprite* CGUIMessageWindowView::GetTextSprite() const {
  return MessageWindowSpriteOf<CTextSprite>(*m_textPart, kSpriteTypeText);
}

void CGUIMessageWindowView::Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth,
                                   int32_t extraHeight) {
  // The flag is cleared before rebuilding, so the rebuild happens once per change.
  if (m_model.IsChanged()) {
    m_model.SetChanged(false);
    RebuildSubParts();
  }
  // Tinting and placing run on every update, not only after a change, because they depend on the
  // draw state.
  TintAndPlace(state);
  m_set.UpdateAll(elapsed, state, extraWidth, extraHeight);
  m_set.UpdateMouseOver();
  NotifyCreated();
}

void CGUIMessageWindowView::RebuildSubParts() {
  RebuildBackground();
  RebuildText();
  RebuildMark();
}

// A flat that exists wins first, then a CG that exists. Otherwise state 1 gets a plain grey
// surface of kMessageWindowPlainWidth × kMessageWindowPlainHeight.
void CGUIMessageWindowView::RebuildBackground() {
  CGUIPartsView& view = PartsViewOf(*m_background);
  const std::string& flat = m_model.GetFlatName();
  if (WidgetFlatExists(GetSpriteContext(), flat)) {
    SetStateFlat(view, flat, 1);
    return;
  }
  const std::string& cg = m_model.GetCGName();
  if (WidgetCGExists(cg)) {
    view.SetCG(cg, 0, 1);
    return;
  }
  CGUIPlainCG plain(kMessageWindowPlainGrey, kMessageWindowPlainGrey, kMessageWindowPlainGrey);
  plain.SetRoutine(&CGUIPlainCG::DrawNormal);
  ClearConstruction(view, 1);
  ConstructionCreatePixelSurface(view, kMessageWindowPlainWidth, kMessageWindowPlainHeight, 1);
  ApplyConstructionBuilder(view, &plain, kMessageWindowPlainWidth, kMessageWindowPlainHeight, 1);
  BuildConstruction(view, 1);
}

void CGUIMessageWindowView::RebuildText() {
  CTextSprite* text = GetTextSprite();
  if (text == nullptr)
    return;
  // The script's rate scales the model's speed; a failed call counts as 1.
  const float rate = qeb43vm::GetMessageSpeedRate();
  // For example, a speed of 30 at rate 0.5 gives 15 ms per character. The product is saturated to
  // the int32 range.
  text->SetCharTime(FloatToIntSaturated(float(m_model.GetCharSpeed()) * rate));
  const uint8_t position = m_model.GetTextPosition();
  // The owner origin mode always takes the raw position. The sprite's text position changes only
  // for 1..9.
  m_textPart->Model().originMode = position;
  if (position >= 1 && position <= 9)
    text->SetTextPosition(MessageWindowColumnPosition(position));
  text->SetCharSpacing(m_model.GetCharSpacing());
  text->SetLineSpacing(m_model.GetLineSpacing());
  textsurface::CTextSurfaceProperty property = m_model.GetTextProperty();
  // For a message already read, the script may replace the text colour, and the alpha is forced to
  // 255.
  if (m_model.IsAlreadyRead()) {
    int32_t red = property.color.r, green = property.color.g, blue = property.color.b;
    qeb43vm::CallScriptGetReadMessageTextColor(red, green, blue);
    property.color.Set(red, green, blue, 255);
  }
  text->SetTextProperty(property);
  text->SetText(m_model.GetText());
}

// The mark is chosen in this order: a flat that exists, then a loop CG when any loop value is
// nonzero (whether or not the CG exists), then a CG that exists, and finally a text mark.
void CGUIMessageWindowView::RebuildMark() {
  CGUIPartsView& view = PartsViewOf(*m_mark);
  const std::string& flat = m_model.GetKeyWaitMarkFlatName();
  const std::string& cg = m_model.GetKeyWaitMarkCGName();
  if (WidgetFlatExists(GetSpriteContext(), flat)) {
    SetStateFlat(view, flat, 1);
  } else if (m_model.GetKeyWaitMarkLoopStart() != 0 || m_model.GetKeyWaitMarkLoopCount() != 0 ||
             m_model.GetKeyWaitMarkLoopTime() != 0) {
    if (CLoopCGSprite* loop = MessageWindowSpriteOf<CLoopCGSprite>(*m_mark, kSpriteTypeLoopCG))
      loop->SetLoopCG(cg, m_model.GetKeyWaitMarkLoopStart(), m_model.GetKeyWaitMarkLoopCount(),
                      m_model.GetKeyWaitMarkLoopTime());
  } else if (WidgetCGExists(cg)) {
    view.SetCG(cg, 0, 1);
  } else if (CTextSprite* text = MessageWindowSpriteOf<CTextSprite>(*m_mark, kSpriteTypeText)) {
    text->SetText(SJIS("▼"));
    // The fallback mark keeps the sprite's current decoration and changes only its size and edge.
    textsurface::CTextSurfaceProperty property = text->GetTextDecoration().property;
    property.fontSize = kMessageWindowMarkFontSize;
    property.edgeWidth = kMessageWindowMarkEdge;
    text->SetTextProperty(property);
  }
  // Z and visibility are set whichever kind of mark was chosen.
  m_mark->Model().z = m_model.GetKeyWaitMarkZ();
  m_mark->Model().shown = m_model.IsKeyWaitMarkShown();
}

void CGUIMessageWindowView::TintAndPlace(const SPartsDrawState& state) {
  // A hidden window keeps its last tint and placement.
  if (!state.shown)
    return;
  int32_t base[3] = {255, 255, 255};
  if (!m_model.IsActive()) {
    base[0] = m_model.GetInactiveRed();
    base[1] = m_model.GetInactiveGreen();
    base[2] = m_model.GetInactiveBlue();
  }
  // Each channel is base + (brightness − base) × (1 − rate). A rate of 1 gives the base colour and
  // 0 gives the brightness. For example, base 255, brightness 128 and rate 0.5 give 191.5 before
  // saturation.
  const float t = 1.0f - state.windowBrightnessRate;
  int32_t channels[3];
  for (int32_t i = 0; i < 3; ++i)
    channels[i] = FloatToIntSaturated((float(m_brightness[i]) - float(base[i])) * t + float(base[i]));
  CGUIModel& background = m_background->Model();
  background.SetMultiplyColor(channels[0], channels[1], channels[2]);
  // The window alpha rate is scaled to 0..255 and clamped to that range.
  background.alpha = std::clamp(FloatToIntSaturated(state.windowAlphaRate * 255.0f), 0, 255);

  int32_t dx = 0, dy = 0;
  // The offset comes from the owner's origin mode and the state-1 size, and it shifts every
  // sub-part.
  GetWidgetOriginOffset(GetOwner().Model().originMode, GetWidth(1), GetHeight(1), dx, dy);
  background.x = float(dx);
  background.y = float(dy);

  const uint8_t position = m_model.GetTextPosition();
  if (position >= 1 && position <= 9) {
    const common::CRect& area = m_model.GetTextArea();
    // Positions 1..9 form a 3 × 3 grid over the text area. For example, 6 gives column 2 and row
    // 1, which anchors the text at (x + width, y + height ÷ 2).
    const int32_t column = (position - 1) % 3;
    const int32_t row = (position - 1) / 3;
    const float ax = float(area.position.x) + float(area.size.width) * 0.5f * float(column);
    const float ay = float(area.position.y) + float(area.size.height) * 0.5f * float(row);
    m_textPart->Model().x = std::floor(ax + float(dx));
    m_textPart->Model().y = std::floor(ay + float(dy));
  }

  // The sum is taken in 64 bits so a large mark coordinate plus the offset cannot overflow int32.
  m_mark->Model().x = float(int64_t{m_model.GetKeyWaitMarkX()} + dx);
  m_mark->Model().y = float(int64_t{m_model.GetKeyWaitMarkY()} + dy);
}

void CGUIMessageWindowView::ShowWholeText() {
  // Ends the text reveal at once, so the whole text shows.
  if (CTextSprite* text = GetTextSprite())
    text->EndReveal();
}

void CGUIMessageWindowView::Rebuild() {
  // Unlike Update, this rebuild also ends the reveal, so loaded or EX-read text does not replay
  // character by character.
  m_model.SetChanged(false);
  RebuildSubParts();
  ShowWholeText();
}

bool CGUIMessageWindowView::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  // Created is marked as already sent before reading, even when the read then fails.
  m_subject.MarkCreatedSent();
  if (!m_model.Load(version, reader))
    return false;
  Rebuild();
  return true;
}

bool CGUIMessageWindowView::ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf&) {
  m_subject.MarkCreatedSent();
  if (!m_model.ReadEX(tree))
    return false;
  Rebuild();
  return true;
}

void CGUIMessageWindowView::SetMessage(const std::string& text, int32_t number, const std::string& scenarioName,
                                       int32_t scenarioTag, int32_t position) {
  // Matches the model's own check, so repeating the current message neither restarts the reveal
  // nor clears the text.
  if (text == m_model.GetText() && number == m_model.GetMessageNumber())
    return;
  m_model.SetMessage(text, number, scenarioName, scenarioTag, position);
  if (CTextSprite* sprite = GetTextSprite()) {
    // The sprite is cleared and its time restarted. The new text reaches it at the next Update,
    // through the rebuild the model's change triggers.
    sprite->RestartTime();
    sprite->SetText(std::string());
  }
}

bool CGUIMessageWindowView::IsTextDisplayFinished() {
  // Display is not finished while a change waits for the next Update's rebuild. A missing text
  // sprite counts as finished.
  if (m_model.IsChanged())
    return false;
  const CTextSprite* text = GetTextSprite();
  return text == nullptr || text->IsRevealFinished();
}

bool CGUIMessageWindowView::IsFlatFrameReached() const {
  const CFlatSprite* flat = MessageWindowFlatOf(*m_background);
  // A background without a flat counts as frame 0, so a threshold of 0 or below is always reached.
  const int32_t frame = flat != nullptr ? flat->Playback().GetDisplayedFrame() : 0;
  return frame >= m_model.GetFlatFrameThreshold();
}

void CGUIMessageWindowView::RestartFlat() {
  if (CFlatSprite* flat = MessageWindowFlatOf(*m_background))
    flat->Playback().Restart();
}

void CGUIMessageWindowView::SeekFlatToEnd() {
  if (CFlatSprite* flat = MessageWindowFlatOf(*m_background))
    flat->Playback().SeekToEnd();
}

void CGUIMessageWindowView::GetSize(int32_t& width, int32_t& height, int32_t) const {
  const std::string& flat = m_model.GetFlatName();
  // A non-empty flat name decides the size even when the file does not exist. Without a sprite
  // context, width and height are left untouched.
  if (!flat.empty()) {
    if (SSpriteContext* context = GetSpriteContext())
      GetFlatPartsSize(*context, flat, width, height);
    return;
  }
  const std::string& cg = m_model.GetCGName();
  if (!cg.empty()) {
    // A non-empty CG name takes the CG's size. With neither name, the size of the plain surface is
    // used.
    cgmanager::GetCGSize(cg, width, height);
    return;
  }
  width = kMessageWindowPlainWidth;
  height = kMessageWindowPlainHeight;
}

}  // namespace partsengine
