/*
 * Holds the face fields that widget models share and writes and reads them piece by piece. Every
 * setter stores through SetWidgetField, except SetTextProperty, which compares by
 * WidgetTextPropertyDiffers. Save and Load both walk the requested pieces through
 * EachWidgetFaceField, so the field order within a piece is fixed in one place and a record reads
 * back in the order it was written. The key functions give models the shared dump and EX keys.
 */
#include "parts/gui/widgetface.h"

#include <type_traits>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "parts/gui/widgetrecord.h"

namespace partsengine {

// Every model's dump and EX rows use these same key strings, so they read back across models.
const std::string& WidgetSizeKey() { return SJIS("サイズ"); }
const std::string& WidgetMarginKey() { return SJIS("マージン"); }
const std::string& WidgetColourKey() { return SJIS("ボタンの色"); }
const std::string& WidgetCGNameKey() { return SJIS("ＣＧ名"); }
const std::string& WidgetFlatNameKey() { return SJIS("フラット名"); }
const std::string& WidgetCharSpacingKey() { return SJIS("文字間隔"); }
const std::string& WidgetLineSpacingKey() { return SJIS("行間隔"); }

textsurface::CTextSurfaceProperty DefaultWidgetTextProperty() {
  textsurface::CTextSurfaceProperty property;
  property.Construct(0, 16, 255, 255, 255, 0.0f, 0.0f, 0, 0, 0);
  return property;
}

// Only the size and text look are set here; the margins, enabled flag, colour and spacings keep
// their member defaults.
CWidgetFaceModelBase::CWidgetFaceModelBase(int32_t width, int32_t height, uint8_t textPosition)
    : m_face{.width = width, .height = height, .textProperty = DefaultWidgetTextProperty()},
      m_textPosition(textPosition) {}

// m_changed starts true, so a fresh model counts as changed even before any setter differs.
void CWidgetFaceModelBase::SetText(const std::string& text) { SetWidgetField(m_text, text, m_changed); }

void CWidgetFaceModelBase::SetTextPosition(uint8_t position) { SetWidgetField(m_textPosition, position, m_changed); }

void SWidgetFace::SetSize(int32_t newWidth, int32_t newHeight, bool& changed) {
  // Width and height are compared one by one, and `changed` is only ever raised, never cleared, so
  // several setters can share one flag.
  SetWidgetField(width, newWidth, changed);
  SetWidgetField(height, newHeight, changed);
}

void SWidgetFace::SetMargin(int32_t x, int32_t y, bool& changed) {
  SetWidgetField(marginX, x, changed);
  SetWidgetField(marginY, y, changed);
}

void SWidgetFace::SetEnabled(bool value, bool& changed) { SetWidgetField(enabled, value, changed); }

void SWidgetFace::SetColour(int32_t red, int32_t green, int32_t blue, bool& changed) {
  SetWidgetField(colour[0], red, changed);
  SetWidgetField(colour[1], green, changed);
  SetWidgetField(colour[2], blue, changed);
}

void SWidgetFace::SetTextProperty(const textsurface::CTextSurfaceProperty& property, bool& changed) {
  // The whole property is compared through WidgetTextPropertyDiffers, so only a difference it
  // reports replaces the stored look and raises `changed`.
  if (!WidgetTextPropertyDiffers(property, textProperty))
    return;
  textProperty = property;
  changed = true;
}

void SWidgetFace::SetCGName(const std::string& name, bool& changed) { SetWidgetField(cgName, name, changed); }

void SWidgetFace::SetFlatName(const std::string& name, bool& changed) { SetWidgetField(flatName, name, changed); }

void SWidgetFace::SetCharSpacing(int32_t spacing, bool& changed) { SetWidgetField(charSpacing, spacing, changed); }

void SWidgetFace::SetLineSpacing(int32_t spacing, bool& changed) { SetWidgetField(lineSpacing, spacing, changed); }

namespace {

// Hands each field of the piece, in record order, to `field` (which returns
// false at a short read); false as soon as it does.
template <class Face, class Field>
bool EachWidgetFaceField(Face& face, EWidgetFacePiece piece, Field&& field) {
  switch (piece) {
    case EWidgetFacePiece::kSize:
      // && stops at the first field that fails, so a short read leaves the piece's later fields
      // untouched.
      return field(face.width) && field(face.height);
    case EWidgetFacePiece::kMargin:
      return field(face.marginX) && field(face.marginY);
    case EWidgetFacePiece::kEnabled:
      return field(face.enabled);
    case EWidgetFacePiece::kColour:
      return field(face.colour[0]) && field(face.colour[1]) && field(face.colour[2]);
    case EWidgetFacePiece::kFont:
      return field(face.textProperty);
    case EWidgetFacePiece::kCGName:
      return field(face.cgName);
    case EWidgetFacePiece::kFlatName:
      return field(face.flatName);
    case EWidgetFacePiece::kCharSpacing:
      return field(face.charSpacing);
    case EWidgetFacePiece::kLineSpacing:
      return field(face.lineSpacing);
  }
  // This is reached only for a value outside the listed pieces, which reads and writes nothing.
  return false;
}

}  // namespace

void SWidgetFace::Save(fileimage::CFileImageMaker& writer, std::initializer_list<EWidgetFacePiece> pieces) const {
  // The write lambda always answers true, so Save walks every field. Any type other than int32,
  // bool or string is the text property, which goes to WriteWidgetFont.
  auto write = [&writer](const auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, int32_t>)
      writer.WriteInt32(value);
    else if constexpr (std::is_same_v<T, bool>)
      writer.WriteBool(value);
    else if constexpr (std::is_same_v<T, std::string>)
      writer.WriteCString(value);
    else
      WriteWidgetFont(writer, value);
    return true;
  };
  // The walk's answer is ignored here, because write never fails.
  for (EWidgetFacePiece piece : pieces)
    EachWidgetFaceField(*this, piece, write);
}

bool SWidgetFace::Load(fileimage::CFileImageAnalyser& reader, std::initializer_list<EWidgetFacePiece> pieces) {
  // Each branch answers its reader's result, so a short read stops the walk; the text property is
  // read through ReadWidgetFont.
  auto read = [&reader](auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, int32_t>)
      return reader.ReadInt32(value);
    else if constexpr (std::is_same_v<T, bool>)
      return reader.ReadBool(value);
    else if constexpr (std::is_same_v<T, std::string>)
      return reader.ReadCString(value);
    else
      return ReadWidgetFont(reader, value);
  };
  for (EWidgetFacePiece piece : pieces) {
    // Load stops at the first piece that fails. For pieces {kSize, kColour} with a record ending
    // after the width, it answers false with the width already set.
    if (!EachWidgetFaceField(*this, piece, read))
      return false;
  }
  return true;
}

}  // namespace partsengine
