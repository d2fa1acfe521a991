#include "parts/gui/widgetface.h"

#include "base/fileimage.h"
#include "base/sjis.h"
#include "parts/gui/widgetrecord.h"

namespace partsengine {

const std::string& WidgetSizeKey() { return SJIS("サイズ"); }
const std::string& WidgetMarginKey() { return SJIS("マージン"); }
const std::string& WidgetCGNameKey() { return SJIS("ＣＧ名"); }
const std::string& WidgetFlatNameKey() { return SJIS("フラット名"); }
const std::string& WidgetCharSpacingKey() { return SJIS("文字間隔"); }
const std::string& WidgetLineSpacingKey() { return SJIS("行間隔"); }

void SWidgetFace::SetSize(int32_t newWidth, int32_t newHeight, bool& changed) {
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
  if (!WidgetTextPropertyDiffers(property, textProperty))
    return;
  textProperty = property;
  changed = true;
}

void SWidgetFace::SetCGName(const std::string& name, bool& changed) { SetWidgetField(cgName, name, changed); }

void SWidgetFace::SetFlatName(const std::string& name, bool& changed) { SetWidgetField(flatName, name, changed); }

void SWidgetFace::SetCharSpacing(int32_t spacing, bool& changed) { SetWidgetField(charSpacing, spacing, changed); }

void SWidgetFace::SetLineSpacing(int32_t spacing, bool& changed) { SetWidgetField(lineSpacing, spacing, changed); }

void SWidgetFace::Save(fileimage::CFileImageMaker& writer, std::initializer_list<EWidgetFacePiece> pieces) const {
  for (EWidgetFacePiece piece : pieces) {
    switch (piece) {
      case EWidgetFacePiece::kSize:
        writer.WriteInt32(width);
        writer.WriteInt32(height);
        break;
      case EWidgetFacePiece::kMargin:
        writer.WriteInt32(marginX);
        writer.WriteInt32(marginY);
        break;
      case EWidgetFacePiece::kEnabled:
        writer.WriteBool(enabled);
        break;
      case EWidgetFacePiece::kColour:
        for (int32_t channel : colour)
          writer.WriteInt32(channel);
        break;
      case EWidgetFacePiece::kFont:
        WriteWidgetFont(writer, textProperty);
        break;
      case EWidgetFacePiece::kCGName:
        writer.WriteCString(cgName);
        break;
      case EWidgetFacePiece::kFlatName:
        writer.WriteCString(flatName);
        break;
      case EWidgetFacePiece::kCharSpacing:
        writer.WriteInt32(charSpacing);
        break;
      case EWidgetFacePiece::kLineSpacing:
        writer.WriteInt32(lineSpacing);
        break;
    }
  }
}

namespace {

bool LoadWidgetFacePiece(fileimage::CFileImageAnalyser& reader, SWidgetFace& face, EWidgetFacePiece piece) {
  switch (piece) {
    case EWidgetFacePiece::kSize:
      return reader.ReadInt32(face.width) && reader.ReadInt32(face.height);
    case EWidgetFacePiece::kMargin:
      return reader.ReadInt32(face.marginX) && reader.ReadInt32(face.marginY);
    case EWidgetFacePiece::kEnabled:
      return reader.ReadBool(face.enabled);
    case EWidgetFacePiece::kColour:
      return reader.ReadInt32(face.colour[0]) && reader.ReadInt32(face.colour[1]) && reader.ReadInt32(face.colour[2]);
    case EWidgetFacePiece::kFont:
      return ReadWidgetFont(reader, face.textProperty);
    case EWidgetFacePiece::kCGName:
      return reader.ReadCString(face.cgName);
    case EWidgetFacePiece::kFlatName:
      return reader.ReadCString(face.flatName);
    case EWidgetFacePiece::kCharSpacing:
      return reader.ReadInt32(face.charSpacing);
    case EWidgetFacePiece::kLineSpacing:
      return reader.ReadInt32(face.lineSpacing);
  }
  return false;
}

}  // namespace

bool SWidgetFace::Load(fileimage::CFileImageAnalyser& reader, std::initializer_list<EWidgetFacePiece> pieces) {
  for (EWidgetFacePiece piece : pieces) {
    if (!LoadWidgetFacePiece(reader, *this, piece))
      return false;
  }
  return true;
}

}  // namespace partsengine
