// The APEG test encoder.  Its reconstruction is written sample by sample
// from the format's rules, apart from the decoder's own routines.
#include "tests/support/apegencoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "movie/apegcodes.h"

namespace apegwriter {

namespace {

using apeg::codes::SCode;

// Encodes pictures of test movies into the APEG bit format and reconstructs each one as a decoder
// would, so later pictures predict from the same samples. CEncoder::Encode plans every macroblock
// and quantises its residual via ForwardDCT. It writes the head, vectors, pattern, quantiser, skip
// count and coefficients through the shared code tables into a CBitWriter. It then rebuilds the
// samples with ReferenceIDCT and the prediction helpers. An intra or predicted picture becomes the
// newest reference and pushes the previous one to the older slot; bidirectional pictures leave
// both. Predicted pictures need a prior reference, and any value that cannot be encoded aborts
// through Fail.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "apegwriter: %s\n", what);
  std::abort();
}

// ---- codes -----------------------------------------------------------------------------

template <size_t N>
SCode CodeOf(const apeg::codes::CodeList<N>& list, uint32_t value) {
  // Several entries may share a value; the shortest code wins, and a value with no entry aborts
  // instead of writing nothing.
  const SCode* best = nullptr;
  for (const SCode& code : list)
    if (code.value == value && (!best || code.length < best->length))
      best = &code;
  if (!best)
    Fail("no code for a value");
  return *best;
}

void Put(CBitWriter& writer, const SCode& code) { writer.Put(code.bits, code.length); }

void PutSkipCount(CBitWriter& writer, uint32_t count) {
  // Each escape code stands for kSkipEscapeStep skipped macroblocks. A count of twice the step
  // plus 3 writes two escapes, then the code for 3.
  while (count >= apeg::codes::kSkipEscapeStep) {
    Put(writer, CodeOf(apeg::codes::kSkipCounts, apeg::codes::kSkipEscape));
    count -= apeg::codes::kSkipEscapeStep;
  }
  Put(writer, CodeOf(apeg::codes::kSkipCounts, count));
}

// Allowed vectors lie in [-(16 << r), 16 << r): r = 0 allows -16..15 and r = 2 allows -64..63.
// Values outside abort.
void PutMotion(CBitWriter& writer, int32_t& predictor, int32_t value, uint32_t r) {
  const int32_t range = 16 << r;
  if (value < -range || value >= range)
    Fail("vector outside the range of its R");
  // The difference folds back into that range modulo twice its width. With r = 0, predictor 10 and
  // value -12, the difference -22 becomes 10.
  int32_t difference = value - predictor;
  if (difference < -range)
    difference += 2 * range;
  else if (difference >= range)
    difference -= 2 * range;
  // The predictor takes the new value even when a zero difference is written, so the next vector
  // of this component is coded against it.
  predictor = value;
  if (difference == 0) {
    Put(writer, CodeOf(apeg::codes::kMotionCodes, 0));
    return;
  }
  // The magnitude minus one splits into a code for its high part, then the sign, then r raw low
  // bits. With r = 1 and difference 5, a = 4 gives code 3, sign 0 and the single bit 0.
  const uint32_t a = uint32_t(std::abs(difference)) - 1;
  Put(writer, CodeOf(apeg::codes::kMotionCodes, (a >> r) + 1));
  writer.Put(difference < 0 ? 1 : 0, 1);
  if (r > 0)
    writer.Put(a & ((1u << r) - 1), r);
}

// Size is the bit length of the magnitude: difference 5 gives size 3 and bits 101. Size 0 means a
// zero difference and writes nothing more.
void PutDCDifferential(CBitWriter& writer, int32_t difference, bool luma) {
  uint32_t size = 0;
  while ((uint32_t(std::abs(difference)) >> size) != 0)
    ++size;
  Put(writer, CodeOf(luma ? apeg::codes::kLumaDCSizes : apeg::codes::kChromaDCSizes, size));
  if (size == 0)
    return;
  // A negative difference is written as difference - 1 + 2^size, so -5 with size 3 becomes 2, bits
  // 010; the leading zero marks it negative.
  const int32_t bits = difference > 0 ? difference : difference - 1 + (1 << size);
  writer.Put(uint32_t(bits), size);
}

// escapeAll bypasses both table forms and sends every coefficient through the escape.
void PutCoefficient(CBitWriter& writer, uint32_t run, int32_t level, bool first, bool escapeAll) {
  if (!escapeAll) {
    // A block's first coefficient has its own code for run 0 and level ±1, followed by a sign bit.
    if (first && run == 0 && std::abs(level) == 1) {
      Put(writer, apeg::codes::kFirstCoefficientRun0Level1);
      writer.Put(level < 0 ? 1 : 0, 1);
      return;
    }
    // Entries with level 0 never match, so only real run and level pairs are used; both run and
    // magnitude must agree.
    for (const apeg::codes::SCoefficientCode& code : apeg::codes::kCoefficients) {
      if (code.level != 0 && code.run == run && code.level == std::abs(level)) {
        writer.Put(code.bits, code.length);
        writer.Put(level < 0 ? 1 : 0, 1);
        return;
      }
    }
  }
  // The escape writes the run in kEscapeRunBits bits, then the level in one or two bytes.
  writer.Put(apeg::codes::kEscapeBits, apeg::codes::kEscapeLength);
  writer.Put(run, apeg::codes::kEscapeRunBits);
  // Magnitudes 1..127 fit one byte, with negatives written as level + 256, so -5 becomes 251.
  if (level >= 1 && level <= 127) {
    writer.Put(uint32_t(level), 8);
  } else if (level >= -127 && level <= -1) {
    writer.Put(uint32_t(level + 256), 8);
  } else if (level >= 0 && level <= 255) {
    writer.Put(0, 8);
    writer.Put(uint32_t(level), 8);
  } else if (level >= -256 && level <= -128) {
    writer.Put(128, 8);
    writer.Put(uint32_t(level + 256), 8);
  } else {
    Fail("level outside the escape's range");
  }
}

// Encode writes this after the coefficients of every block it codes, intra blocks carrying only a
// DC included.
void PutEndOfBlock(CBitWriter& writer) { writer.Put(0b00, 2); }

// ---- arithmetic of the format, written plainly ------------------------------------------

int64_t Trunc256(int64_t x) { return x / 256; }

// Trunc256 divides toward zero and Floor256 toward negative infinity: -1 gives 0 and -1
// respectively, while 257 gives 1 from both.
int64_t Floor256(int64_t x) { return x >= 0 ? x / 256 : -((-x + 255) / 256); }

// Out-of-range values clamp to 2047 or -2048. In-range even values step one away from zero, so
// 1120 becomes 1121 and -6 becomes -7; odd values pass unchanged.
int32_t Limit(int32_t v) {
  if (v > 2047)
    return 2047;
  if (v < -2048)
    return -2048;
  if (v % 2 == 0)
    return v > 0 ? v + 1 : v - 1;
  return v;
}

// One 8-point integer inverse transform pass, done in place. Products are scaled by 256 and
// rounded by adding 128 before dividing. The only difference between column and row passes is that
// the column pass floors the rotated product where the row pass truncates it.
void Transform8(int64_t x[8], bool column) {
  const int64_t s17 = x[1] + x[7], d17 = x[1] - x[7], s35 = x[3] + x[5], d53 = x[5] - x[3];
  const int64_t s26 = x[2] + x[6], d26 = x[2] - x[6], s04 = x[0] + x[4], d04 = x[0] - x[4];
  const int64_t t = s17 + s35;
  const int64_t u = Trunc256(d17 * 473 - d53 * 196 + 128) - t;
  const int64_t rotated = (s17 - s35) * 362 + 128;
  const int64_t w = u - (column ? Floor256(rotated) : Trunc256(rotated));
  const int64_t e = Trunc256(d26 * 362 + 128) - s26;
  const int64_t a0 = s04 + s26, a3 = s04 - s26, a1 = d04 + e, a2 = d04 - e;
  const int64_t z = -w - Trunc256(d17 * 196 + d53 * 473 + 128);
  const int64_t out[8] = {t + a0, u + a1, a2 - w, a3 - z, a3 + z, w + a2, a1 - u, a0 - t};
  std::copy(out, out + 8, x);
}

// The usual forward transform (coefficient (u, v): row frequency u).  A
// flat block, as flat movies are made of, has its DC alone: 8 times its
// value, without the sums (which tests of large movies would wait for).
void ForwardDCT(const double in[64], double out[64]) {
  if (std::all_of(in + 1, in + 64, [&](double v) { return v == in[0]; })) {
    std::fill(out, out + 64, 0.0);
    out[0] = 8 * in[0];
    return;
  }
  // The cosine table is computed once per process. Row k holds the k-th basis vector, with row 0
  // scaled by sqrt(0.5), and dividing each double sum by 4 makes the transform orthonormal.
  static const auto cosines = [] {
    std::array<double, 64> table{};
    for (int k = 0; k < 8; ++k)
      for (int n = 0; n < 8; ++n)
        table[k * 8 + n] = std::cos((2 * n + 1) * k * M_PI / 16) * (k == 0 ? std::sqrt(0.5) : 1.0);
    return table;
  }();
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v) {
      double sum = 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          sum += in[y * 8 + x] * cosines[u * 8 + y] * cosines[v * 8 + x];
      out[u * 8 + v] = sum / 4;
    }
}

// Halves rounding toward negative infinity: 3 gives 1 and -3 gives -2, so the whole part of a
// negative odd vector lies left of the half position.
int32_t FloorHalf(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// ---- planes and prediction ----------------------------------------------------------------

struct SPlaneView {
  const std::vector<int16_t>* samples;
  int32_t width;
  int32_t height;

  // Coordinates outside the plane clamp to the nearest edge, so vectors pointing off the picture
  // repeat border samples.
  int32_t At(int32_t x, int32_t y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return (*samples)[size_t(y) * size_t(width) + size_t(x)];
  }
};

SPlaneView View(const SPlanes& planes, int plane) {
  const int32_t w = int32_t(planes.width), h = int32_t(planes.height);
  if (plane == 0)
    return {&planes.y, w, h};
  // Chroma planes have half the luma plane's width and height.
  return {plane == 1 ? &planes.cb : &planes.cr, w / 2, h / 2};
}

// One predicted sample of a plane at (x, y) with a half-pel vector given in
// luma units.
int32_t PredictSample(const SPlanes& reference, int plane, int32_t x, int32_t y, int32_t vx, int32_t vy) {
  // Chroma vectors are halved with truncation toward zero, so luma 3 becomes 1 and -3 becomes -1,
  // before splitting into whole and half parts.
  if (plane != 0) {
    vx /= 2;
    vy /= 2;
  }
  const SPlaneView view = View(reference, plane);
  // For vx = -3 on luma, px = x - 2 and halfX is set, so the result averages columns x - 2 and x -
  // 1. The +1 and +2 in the averages make halves round up.
  const int32_t px = x + FloorHalf(vx), py = y + FloorHalf(vy);
  const bool halfX = vx % 2 != 0, halfY = vy % 2 != 0;
  const int32_t a = view.At(px, py);
  if (!halfX && !halfY)
    return a;
  if (halfX && !halfY)
    return (a + view.At(px + 1, py) + 1) / 2;
  if (!halfX && halfY)
    return (a + view.At(px, py + 1) + 1) / 2;
  return (a + view.At(px + 1, py) + view.At(px, py + 1) + view.At(px + 1, py + 1) + 2) / 4;
}

// Plane and position of sample s of block b in macroblock (mx, my).
struct SBlockSample {
  int plane;
  int32_t x;
  int32_t y;
};

// Blocks 0 to 3 are the luma quarters, with b & 1 choosing the column half and b >> 1 the row
// half; 4 and 5 are Cb and Cr at half position. In macroblock (16, 0), block 3, sample 9 is luma
// (25, 9).
SBlockSample BlockSample(uint32_t b, int s, int32_t mx, int32_t my) {
  const int32_t r = s / 8, c = s % 8;
  if (b < 4)
    return {0, mx + int32_t(b & 1) * 8 + c, my + int32_t(b >> 1) * 8 + r};
  return {int(b) - 3, mx / 2 + c, my / 2 + r};
}

int32_t SampleOf(const SPlanes& planes, const SBlockSample& at) { return View(planes, at.plane).At(at.x, at.y); }

int16_t& PlaneSample(SPlanes& planes, const SBlockSample& at) {
  if (at.plane == 0)
    return planes.Y(uint32_t(at.x), uint32_t(at.y));
  return at.plane == 1 ? planes.Cb(uint32_t(at.x), uint32_t(at.y)) : planes.Cr(uint32_t(at.x), uint32_t(at.y));
}

// Residual and prediction add in 16 bits and wrap, with no clamping to a sample range.
int16_t Wrap(int32_t residual, int32_t prediction) {
  return int16_t(uint16_t(uint16_t(residual) + uint16_t(prediction)));
}

// What a macroblock predicts from: its directions and half-pel vectors.
struct SPrediction {
  bool intra = false;
  bool forward = false;
  bool backward = false;
  int32_t fx = 0, fy = 0, bx = 0, by = 0;  // half-pel
};

}  // namespace

// ---- planes -----------------------------------------------------------------------------

void ReferenceIDCT(const int32_t c[64], int16_t samples[64]) {
  // Columns are transformed first, then rows, and each result adds 128 and truncates by 256. The
  // coefficients must therefore carry the kPremultiplier scale that Encode gives them.
  int64_t m[8][8];
  for (int r = 0; r < 8; ++r)
    for (int col = 0; col < 8; ++col)
      m[r][col] = c[r * 8 + col];
  for (int col = 0; col < 8; ++col) {
    int64_t x[8];
    for (int r = 0; r < 8; ++r)
      x[r] = m[r][col];
    Transform8(x, true);
    for (int r = 0; r < 8; ++r)
      m[r][col] = x[r];
  }
  for (int r = 0; r < 8; ++r) {
    Transform8(m[r], false);
    for (int col = 0; col < 8; ++col)
      samples[r * 8 + col] = int16_t(Trunc256(m[r][col] + 128));
  }
}

SPlanes SPlanes::Blank(uint32_t width, uint32_t height) {
  SPlanes planes;
  // Both sizes round up to multiples of 16, so 100 by 50 becomes 112 by 64; each chroma plane
  // holds a quarter as many samples as luma.
  planes.width = (width + 15) & ~15u;
  planes.height = (height + 15) & ~15u;
  const size_t n = size_t(planes.width) * planes.height;
  planes.y.assign(n, 0);
  planes.cb.assign(n / 4, 0);
  planes.cr.assign(n / 4, 0);
  return planes;
}

SPlanes MakeTestPicture(uint32_t width, uint32_t height, int32_t shiftX, int32_t shiftY) {
  SPlanes planes = SPlanes::Blank(width, height);
  // Luma is a slow wave plus a finer diagonal ripple and a checkerboard of 24-sample squares
  // adding ±12, clamped to 16..235. Each chroma plane is a slower wave with its own phase, clamped
  // to 16..240.
  auto luma = [](double x, double y) {
    const double v = 128 + 55 * std::sin(x * 0.045) * std::cos(y * 0.037) + 22 * std::sin((x + 2 * y) * 0.31) +
                     ((int(x) / 24 + int(y) / 24) % 2 ? 12 : -12);
    return int16_t(std::clamp(v, 16.0, 235.0));
  };
  auto chroma = [](double x, double y, double phase) {
    const double v = 128 + 60 * std::sin(x * 0.021 + phase) * std::cos(y * 0.029 - phase);
    return int16_t(std::clamp(v, 16.0, 240.0));
  };
  // Sample (x, y) takes the pattern at (x + shiftX, y + shiftY), so shifted pictures show the same
  // content moved. The 4096 keeps coordinates positive for shifts above -4096, so int(x) / 24
  // keeps one rounding direction across the picture.
  for (uint32_t y = 0; y < planes.height; ++y)
    for (uint32_t x = 0; x < planes.width; ++x)
      planes.Y(x, y) = luma(double(int32_t(x) + shiftX + 4096), double(int32_t(y) + shiftY + 4096));
  for (uint32_t y = 0; y < planes.height / 2; ++y)
    for (uint32_t x = 0; x < planes.width / 2; ++x) {
      // Chroma sample (x, y) reads the pattern at luma position (2x, 2y), so chroma moves with the
      // same shift.
      const double sx = double(2 * int32_t(x) + shiftX + 4096), sy = double(2 * int32_t(y) + shiftY + 4096);
      planes.Cb(x, y) = chroma(sx, sy, 0.0);
      planes.Cr(x, y) = chroma(sx, sy, 1.3);
    }
  return planes;
}

SPlanes MakeFlatPicture(uint32_t width, uint32_t height, int16_t y, int16_t cb, int16_t cr) {
  SPlanes planes = SPlanes::Blank(width, height);
  std::fill(planes.y.begin(), planes.y.end(), y);
  std::fill(planes.cb.begin(), planes.cb.end(), cb);
  std::fill(planes.cr.begin(), planes.cr.end(), cr);
  return planes;
}

// ---- bits ---------------------------------------------------------------------------------

void CBitWriter::Put(uint32_t bits, uint32_t count) {
  // Bits go out most significant first, and each byte fills from its high bit. A fresh zero byte
  // starts whenever the count is a multiple of 8, so Put(0b101, 3) on an empty writer yields one
  // byte 0xA0 and a count of 3.
  for (uint32_t i = count; i-- > 0;) {
    if (m_bits % 8 == 0)
      m_bytes.push_back(0);
    if ((bits >> i) & 1)
      m_bytes.back() |= uint8_t(0x80u >> (m_bits % 8));
    ++m_bits;
  }
}

// Pads with zero bits to a byte boundary, then writes the value low byte first, eight bits at a
// time.
void CBitWriter::PutAlignedU32(uint32_t value) {
  while (m_bits % 8 != 0)
    Put(0, 1);
  for (int i = 0; i < 4; ++i)
    Put((value >> (8 * i)) & 0xFF, 8);
}

// Characters other than 0 and 1 are ignored, so "10 1" writes the same three bits as Put(0b101,
// 3).
Bytes BitsFromText(const char* text) {
  CBitWriter writer;
  for (const char* p = text; *p; ++p)
    if (*p == '0' || *p == '1')
      writer.Put(*p == '1' ? 1 : 0, 1);
  return writer.GetBytes();
}

Matrix DefaultIntraMatrix() {
  // Encode reads these weights by row-major coefficient position.
  return {8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
          34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
          35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};
}

Matrix DefaultNonIntraMatrix() {
  Matrix matrix;
  matrix.fill(16);
  return matrix;
}

// ---- the encoder ----------------------------------------------------------------------------

CEncoder::CEncoder(uint32_t width, uint32_t height, const Matrix& intra, const Matrix& nonIntra)
    : m_width((width + 15) & ~15u), m_height((height + 15) & ~15u), m_intra(intra), m_nonIntra(nonIntra) {}

Bytes CEncoder::EncodeIntra(const SPlanes& source, const SPictureSettings& settings) {
  return Encode(EKind::kIntra, source, settings);
}

Bytes CEncoder::EncodePredicted(const SPlanes& source, const SPictureSettings& settings) {
  return Encode(EKind::kPredicted, source, settings);
}

Bytes CEncoder::EncodeBidirectional(const SPlanes& source, const SPictureSettings& settings) {
  return Encode(EKind::kBidirectional, source, settings);
}

Bytes CEncoder::Encode(EKind kind, const SPlanes& source, const SPictureSettings& settings) {
  // The planes must have the rounded-up size this encoder was built with, as SPlanes::Blank
  // produces.
  if (source.width != m_width || source.height != m_height)
    Fail("source planes of another size");
  if (kind != EKind::kIntra && !m_hasBackward)
    Fail("a predicted picture without a reference");
  const uint32_t columns = m_width / 16;
  const uint32_t count = columns * (m_height / 16);
  // Quantisers are limited to 1..31, the range of the 5-bit field.
  const uint32_t quantiser = std::clamp<uint32_t>(settings.quantiser, 1, 31);

  // The references this picture predicts from, as a decoder holds them.
  const SPlanes* past = nullptr;
  const SPlanes* future = nullptr;
  // A predicted picture predicts from the newest reference. A bidirectional one uses the older
  // reference as past when there is one, otherwise the newest, and always uses the newest as
  // future.
  if (kind == EKind::kPredicted)
    past = &m_backward;
  if (kind == EKind::kBidirectional) {
    past = m_hasForward ? &m_forward : &m_backward;
    future = &m_backward;
  }

  // Plans, with the picture kind's defaults and limits.
  std::vector<SMacroBlock> plans(count);
  // Each plan starts from the picture kind's default mode. settings.plan replaces it whole for
  // non-intra pictures but only lends its quantiser to intra ones.
  for (uint32_t i = 0; i < count; ++i) {
    SMacroBlock plan;
    plan.mode = kind == EKind::kIntra ? EMode::kIntra : kind == EKind::kPredicted ? EMode::kForward : EMode::kBoth;
    if (settings.plan && kind != EKind::kIntra)
      plan = settings.plan(i);
    else if (settings.plan)
      plan.quantiser = settings.plan(i).quantiser;
    // The first macroblock cannot be skipped, so it becomes a zero-vector forward or both-way
    // macroblock with no residual.
    if (i == 0 && plan.mode == EMode::kSkip) {
      plan = SMacroBlock{};
      plan.mode = kind == EKind::kPredicted ? EMode::kForward : EMode::kBoth;
      plan.dropResidual = true;
    }
    // Predicted pictures have no backward reference, so backward and both-way plans become
    // forward, keeping their forward vector.
    if (kind == EKind::kPredicted && (plan.mode == EMode::kBackward || plan.mode == EMode::kBoth))
      plan.mode = EMode::kForward;
    // Bidirectional pictures have no no-motion type, so such a plan becomes forward with vector
    // (0, 0), keeping its quantiser and dropResidual.
    if (kind == EKind::kBidirectional && plan.mode == EMode::kNoMotion)
      plan = SMacroBlock{EMode::kForward, 0, 0, 0, 0, plan.quantiser, plan.dropResidual};
    plans[i] = plan;
  }

  CBitWriter writer;
  // The picture header is the time as an aligned 32-bit word. Non-intra pictures then add each
  // direction's full-pel flag and 3-bit R.
  writer.PutAlignedU32(settings.time);
  if (kind != EKind::kIntra) {
    writer.Put(settings.forwardFullPel ? 1 : 0, 1);
    writer.Put(settings.forwardR, 3);
    writer.Put(settings.backwardFullPel ? 1 : 0, 1);
    writer.Put(settings.backwardR, 3);
  }
  // Full-pel vectors are doubled into half-pel units for prediction and halved again when written.
  const int32_t forwardScale = settings.forwardFullPel ? 2 : 1;
  const int32_t backwardScale = settings.backwardFullPel ? 2 : 1;

  SPlanes reconstructed = SPlanes::Blank(m_width, m_height);
  // The quantiser state starts at 1, so a first macroblock wanting quantiser 8 takes a type that
  // carries it.
  uint32_t q = 1;
  // DC predictors for Y, Cb and Cr restart at 128 after any non-intra or skipped macroblock.
  int32_t dc[3] = {128, 128, 128};
  int32_t pfx = 0, pfy = 0, pbx = 0, pby = 0;  // vector predictors, picture units
  SPrediction last;

  // Both directions average past and future, rounding up. A single backward direction reads the
  // future, and everything else reads the past, including no-motion blocks at (0, 0).
  auto predictionOf = [&](const SPrediction& p, const SBlockSample& at) -> int32_t {
    if (p.intra)
      return 0;
    if (p.forward && p.backward)
      return (PredictSample(*past, at.plane, at.x, at.y, p.fx, p.fy) +
              PredictSample(*future, at.plane, at.x, at.y, p.bx, p.by) + 1) /
             2;
    if (p.backward)
      return PredictSample(*future, at.plane, at.x, at.y, p.bx, p.by);
    return PredictSample(*past, at.plane, at.x, at.y, p.fx, p.fy);
  };

  for (uint32_t i = 0; i < count;) {
    const SMacroBlock& plan = plans[i];
    const int32_t mx = int32_t(i % columns) * 16, my = int32_t(i / columns) * 16;
    uint32_t skip = 0;
    // Intra pictures never skip. Following kSkip plans are counted into this macroblock's skip
    // count, and the loop jumps past them.
    while (kind != EKind::kIntra && i + 1 + skip < count && plans[i + 1 + skip].mode == EMode::kSkip)
      ++skip;
    // A plan quantiser of 0 means the picture's quantiser.
    const uint32_t wantedQ = plan.quantiser ? std::clamp<uint32_t>(plan.quantiser, 1, 31) : quantiser;
    const bool newQ = wantedQ != q;
    q = wantedQ;

    SPrediction prediction;
    prediction.intra = plan.mode == EMode::kIntra;
    prediction.forward = plan.mode == EMode::kForward || plan.mode == EMode::kBoth;
    prediction.backward = plan.mode == EMode::kBackward || plan.mode == EMode::kBoth;
    if (prediction.forward) {
      prediction.fx = plan.fx * forwardScale;
      prediction.fy = plan.fy * forwardScale;
    }
    if (prediction.backward) {
      prediction.bx = plan.bx * backwardScale;
      prediction.by = plan.by * backwardScale;
    }
    // kNoMotion predicts with (0, 0) from the forward reference.

    // Levels of the six blocks (row-major; intra DC apart) and the pattern.
    int32_t levels[6][64] = {};
    uint32_t pattern = 0;
    // The level is 8 * coefficient / (weight * q), rounded for intra and truncated otherwise, then
    // clamped to ±255; an intra coefficient of 100 with weight 16 and q 2 gives 25. Block b sets
    // pattern bit 32 >> b.
    const Matrix& weights = prediction.intra ? m_intra : m_nonIntra;
    for (uint32_t b = 0; b < 6; ++b) {
      // With dropResidual, or dcOnly on an intra macroblock, every level stays zero; intra
      // macroblocks still write their DC below.
      if (plan.dropResidual || (prediction.intra && settings.dcOnly))
        break;
      double input[64];
      for (int s = 0; s < 64; ++s) {
        const SBlockSample at = BlockSample(b, s, mx, my);
        input[s] = double(SampleOf(source, at) - predictionOf(prediction, at));
      }
      double coefficients[64];
      ForwardDCT(input, coefficients);
      // Intra blocks start at position 1 because their DC is sent separately, as a differential of
      // the block mean.
      for (int p = prediction.intra ? 1 : 0; p < 64; ++p) {
        const double step = double(weights[size_t(p)]) * q;
        if (step == 0)
          continue;
        const double scaled = 8 * coefficients[p] / step;
        const int32_t level = int32_t(prediction.intra ? std::round(scaled) : std::trunc(scaled));
        levels[b][p] = std::clamp(level, -255, 255);
        if (levels[b][p] != 0)
          pattern |= 32u >> b;
      }
    }

    // The type.
    uint32_t type = 0;
    const bool coded = pattern != 0;
    // Each type with a new quantiser is the plain type plus 16, and its flag bits decide what
    // follows the type. A no-motion macroblock with residual in a predicted picture gets its own
    // type; without residual it falls to the last branch.
    if (prediction.intra) {
      type = newQ ? 17 : 1;
    } else if (kind == EKind::kPredicted && plan.mode == EMode::kNoMotion && coded) {
      type = newQ ? 18 : 2;
    } else if (prediction.forward && prediction.backward) {
      type = coded ? (newQ ? 30 : 14) : (newQ ? 28 : 12);
    } else if (prediction.backward) {
      type = coded ? (newQ ? 22 : 6) : (newQ ? 20 : 4);
    } else {
      type = coded ? (newQ ? 26 : 10) : (newQ ? 24 : 8);
      prediction.forward = true;  // kNoMotion without residual: vector (0, 0)
    }

    // Write the macroblock head.
    if (kind == EKind::kIntra)
      Put(writer, CodeOf(apeg::codes::kIntraTypes, type));
    else if (kind == EKind::kPredicted)
      Put(writer, CodeOf(apeg::codes::kPredictedTypes, type));
    else
      Put(writer, CodeOf(apeg::codes::kBidirectionalTypes, type));
    // Vectors are written in picture units, each component against its own predictor.
    if (type & apeg::kForwardFlag) {
      PutMotion(writer, pfx, prediction.fx / forwardScale, settings.forwardR);
      PutMotion(writer, pfy, prediction.fy / forwardScale, settings.forwardR);
    }
    if (type & apeg::kBackwardFlag) {
      PutMotion(writer, pbx, prediction.bx / backwardScale, settings.backwardR);
      PutMotion(writer, pby, prediction.by / backwardScale, settings.backwardR);
    }
    // A non-intra macroblock that sends no vector resets all four vector predictors.
    if (kind != EKind::kIntra && !(type & (apeg::kForwardFlag | apeg::kBackwardFlag)))
      pfx = pfy = pbx = pby = 0;
    // The pattern is sent only when the type flags it, and the quantiser follows as 5 bits only
    // when flagged.
    if (type & apeg::kPatternFlag)
      Put(writer, CodeOf(apeg::codes::kBlockPatterns, pattern));
    if (type & apeg::kQuantiserFlag)
      writer.Put(q, 5);
    // Every non-intra head ends with a skip count, zero included.
    if (kind != EKind::kIntra)
      PutSkipCount(writer, skip);

    // Blocks: write them and reconstruct them.
    int16_t blocks[6][64] = {};
    // Non-intra macroblocks restart the DC predictors, so the next intra one codes against 128.
    if (!prediction.intra)
      dc[0] = dc[1] = dc[2] = 128;
    for (uint32_t b = 0; b < 6; ++b) {
      int32_t c[64] = {};
      bool anyAC = false;
      int lastPosition = -1;
      if (prediction.intra) {
        // The DC predictor moves to the block's mean.
        const int index = b < 4 ? 0 : int(b) - 3;
        // The DC sent is the rounded mean of the source block, taken against the plane's running
        // predictor and clamped to ±255. A mean of 140 against 128 sends 12, and c[0] becomes
        // Limit(1120) = 1121 times kPremultiplier[0].
        int32_t sum = 0;
        for (int s = 0; s < 64; ++s)
          sum += SampleOf(source, BlockSample(b, s, mx, my));
        const int32_t wanted = int32_t(std::lround(sum / 64.0));
        const int32_t difference = std::clamp(wanted - dc[index], -255, 255);
        PutDCDifferential(writer, difference, b < 4);
        dc[index] += difference;
        c[0] = Limit(dc[index] * 8) * apeg::codes::kPremultiplier[0];
        // kScan maps scan order to row-major position. k is the scan index just past the last
        // coded coefficient, so z - k is the run of zeros before this one.
        uint32_t k = 1;
        for (uint32_t z = 1; z < 64; ++z) {
          const uint32_t p = apeg::codes::kScan[z];
          const int32_t level = levels[b][p];
          if (level == 0)
            continue;
          // Intra AC coefficients never use the first-coefficient code.
          PutCoefficient(writer, z - k, level, false, settings.escapeAll);
          // Intra dequantisation is weight * level * q * 2 / 16 with integer truncation, then
          // Limit and the premultiplier.
          c[p] = Limit(int32_t(m_intra[p]) * level * int32_t(q) * 2 / 16) * apeg::codes::kPremultiplier[p];
          anyAC = true;
          k = z + 1;
        }
        PutEndOfBlock(writer);
        // A block with only its DC is filled with c[0] / 256 instead of running the transform.
        if (anyAC) {
          ReferenceIDCT(c, blocks[b]);
        } else {
          for (int s = 0; s < 64; ++s)
            blocks[b][s] = int16_t(c[0] / 256);
        }
        continue;
      }
      // Blocks outside the pattern write nothing and keep a zero residual.
      if (!(pattern & (32u >> b)))
        continue;
      uint32_t k = 0;
      for (uint32_t z = 0; z < 64; ++z) {
        const uint32_t p = apeg::codes::kScan[z];
        const int32_t level = levels[b][p];
        if (level == 0)
          continue;
        // Only the first coded coefficient of the block may use the first-coefficient code.
        PutCoefficient(writer, z - k, level, lastPosition < 0, settings.escapeAll);
        const int32_t sign = level > 0 ? 1 : -1;
        // Non-intra dequantisation is (2 * level + sign) * weight * q / 16: level 1 with weight 16
        // and q 4 gives 12, which Limit makes 13.
        c[p] = Limit((2 * level + sign) * int32_t(m_nonIntra[p]) * int32_t(q) / 16) * apeg::codes::kPremultiplier[p];
        lastPosition = int(z);
        k = z + 1;
      }
      PutEndOfBlock(writer);
      // A lastPosition of 0 means only the DC was coded, so the residual is flat.
      if (lastPosition == 0) {
        for (int s = 0; s < 64; ++s)
          blocks[b][s] = int16_t(c[0] / 256);
      } else {
        ReferenceIDCT(c, blocks[b]);
      }
    }

    // Reconstruct the macroblock.
    for (uint32_t b = 0; b < 6; ++b)
      for (int s = 0; s < 64; ++s) {
        // Each sample is residual plus prediction, wrapped to 16 bits; intra macroblocks predict
        // 0.
        const SBlockSample at = BlockSample(b, s, mx, my);
        PlaneSample(reconstructed, at) = Wrap(blocks[b][s], predictionOf(prediction, at));
      }
    // In bidirectional pictures, the skipped run after this macroblock repeats this prediction.
    last = prediction;

    // The skipped run after it.
    if (skip > 0) {
      // A skipped run restarts the DC predictors. Predicted pictures also reset the vector
      // predictors; bidirectional ones do so only when the run reaches the picture's end, where
      // the repeated vectors become zero too.
      dc[0] = dc[1] = dc[2] = 128;
      if (kind == EKind::kPredicted) {
        pfx = pfy = pbx = pby = 0;
      } else if (i + skip + 1 >= count) {
        pfx = pfy = pbx = pby = 0;
        last.fx = last.fy = last.bx = last.by = 0;
      }
      for (uint32_t j = i + 1; j <= i + skip; ++j) {
        const int32_t sx = int32_t(j % columns) * 16, sy = int32_t(j / columns) * 16;
        for (uint32_t b = 0; b < 6; ++b)
          for (int s = 0; s < 64; ++s) {
            const SBlockSample at = BlockSample(b, s, sx, sy);
            int32_t value;
            // In predicted pictures, skipped macroblocks copy the past reference at the same
            // position. In bidirectional ones they repeat the last prediction with zero residual.
            if (kind == EKind::kPredicted)
              value = View(*past, at.plane).At(at.x, at.y);
            else
              value = Wrap(0, predictionOf(last, at));
            PlaneSample(reconstructed, at) = int16_t(value);
          }
      }
    }
    i += 1 + skip;
  }

  m_reconstructed = reconstructed;
  // Intra and predicted pictures become the newest reference, and the previous newest moves to the
  // older slot.
  if (kind != EKind::kBidirectional) {
    if (m_hasBackward) {
      m_forward = m_backward;
      m_hasForward = true;
    }
    m_backward = reconstructed;
    m_hasBackward = true;
  }
  // The exact count of bits written; the byte buffer can hold up to seven more zero bits.
  m_lastBits = writer.BitCount();
  return writer.GetBytes();
}

}  // namespace apegwriter
