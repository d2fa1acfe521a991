// Seeds for the APEG picture fuzz target: sequences from the test encoder.
#include "fuzz/apegfuzz.h"
#include "fuzz/seeds/registry.h"
#include "tests/support/apegencoder.h"
#include "tests/support/apegwriter.h"

namespace {

using apegwriter::EMode;
using apegwriter::SMacroBlock;
using apegwriter::SPictureSettings;

std::vector<uint8_t> Sequence(uint32_t width, uint32_t height, bool fullPel, bool escapes) {
  std::vector<uint8_t> input = {uint8_t(width - 1), uint8_t(height - 1), 0};
  apegwriter::CEncoder encoder(width, height, apegfuzz::Matrix(0, true), apegfuzz::Matrix(0, false));
  SPictureSettings intra;
  intra.escapeAll = escapes;
  apegfuzz::AppendPicture(input, apegfuzz::kIntra,
                          encoder.EncodeIntra(apegwriter::MakeTestPicture(width, height), intra));
  const char order[] = {'P', 'B', 'B', 'P', 'B'};
  for (int n = 0; n < 5; ++n) {
    const bool b = order[n] == 'B';
    SPictureSettings settings;
    settings.forwardFullPel = settings.backwardFullPel = fullPel;
    settings.forwardR = settings.backwardR = 2;
    settings.escapeAll = escapes;
    settings.quantiser = 3 + uint32_t(n);
    settings.plan = [n, b](uint32_t i) {
      SMacroBlock mb;
      static const EMode modes[] = {EMode::kForward, EMode::kSkip, EMode::kIntra,   EMode::kBackward,
                                    EMode::kBoth,    EMode::kSkip, EMode::kNoMotion};
      mb.mode = modes[(i + uint32_t(n)) % 7];
      if (!b && (mb.mode == EMode::kBackward || mb.mode == EMode::kBoth))
        mb.mode = EMode::kForward;
      mb.fx = int32_t(i % 5) - 2, mb.fy = n - 2, mb.bx = 1 - int32_t(i % 3), mb.by = 3 - n;
      return mb;
    };
    const auto source = apegwriter::MakeTestPicture(width, height, 3 * n, -n);
    apegfuzz::AppendPicture(
        input, b ? apegfuzz::kBidirectional : apegfuzz::kPredicted,
        b ? encoder.EncodeBidirectional(source, settings) : encoder.EncodePredicted(source, settings));
  }
  return input;
}

}  // namespace

TAZRE_FUZZ_SEEDS(apegpicture) {
  Add("half-pel", Sequence(48, 32, false, false));
  Add("full-pel", Sequence(32, 32, true, false));
  Add("escapes", Sequence(40, 24, false, true));
  Add("one macroblock", Sequence(16, 16, false, false));
}

TAZRE_FUZZ_SEEDS(apegfile) {
  using apegwriter::SFlatPicture;
  const std::vector<SFlatPicture> group = {{'I', 100, 40, true}, {'B', 33, 50},  {'B', 66, 60},
                                           {'P', 200, 70},       {'B', 133, 80}, {'I', 300, 100, true},
                                           {'P', 400, 110},      {'B', 333, 120}};
  Add("flat", apegwriter::WriteFlatMovie(32, 16, group, 500).file);
  // Groups of I P B B P B B whose B pictures after each I picture are shown
  // before it, a seek point at every other I picture: seeks for a play or
  // a reset pass over pictures by their heads.
  std::vector<SFlatPicture> groups;
  for (uint32_t g = 0; g < 4; ++g) {
    const uint32_t at = g * 7 * 33;
    groups.push_back({'I', at, uint8_t(20 + g), g % 2 == 0});
    if (g > 0)
      groups.insert(groups.end(), {{'B', at - 66, uint8_t(30 + g)}, {'B', at - 33, uint8_t(40 + g)}});
    groups.insert(groups.end(), {{'P', at + 99, uint8_t(50 + g)},
                                 {'B', at + 33, uint8_t(60 + g)},
                                 {'B', at + 66, uint8_t(70 + g)},
                                 {'P', at + 198, uint8_t(80 + g)},
                                 {'B', at + 132, uint8_t(90 + g)}});
  }
  Add("groups", apegwriter::WriteFlatMovie(32, 16, groups, 4 * 7 * 33).file);
  Add("version 3, thumbnail, sound",
      apegwriter::WriteFlatMovie(40, 24, group, 500, apegwriter::WriteWav(20), 3, true).file);
  // Groups of I and P pictures only, indexed only at the start; and with a
  // seek point that points inside a chunk.
  apegwriter::SSparseMovieShape sparse;
  sparse.width = 48;
  sparse.height = 32;
  sparse.count = 40;
  sparse.group = 8;
  sparse.step = 5;
  sparse.seekPoint = [](uint32_t g) { return g == 0; };
  Add("I and P pictures, one seek point", apegwriter::WriteSparseMovie(sparse).file);
  {
    // The offsets as the file with its extra entry has them.
    auto build = [&](uint32_t entryOffset, uint32_t& pictureOffset) {
      apegwriter::CApegFileWriter writer(48, 32);
      writer.Length(200).IndexEntry(16 * 5, entryOffset);
      pictureOffset = apegwriter::AddSparsePictures(writer, sparse)[16];
      return writer.Build();
    };
    uint32_t offset = 0;
    build(0, offset);
    Add("a seek point inside a chunk", build(offset + 3, offset));
  }

  // Textured pictures from the picture seeds, in a file with an index.
  apegwriter::CEncoder encoder(48, 32);
  apegwriter::CApegFileWriter writer(48, 32);
  writer.Length(200);
  apegwriter::SPictureSettings intra;
  writer.Picture('I', encoder.EncodeIntra(apegwriter::MakeTestPicture(48, 32), intra), true);
  for (int n = 1; n < 5; ++n) {
    apegwriter::SPictureSettings settings;
    settings.time = uint32_t(n) * 33;
    settings.forwardR = settings.backwardR = 1;
    settings.plan = [n](uint32_t i) {
      SMacroBlock mb;
      mb.mode = i % 3 == 2 ? EMode::kSkip : EMode::kForward;
      mb.fx = n, mb.fy = -n;
      return mb;
    };
    writer.Picture('P', encoder.EncodePredicted(apegwriter::MakeTestPicture(48, 32, n, -n), settings), n == 3);
  }
  Add("textured", writer.Build());
}
