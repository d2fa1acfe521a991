/*
 * Holds one part's model fields and converts them between three forms: a binary block written by
 * Save and read by Load, a labelled text dump from DumpText, and EX tree data read by ReadEX. Load
 * reads the fields in the order Save writes them, through CBlockReader, which stops at the first
 * short read and picks field widths and presence by the data version. Link fields are part numbers
 * in the model but names in the dump and EX forms, converted by the caller's nameOf and numberOf.
 * Every path that sets the comment goes through SetComment, so the comment is kept only while the
 * process-wide debug-names switch is on.
 */
#include "parts/core/model.h"

#include <algorithm>
#include <atomic>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/partsnumber.h"

namespace partsengine {

namespace {

std::atomic<bool>& DebugNames() {
  // A function-local static gives one switch for the whole process, made on first use; being
  // atomic, it can be set and read from different threads.
  static std::atomic<bool> enabled{false};
  return enabled;
}

// SetAddColor(300, -5, 128) stores 255, 0 and 128.
int32_t ClampColor(int32_t value) { return std::clamp(value, 0, 255); }

}  // namespace

void SetDebugNamesEnabled(bool enabled) { DebugNames() = enabled; }

bool IsDebugNamesEnabled() { return DebugNames(); }

// ===========================================================================
// Fields
// ===========================================================================

CGUIModel::CGUIModel() {
  // Both sizes start at 0, so the projection gets defined values even if the query writes nothing.
  int32_t width = 0;
  int32_t height = 0;
  GetPartsScreenSize(width, height);
  projection.Setup(width, height, 30.0f);
}

void CGUIModel::SetAddColor(int32_t r, int32_t g, int32_t b) {
  addColor[0] = ClampColor(r);
  addColor[1] = ClampColor(g);
  addColor[2] = ClampColor(b);
}

void CGUIModel::SetMultiplyColor(int32_t r, int32_t g, int32_t b) {
  multiplyColor[0] = ClampColor(r);
  multiplyColor[1] = ClampColor(g);
  multiplyColor[2] = ClampColor(b);
}

void CGUIModel::AddChildNumber(int32_t number) {
  // Removing first moves an existing number to the end instead of listing it twice: children 1, 2,
  // 3 plus 2 give 1, 3, 2.
  RemoveChildNumber(number);
  childNumbers.push_back(number);
}

void CGUIModel::RemoveChildNumber(int32_t number) {
  const auto found = std::find(childNumbers.begin(), childNumbers.end(), number);
  if (found != childNumbers.end())
    childNumbers.erase(found);
}

void CGUIModel::MoveChildNumber(int32_t number, int32_t index) {
  const auto found = std::find(childNumbers.begin(), childNumbers.end(), number);
  // A number not in the list is ignored here, unlike AddChildNumber, which would append it.
  if (found == childNumbers.end())
    return;
  // The test uses the size before erasing. With children 1, 2, 3, moving 1 to index 3 appends and
  // gives 2, 3, 1, and index 2 erases and inserts to give the same 2, 3, 1.
  if (index >= static_cast<int32_t>(childNumbers.size())) {
    AddChildNumber(number);
    return;
  }
  childNumbers.erase(found);
  // A negative index becomes 0 and makes the child first; any index below the old size is a valid
  // insert position in the shortened list.
  childNumbers.insert(childNumbers.begin() + std::max(index, 0), number);
}

// With debug names off, any text, including text read by Load or ReadEX, is dropped, so Save then
// writes an empty comment.
void CGUIModel::SetComment(const std::string& text) { comment = IsDebugNamesEnabled() ? text : std::string(); }

// ===========================================================================
// Binary block
// ===========================================================================

bool CGUIModel::Save(fileimage::CFileImageMaker& w) const {
  // Load reads these fields in this same order, so a field added here needs a matching read at the
  // same place, behind a version check for older data.
  w.WriteInt32(firstTag);
  w.WriteInt32(secondTag);
  for (bool flag : {enabled, saveTarget, stateHold})
    w.WriteBool(flag);
  w.WriteFloat(x);
  w.WriteFloat(y);
  for (int32_t value : {z, originX, originY})
    w.WriteInt32(value);
  w.WriteU8(originMode);
  for (bool flag : {flipVertical, flipHorizontal, shown, shownInEditor, windowShowLink, windowEffectLink})
    w.WriteBool(flag);
  w.WriteInt32(alpha);
  for (int32_t value : addColor)
    w.WriteInt32(value);
  w.WriteBool(subtractColor);
  for (int32_t value : multiplyColor)
    w.WriteInt32(value);
  w.WriteU8(drawFilter);
  for (float value : {scaleX, scaleY, rotationX, rotationY, rotationZ})
    w.WriteFloat(value);
  for (int32_t value : {displayArea.position.x, displayArea.position.y, displayArea.size.width, displayArea.size.height})
    w.WriteInt32(value);
  w.WriteBool(clipEnabled);
  for (int32_t value : {clipArea.position.x, clipArea.position.y, clipArea.size.width, clipArea.size.height,
                        margins[0], margins[1], margins[2], margins[3], alphaClipperNumber, onCursorShowLinkNumber,
                        scrollXLinkNumber, scrollYLinkNumber, scrollAlphaLinkNumber, checkBoxShowLinkNumber})
    w.WriteInt32(value);
  // textureFiltering goes out as a full int32, matching Load's WideByte for every version, while
  // the other small fields are single bytes.
  w.WriteInt32(textureFiltering);
  w.WriteU8(textureAddressing);
  w.WriteBool(mipmap);
  w.WriteInt32(parentNumber);
  w.WriteInt32(static_cast<int32_t>(childNumbers.size()));
  for (int32_t child : childNumbers)
    w.WriteInt32(child);
  for (bool flag : {clickAllowed, pointerPassesThrough, drag})
    w.WriteBool(flag);
  w.WriteU8(swipeMode);
  for (bool flag : {gazePointUpdate, anchors[0], anchors[1], anchors[2], anchors[3], pixelHitTest, coordinatesAsRate})
    w.WriteBool(flag);
  w.WriteU8(updateLock);
  w.WriteBool(wheelEnabled);
  // Every entry of soundNames is written here, while DumpText and ReadEX carry only entries 2 and
  // 3.
  for (const std::string& name : soundNames)
    w.WriteCString(name);
  w.WriteCString(comment);
  w.WriteBool(textureSuspend);
  w.WriteBool(speedUpEnabled);
  return true;
}

namespace {

// Reads the block's fields in order; the first short read stops every read
// after it, so the fields read before stay set and the rest keep theirs.
class CBlockReader {
public:
  CBlockReader(int32_t version, fileimage::CFileImageAnalyser& reader) : m_version(version), m_reader(reader) {}

  bool Ok() const { return m_ok; }

  CBlockReader& Int(int32_t& out) {
    // The && short-circuits, so once m_ok is false no more bytes are consumed and out keeps its
    // old value.
    m_ok = m_ok && m_reader.ReadInt32(out);
    return *this;
  }
  CBlockReader& Float(float& out) {
    m_ok = m_ok && m_reader.ReadFloat(out);
    return *this;
  }
  CBlockReader& Bool(bool& out) {
    m_ok = m_ok && m_reader.ReadBool(out);
    return *this;
  }
  CBlockReader& Byte(uint8_t& out) {
    m_ok = m_ok && m_reader.ReadU8(out);
    return *this;
  }
  // A byte in data of the byte-fields version on, before it an int32 whose
  // low byte is kept.
  CBlockReader& SmallField(uint8_t& out) {
    if (m_version >= kModelByteFieldsVersion)
      return Byte(out);
    return WideByte(out);
  }
  // An int32 whose low byte is kept.
  CBlockReader& WideByte(uint8_t& out) {
    // Only the low byte is kept, with no range check: 0x00000102 gives 2.
    int32_t wide = 0;
    if (m_ok && m_reader.ReadInt32(wide))
      out = static_cast<uint8_t>(wide & 0xFF);
    else
      m_ok = false;
    return *this;
  }
  CBlockReader& String(std::string& out) {
    m_ok = m_ok && m_reader.ReadCString(out);
    return *this;
  }
  CBlockReader& Skip(int32_t count) {
    m_ok = m_ok && m_reader.Skip(count);
    return *this;
  }

private:
  int32_t m_version;
  fileimage::CFileImageAnalyser& m_reader;
  bool m_ok = true;
};

}  // namespace

bool CGUIModel::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  CBlockReader r(version, reader);
  r.Int(firstTag);
  if (version >= kModelSecondTagVersion)
    r.Int(secondTag);
  else if (r.Ok())
    secondTag = -1;
  r.Bool(enabled).Bool(saveTarget).Bool(stateHold);
  r.Float(x).Float(y);
  r.Int(z).Int(originX).Int(originY);
  r.SmallField(originMode);
  r.Bool(flipVertical).Bool(flipHorizontal).Bool(shown).Bool(shownInEditor).Bool(windowShowLink).Bool(windowEffectLink);
  r.Int(alpha);
  r.Int(addColor[0]).Int(addColor[1]).Int(addColor[2]);
  if (version >= kModelSubtractVersion)
    r.Bool(subtractColor);
  else if (r.Ok())
    subtractColor = false;
  r.Int(multiplyColor[0]).Int(multiplyColor[1]).Int(multiplyColor[2]);
  r.SmallField(drawFilter);
  r.Float(scaleX).Float(scaleY).Float(rotationX).Float(rotationY).Float(rotationZ);
  r.Int(displayArea.position.x).Int(displayArea.position.y).Int(displayArea.size.width).Int(displayArea.size.height);
  r.Bool(clipEnabled);
  r.Int(clipArea.position.x).Int(clipArea.position.y).Int(clipArea.size.width).Int(clipArea.size.height);
  r.Int(margins[0]).Int(margins[1]).Int(margins[2]).Int(margins[3]);
  r.Int(alphaClipperNumber).Int(onCursorShowLinkNumber).Int(scrollXLinkNumber).Int(scrollYLinkNumber);
  r.Int(scrollAlphaLinkNumber).Int(checkBoxShowLinkNumber);
  // textureFiltering is an int32 in every version, so it uses WideByte rather than SmallField.
  r.WideByte(textureFiltering);
  r.SmallField(textureAddressing);
  r.Bool(mipmap);
  r.Int(parentNumber);
  // The children one by one: the count comes from the file, and a count the
  // data cannot hold ends at its first short read.
  int32_t count = 0;
  r.Int(count);
  // Children are appended to childNumbers as it stands, without clearing it first; a zero or
  // negative count reads none.
  for (int32_t i = 0; r.Ok() && i < count; ++i) {
    int32_t child = 0;
    // A child whose read fails is not appended, and the loop then ends on Ok().
    if (r.Int(child).Ok())
      childNumbers.push_back(child);
  }
  r.Bool(clickAllowed).Bool(pointerPassesThrough).Bool(drag);
  r.Byte(swipeMode);
  r.Bool(gazePointUpdate).Bool(anchors[0]).Bool(anchors[1]).Bool(anchors[2]).Bool(anchors[3]);
  r.Bool(pixelHitTest).Bool(coordinatesAsRate);
  r.SmallField(updateLock);
  r.Bool(wheelEnabled);
  r.String(soundNames[0]).String(soundNames[1]).String(soundNames[2]).String(soundNames[3]);
  if (version <= kModelPaddingLastVersion)
    r.Skip(kModelPaddingBytes);
  std::string text;
  // A failed read leaves the old comment; a successful one still keeps the text only when debug
  // names are on.
  if (r.String(text).Ok())
    SetComment(text);
  r.Bool(textureSuspend);
  // Unlike secondTag and subtractColor, older data gets no default here, so speedUpEnabled keeps
  // its current value.
  if (version >= kModelSpeedUpVersion)
    r.Bool(speedUpEnabled);
  // True only if every read, the skip included, succeeded.
  return r.Ok();
}

// ===========================================================================
// Text dump
// ===========================================================================

bool CGUIModel::DumpText(const std::string& indent, std::string& out, const PartsNameOf& nameOf) const {
  CDumpWriter w(indent, out);
  // Without a nameOf callback, every link field is dumped as an empty name.
  auto name = [&](int32_t number) { return nameOf ? nameOf(number) : std::string(); };
  // Every quoted value is escaped, the link and sound names as well as the
  // comment: the EX text reader undoes the escapes in every string, so a
  // sound path such as "se\new.ogg" reads back as it was written.
  w.WriteLine(SJIS("座標") + " = [" + DumpFloatText(x) + ", " + DumpFloatText(y) + ", " + DumpIntText(z) + "]");
  w.WriteInts(SJIS("原点座標"), {originX, originY});
  w.WriteInt(SJIS("原点座標モード"), originMode);
  w.WriteBool(SJIS("上下反転"), flipVertical);
  w.WriteBool(SJIS("左右反転"), flipHorizontal);
  w.WriteBool(SJIS("表示"), shown);
  w.WriteBool(SJIS("エディタ上表示"), shownInEditor);
  w.WriteBool(SJIS("メッセージウィンドウ表示連動"), windowShowLink);
  w.WriteBool(SJIS("メッセージウィンドウ視覚効果連動"), windowEffectLink);
  w.WriteInt(SJIS("アルファ"), alpha);
  w.WriteInts(SJIS("加算色"), {addColor[0], addColor[1], addColor[2]});
  w.WriteBool(SJIS("減算色モード"), subtractColor);
  w.WriteInts(SJIS("乗算色"), {multiplyColor[0], multiplyColor[1], multiplyColor[2]});
  w.WriteInt(SJIS("描画フィルタ"), drawFilter);
  w.WriteFloats(SJIS("拡大縮小"), {scaleX, scaleY});
  w.WriteFloats(SJIS("回転"), {rotationX, rotationY, rotationZ});
  w.WriteInts(SJIS("表示領域"),
              {displayArea.position.x, displayArea.position.y, displayArea.size.width, displayArea.size.height});
  // The clip flag goes first as 1 or 0, ahead of the four area values, the layout ReadEX takes
  // apart again.
  w.WriteInts(SJIS("クリップ領域"),
              {clipEnabled ? 1 : 0, clipArea.position.x, clipArea.position.y, clipArea.size.width, clipArea.size.height});
  w.WriteInts(SJIS("マージン"), {margins[0], margins[1], margins[2], margins[3]});
  w.WriteString(SJIS("アルファクリッパー"), name(alphaClipperNumber));
  w.WriteString(SJIS("オンカーソル表示連動"), name(onCursorShowLinkNumber));
  w.WriteString(SJIS("スクロールＸ座標連動"), name(scrollXLinkNumber));
  w.WriteString(SJIS("スクロールＹ座標連動"), name(scrollYLinkNumber));
  w.WriteString(SJIS("スクロールアルファ連動"), name(scrollAlphaLinkNumber));
  w.WriteString(SJIS("チェックボックス表示連動"), name(checkBoxShowLinkNumber));
  w.WriteInt(SJIS("テクスチャフィルタリング"), textureFiltering);
  w.WriteInt(SJIS("テクスチャアドレッシング"), textureAddressing);
  w.WriteBool(SJIS("ミップマップ"), mipmap);
  w.WriteBool(SJIS("クリック許可"), clickAllowed);
  w.WriteBool(SJIS("オンカーソル透過"), pointerPassesThrough);
  w.WriteBool(SJIS("ドラッグ"), drag);
  w.WriteInt(SJIS("スワイプ"), swipeMode);
  w.WriteBool(SJIS("注視点更新"), gazePointUpdate);
  // Anchors go out as 1 or 0 each, since ReadEX takes only an exact 1 as set.
  w.WriteInts(SJIS("アンカー"), {anchors[0] ? 1 : 0, anchors[1] ? 1 : 0, anchors[2] ? 1 : 0, anchors[3] ? 1 : 0});
  w.WriteBool(SJIS("マウスカーソルピクセル判定"), pixelHitTest);
  w.WriteBool(SJIS("座標をレートとして認識する"), coordinatesAsRate);
  w.WriteInt(SJIS("更新のロック"), updateLock);
  w.WriteBool(SJIS("ホイール有効"), wheelEnabled);
  // Only sound entries 2 and 3 are dumped; entries 0 and 1 are not part of this form.
  w.WriteString(SJIS("オンカーソル効果音"), soundNames[2]);
  w.WriteString(SJIS("クリック効果音"), soundNames[3]);
  w.WriteString(SJIS("コメント"), comment);
  w.WriteBool(SJIS("テクスチャサスペンド"), textureSuspend);
  w.WriteBool(SJIS("スピードアップ有効"), speedUpEnabled);
  return true;
}

// ===========================================================================
// EX reading
// ===========================================================================

bool CGUIModel::ReadEX(const common::CEXTreeReader& tree, const PartsNumberOf& numberOf) {
  // Tags, the enabled, save and state flags, the parent, the children and sound entries 0 and 1
  // are not read from the tree and keep their current values.
  auto array = [&](const std::string& key) { return common::CEXArrayReader(tree.GetArray(key)); };
  auto integer = [&](const std::string& key, int32_t defaultValue) { return tree.GetInt(key, defaultValue); };
  // Only exactly 1 counts as true, so a stored 2 or -1 reads as false; the default matters only
  // when the key is missing.
  auto flag = [&](const std::string& key, int32_t defaultValue) { return tree.GetInt(key, defaultValue) == 1; };
  // The low 8 bits are kept, so 260 reads as 4.
  auto byte = [&](const std::string& key) { return static_cast<uint8_t>(tree.GetInt(key, 0) & 0xFF); };
  auto link = [&](const std::string& key) {
    const std::string name = tree.GetString(key, std::string());
    // Names resolve through numberOf; with no callback every link becomes 0.
    return numberOf ? numberOf(name) : 0;
  };

  {
    const common::CEXArrayReader a = array(SJIS("座標"));
    x = a.GetFloat(0, 0.0f);
    y = a.GetFloat(1, 0.0f);
    z = a.GetInt(2, 0);
  }
  {
    const common::CEXArrayReader a = array(SJIS("原点座標"));
    originX = a.GetInt(0, 0);
    originY = a.GetInt(1, 0);
  }
  {
    const common::CEXArrayReader add = array(SJIS("加算色"));
    const common::CEXArrayReader multiply = array(SJIS("乗算色"));
    for (int i = 0; i < 3; ++i) {
      // Colours are assigned directly, not through SetAddColor or SetMultiplyColor, so values
      // outside 0 to 255 are kept as read.
      addColor[i] = add.GetInt(i, 0);
      multiplyColor[i] = multiply.GetInt(i, 0);
    }
  }
  {
    const common::CEXArrayReader scale = array(SJIS("拡大縮小"));
    // A missing scale array gives 0.0 on both axes, since every element falls back to 0.
    scaleX = scale.GetFloat(0, 0.0f);
    scaleY = scale.GetFloat(1, 0.0f);
    const common::CEXArrayReader rotation = array(SJIS("回転"));
    rotationX = rotation.GetFloat(0, 0.0f);
    rotationY = rotation.GetFloat(1, 0.0f);
    rotationZ = rotation.GetFloat(2, 0.0f);
  }
  {
    const common::CEXArrayReader a = array(SJIS("表示領域"));
    // Elements 0 to 3 are the position and size values that DumpText writes in that order.
    displayArea = common::CRect(a.GetInt(0, 0), a.GetInt(1, 0), a.GetInt(2, 0), a.GetInt(3, 0));
    const common::CEXArrayReader clip = array(SJIS("クリップ領域"));
    // Any nonzero first element turns clipping on, looser than the exactly-1 test that flag and
    // the anchors use.
    clipEnabled = clip.GetInt(0, 0) != 0;
    clipArea = common::CRect(clip.GetInt(1, 0), clip.GetInt(2, 0), clip.GetInt(3, 0), clip.GetInt(4, 0));
    const common::CEXArrayReader margin = array(SJIS("マージン"));
    for (int i = 0; i < 4; ++i)
      margins[i] = margin.GetInt(i, 0);
  }

  originMode = byte(SJIS("原点座標モード"));
  flipVertical = flag(SJIS("上下反転"), 0);
  flipHorizontal = flag(SJIS("左右反転"), 0);
  shown = flag(SJIS("表示"), 0);
  // Only shownInEditor and speedUpEnabled default to on when their key is missing; every other
  // flag here defaults to off.
  shownInEditor = flag(SJIS("エディタ上表示"), 1);
  windowShowLink = flag(SJIS("メッセージウィンドウ表示連動"), 0);
  windowEffectLink = flag(SJIS("メッセージウィンドウ視覚効果連動"), 0);
  alpha = integer(SJIS("アルファ"), 0);
  subtractColor = flag(SJIS("減算色モード"), 0);
  drawFilter = byte(SJIS("描画フィルタ"));
  alphaClipperNumber = link(SJIS("アルファクリッパー"));
  onCursorShowLinkNumber = link(SJIS("オンカーソル表示連動"));
  scrollXLinkNumber = link(SJIS("スクロールＸ座標連動"));
  scrollYLinkNumber = link(SJIS("スクロールＹ座標連動"));
  scrollAlphaLinkNumber = link(SJIS("スクロールアルファ連動"));
  checkBoxShowLinkNumber = link(SJIS("チェックボックス表示連動"));
  textureFiltering = byte(SJIS("テクスチャフィルタリング"));
  textureAddressing = byte(SJIS("テクスチャアドレッシング"));
  mipmap = flag(SJIS("ミップマップ"), 0);
  clickAllowed = flag(SJIS("クリック許可"), 0);
  pointerPassesThrough = flag(SJIS("オンカーソル透過"), 0);
  drag = flag(SJIS("ドラッグ"), 0);
  swipeMode = byte(SJIS("スワイプ"));
  gazePointUpdate = flag(SJIS("注視点更新"), 0);
  {
    const common::CEXArrayReader a = array(SJIS("アンカー"));
    for (int i = 0; i < 4; ++i)
      anchors[i] = a.GetInt(i, 0) == 1;
  }
  pixelHitTest = flag(SJIS("マウスカーソルピクセル判定"), 0);
  coordinatesAsRate = flag(SJIS("座標をレートとして認識する"), 0);
  updateLock = byte(SJIS("更新のロック"));
  wheelEnabled = flag(SJIS("ホイール有効"), 0);
  soundNames[2] = tree.GetString(SJIS("オンカーソル効果音"), std::string());
  soundNames[3] = tree.GetString(SJIS("クリック効果音"), std::string());
  // Like Load, this goes through SetComment, so the text is dropped unless debug names are on.
  SetComment(tree.GetString(SJIS("コメント"), std::string()));
  textureSuspend = flag(SJIS("テクスチャサスペンド"), 0);
  speedUpEnabled = flag(SJIS("スピードアップ有効"), 1);
  // Always true: missing keys only fall back to their defaults.
  return true;
}

}  // namespace partsengine
