#include "parts/construction/constructionstream.h"

#include <initializer_list>
#include <vector>

#include "base/fileimage.h"

namespace partsengine {

namespace {

// The fields of the stream.
enum class F : uint8_t {
  X, Y, X2, Y2, W, H,             // DestRect
  R, G, B, A, R2, G2, B2, A2,     // Color1, Color2
  SX, SY, SW, SH,                 // SourceRect
  Rad, RX, RY, Start, Sweep,      // Radius (Rad: [0], read into both), ArcAngles
  Width, Angle, End, Corner, Whole,
  Interp,                         // a byte; an int32 below version 39
  Pts, Name, Text,
  FontType, FontSize, FontR, FontG, FontB, Weight, EdgeR, EdgeG, EdgeB, EdgeWidth, CharSpacing, LineSpacing,
  Blur,
  Dropped,                        // an int32 read and dropped
};

using Fields = std::vector<F>;

Fields Join(std::initializer_list<std::initializer_list<F>> parts) {
  Fields out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The newest layout of each kind.
const std::vector<Fields>& Layouts() {
  static const std::vector<Fields> table = [] {
    std::vector<Fields> t(128);
    const std::initializer_list<F> xywh = {F::X, F::Y, F::W, F::H};
    const std::initializer_list<F> line = {F::X, F::Y, F::X2, F::Y2};
    const std::initializer_list<F> text = {F::X,        F::Y,     F::Text,    F::FontType,  F::FontSize,
                                           F::FontR,    F::FontG, F::FontB,   F::Weight,    F::EdgeR,
                                           F::EdgeG,    F::EdgeB, F::EdgeWidth, F::CharSpacing, F::LineSpacing};
    const std::initializer_list<F> cgPart = {F::Name, F::SX, F::SY, F::SW, F::SH, F::X, F::Y, F::W, F::H, F::Interp};
    auto set = [&t](std::initializer_list<int> kinds, const Fields& f) {
      for (int k : kinds)
        t[size_t(k)] = f;
    };
    set({0, 1}, {F::W, F::H});
    set({2}, {F::Name});
    set({3, 16, 17}, Join({xywh, {F::R, F::G, F::B, F::Whole}}));
    set({4, 6}, Join({xywh, {F::R, F::G, F::B, F::A, F::Whole}}));
    set({5}, Join({xywh, {F::A, F::Whole}}));
    set({7, 8, 23, 24}, Join({text}));
    set({9}, Join({xywh, {F::R, F::G, F::B, F::R2, F::G2, F::B2, F::Whole}}));
    set({10}, Join({xywh, {F::R, F::G, F::B, F::Width, F::Corner, F::Angle}}));
    set({11, 12, 13, 14, 19, 20, 21, 22}, Join({cgPart}));
    set({15}, Join({xywh, {F::Whole}}));
    set({18}, Join({line, {F::R, F::G, F::B, F::Width, F::End, F::Angle}}));
    set({25, 26}, Join({xywh, {F::A, F::A2, F::Whole}}));
    set({27, 28}, Join({xywh, {F::Blur, F::Whole}}));
    set({29}, {F::Name, F::X, F::Y});
    set({30, 32, 33}, Join({line, {F::R, F::G, F::B, F::A, F::Width, F::End, F::Angle}}));
    set({31}, Join({line, {F::A, F::Width, F::End, F::Angle}}));
    set({34}, {F::Pts, F::R, F::G, F::B, F::Width, F::End, F::Corner, F::Angle});
    set({35, 37, 38}, {F::Pts, F::R, F::G, F::B, F::A, F::Width, F::End, F::Corner, F::Angle});
    set({36}, {F::Pts, F::A, F::Width, F::End, F::Corner, F::Angle});
    set({39, 41, 42}, Join({xywh, {F::R, F::G, F::B, F::A, F::Width, F::Corner, F::Angle}}));
    set({40}, Join({xywh, {F::A, F::Width, F::Corner, F::Angle}}));
    set({43}, {F::Pts, F::R, F::G, F::B, F::Width, F::Corner, F::Angle});
    set({44, 46, 47}, {F::Pts, F::R, F::G, F::B, F::A, F::Width, F::Corner, F::Angle});
    set({45}, {F::Pts, F::A, F::Width, F::Corner, F::Angle});
    // Circles and ellipses (48..67), arcs (68..77), sector outlines (78..87):
    // the centre forms (even kinds) and rectangle forms (odd) in the modes
    // Pixel, PixelAlpha, AlphaOnly, Blend, AlphaBlend.
    const std::initializer_list<F> rxry = {F::X, F::Y, F::RX, F::RY};
    const std::initializer_list<F> rad = {F::X, F::Y, F::Rad};
    const std::initializer_list<F> arcC = {F::X, F::Y, F::RX, F::RY, F::Start, F::Sweep};
    const std::initializer_list<F> arcR = {F::X, F::Y, F::W, F::H, F::Start, F::Sweep};
    auto family = [&](int first, std::initializer_list<F> centre, std::initializer_list<F> inRect,
                      std::initializer_list<F> tail) {
      const int pixel = first, pixelAlpha = first + 2, alphaOnly = first + 4, blend = first + 6,
                alphaBlend = first + 8;
      for (int form = 0; form < 2; ++form) {
        const std::initializer_list<F> geometry = form == 0 ? centre : inRect;
        t[size_t(pixel + form)] = Join({geometry, {F::R, F::G, F::B}, tail});
        for (int k : {pixelAlpha, blend, alphaBlend})
          t[size_t(k + form)] = Join({geometry, {F::R, F::G, F::B, F::A}, tail});
        t[size_t(alphaOnly + form)] = Join({geometry, {F::A}, tail});
      }
    };
    family(48, rad, xywh, {F::Width});
    family(58, rxry, xywh, {F::Width, F::Angle});
    family(68, arcC, arcR, {F::Width, F::End, F::Angle});
    family(78, arcC, arcR, {F::Width, F::Angle});
    // Fills: rectangles and polygons have no form pair.
    auto single = [&](int first, std::initializer_list<F> geometry, std::initializer_list<F> tail) {
      t[size_t(first)] = Join({geometry, {F::R, F::G, F::B}, tail});
      for (int k : {first + 1, first + 3, first + 4})
        t[size_t(k)] = Join({geometry, {F::R, F::G, F::B, F::A}, tail});
      t[size_t(first + 2)] = Join({geometry, {F::A}, tail});
    };
    single(88, xywh, {F::Corner, F::Angle});
    single(93, {F::Pts}, {F::Corner, F::Angle});
    family(98, rad, xywh, {});
    family(108, rxry, xywh, {F::Angle});
    family(118, arcC, arcR, {F::Angle});
    return t;
  }();
  return table;
}

// The layout of a kind in the stream of a version.
Fields LayoutOf(int32_t kind, int32_t version) {
  Fields f = Layouts()[size_t(kind)];
  const bool wholeDropped = kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 9 || kind == 25 || kind == 26;
  if (version < 42 && wholeDropped)
    f.pop_back();
  if (version < 44 && kind == 18)
    f = {F::X, F::Y, F::X2, F::Y2, F::R, F::G, F::B, F::Dropped};
  if (version < 45 && kind == 10)
    f = {F::X, F::Y, F::W, F::H, F::R, F::G, F::B};
  return f;
}

int32_t* IntField(CConstructionProcess& s, F f) {
  switch (f) {
    case F::X: return &s.DestRect[0];
    case F::Y: return &s.DestRect[1];
    case F::X2: return &s.DestRect[2];
    case F::Y2: return &s.DestRect[3];
    case F::W: return &s.DestRect[4];
    case F::H: return &s.DestRect[5];
    case F::R: return &s.Color1[0];
    case F::G: return &s.Color1[1];
    case F::B: return &s.Color1[2];
    case F::A: return &s.Color1[3];
    case F::R2: return &s.Color2[0];
    case F::G2: return &s.Color2[1];
    case F::B2: return &s.Color2[2];
    case F::A2: return &s.Color2[3];
    case F::SX: return &s.SourceRect[0];
    case F::SY: return &s.SourceRect[1];
    case F::SW: return &s.SourceRect[2];
    case F::SH: return &s.SourceRect[3];
    case F::Rad: case F::RX: return &s.Radius[0];
    case F::RY: return &s.Radius[1];
    case F::Start: return &s.ArcAngles[0];
    case F::Sweep: return &s.ArcAngles[1];
    case F::Width: return &s.LineWidth;
    case F::Angle: return &s.RotationAngle;
    case F::FontType: return &s.TextProperty.fontType;
    case F::FontSize: return &s.TextProperty.fontSize;
    case F::FontR: return &s.TextProperty.color.r;
    case F::FontG: return &s.TextProperty.color.g;
    case F::FontB: return &s.TextProperty.color.b;
    case F::EdgeR: return &s.TextProperty.edgeColor.r;
    case F::EdgeG: return &s.TextProperty.edgeColor.g;
    case F::EdgeB: return &s.TextProperty.edgeColor.b;
    case F::CharSpacing: return &s.CharSpacing;
    case F::LineSpacing: return &s.LineSpacing;
    case F::Blur: return &s.Blur;
    default: return nullptr;
  }
}

bool* BoolField(CConstructionProcess& s, F f) {
  switch (f) {
    case F::End: return &s.Rounding[0];
    case F::Corner: return &s.Rounding[1];
    case F::Whole: return &s.Whole;
    default: return nullptr;
  }
}

float* FloatField(CConstructionProcess& s, F f) {
  if (f == F::Weight)
    return &s.TextProperty.weight;
  if (f == F::EdgeWidth)
    return &s.TextProperty.edgeWidth;
  return nullptr;
}

std::string* StringField(CConstructionProcess& s, F f) {
  if (f == F::Name)
    return &s.CGName;
  if (f == F::Text)
    return &s.Text;
  return nullptr;
}

bool IsKind(int32_t command) { return command >= 0 && command <= 127; }

}  // namespace

void WriteConstructionStep(fileimage::CFileImageMaker& w, const CConstructionProcess& step, int32_t version) {
  w.WriteInt32(step.Command);
  if (!IsKind(step.Command))
    return;
  CConstructionProcess s = step;  // the field accessors take a mutable record
  for (F f : LayoutOf(step.Command, version)) {
    if (f == F::Interp) {
      if (version < 39)
        w.WriteInt32(s.InterpolationType);
      else
        w.WriteU8(s.InterpolationType);
    } else if (f == F::Pts) {
      w.WriteInt32(static_cast<int32_t>(s.Points.size()));
      for (int32_t v : s.Points)
        w.WriteInt32(v);
    } else if (f == F::Dropped) {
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
  s = CConstructionProcess();
  int32_t command = 0;
  if (!r.ReadInt32(command))
    return false;
  if (!IsKind(command))
    return true;  // an empty step
  s.Command = command;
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
  for (F f : LayoutOf(command, version)) {
    if (f == F::Interp) {
      if (version < 39) {
        int32_t wide = 0;
        if (!r.ReadInt32(wide))
          return false;
        s.InterpolationType = static_cast<uint8_t>(wide & 0xFF);
      } else if (!r.ReadU8(s.InterpolationType)) {
        return false;
      }
    } else if (f == F::Pts) {
      int32_t count = 0;
      if (!r.ReadInt32(count))
        return false;
      s.Points.clear();
      if (count > 0) {
        // Sized only after the bytes are known to be there.
        if (static_cast<uint64_t>(count) > r.GetRemaining() / 4)
          return false;
        s.Points.resize(static_cast<size_t>(count));
        if (!r.ReadIntArray(s.Points))
          return false;
      }
    } else if (f == F::Dropped) {
      int32_t dropped = 0;
      if (!r.ReadInt32(dropped))
        return false;
    } else if (int32_t* i = IntField(s, f)) {
      if (!r.ReadInt32(*i))
        return false;
      if (f == F::Rad)
        s.Radius[1] = s.Radius[0];
      font = font || f == F::FontR;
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
    s.TextProperty.color.Set(t.color.r, t.color.g, t.color.b, 255);
    s.TextProperty.edgeColor.Set(t.edgeColor.r, t.edgeColor.g, t.edgeColor.b, 255);
  }
  return true;
}

}  // namespace partsengine
