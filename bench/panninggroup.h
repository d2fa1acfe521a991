// A group of 15 movie pictures as the movie benchmarks decode them: one I
// picture, five P and nine B pictures, in decoding order I P B B P B B ...,
// of a textured picture panning 2 pixels right and 1 down per frame, coded
// with the matching vectors at a quantiser that gives a bit rate of a few
// Mbit/s at 30 pictures a second.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tests/support/apegencoder.h"
#include "tests/support/apegwriter.h"

namespace benchmovie {

constexpr int32_t kGroupPictures = 15;

// The group's payloads in decoding order with their kinds; picture n of the
// group (in display order) is due at n x stepMs.  The quantisers of the I
// picture and of the others: lower ones code finer, with more bits.
inline std::vector<std::pair<char, apegwriter::Bytes>> EncodePanningGroup(uint32_t width, uint32_t height,
                                                                          uint32_t stepMs, uint32_t intraQuantiser = 3,
                                                                          uint32_t otherQuantiser = 4) {
  apegwriter::CEncoder encoder(width, height);
  // Display positions in decoding order, and each picture's references.
  const struct {
    char kind;
    int32_t at;
    int32_t past;
    int32_t future;
  } order[] = {{'I', 0, 0, 0},  {'P', 3, 0, 0},   {'B', 1, 0, 3},   {'B', 2, 0, 3},   {'P', 6, 3, 0},
               {'B', 4, 3, 6},  {'B', 5, 3, 6},   {'P', 9, 6, 0},   {'B', 7, 6, 9},   {'B', 8, 6, 9},
               {'P', 12, 9, 0}, {'B', 10, 9, 12}, {'B', 11, 9, 12}, {'P', 14, 12, 0}, {'B', 13, 12, 14}};
  std::vector<std::pair<char, apegwriter::Bytes>> group;
  for (const auto& p : order) {
    const apegwriter::SPlanes source = apegwriter::MakeTestPicture(width, height, 2 * p.at, p.at);
    apegwriter::SPictureSettings settings;
    settings.time = uint32_t(p.at) * stepMs;
    settings.quantiser = p.kind == 'I' ? intraQuantiser : otherQuantiser;
    settings.forwardR = settings.backwardR = 3;
    const int32_t past = p.at - p.past, future = p.future - p.at;
    settings.plan = [&](uint32_t) {
      apegwriter::SMacroBlock mb;
      mb.mode = p.kind == 'B' ? apegwriter::EMode::kBoth : apegwriter::EMode::kForward;
      mb.fx = 4 * past, mb.fy = 2 * past;  // half-pel units
      mb.bx = -4 * future, mb.by = -2 * future;
      return mb;
    };
    if (p.kind == 'I')
      group.emplace_back(p.kind, encoder.EncodeIntra(source, settings));
    else if (p.kind == 'P')
      group.emplace_back(p.kind, encoder.EncodePredicted(source, settings));
    else
      group.emplace_back(p.kind, encoder.EncodeBidirectional(source, settings));
  }
  return group;
}

// A group of I and P pictures only of the same panning picture: one I
// picture, then `pictures` - 1 P pictures each predicted from the one
// before it, in display order.
inline std::vector<std::pair<char, apegwriter::Bytes>> EncodePanningIntraPredictedGroup(
    uint32_t width, uint32_t height, uint32_t stepMs, int32_t pictures, uint32_t intraQuantiser = 3,
    uint32_t otherQuantiser = 4) {
  apegwriter::CEncoder encoder(width, height);
  std::vector<std::pair<char, apegwriter::Bytes>> group;
  for (int32_t at = 0; at < pictures; ++at) {
    const apegwriter::SPlanes source = apegwriter::MakeTestPicture(width, height, 2 * at, at);
    apegwriter::SPictureSettings settings;
    settings.time = uint32_t(at) * stepMs;
    settings.quantiser = at == 0 ? intraQuantiser : otherQuantiser;
    settings.forwardR = 3;
    settings.plan = [](uint32_t) {
      apegwriter::SMacroBlock mb;
      mb.mode = apegwriter::EMode::kForward;
      mb.fx = 4, mb.fy = 2;  // half-pel units: one picture's panning
      return mb;
    };
    group.emplace_back(at == 0 ? 'I' : 'P',
                       at == 0 ? encoder.EncodeIntra(source, settings) : encoder.EncodePredicted(source, settings));
  }
  return group;
}

// Copies of the group one after another, each with its own times (a
// picture's payload starts with its time, little-endian): copy g is shown
// from g x (the group's pictures) x stepMs on, and the I picture of every
// `seekEvery`th copy is a seek point.
inline void AddPanningGroups(apegwriter::CApegFileWriter& writer,
                             const std::vector<std::pair<char, apegwriter::Bytes>>& group, int32_t copies,
                             uint32_t stepMs, int32_t seekEvery) {
  for (int32_t g = 0; g < copies; ++g) {
    for (size_t i = 0; i < group.size(); ++i) {
      apegwriter::Bytes payload = group[i].second;
      uint32_t time = 0;
      for (int b = 0; b < 4; ++b)
        time |= uint32_t(payload[size_t(b)]) << (8 * b);
      time += uint32_t(g) * uint32_t(group.size()) * stepMs;
      for (int b = 0; b < 4; ++b)
        payload[size_t(b)] = uint8_t(time >> (8 * b));
      writer.Picture(group[i].first, std::move(payload), i == 0 && g % seekEvery == 0);
    }
  }
}

}  // namespace benchmovie
