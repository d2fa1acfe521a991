// The face most widget models keep alike: size, enabled flag, colour, text
// look, CG and flat base names and the margins and spacings of the text.  A model holds
// one SWidgetFace and uses the fields it has; the record writes, reads,
// dumps and reads from EX data each field in one form, wherever the model
// places it among its own fields.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "interfaces/textsurface.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

// The fields of a face in a record, each in its form there:
enum class EWidgetFacePiece : uint8_t {
  kSize,         // width, height (int32)
  kMargin,       // x, y (int32)
  kEnabled,      // a byte
  kColour,       // R, G, B (int32)
  kFont,         // the text look (WriteWidgetFont)
  kCGName,       // zero-ended
  kFlatName,     // zero-ended
  kCharSpacing,  // int32
  kLineSpacing,  // int32
};

// The keys of the face's fields that models share.
const std::string& WidgetSizeKey();
const std::string& WidgetMarginKey();
const std::string& WidgetColourKey();
const std::string& WidgetCGNameKey();
const std::string& WidgetFlatNameKey();
const std::string& WidgetCharSpacingKey();
const std::string& WidgetLineSpacingKey();

// The text look of a fresh button or check box: type 0, size 16, white,
// black edge.
textsurface::CTextSurfaceProperty DefaultWidgetTextProperty();

struct SWidgetFace {
  int32_t width = 0;
  int32_t height = 0;
  // The text's inset from the face's edges.
  int32_t marginX = 0;
  int32_t marginY = 0;
  bool enabled = true;
  // Stored as given.
  int32_t colour[3] = {200, 200, 200};
  textsurface::CTextSurfaceProperty textProperty;
  std::string cgName;
  std::string flatName;
  int32_t charSpacing = 0;
  int32_t lineSpacing = 0;

  // Each setter stores and marks `changed` only when a value differs.
  void SetSize(int32_t newWidth, int32_t newHeight, bool& changed);
  void SetMargin(int32_t x, int32_t y, bool& changed);
  void SetEnabled(bool value, bool& changed);
  void SetColour(int32_t red, int32_t green, int32_t blue, bool& changed);
  // Compared by WidgetTextPropertyDiffers.
  void SetTextProperty(const textsurface::CTextSurfaceProperty& property, bool& changed);
  void SetCGName(const std::string& name, bool& changed);
  void SetFlatName(const std::string& name, bool& changed);
  void SetCharSpacing(int32_t spacing, bool& changed);
  void SetLineSpacing(int32_t spacing, bool& changed);

  // The pieces in the order given.
  void Save(fileimage::CFileImageMaker& writer, std::initializer_list<EWidgetFacePiece> pieces) const;
  // False at the first short read (the pieces read before stay set).
  bool Load(fileimage::CFileImageAnalyser& reader, std::initializer_list<EWidgetFacePiece> pieces);
};

// What buttons and check boxes keep and set alike: every face field, the
// text and its position (1-9 in keypad order).  Every setter marks the
// model changed only when a value differs; the CG and flat names are set by
// each model its own way.
class CWidgetFaceModelBase {
public:
  void SetSize(int32_t width, int32_t height) { m_face.SetSize(width, height, m_changed); }
  int32_t GetWidth() const { return m_face.width; }
  int32_t GetHeight() const { return m_face.height; }
  void SetEnabled(bool enabled) { m_face.SetEnabled(enabled, m_changed); }
  bool IsEnabled() const { return m_face.enabled; }
  // Stored as given.
  void SetColour(int32_t red, int32_t green, int32_t blue) { m_face.SetColour(red, green, blue, m_changed); }
  int32_t GetRed() const { return m_face.colour[0]; }
  int32_t GetGreen() const { return m_face.colour[1]; }
  int32_t GetBlue() const { return m_face.colour[2]; }
  void SetTextProperty(const textsurface::CTextSurfaceProperty& property) {
    m_face.SetTextProperty(property, m_changed);
  }
  const textsurface::CTextSurfaceProperty& GetTextProperty() const { return m_face.textProperty; }
  const std::string& GetCGName() const { return m_face.cgName; }
  const std::string& GetFlatName() const { return m_face.flatName; }
  void SetText(const std::string& text);
  const std::string& GetText() const { return m_text; }
  void SetTextPosition(uint8_t position);
  uint8_t GetTextPosition() const { return m_textPosition; }
  void SetCharSpacing(int32_t spacing) { m_face.SetCharSpacing(spacing, m_changed); }
  int32_t GetCharSpacing() const { return m_face.charSpacing; }
  void SetLineSpacing(int32_t spacing) { m_face.SetLineSpacing(spacing, m_changed); }
  int32_t GetLineSpacing() const { return m_face.lineSpacing; }

  bool IsChanged() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }

protected:
  // A face of the size with the fresh text look (DefaultWidgetTextProperty).
  CWidgetFaceModelBase(int32_t width, int32_t height, uint8_t textPosition);
  ~CWidgetFaceModelBase() = default;
  CWidgetFaceModelBase(const CWidgetFaceModelBase&) = default;
  CWidgetFaceModelBase& operator=(const CWidgetFaceModelBase&) = default;

  SWidgetFace m_face;
  std::string m_text;
  uint8_t m_textPosition;
  bool m_changed = true;
};

}  // namespace partsengine
