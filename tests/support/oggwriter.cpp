/*
 * Encodes interleaved 16-bit samples into an Ogg Vorbis byte image with libvorbisenc, and decodes
 * such images back with vorbisfile reading from memory. Encode feeds the three header packets
 * first and flushes them onto their own pages. It then pushes the samples in chunks of at most
 * 1024 frames, drains finished blocks into packets and pages, and ends the stream with a
 * zero-length write. Decode wraps the byte vector in SMemory and serves vorbisfile's read, seek
 * and tell callbacks from it. WithClaimedFrames edits the last page header in place and recomputes
 * its checksum.
 */
#include "tests/support/oggwriter.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace oggwriter {
namespace {

// An Ogg page lives in two buffers, header and body, which are appended back to back to form the
// page's bytes.
void Append(Bytes& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// A read cursor over a vector the caller keeps alive for the whole decode; at stays between 0 and
// the vector's size.
struct SMemory {
  const Bytes* file;
  size_t at = 0;
};

size_t ReadMemory(void* to, size_t size, size_t count, void* source) {
  auto* m = static_cast<SMemory*>(source);
  // Copies at most what remains, so a read at the end returns 0, which vorbisfile takes as end of
  // file; the result counts whole items of size bytes.
  const size_t n = std::min(size * count, m->file->size() - m->at);
  std::memcpy(to, m->file->data() + m->at, n);
  m->at += n;
  return size == 0 ? 0 : n / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<SMemory*>(source);
  const auto size = static_cast<ogg_int64_t>(m->file->size());
  // SEEK_SET and SEEK_CUR are resolved directly and any other whence is taken from the end;
  // positions outside 0 to size are refused with -1 and leave the cursor unchanged.
  ogg_int64_t at = whence == SEEK_SET ? offset : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at) + offset
                                                                     : size + offset;
  if (at < 0 || at > size)
    return -1;
  m->at = static_cast<size_t>(at);
  return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<SMemory*>(source)->at); }

}  // namespace

Bytes Encode(const std::vector<int16_t>& samples, int channels, int rate, float quality) {
  vorbis_info info;
  vorbis_info_init(&info);
  // A failed VBR setup returns an empty vector before any other state is initialised, so only info
  // needs clearing.
  if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
    vorbis_info_clear(&info);
    return {};
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 12345);  // a fixed serial: the same input gives the same file

  Bytes out;
  ogg_packet header;
  ogg_packet headerComment;
  ogg_packet headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  ogg_page page;
  // Flushing forces the three headers onto pages of their own before any audio page.
  while (ogg_stream_flush(&stream, &page) != 0)
    Append(out, page);

  // Trailing samples that do not fill a whole frame are dropped; with 3 samples and 2 channels,
  // frames is 1.
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  size_t done = 0;
  bool ended = false;
  while (!ended) {
    // n reaches 0 once every frame is in, and that pass tells the encoder the input has ended.
    const size_t n = std::min<size_t>(1024, frames - done);
    if (n == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = samples[(done + i) * channels + c] / 32768.0f;
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          Append(out, page);
          if (ogg_page_eos(&page))
            ended = true;
        }
      }
    }
    // After the zero-length write every remaining block was drained above, so the loop stops even
    // when no end-of-stream page has shown up; the final flush writes any page still held.
    if (n == 0)
      ended = true;
  }
  while (ogg_stream_flush(&stream, &page) != 0)
    Append(out, page);

  // State is cleared in reverse order of initialisation.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<int16_t> Decode(const Bytes& file) {
  SMemory memory{&file};
  OggVorbis_File vf;
  const ov_callbacks callbacks{&ReadMemory, &SeekMemory, nullptr, &TellMemory};
  if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) != 0)
    return {};
  std::vector<int16_t> out;
  char buffer[4096];
  int bitstream = 0;
  for (;;) {
    // Requests little-endian, 2-byte, signed samples, which memcpy places directly into the
    // int16_t vector.
    const long n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &bitstream);
    // 0 marks end of stream and a negative value an error; both stop the decode and keep what was
    // already read.
    if (n <= 0)
      break;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) / 2);
    std::memcpy(out.data() + at, buffer, static_cast<size_t>(n));
  }
  ov_clear(&vf);
  return out;
}

Bytes WithClaimedFrames(Bytes file, int64_t frames) {
  size_t last = file.size();
  // Takes the last offset holding "OggS" with room for a full 27-byte page header after it; with
  // no such offset the file comes back unchanged.
  for (size_t at = 0; at + 27 <= file.size(); ++at) {
    if (std::memcmp(file.data() + at, "OggS", 4) == 0)
      last = at;
  }
  if (last == file.size())
    return file;
  uint8_t* header = file.data() + last;
  for (int i = 0; i < 8; ++i)
    header[6 + i] = static_cast<uint8_t>(static_cast<uint64_t>(frames) >> (8 * i));
  // Byte 26 is the segment count, and the lacing values after it add up to the body length that
  // the checksum covers.
  const long segments = header[26];
  long body = 0;
  for (long i = 0; i < segments; ++i)
    body += header[27 + i];
  ogg_page page;
  page.header = header;
  page.header_len = 27 + segments;
  page.body = header + page.header_len;
  page.body_len = body;
  // The checksum is computed over the header and body through the pointers into file, so the
  // returned copy carries the new value.
  ogg_page_checksum_set(&page);
  return file;
}

}  // namespace oggwriter
