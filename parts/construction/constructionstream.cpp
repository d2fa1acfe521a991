/*
 * Writes construction steps to the save stream and reads them back, each as an int32 kind followed
 * by the fields its layout lists. Layouts builds, once, a 128-entry table that gives each kind its
 * newest field list. LayoutOf trims or replaces entries for older stream versions. IntField,
 * BoolField, FloatField and StringField map each field to a member of CConstructionProcess, so the
 * writer and the reader walk the same list and stay aligned byte for byte. Interp, Pts and Dropped
 * have encodings of their own, and a kind outside 0..127 carries no fields.
 */
#include "parts/construction/constructionstream.h"

#include <initializer_list>
#include <vector>

#include "base/fileimage.h"

namespace partsengine {

namespace {

// The fields of the stream.
enum class EField : uint8_t {
  X,
  Y,
  X2,
  Y2,
  W,
  H,  // DestRect
  R,
  G,
  B,
  A,
  R2,
  G2,
  B2,
  A2,  // Color1, Color2
  SX,
  SY,
  SW,
  SH,  // SourceRect
  Rad,
  RX,
  RY,
  Start,
  Sweep,  // Radius (Rad: [0], read into both), ArcAngles
  Width,
  Angle,
  End,
  Corner,
  Whole,
  Interp,  // a byte; an int32 below version 39
  // An int32 count followed by that many int32 values.
  Pts,
  Name,
  Text,
  FontType,
  FontSize,
  FontR,
  FontG,
  FontB,
  Weight,
  EdgeR,
  EdgeG,
  EdgeB,
  EdgeWidth,
  CharSpacing,
  LineSpacing,
  Blur,
  Dropped,  // an int32 read and dropped
};

using Fields = std::vector<EField>;

// Parts are joined in the order given, and that order is the byte order in the stream.
Fields Join(std::initializer_list<std::initializer_list<EField>> parts) {
  Fields out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The newest layout of each kind.
const std::vector<Fields>& Layouts() {
  static const std::vector<Fields> table = [] {
    // There are 128 slots for kinds 0..127, as IsKind checks, and a slot never set stays empty, so
    // that kind carries only its command.
    std::vector<Fields> t(128);
    const std::initializer_list<EField> xywh = {EField::X, EField::Y, EField::W, EField::H};
    const std::initializer_list<EField> line = {EField::X, EField::Y, EField::X2, EField::Y2};
    const std::initializer_list<EField> text = {
        EField::X,     EField::Y,     EField::Text,      EField::FontType,    EField::FontSize,
        EField::FontR, EField::FontG, EField::FontB,     EField::Weight,      EField::EdgeR,
        EField::EdgeG, EField::EdgeB, EField::EdgeWidth, EField::CharSpacing, EField::LineSpacing};
    const std::initializer_list<EField> cgPart = {EField::Name, EField::SX, EField::SY, EField::SW, EField::SH,
                                                  EField::X,    EField::Y,  EField::W,  EField::H,  EField::Interp};
    // A later call overwrites any earlier layout for the same kind.
    auto set = [&t](std::initializer_list<int> kinds, const Fields& f) {
      for (int k : kinds)
        t[size_t(k)] = f;
    };
    set({0, 1}, {EField::W, EField::H});
    set({2}, {EField::Name});
    set({3, 16, 17}, Join({xywh, {EField::R, EField::G, EField::B, EField::Whole}}));
    set({4, 6}, Join({xywh, {EField::R, EField::G, EField::B, EField::A, EField::Whole}}));
    set({5}, Join({xywh, {EField::A, EField::Whole}}));
    set({7, 8, 23, 24}, Join({text}));
    set({9}, Join({xywh, {EField::R, EField::G, EField::B, EField::R2, EField::G2, EField::B2, EField::Whole}}));
    set({10}, Join({xywh, {EField::R, EField::G, EField::B, EField::Width, EField::Corner, EField::Angle}}));
    set({11, 12, 13, 14, 19, 20, 21, 22}, Join({cgPart}));
    set({15}, Join({xywh, {EField::Whole}}));
    set({18}, Join({line, {EField::R, EField::G, EField::B, EField::Width, EField::End, EField::Angle}}));
    set({25, 26}, Join({xywh, {EField::A, EField::A2, EField::Whole}}));
    set({27, 28}, Join({xywh, {EField::Blur, EField::Whole}}));
    set({29}, {EField::Name, EField::X, EField::Y});
    set({30, 32, 33},
        Join({line, {EField::R, EField::G, EField::B, EField::A, EField::Width, EField::End, EField::Angle}}));
    set({31}, Join({line, {EField::A, EField::Width, EField::End, EField::Angle}}));
    set({34},
        {EField::Pts, EField::R, EField::G, EField::B, EField::Width, EField::End, EField::Corner, EField::Angle});
    set({35, 37, 38}, {EField::Pts, EField::R, EField::G, EField::B, EField::A, EField::Width, EField::End,
                       EField::Corner, EField::Angle});
    set({36}, {EField::Pts, EField::A, EField::Width, EField::End, EField::Corner, EField::Angle});
    set({39, 41, 42},
        Join({xywh, {EField::R, EField::G, EField::B, EField::A, EField::Width, EField::Corner, EField::Angle}}));
    set({40}, Join({xywh, {EField::A, EField::Width, EField::Corner, EField::Angle}}));
    set({43}, {EField::Pts, EField::R, EField::G, EField::B, EField::Width, EField::Corner, EField::Angle});
    set({44, 46, 47},
        {EField::Pts, EField::R, EField::G, EField::B, EField::A, EField::Width, EField::Corner, EField::Angle});
    set({45}, {EField::Pts, EField::A, EField::Width, EField::Corner, EField::Angle});
    // Circles and ellipses (48..67), arcs (68..77), sector outlines (78..87):
    // the centre forms (even kinds) and rectangle forms (odd) in the modes
    // Pixel, PixelAlpha, AlphaOnly, Blend, AlphaBlend.
    const std::initializer_list<EField> rxry = {EField::X, EField::Y, EField::RX, EField::RY};
    const std::initializer_list<EField> rad = {EField::X, EField::Y, EField::Rad};
    const std::initializer_list<EField> arcC = {EField::X,  EField::Y,     EField::RX,
                                                EField::RY, EField::Start, EField::Sweep};
    const std::initializer_list<EField> arcR = {EField::X, EField::Y,     EField::W,
                                                EField::H, EField::Start, EField::Sweep};
    // Fills ten consecutive kinds: each mode takes two, the centre form then the rectangle form.
    // For family(48): 48/49 Pixel, 50/51 PixelAlpha, 52/53 AlphaOnly, 54/55 Blend, 56/57
    // AlphaBlend.
    auto family = [&](int first, std::initializer_list<EField> centre, std::initializer_list<EField> inRect,
                      std::initializer_list<EField> tail) {
      const int pixel = first, pixelAlpha = first + 2, alphaOnly = first + 4, blend = first + 6, alphaBlend = first + 8;
      for (int form = 0; form < 2; ++form) {
        const std::initializer_list<EField> geometry = form == 0 ? centre : inRect;
        // Pixel carries RGB without alpha, AlphaOnly carries alpha without colour, and the other
        // three modes carry RGBA.
        t[size_t(pixel + form)] = Join({geometry, {EField::R, EField::G, EField::B}, tail});
        for (int k : {pixelAlpha, blend, alphaBlend})
          t[size_t(k + form)] = Join({geometry, {EField::R, EField::G, EField::B, EField::A}, tail});
        t[size_t(alphaOnly + form)] = Join({geometry, {EField::A}, tail});
      }
    };
    // For example, kind 48 reads X, Y, Rad, R, G, B, Width, and kind 49 reads X, Y, W, H, R, G, B,
    // Width.
    family(48, rad, xywh, {EField::Width});
    family(58, rxry, xywh, {EField::Width, EField::Angle});
    family(68, arcC, arcR, {EField::Width, EField::End, EField::Angle});
    family(78, arcC, arcR, {EField::Width, EField::Angle});
    // Fills: rectangles and polygons have no form pair.
    auto single = [&](int first, std::initializer_list<EField> geometry, std::initializer_list<EField> tail) {
      t[size_t(first)] = Join({geometry, {EField::R, EField::G, EField::B}, tail});
      for (int k : {first + 1, first + 3, first + 4})
        t[size_t(k)] = Join({geometry, {EField::R, EField::G, EField::B, EField::A}, tail});
      t[size_t(first + 2)] = Join({geometry, {EField::A}, tail});
    };
    single(88, xywh, {EField::Corner, EField::Angle});
    single(93, {EField::Pts}, {EField::Corner, EField::Angle});
    family(98, rad, xywh, {});
    family(108, rxry, xywh, {EField::Angle});
    // This family fills 118..127, which reaches the last slot of the table.
    family(118, arcC, arcR, {EField::Angle});
    return t;
  }();
  return table;
}

// The layout of a kind in the stream of a version.
Fields LayoutOf(int32_t kind, int32_t version) {
  // The kind indexes the table unchecked, so it must already be within 0..127, as both callers
  // ensure with IsKind.
  Fields f = Layouts()[size_t(kind)];
  const bool wholeDropped = kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 9 || kind == 25 || kind == 26;
  // Below version 42 these seven kinds had no trailing Whole, so dropping the last field works
  // only because Whole is last in each of their layouts.
  if (version < 42 && wholeDropped)
    f.pop_back();
  // Below version 44 kind 18 has colour and one unused int32, and no width, end rounding or angle;
  // the reader fills those in with defaults.
  if (version < 44 && kind == 18)
    f = {EField::X, EField::Y, EField::X2, EField::Y2, EField::R, EField::G, EField::B, EField::Dropped};
  // Below version 45 kind 10 has no width, corner rounding or angle.
  if (version < 45 && kind == 10)
    f = {EField::X, EField::Y, EField::W, EField::H, EField::R, EField::G, EField::B};
  return f;
}

// Returns null for a field that is not an int32, which lets the writer and reader fall through to
// the next type.
int32_t* IntField(CConstructionProcess& s, EField f) {
  switch (f) {
    case EField::X:
      return &s.DestRect[0];
    case EField::Y:
      return &s.DestRect[1];
    case EField::X2:
      return &s.DestRect[2];
    case EField::Y2:
      return &s.DestRect[3];
    case EField::W:
      return &s.DestRect[4];
    case EField::H:
      return &s.DestRect[5];
    case EField::R:
      return &s.Color1[0];
    case EField::G:
      return &s.Color1[1];
    case EField::B:
      return &s.Color1[2];
    case EField::A:
      return &s.Color1[3];
    case EField::R2:
      return &s.Color2[0];
    case EField::G2:
      return &s.Color2[1];
    case EField::B2:
      return &s.Color2[2];
    case EField::A2:
      return &s.Color2[3];
    case EField::SX:
      return &s.SourceRect[0];
    case EField::SY:
      return &s.SourceRect[1];
    case EField::SW:
      return &s.SourceRect[2];
    case EField::SH:
      return &s.SourceRect[3];
    // Rad and RX share Radius[0]; the reader copies a Rad value into Radius[1] as well.
    case EField::Rad:
    case EField::RX:
      return &s.Radius[0];
    case EField::RY:
      return &s.Radius[1];
    case EField::Start:
      return &s.ArcAngles[0];
    case EField::Sweep:
      return &s.ArcAngles[1];
    case EField::Width:
      return &s.LineWidth;
    case EField::Angle:
      return &s.RotationAngle;
    case EField::FontType:
      return &s.TextProperty.fontType;
    case EField::FontSize:
      return &s.TextProperty.fontSize;
    case EField::FontR:
      return &s.TextProperty.color.r;
    case EField::FontG:
      return &s.TextProperty.color.g;
    case EField::FontB:
      return &s.TextProperty.color.b;
    case EField::EdgeR:
      return &s.TextProperty.edgeColor.r;
    case EField::EdgeG:
      return &s.TextProperty.edgeColor.g;
    case EField::EdgeB:
      return &s.TextProperty.edgeColor.b;
    case EField::CharSpacing:
      return &s.CharSpacing;
    case EField::LineSpacing:
      return &s.LineSpacing;
    case EField::Blur:
      return &s.Blur;
    default:
      return nullptr;
  }
}

// End maps to Rounding[0] and Corner to Rounding[1].
bool* BoolField(CConstructionProcess& s, EField f) {
  switch (f) {
    case EField::End:
      return &s.Rounding[0];
    case EField::Corner:
      return &s.Rounding[1];
    case EField::Whole:
      return &s.Whole;
    default:
      return nullptr;
  }
}

float* FloatField(CConstructionProcess& s, EField f) {
  if (f == EField::Weight)
    return &s.TextProperty.weight;
  if (f == EField::EdgeWidth)
    return &s.TextProperty.edgeWidth;
  return nullptr;
}

std::string* StringField(CConstructionProcess& s, EField f) {
  if (f == EField::Name)
    return &s.CGName;
  if (f == EField::Text)
    return &s.Text;
  return nullptr;
}

bool IsKind(int32_t command) { return command >= 0 && command <= 127; }

}  // namespace

void WriteConstructionStep(fileimage::CFileImageMaker& w, const CConstructionProcess& step, int32_t version) {
  // The command is written even when it is out of range, so the reader consumes it and returns an
  // empty step.
  w.WriteInt32(step.Command);
  if (!IsKind(step.Command))
    return;
  // A copy is needed because the field accessors take a mutable record.
  CConstructionProcess s = step;  // the field accessors take a mutable record
  for (EField f : LayoutOf(step.Command, version)) {
    if (f == EField::Interp) {
      // Below version 39 the interpolation takes four bytes; from 39 on it takes one.
      if (version < 39)
        w.WriteInt32(s.InterpolationType);
      else
        w.WriteU8(s.InterpolationType);
    } else if (f == EField::Pts) {
      w.WriteInt32(static_cast<int32_t>(s.Points.size()));
      for (int32_t v : s.Points)
        w.WriteInt32(v);
    } else if (f == EField::Dropped) {
      // Fills the unused int32 slot of the old kind 18 layout so older readers stay aligned.
      w.WriteInt32(0);
    } else if (int32_t* i = IntField(s, f)) {
      w.WriteInt32(*i);
    } else if (bool* b = BoolField(s, f)) {
      w.WriteBool(*b);
    } else if (float* x = FloatField(s, f)) {
      w.WriteFloat(*x);
    } else if (std::string* text = StringField(s, f)) {
      w.WriteCString(*text);
    }
  }
}

bool ReadConstructionStep(fileimage::CFileImageAnalyser& r, int32_t version, CConstructionProcess& s) {
  // Reset first, so fields missing from the layout keep their defaults and a read that fails part
  // way leaves a partly filled step.
  s = CConstructionProcess();
  int32_t command = 0;
  if (!r.ReadInt32(command))
    return false;
  // Only the four command bytes are consumed, and s stays a default step, with Command left at its
  // default.
  if (!IsKind(command))
    return true;  // an empty step
  s.Command = command;
  // Fills the fields the old layout lacks; for example, version 43 kind 18 gets line width 1, no
  // end rounding and angle 0.
  if (version < 44 && command == 18) {
    s.LineWidth = 1;
    s.Rounding[0] = false;
    s.RotationAngle = 0;
  }
  if (version < 45 && command == 10) {
    s.LineWidth = 1;
    s.Rounding[1] = false;
    s.RotationAngle = 0;
  }
  bool font = false;
  for (EField f : LayoutOf(command, version)) {
    if (f == EField::Interp) {
      if (version < 39) {
        int32_t wide = 0;
        if (!r.ReadInt32(wide))
          return false;
        // Only the low byte is kept, so a stored 511 (0x1FF) becomes 255.
        s.InterpolationType = static_cast<uint8_t>(wide & 0xFF);
      } else if (!r.ReadU8(s.InterpolationType)) {
        return false;
      }
    } else if (f == EField::Pts) {
      int32_t count = 0;
      if (!r.ReadInt32(count))
        return false;
      s.Points.clear();
      // A count of zero or below gives an empty point list and reads no further bytes.
      if (count > 0) {
        // Sized only after the bytes are known to be there.
        if (static_cast<uint64_t>(count) > r.GetRemaining() / 4)
          return false;
        s.Points.resize(static_cast<size_t>(count));
        if (!r.ReadIntArray(s.Points))
          return false;
      }
    } else if (f == EField::Dropped) {
      int32_t dropped = 0;
      if (!r.ReadInt32(dropped))
        return false;
    } else if (int32_t* i = IntField(s, f)) {
      if (!r.ReadInt32(*i))
        return false;
      if (f == EField::Rad)
        s.Radius[1] = s.Radius[0];
      // font is set only by FontR, which appears only in the text layouts.
      font = font || f == EField::FontR;
    } else if (bool* b = BoolField(s, f)) {
      if (!r.ReadBool(*b))
        return false;
    } else if (float* x = FloatField(s, f)) {
      if (!r.ReadFloat(*x))
        return false;
    } else if (std::string* text = StringField(s, f)) {
      if (!r.ReadCString(*text))
        return false;
    }
  }
  if (font) {
    const textsurface::CTextSurfaceProperty& t = s.TextProperty;
    // The stream holds only RGB for these colours, so alpha is forced to 255 after reading.
    s.TextProperty.color.Set(t.color.r, t.color.g, t.color.b, 255);
    s.TextProperty.edgeColor.Set(t.edgeColor.r, t.edgeColor.g, t.edgeColor.b, 255);
  }
  return true;
}

}  // namespace partsengine
