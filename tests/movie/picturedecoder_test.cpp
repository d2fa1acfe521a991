// Pictures: sequences written by the test encoder decode to the encoder's
// own reconstruction; the reference and settled flags over picture orders;
// hand-written pictures for the corrupt cases (skip runs past the end, a B
// picture without a forward reference) and the skip-run vector rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "movie/apegheader.h"
#include "movie/framebuffer.h"
#include "movie/picturedecoder.h"
#include "tests/support/apegencoder.h"

namespace {

using apeg::CFrameBuffer;
using apegwriter::Bytes;
using apegwriter::CEncoder;
using apegwriter::EMode;
using apegwriter::SMacroBlock;
using apegwriter::SPictureSettings;
using apegwriter::SPlanes;

// A header and picture decoder for one movie size, with frames to decode into.
class CMovie {
public:
  CMovie(uint32_t width, uint32_t height) {
    m_header.width = width;
    m_header.height = height;
    m_header.intraMatrix = apegwriter::DefaultIntraMatrix();
    m_header.nonIntraMatrix = apegwriter::DefaultNonIntraMatrix();
    m_decoder.Reset();
  }

  CFrameBuffer& NewFrame() {
    m_frames.push_back(std::make_unique<CFrameBuffer>());
    m_frames.back()->Reset(m_header.width, m_header.height);
    return *m_frames.back();
  }
  CFrameBuffer& Frame(size_t i) { return *m_frames[i]; }
  CFrameBuffer& Last() { return *m_frames.back(); }
  size_t FrameCount() const { return m_frames.size(); }

  // Decodes a picture of kind 'I', 'P' or 'B' into a new frame.
  bool Decode(char kind, const Bytes& payload, uint32_t* time = nullptr) {
    CFrameBuffer& frame = NewFrame();
    uint32_t t = 0;
    bool ok = false;
    if (kind == 'I')
      ok = m_decoder.DecodeIntraPicture(frame, t, payload.data(), payload.size());
    else if (kind == 'P')
      ok = m_decoder.DecodePredictedPicture(frame, t, payload.data(), payload.size());
    else
      ok = m_decoder.DecodeBidirectionalPicture(frame, t, payload.data(), payload.size());
    if (time)
      *time = t;
    return ok;
  }

  apeg::CPictureDecoder& Decoder() { return m_decoder; }

private:
  apeg::CApegHeader m_header;
  apeg::CPictureDecoder m_decoder{&m_header};
  std::vector<std::unique_ptr<CFrameBuffer>> m_frames;
};

SPlanes PlanesOf(const CFrameBuffer& frame) {
  SPlanes planes = SPlanes::Blank(frame.GetWidth(), frame.GetHeight());
  planes.y.assign(frame.Luma(), frame.Luma() + planes.y.size());
  planes.cb.assign(frame.Cb(), frame.Cb() + planes.cb.size());
  planes.cr.assign(frame.Cr(), frame.Cr() + planes.cr.size());
  return planes;
}

// Mean absolute difference of the luma planes.
double LumaError(const SPlanes& a, const SPlanes& b) {
  double sum = 0;
  for (size_t i = 0; i < a.y.size(); ++i)
    sum += std::abs(a.y[i] - b.y[i]);
  return sum / double(a.y.size());
}

// A payload: the time, then hand-written bits.
Bytes Picture(uint32_t time, const std::string& bits) {
  apegwriter::CBitWriter writer;
  writer.PutAlignedU32(time);
  for (char c : bits)
    if (c == '0' || c == '1')
      writer.Put(c == '1' ? 1 : 0, 1);
  return writer.GetBytes();
}

// ---- round trips ----------------------------------------------------------------------------

TEST(PictureRoundTrip, IntraPictures) {
  struct SCase {
    const char* what;
    uint32_t width, height;
    bool dcOnly, escapeAll;
    uint32_t quantiser;
    double maxError;
  };
  const SCase cases[] = {
      {"DC only", 48, 32, true, false, 2, 20},
      {"with AC", 48, 32, false, false, 2, 2.5},
      {"all escapes, coarse", 48, 32, false, true, 12, 6},
      {"unpadded size", 40, 24, false, false, 1, 2.5},
  };
  for (const SCase& c : cases) {
    CMovie movie(c.width, c.height);
    CEncoder encoder(c.width, c.height);
    SPictureSettings settings;
    settings.time = 1234;
    settings.dcOnly = c.dcOnly;
    settings.escapeAll = c.escapeAll;
    settings.quantiser = c.quantiser;
    const SPlanes source = apegwriter::MakeTestPicture(c.width, c.height);
    uint32_t time = 0;
    ASSERT_TRUE(movie.Decode('I', encoder.EncodeIntra(source, settings), &time)) << c.what;
    EXPECT_EQ(time, 1234u);
    EXPECT_EQ(PlanesOf(movie.Frame(0)), encoder.Reconstructed()) << c.what;
    EXPECT_LT(LumaError(encoder.Reconstructed(), source), c.maxError) << c.what;
  }
}

// A plan that walks through every macroblock kind of P or B pictures, the
// half-pel kinds, quantiser changes, dropped residuals and skip runs.
SMacroBlock Varied(uint32_t i, bool bidirectional) {
  static const int32_t vectors[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {-3, 2}, {5, -7}, {-1, -1}, {2, 3}};
  const int32_t* v = vectors[i % 8];
  const int32_t* w = vectors[(i + 3) % 8];
  SMacroBlock mb;
  mb.fx = v[0], mb.fy = v[1], mb.bx = w[0], mb.by = w[1];
  switch (i % 11) {
    case 0:
      mb.mode = EMode::kIntra;
      break;
    case 1:
    case 2:
      mb.mode = EMode::kSkip;
      break;
    case 3:
      mb.mode = bidirectional ? EMode::kBackward : EMode::kNoMotion;
      break;
    case 4:
      mb.mode = bidirectional ? EMode::kBoth : EMode::kForward;
      mb.quantiser = 5;
      break;
    case 5:
      mb.mode = EMode::kForward;
      mb.dropResidual = true;
      break;
    case 6:
      mb.mode = bidirectional ? EMode::kBackward : EMode::kForward;
      mb.dropResidual = true;
      mb.quantiser = 3;
      break;
    case 7:
      mb.mode = bidirectional ? EMode::kBoth : EMode::kNoMotion;
      mb.quantiser = 2;
      break;
    default:
      mb.mode = bidirectional ? EMode::kBoth : EMode::kForward;
      break;
  }
  return mb;
}

TEST(PictureRoundTrip, SequencesOfIPAndBPictures) {
  struct SCase {
    const char* what;
    bool fullPel;
    uint32_t r;
  };
  for (const SCase& c : {SCase{"half-pel", false, 1}, SCase{"full-pel", true, 2}}) {
    const uint32_t w = 80, h = 48;
    CMovie movie(w, h);
    CEncoder encoder(w, h);
    SPictureSettings intra;
    intra.time = 0;
    ASSERT_TRUE(movie.Decode('I', encoder.EncodeIntra(apegwriter::MakeTestPicture(w, h), intra)));
    EXPECT_EQ(PlanesOf(movie.Frame(0)), encoder.Reconstructed());

    // Decoding order I P B B P B: each picture moves the content by 1, 2 pixels.
    const struct {
      char kind;
      int32_t shift;
    } order[] = {{'P', 3}, {'B', 1}, {'B', 2}, {'P', 6}, {'B', 4}};
    for (const auto& picture : order) {
      SPictureSettings settings;
      settings.time = uint32_t(picture.shift) * 33;
      settings.forwardFullPel = settings.backwardFullPel = c.fullPel;
      settings.forwardR = settings.backwardR = c.r;
      settings.quantiser = 4;
      const bool b = picture.kind == 'B';
      settings.plan = [b](uint32_t i) { return Varied(i, b); };
      const SPlanes source = apegwriter::MakeTestPicture(w, h, picture.shift, picture.shift / 2);
      const Bytes payload =
          b ? encoder.EncodeBidirectional(source, settings) : encoder.EncodePredicted(source, settings);
      uint32_t time = 0;
      ASSERT_TRUE(movie.Decode(picture.kind, payload, &time)) << c.what << " " << picture.kind << picture.shift;
      EXPECT_EQ(time, settings.time);
      EXPECT_EQ(PlanesOf(movie.Last()), encoder.Reconstructed()) << c.what << " " << picture.kind << picture.shift;
    }
  }
}

TEST(PictureRoundTrip, OddSizesAndTheLargestSides) {
  // Sizes that are no multiple of 16, and the largest side in either
  // direction, with vectors that often reach far outside the picture: every
  // plane is read at its edges and corners, where a read past them would
  // land in the next plane.
  struct SSize {
    uint32_t width, height;
  };
  for (const SSize s : {SSize{17, 9}, SSize{4096, 16}, SSize{16, 4096}, SSize{4090, 18}, SSize{50, 100}}) {
    CMovie movie(s.width, s.height);
    CEncoder encoder(s.width, s.height);
    ASSERT_TRUE(movie.Decode('I', encoder.EncodeIntra(apegwriter::MakeTestPicture(s.width, s.height), {})));
    EXPECT_EQ(PlanesOf(movie.Last()), encoder.Reconstructed()) << s.width << "x" << s.height;
    for (char kind : {'P', 'B'}) {
      SPictureSettings settings;
      settings.forwardR = settings.backwardR = 3;
      settings.quantiser = 4;
      const bool b = kind == 'B';
      settings.plan = [b](uint32_t i) {
        SMacroBlock mb = Varied(i, b);
        if (i % 3 == 1) {
          const int32_t sign = i % 2 ? 1 : -1;
          mb.fx = sign * 127, mb.fy = -sign * 120, mb.bx = -sign * 101, mb.by = sign * 127;
        }
        return mb;
      };
      const SPlanes source = apegwriter::MakeTestPicture(s.width, s.height, 3, -2);
      const Bytes payload = b ? encoder.EncodeBidirectional(source, settings) : encoder.EncodePredicted(source, settings);
      ASSERT_TRUE(movie.Decode(kind, payload)) << s.width << "x" << s.height << " " << kind;
      EXPECT_EQ(PlanesOf(movie.Last()), encoder.Reconstructed()) << s.width << "x" << s.height << " " << kind;
    }
  }
}

TEST(PictureRoundTrip, PlainMotionFollowsTheSource) {
  // Content moving sideways, predicted with the matching vectors and no
  // residual: the prediction alone stays close to the source, so the
  // encoder's vectors point where the decoder looks.
  const uint32_t w = 64, h = 48;
  CMovie movie(w, h);
  CEncoder encoder(w, h);
  ASSERT_TRUE(movie.Decode('I', encoder.EncodeIntra(apegwriter::MakeTestPicture(w, h), {})));
  const struct {
    char kind;
    int32_t shift;
  } order[] = {{'P', 4}, {'B', 2}, {'P', 8}};
  for (const auto& picture : order) {
    SPictureSettings settings;
    settings.forwardR = settings.backwardR = 2;
    settings.quantiser = 3;
    const int32_t shift = picture.shift;
    settings.plan = [&](uint32_t) {
      SMacroBlock mb;
      mb.mode = picture.kind == 'B' ? EMode::kBoth : EMode::kForward;
      mb.fx = 2 * (picture.kind == 'B' ? shift : shift - 4 * (shift > 4)), mb.fy = 0;
      mb.bx = 2 * (shift - 4), mb.by = 0;
      mb.dropResidual = true;  // the prediction alone must follow the content
      return mb;
    };
    const SPlanes source = apegwriter::MakeTestPicture(w, h, shift, 0);
    const Bytes payload =
        picture.kind == 'B' ? encoder.EncodeBidirectional(source, settings) : encoder.EncodePredicted(source, settings);
    ASSERT_TRUE(movie.Decode(picture.kind, payload));
    EXPECT_EQ(PlanesOf(movie.Last()), encoder.Reconstructed()) << picture.kind << shift;
    EXPECT_LT(LumaError(encoder.Reconstructed(), source), 3.0) << picture.kind << shift;
  }
}

TEST(PictureRoundTrip, LongSkipRunsAndEscapedLevels) {
  // Skip counts above 35 take the escape; all coefficients escaped; a fine
  // quantiser with large levels.
  const uint32_t w = 160, h = 64;  // 40 macroblocks
  CMovie movie(w, h);
  CEncoder encoder(w, h);
  SPictureSettings intra;
  intra.quantiser = 1;
  intra.escapeAll = true;
  ASSERT_TRUE(movie.Decode('I', encoder.EncodeIntra(apegwriter::MakeTestPicture(w, h), intra)));
  EXPECT_EQ(PlanesOf(movie.Last()), encoder.Reconstructed());
  for (char kind : {'P', 'B'}) {
    SPictureSettings settings;
    settings.quantiser = 1;
    settings.escapeAll = true;
    settings.forwardR = settings.backwardR = 3;
    settings.plan = [kind](uint32_t i) {
      SMacroBlock mb;
      mb.mode = i == 1 ? (kind == 'B' ? EMode::kBoth : EMode::kForward) : EMode::kSkip;
      mb.fx = -100, mb.fy = 90, mb.bx = 127, mb.by = -128;  // far outside the picture
      return mb;
    };
    const SPlanes source = apegwriter::MakeTestPicture(w, h, 40, -30);
    const Bytes payload =
        kind == 'B' ? encoder.EncodeBidirectional(source, settings) : encoder.EncodePredicted(source, settings);
    ASSERT_TRUE(movie.Decode(kind, payload)) << kind;
    EXPECT_EQ(PlanesOf(movie.Last()), encoder.Reconstructed()) << kind;
  }
}

// ---- reference and settled flags ---------------------------------------------------------

// 'x' is a P picture whose first macroblock fails.
std::string Flags(const CFrameBuffer& frame) {
  std::string flags;
  if (frame.IsReference())
    flags += 'R';
  if (frame.IsSettled())
    flags += 'S';
  return flags.empty() ? "-" : flags;
}

TEST(PictureReferences, FlagsFollowThePictureOrder) {
  struct SCase {
    const char* order;
    const char* results;  // 1 decoded, 0 failed
    std::vector<std::string> flags;
  };
  const SCase cases[] = {
      {"I", "1", {"R"}},
      {"IP", "11", {"RS", "R"}},
      {"IPP", "111", {"S", "RS", "R"}},
      {"IPBB", "1111", {"RS", "R", "S", "S"}},
      {"IPBPB", "11111", {"S", "RS", "S", "R", "S"}},
      {"II", "11", {"RS", "R"}},
      {"IIP", "111", {"S", "RS", "R"}},
      {"P", "0", {"-"}},
      {"B", "0", {"-"}},
      {"BI", "01", {"-", "R"}},
      // A failed P picture leaves F and B on one frame, which keeps its mark
      // until another picture takes its place.
      {"IxI", "101", {"RS", "-", "R"}},
      {"IxIP", "1011", {"S", "-", "RS", "R"}},
      {"IxB", "101", {"RS", "-", "S"}},
  };
  for (const SCase& c : cases) {
    CMovie movie(16, 16);
    CEncoder encoder(16, 16);
    const SPlanes source = apegwriter::MakeTestPicture(16, 16);
    std::string results;
    for (const char* k = c.order; *k; ++k) {
      Bytes payload;
      const char kind = *k == 'x' ? 'P' : *k;
      if (*k == 'x')
        payload = Picture(9, "0000 0000  10 0101 0  110110 111111 00000001  01 0 00");
      else if (*k == 'I')
        payload = encoder.EncodeIntra(source, {});
      else if (kind == 'P')  // forward, not coded, vector (0, 0)
        payload = Picture(7, "0000 0000  110 0 0  0");
      else  // both directions, not coded, vectors (0, 0)
        payload = Picture(5, "0000 0000  01 0 0 0 0 0");
      results += movie.Decode(kind, payload) ? '1' : '0';
    }
    EXPECT_EQ(results, c.results) << c.order;
    std::vector<std::string> flags;
    for (size_t i = 0; i < movie.FrameCount(); ++i)
      flags.push_back(Flags(movie.Frame(i)));
    EXPECT_EQ(flags, c.flags) << c.order;
  }
}

TEST(PictureReferences, PredictedPictureBeforeAnyIntraFailsWithoutItsTime) {
  CMovie movie(32, 32);
  uint32_t time = 0;
  EXPECT_FALSE(movie.Decode('P', Picture(500, "0000 0000 110 0 0 0"), &time));
  EXPECT_EQ(time, 0u);
  EXPECT_FALSE(movie.Decode('B', Picture(500, "0000 0000 01 0 0 0 0 0"), &time));
  EXPECT_EQ(time, 0u);
}

TEST(PictureReferences, DroppedReferencesLoseTheirMarks) {
  CMovie movie(16, 16);
  CEncoder encoder(16, 16);
  const SPlanes source = apegwriter::MakeTestPicture(16, 16);
  ASSERT_TRUE(movie.Decode('I', encoder.EncodeIntra(source, {})));
  ASSERT_TRUE(movie.Decode('P', encoder.EncodePredicted(source, {})));
  movie.Decoder().DropReferences();
  EXPECT_FALSE(movie.Frame(0).IsReference());
  EXPECT_FALSE(movie.Frame(1).IsReference());
  EXPECT_FALSE(movie.Decode('P', encoder.EncodePredicted(source, {})));
}

TEST(PictureReferences, FramesOfAnotherSizeOrHeldAsReferencesAreRefused) {
  CMovie movie(32, 32);
  CEncoder encoder(32, 32);
  const Bytes payload = encoder.EncodeIntra(apegwriter::MakeTestPicture(32, 32), {});
  CFrameBuffer other;
  other.Reset(48, 32);
  uint32_t time = 0;
  EXPECT_FALSE(movie.Decoder().DecodeIntraPicture(other, time, payload.data(), payload.size()));
  ASSERT_TRUE(movie.Decode('I', payload));
  EXPECT_FALSE(movie.Decoder().DecodeIntraPicture(movie.Frame(0), time, payload.data(), payload.size()));
}

// ---- corrupt pictures and the skip rules -------------------------------------------------

TEST(CorruptPictures, SkipRunPastTheLastMacroBlockEndsThePicture) {
  // 32 x 16: two macroblocks.  P: macroblock 0 forward, not coded, vector
  // (0, 0), then a skip count of 34.  B: both directions, not coded, skip 35.
  CMovie movie(32, 16);
  CEncoder encoder(32, 16);
  SPictureSettings flat;
  flat.dcOnly = true;
  ASSERT_TRUE(movie.Decode('I', encoder.EncodeIntra(apegwriter::MakeFlatPicture(32, 16, 50, 60, 70), flat)));
  const SPlanes expected = PlanesOf(movie.Frame(0));
  ASSERT_TRUE(movie.Decode('P', Picture(1, "0000 0000  110 0 0  1111111011")));
  EXPECT_EQ(PlanesOf(movie.Last()), expected);
  EXPECT_TRUE(movie.Last().IsReference());
  ASSERT_TRUE(movie.Decode('B', Picture(2, "0000 0000  01 0 0 0 0  11111111 0")));
  EXPECT_EQ(PlanesOf(movie.Last()), expected);
  EXPECT_TRUE(movie.Last().IsSettled());
}

TEST(CorruptPictures, BidirectionalWithoutForwardReferencePredictsFromTheBackwardOne) {
  CMovie movie(32, 16);
  CEncoder encoder(32, 16);
  ASSERT_TRUE(movie.Decode('I', encoder.EncodeIntra(apegwriter::MakeTestPicture(32, 16), {})));
  ASSERT_EQ(movie.Decoder().GetForwardReference(), nullptr);
  // Forward, not coded, vector (0, 0), skip 1; then both directions.
  ASSERT_TRUE(movie.Decode('B', Picture(3, "0000 0000  1101 0 0  100")));
  EXPECT_EQ(PlanesOf(movie.Last()), PlanesOf(movie.Frame(0)));
  ASSERT_TRUE(movie.Decode('B', Picture(3, "0000 0000  01 0 0 0 0  100")));
  EXPECT_EQ(PlanesOf(movie.Last()), PlanesOf(movie.Frame(0)));
}

TEST(SkipRuns, BidirectionalRunToTheEndClearsTheVectors) {
  // 48 x 16: three macroblocks.  The references hold a luma ramp 2x + y.
  CMovie movie(48, 16);
  CEncoder encoder(48, 16);
  ASSERT_TRUE(movie.Decode('I', encoder.EncodeIntra(apegwriter::MakeTestPicture(48, 16), {})));
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 48; ++x)
      movie.Frame(0).Luma()[y * 48 + x] = int16_t(2 * x + y);
  // P: all skipped after macroblock 0, a copy of the ramp.
  ASSERT_TRUE(movie.Decode('P', Picture(1, "0000 0000  110 0 0  101")));
  auto luma = [&](int32_t x, int32_t y) { return movie.Last().Luma()[y * 48 + x]; };

  // Forward, not coded, vector (+2, 0) (one pixel), skip 2: the run reaches
  // the last macroblock, so macroblocks 1 and 2 are predicted with (0, 0).
  ASSERT_TRUE(movie.Decode('B', Picture(2, "0000 0000  1101 110 0 0  101")));
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x)
      ASSERT_EQ(luma(x, y), 2 * (x + 1) + y) << x << "," << y;
    for (int32_t x = 16; x < 48; ++x)
      ASSERT_EQ(luma(x, y), 2 * x + y) << x << "," << y;
  }

  // Skip 1 ends before the last macroblock: macroblock 1 keeps (+2, 0);
  // macroblock 2 codes the vector back to 0 (difference -2).
  ASSERT_TRUE(movie.Decode('B', Picture(3, "0000 0000  1101 110 0 0  100  1101 110 1 0  0")));
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 32; ++x)
      ASSERT_EQ(luma(x, y), 2 * (x + 1) + y) << x << "," << y;
    for (int32_t x = 32; x < 48; ++x)
      ASSERT_EQ(luma(x, y), 2 * x + y) << x << "," << y;
  }
}

TEST(SkipRuns, RunAfterAnIntraMacroBlockStoresZeros) {
  CMovie movie(32, 16);
  CEncoder encoder(32, 16);
  ASSERT_TRUE(movie.Decode('I', encoder.EncodeIntra(apegwriter::MakeFlatPicture(32, 16, 90, 90, 90), {})));
  // B: macroblock 0 intra (type 11100), skip 1, DC only at 128.
  ASSERT_TRUE(movie.Decode('B', Picture(4, "0000 0000  11100 100 100 00 100 00 100 00 100 00 00 00 00 00")));
  for (int32_t x = 0; x < 32; ++x)
    EXPECT_EQ(movie.Last().Luma()[x], x < 16 ? 128 : 0) << x;
}

}  // namespace
