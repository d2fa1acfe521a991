// The APEG file writer.
#include "tests/support/apegwriter.h"

#include <algorithm>
#include <cstring>

#include "movie/apegformat.h"

namespace apegwriter {

namespace {

// Little-endian, low byte first: 0x01020304 is written as 04 03 02 01.
void PutU32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(uint8_t(value >> (8 * i)));
}

void PutU16(Bytes& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

// Copies exactly four characters and no terminator, so any tag is four bytes in the file.
void PutTag(Bytes& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// A chunk is its tag, a 32-bit length and the payload, so it takes 8 + payload size bytes; every
// offset computed below relies on this.
void PutChunk(Bytes& out, const char* tag, const Bytes& payload) {
  PutTag(out, tag);
  PutU32(out, uint32_t(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
}

// A picture payload starts with its time as four little-endian bytes; a payload shorter than four
// bytes gives the time of the bytes present.
uint32_t TimeOf(const Bytes& payload) {
  uint32_t time = 0;
  for (size_t i = 0; i < 4 && i < payload.size(); ++i)
    time |= uint32_t(payload[i]) << (8 * i);
  return time;
}

}  // namespace

// Any kind other than 'I' or 'P' gets the bidirectional tag.
CApegFileWriter& CApegFileWriter::Picture(char kind, Bytes payload, bool seekPoint, std::optional<uint32_t> indexTime) {
  const char* tag = kind == 'I'   ? apeg::format::kIntraTag
                    : kind == 'P' ? apeg::format::kPredictedTag
                                  : apeg::format::kBidirectionalTag;
  const uint32_t time = indexTime.value_or(TimeOf(payload));
  m_chunks.push_back({{tag[0], tag[1], tag[2], tag[3]}, std::move(payload), true, seekPoint, time});
  return *this;
}

CApegFileWriter& CApegFileWriter::RawChunk(const char tag[4], Bytes payload) {
  m_chunks.push_back({{tag[0], tag[1], tag[2], tag[3]}, std::move(payload), false, false, 0});
  return *this;
}

// Counts from the first byte after the length field: the fixed fields up to the index, then one
// entry per seek point and per extra entry.
uint32_t CApegFileWriter::HeaderLength() const {
  uint32_t entries = uint32_t(m_extraEntries.size());
  for (const SChunk& chunk : m_chunks)
    entries += chunk.seekPoint ? 1 : 0;
  return apeg::format::kIndexOffset + entries * apeg::format::kIndexEntrySize;
}

// The 8 bytes of magic and header length come first, and the thumbnail and sound chunks precede
// every chunk from m_chunks, in the order Build writes them.
uint32_t CApegFileWriter::FirstChunkOffset() const {
  uint32_t offset = 8 + HeaderLength();
  if (m_thumbnail)
    offset += 8 + uint32_t(m_thumbnail->size());
  if (m_soundChunk)
    offset += 8 + uint32_t(m_sound.size());
  return offset;
}

// Raw chunks take up space but are not counted as pictures; for an i beyond the last picture the
// result is 0.
uint32_t CApegFileWriter::PictureOffset(size_t i) const {
  uint32_t offset = FirstChunkOffset();
  for (size_t c = 0, pictures = 0; c < m_chunks.size(); ++c) {
    if (m_chunks[c].picture && pictures++ == i)
      return offset;
    offset += 8 + uint32_t(m_chunks[c].payload.size());
  }
  return 0;
}

Bytes CApegFileWriter::Build() const {
  Bytes out;
  PutTag(out, apeg::format::kMagic);
  // The delta can move the field away from the real header size; going through int64 lets a
  // negative delta wrap instead of being lost.
  PutU32(out, uint32_t(int64_t(HeaderLength()) + m_headerLengthDelta));
  const size_t header = out.size();
  PutU32(out, uint32_t(m_version));
  PutU16(out, m_width);
  PutU16(out, m_height);
  out.insert(out.end(), m_intra.begin(), m_intra.end());
  out.insert(out.end(), m_nonIntra.begin(), m_nonIntra.end());
  PutU32(out, m_length);
  std::vector<SEntry> entries;
  // Offsets are found by the same walk as PictureOffset, so seek-point entries come first in chunk
  // order and extra entries follow them.
  uint32_t offset = FirstChunkOffset();
  for (const SChunk& chunk : m_chunks) {
    if (chunk.seekPoint)
      entries.push_back({chunk.indexTime, offset});
    offset += 8 + uint32_t(chunk.payload.size());
  }
  entries.insert(entries.end(), m_extraEntries.begin(), m_extraEntries.end());
  // A claimed count can disagree with the entries actually written.
  PutU32(out, m_claimedCount.value_or(uint32_t(entries.size())));
  for (const SEntry& entry : entries) {
    PutU32(out, entry.time);
    PutU32(out, entry.offset);
  }
  // If the fields written do not add up to HeaderLength (the format's index offset or entry size
  // disagreeing with this layout), an empty result is returned instead of a file whose chunk
  // offsets would all be wrong.
  if (out.size() - header != HeaderLength())
    return {};
  if (m_thumbnail)
    PutChunk(out, apeg::format::kThumbnailTag, *m_thumbnail);
  if (m_soundChunk)
    PutChunk(out, apeg::format::kSoundTag, m_sound);
  for (const SChunk& chunk : m_chunks)
    PutChunk(out, chunk.tag.data(), chunk.payload);
  return out;
}

// Member order matters: m_count is initialised first and chooses m_whole's size. For 1280 x 720,
// m_count is 80 * 45 = 3600, so m_whole is a single 16 x 16 macroblock.
CFlatPictureEncoder::CFlatPictureEncoder(uint32_t width, uint32_t height)
    : m_count(((width + 15) / 16) * ((height + 15) / 16)),
      m_whole(m_count <= 2 ? width : 16, m_count <= 2 ? height : 16),
      m_two(32, 16) {}

Bytes CFlatPictureEncoder::Encode(char kind, uint32_t time, uint8_t luma) {
  SPictureSettings settings;
  settings.time = time;
  settings.quantiser = 4;
  settings.dcOnly = true;
  if (m_count <= 2)
    return EncodeWith(m_whole, kind, luma, settings);
  // Every macroblock of a flat picture after the first codes to the same
  // bits as the second (the same DC differences, vectors and residual from
  // the same predictors): the picture is the first two macroblocks of a
  // 32 x 16 picture and the second one's bits once more for each further
  // macroblock.  The one-macroblock picture, encoded alongside (so that its
  // references stay those of the other), tells where the second one starts.
  EncodeWith(m_whole, kind, luma, settings);
  // The one-macroblock payload ends where the second macroblock starts in the two-macroblock
  // payload, since both share settings and references.
  const uint64_t second = m_whole.LastBitCount();
  const Bytes two = EncodeWith(m_two, kind, luma, settings);
  const uint64_t end = m_two.LastBitCount();
  CBitWriter out;
  // Copies bits [from, to) of the two-macroblock payload, most significant first, in batches of up
  // to 24 bits, within what Put accepts.
  auto copy = [&](uint64_t from, uint64_t to) {
    for (uint64_t bit = from; bit < to;) {
      const uint32_t count = uint32_t(std::min<uint64_t>(24, to - bit));
      uint32_t bits = 0;
      for (uint32_t i = 0; i < count; ++i, ++bit)
        bits = bits << 1 | ((two[size_t(bit / 8)] >> (7 - bit % 8)) & 1u);
      out.Put(bits, count);
    }
  };
  // With 3600 macroblocks, this copies the time and both macroblocks once, then the second
  // macroblock 3598 more times; CBitWriter pads the end.
  copy(0, end);
  for (uint32_t i = 2; i < m_count; ++i)
    copy(second, end);
  return out.GetBytes();
}

// The height is recovered as count / columns macroblock rows, so the source has exactly the
// encoder's padded size.
Bytes CFlatPictureEncoder::EncodeWith(CEncoder& encoder, char kind, uint8_t luma, const SPictureSettings& settings) {
  const SPlanes source = MakeFlatPicture(encoder.GetColumns() * 16,
                                         encoder.GetMacroBlockCount() / encoder.GetColumns() * 16, luma, 128, 128);
  if (kind == 'I')
    return encoder.EncodeIntra(source, settings);
  if (kind == 'P')
    return encoder.EncodePredicted(source, settings);
  return encoder.EncodeBidirectional(source, settings);
}

SFlatMovie WriteFlatMovie(uint16_t width, uint16_t height, const std::vector<SFlatPicture>& pictures, uint32_t length,
                          const Bytes& sound, int32_t version, bool thumbnail) {
  // Non-intra weights of 16 and quantiser 4 make a DC residual d code as
  // level d, dequantised to 8 d + 5 (or 8 d - 5), which fills the block with
  // exactly d.
  CApegFileWriter writer(width, height);
  writer.Version(version).Length(length).Sound(sound);
  if (thumbnail)
    writer.Thumbnail(Bytes(37, 0x5A));
  CFlatPictureEncoder encoder(width, height);
  for (const SFlatPicture& picture : pictures)
    writer.Picture(picture.kind, encoder.Encode(picture.kind, picture.time, picture.luma), picture.seekPoint);
  SFlatMovie movie;
  movie.file = writer.Build();
  // Offsets are read only once every picture is in, since each seek point enlarges the header and
  // moves every chunk.
  for (size_t i = 0; i < pictures.size(); ++i)
    movie.offsets.push_back(writer.PictureOffset(i));
  return movie;
}

// Ranges over 16..115, e.g. group 103 gives 19.
uint8_t SparseGroupLuma(uint32_t group) { return uint8_t(16 + group % 100); }

uint8_t SparseLuma(const SSparseMovieShape& shape, uint32_t picture) {
  // The group is at most 120, so the largest value is 115 + 119 = 234, still inside 16..235.
  return uint8_t(SparseGroupLuma(picture / shape.group) + picture % shape.group);
}

std::vector<uint32_t> AddSparsePictures(CApegFileWriter& writer, const SSparseMovieShape& shape) {
  // A group of 0 would divide by zero below; both out-of-range cases add nothing to the writer.
  if (shape.group == 0 || shape.group > 120)
    return {};
  // The P picture's bits do not depend on what it predicts from: encoded
  // once over a flat reference, with its time written in per picture.
  CEncoder encoder(shape.width, shape.height);
  SPictureSettings settings;
  settings.quantiser = 4;
  settings.dcOnly = true;
  // This intra picture only becomes the forward reference that the P picture below predicts from.
  encoder.EncodeIntra(MakeFlatPicture(shape.width, shape.height, 128, 128, 128), settings);
  SPlanes source = MakeFlatPicture(shape.width, shape.height, 128, 128, 128);
  // The first macroblock sits one step above the flat 128 reference, so its only residual is a DC
  // difference of 1.
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x)
      source.Y(x, y) = 129;
  settings.plan = [](uint32_t index) {
    SMacroBlock block;
    block.mode = index == 0 ? EMode::kForward : EMode::kSkip;
    return block;
  };
  const Bytes predicted = encoder.EncodePredicted(source, settings);
  CFlatPictureEncoder intra(shape.width, shape.height);
  std::vector<uint32_t> sizes;
  sizes.reserve(shape.count);
  for (uint32_t i = 0; i < shape.count; ++i) {
    const uint32_t time = i * shape.step;
    const uint32_t group = i / shape.group;
    Bytes payload;
    if (i % shape.group == 0) {
      payload = intra.Encode('I', time, SparseGroupLuma(group));
    } else {
      payload = predicted;
      // Overwrites the shared payload's time in the little-endian layout TimeOf reads.
      for (int b = 0; b < 4; ++b)
        payload[size_t(b)] = uint8_t(time >> (8 * b));
    }
    sizes.push_back(uint32_t(payload.size()));
    const bool intraPicture = i % shape.group == 0;
    writer.Picture(intraPicture ? 'I' : 'P', std::move(payload),
                   intraPicture && (!shape.seekPoint || shape.seekPoint(group)));
  }
  // The offsets once every picture is in (seek points move them).
  std::vector<uint32_t> offsets;
  offsets.reserve(shape.count);
  // Each payload becomes one chunk of 8 + size bytes, so the offsets follow from the first
  // picture's offset, which already accounts for the header, the thumbnail, the sound and any
  // earlier chunks.
  uint32_t offset = shape.count > 0 ? writer.PictureOffset(0) : 0;
  for (uint32_t size : sizes) {
    offsets.push_back(offset);
    offset += 8 + size;
  }
  return offsets;
}

SFlatMovie WriteSparseMovie(const SSparseMovieShape& shape) {
  CApegFileWriter writer(shape.width, shape.height);
  writer.Length(shape.count * shape.step).Sound(shape.sound);
  SFlatMovie movie;
  movie.offsets = AddSparsePictures(writer, shape);
  movie.file = writer.Build();
  return movie;
}

Bytes WriteWav(uint32_t milliseconds) {
  const uint32_t rate = 22050;
  // Widened to 64 bits so that long durations do not overflow rate * milliseconds; 1000 ms gives
  // 22050 samples and 44100 data bytes.
  const uint32_t samples = uint32_t(uint64_t(rate) * milliseconds / 1000);
  const uint32_t dataSize = samples * 2;
  Bytes out;
  PutTag(out, "RIFF");
  // The RIFF size counts everything after this field: 4 bytes for "WAVE", 24 for the fmt chunk and
  // 8 + dataSize for the data chunk.
  PutU32(out, 36 + dataSize);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, rate);
  PutU32(out, rate * 2);  // bytes per second
  PutU16(out, 2);         // block align
  PutU16(out, 16);        // bits per sample
  PutTag(out, "data");
  PutU32(out, dataSize);
  for (uint32_t i = 0; i < samples; ++i)
    PutU16(out, uint32_t(int32_t((i % 50) * 400 - 10000)) & 0xFFFF);
  return out;
}

}  // namespace apegwriter
