// APEG movie files for tests, fuzz seeds and benchmarks, written with the
// reader's layout constants (movie/apegformat.h) around pictures from the
// test encoder (tests/support/apegencoder.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/apegencoder.h"

namespace apegwriter {

// A whole file, chunk by chunk.  Index entries of pictures marked as seek
// points get their offsets when the file is built.
class CApegFileWriter {
public:
  CApegFileWriter(uint16_t width, uint16_t height) : m_width(width), m_height(height) {}

  CApegFileWriter& Version(int32_t version) {
    m_version = version;
    return *this;
  }
  CApegFileWriter& Matrices(const Matrix& intra, const Matrix& nonIntra) {
    m_intra = intra;
    m_nonIntra = nonIntra;
    return *this;
  }
  CApegFileWriter& Length(uint32_t milliseconds) {
    m_length = milliseconds;
    return *this;
  }
  CApegFileWriter& Thumbnail(Bytes payload) {
    m_thumbnail = std::move(payload);
    return *this;
  }
  // The "SOND" payload (empty: a movie without sound).
  CApegFileWriter& Sound(Bytes payload) {
    m_sound = std::move(payload);
    return *this;
  }
  // Leaves the "SOND" chunk out (a corrupt file).
  CApegFileWriter& WithoutSoundChunk() {
    m_soundChunk = false;
    return *this;
  }
  // A picture chunk of kind 'I', 'P' or 'B'; a seek point enters the index
  // with its time (the payload's time unless given).
  CApegFileWriter& Picture(char kind, Bytes payload, bool seekPoint = false,
                           std::optional<uint32_t> indexTime = std::nullopt);
  // Any chunk, as it stands (for unknown tags).
  CApegFileWriter& RawChunk(const char tag[4], Bytes payload);
  // An index entry with a chosen offset.
  CApegFileWriter& IndexEntry(uint32_t time, uint32_t offset) {
    m_extraEntries.push_back({time, offset});
    return *this;
  }
  // Corruptions: the index count written, and bytes added to or taken from
  // the header length field.
  CApegFileWriter& ClaimIndexCount(uint32_t count) {
    m_claimedCount = count;
    return *this;
  }
  CApegFileWriter& AdjustHeaderLength(int32_t delta) {
    m_headerLengthDelta = delta;
    return *this;
  }

  Bytes Build() const;
  // File offset of picture i's chunk (valid for the file Build makes).
  uint32_t PictureOffset(size_t i) const;

private:
  struct SChunk {
    std::array<char, 4> tag;
    Bytes payload;
    bool picture;
    bool seekPoint;
    uint32_t indexTime;
  };
  struct SEntry {
    uint32_t time;
    uint32_t offset;
  };
  uint32_t HeaderLength() const;
  uint32_t FirstChunkOffset() const;

  uint16_t m_width;
  uint16_t m_height;
  int32_t m_version = 5;
  Matrix m_intra = DefaultIntraMatrix();
  Matrix m_nonIntra = DefaultNonIntraMatrix();
  uint32_t m_length = 0;
  std::optional<Bytes> m_thumbnail;
  Bytes m_sound;
  bool m_soundChunk = true;
  std::vector<SChunk> m_chunks;
  std::vector<SEntry> m_extraEntries;
  std::optional<uint32_t> m_claimedCount;
  int32_t m_headerLengthDelta = 0;
};

// A movie of flat pictures, each one luma value (chroma 128), encoded so
// that every picture decodes to exactly its value: I pictures DC only, P
// and B pictures predicted with vector (0, 0) and a DC residual.
struct SFlatPicture {
  char kind;      // decoding order
  uint32_t time;  // presentation time
  uint8_t luma;
  bool seekPoint = false;
};

struct SFlatMovie {
  Bytes file;
  std::vector<uint32_t> offsets;  // of each picture chunk
};

// The payloads of flat pictures of one movie, in decoding order, as
// WriteFlatMovie codes them; a picture of a game's size takes no longer
// than one of two macroblocks.
class CFlatPictureEncoder {
public:
  CFlatPictureEncoder(uint32_t width, uint32_t height);
  // kind 'I', 'P' or 'B'; P and B pictures need an earlier I or P picture.
  Bytes Encode(char kind, uint32_t time, uint8_t luma);

private:
  static Bytes EncodeWith(CEncoder& encoder, char kind, uint8_t luma, const SPictureSettings& settings);

  uint32_t m_count;  // macroblocks
  CEncoder m_whole;  // the movie's size, or one macroblock for larger ones
  CEncoder m_two;    // two macroblocks side by side
};

SFlatMovie WriteFlatMovie(uint16_t width, uint16_t height, const std::vector<SFlatPicture>& pictures, uint32_t length,
                          const Bytes& sound = {}, int32_t version = 5, bool thumbnail = false);

// A long movie of a game's size that stays small on disk: groups of an I
// picture and P pictures only.  The I picture of group g is flat in
// SparseGroupLuma(g); each P picture codes only its first macroblock, one
// luma step above the picture before it, and skips every other one, so
// picture i shows SparseLuma(shape, i) in its first macroblock (16 x 16
// pixels at the top left) and its group's luma everywhere else.
struct SSparseMovieShape {
  uint16_t width = 1280;
  uint16_t height = 720;
  uint32_t count = 0;  // pictures
  uint32_t group = 60;  // pictures per group, at most 120
  uint32_t step = 33;   // milliseconds from one picture to the next
  // Whether group g's I picture is a seek point (empty: every one).
  std::function<bool(uint32_t group)> seekPoint;
  // The "SOND" payload (empty: a movie without sound).
  Bytes sound;
};
uint8_t SparseGroupLuma(uint32_t group);
uint8_t SparseLuma(const SSparseMovieShape& shape, uint32_t picture);
// Adds the movie's pictures to the writer; the offset of every picture's
// chunk in the file the writer then builds, as long as nothing is added to
// it afterwards that moves them (an index entry: add those first).
std::vector<uint32_t> AddSparsePictures(CApegFileWriter& writer, const SSparseMovieShape& shape);
SFlatMovie WriteSparseMovie(const SSparseMovieShape& shape);

// A WAV file of 16-bit mono samples at 22050 Hz lasting `milliseconds`.
Bytes WriteWav(uint32_t milliseconds);

}  // namespace apegwriter
