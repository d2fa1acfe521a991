// The image decoders on files made by the writers: exact pixels for every
// accepted variant, null for every refused or damaged one.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/debugoutput.h"
#include "base/interfaceptr.h"
#include "interfaces/icgsurface.h"
#include "media/codec/ajp.h"
#include "media/codec/decodecg.h"
#include "media/codec/decodecgcomponent.h"
#include "media/codec/qnt.h"
#include "media/codec/sidejob.h"
#include "media/surface/surface.h"
#include "media/surface/surfacefactory.h"
#include "tests/media/heldworker.h"
#include "tests/support/imagewriters.h"
#include "tests/support/largefiles.h"

namespace {

using common::CInterfacePtr;
using imagewriters::Bytes;
using imagewriters::SPicture;

// What a decoded surface must hold: flags and every pixel.
struct SExpected {
  // Expected results of HasColour and HasAlpha. A single-channel source expects no colour but
  // alpha.
  bool colour;
  bool alpha;
  SPicture picture;
};

// m_factory is declared before m_decoder, so it is built first. The decoder's initialiser depends
// on that order.
class DecodeCG : public testing::Test {
protected:
  DecodeCG() : m_decoder(CInterfacePtr<ISurfaceFactory>(&m_factory)) {}

  // The returned surface is adopted, so the pointer owns it. It is null whenever the decoder
  // refuses the file.
  CInterfacePtr<ICGSurface> Decode(const Bytes& file) {
    return common::AdoptInterface(m_decoder.Decode(file.data(), int32_t(file.size())));
  }

  // Rows are compared one at a time from GetPixelAddress(0, y), so nothing is assumed about the
  // space between rows. Because ASSERT ends only this helper, a failing row stops the comparison
  // without ending the calling loop.
  static void ExpectPixels(ICGSurface* surface, const SExpected& expected, const std::string& what) {
    ASSERT_NE(surface, nullptr) << what;
    EXPECT_EQ(surface->HasColour(), expected.colour) << what;
    EXPECT_EQ(surface->HasAlpha(), expected.alpha) << what;
    ASSERT_EQ(surface->GetWidth(), expected.picture.width) << what;
    ASSERT_EQ(surface->GetHeight(), expected.picture.height) << what;
    EXPECT_EQ(surface->GetBitsPerPixel(), 32);
    for (int32_t y = 0; y < expected.picture.height; ++y) {
      ASSERT_EQ(
          0, std::memcmp(surface->GetPixelAddress(0, y), expected.picture.At(0, y), size_t(expected.picture.width) * 4))
          << what << " row " << y;
    }
  }

  // The picture with each pixel passed through f.
  template <class F>
  static SPicture Map(SPicture picture, F f) {
    // The picture is taken by value, so each expectation is a changed copy and the pattern stays
    // intact.
    for (size_t i = 0; i < picture.rgba.size(); i += 4)
      f(&picture.rgba[i]);
    return picture;
  }
  // This is the expectation for sources without alpha: colours kept, fourth byte 255.
  static SPicture Opaque(const SPicture& p) {
    return Map(p, [](uint8_t* px) { px[3] = 255; });
  }
  // This is the expectation for single-channel sources: colour bytes 255 and the fourth byte kept.
  // It is paired with HasColour false and HasAlpha true.
  static SPicture Mask(const SPicture& p) {
    return Map(p, [](uint8_t* px) { px[0] = px[1] = px[2] = 255; });
  }
  // This is the expectation for alpha-only files: black colour with the fourth byte kept.
  static SPicture AlphaOnly(const SPicture& p) {
    return Map(p, [](uint8_t* px) { px[0] = px[1] = px[2] = 0; });
  }

  surfacefactory::CSurfaceFactory m_factory;
  decodecg::CDecodeCG m_decoder;
};

// The codes these cases expect are -1 for unknown, 0 PM, 1 BM, 2 QNT, 3 JFIF, 4 AJP, 5 PNG and 6
// TGA. Every signature also has a minimum length: three bytes for BM, eight for PNG, eleven for
// JFIF.
TEST_F(DecodeCG, FormatDetection) {
  // These eleven bytes are the start-of-image marker, an APP0 marker, its length 16 and "JFIF"
  // with a zero. The Exif case has the same bytes behind an APP1 marker and is refused.
  const Bytes jfif = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
  Bytes tga(30, 0);
  const char footer[] = "TRUEVISION-XFILE.";
  // sizeof includes the terminating zero, so 18 bytes land at offset 12 and fill the buffer up to
  // its last byte, which is that zero.
  std::memcpy(tga.data() + 12, footer, sizeof footer);
  Bytes bmpWithFooter = tga;
  bmpWithFooter[0] = 'B', bmpWithFooter[1] = 'M';
  Bytes targa(18, 0);
  // Seventeen bytes at offset 0 of an 18-byte buffer leave the last byte zero too. Both endings
  // are accepted, but a last byte of 1 is refused.
  std::memcpy(targa.data(), "TRUEVISION-TARGA", 17);
  Bytes footerNotEnded = tga;
  footerNotEnded.back() = 1;
  struct SCase {
    const char* what;
    Bytes data;
    int32_t format;
  } cases[] = {
      {"two bytes BM", {'B', 'M'}, -1},
      {"BM", {'B', 'M', 0}, 1},
      {"PM", {'P', 'M', 'x'}, 0},
      {"QNT", {'Q', 'N', 'T'}, 2},
      {"AJP", {'A', 'J', 'P'}, 4},
      {"JFIF in 11 bytes", jfif, 3},
      {"JFIF in 10 bytes", Bytes(jfif.begin(), jfif.end() - 1), -1},
      {"Exif first", {0xFF, 0xD8, 0xFF, 0xE1, 0, 16, 'J', 'F', 'I', 'F', 0}, -1},
      {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 5},
      {"PNG in 7 bytes", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, -1},
      {"TGA footer", tga, 6},
      {"TARGA footer", targa, 6},
      {"TGA footer without its zero", footerNotEnded, -1},
      {"BM wins over a footer", bmpWithFooter, 1},
      {"unknown", {'G', 'I', 'F', '8'}, -1},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(m_decoder.GetFormat(c.data.data(), int32_t(c.data.size())), c.format) << c.what;
  // Null data is refused whatever size comes with it.
  EXPECT_EQ(m_decoder.GetFormat(nullptr, 100), -1);
  // PM is recognised by GetFormat but still decodes to null, so detection alone does not promise a
  // decoder.
  EXPECT_EQ(Decode({'P', 'M', 0, 0, 0, 0}).Get(), nullptr);
}

// An 8-bit BMP gives a colourless surface with alpha. A 32-bit BMP reports alpha but keeps every
// pixel opaque.
TEST_F(DecodeCG, BMPVariants) {
  const SPicture p = imagewriters::Pattern(5, 3);  // rows padded to 4 bytes
  struct SCase {
    const char* what;
    Bytes file;
    SExpected expected;
  } cases[] = {
      {"8 bits, 256 colours", imagewriters::WriteBMP(p, 8), {false, true, Mask(p)}},
      {"8 bits, 16 colours", imagewriters::WriteBMP(p, 8, 16), {false, true, Mask(p)}},
      {"24 bits", imagewriters::WriteBMP(p, 24), {true, false, Opaque(p)}},
      // The fourth byte is not alpha.
      {"32 bits", imagewriters::WriteBMP(p, 32), {true, true, Opaque(p)}},
      // The pixels follow the headers whatever the offset field says.
      {"offset field elsewhere", imagewriters::WriteBMP(p, 24, 0, 200), {true, false, Opaque(p)}},
  };
  for (const SCase& c : cases)
    ExpectPixels(Decode(c.file).Get(), c.expected, c.what);

  int32_t width = 0, height = 0;
  const Bytes file = imagewriters::WriteBMP(p, 24);
  // GetSize reads the dimensions from the header alone and gives 5 x 3 for this file.
  EXPECT_TRUE(m_decoder.GetSize(file.data(), int32_t(file.size()), width, height));
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 3);
}

TEST_F(DecodeCG, TGAVariants) {
  SPicture p = imagewriters::Pattern(7, 4);
  // Pixels 1 to 5 of row 1 copy pixel 0, a run of six equal pixels, so the type 10 writer has
  // something to repeat.
  for (int x = 1; x < 6; ++x)  // a run for the repeat packets
    std::memcpy(p.At(x, 1), p.At(0, 1), 4);
  struct SCase {
    const char* what;
    Bytes file;
    SExpected expected;
  } cases[] = {
      {"type 2, 24 bits", imagewriters::WriteTGA(p, 24, false), {true, false, Opaque(p)}},
      {"type 2, 32 bits", imagewriters::WriteTGA(p, 32, false), {true, true, p}},
      {"type 10, 24 bits", imagewriters::WriteTGA(p, 24, true), {true, false, Opaque(p)}},
      {"type 10, 32 bits", imagewriters::WriteTGA(p, 32, true), {true, true, p}},
  };
  for (const SCase& c : cases)
    ExpectPixels(Decode(c.file).Get(), c.expected, c.what);

  // Hand-made packets: 0x83 repeats one pixel 4 times, 0x03 takes 4 pixels.
  Bytes file(18, 0);
  // These are standard TGA header bytes: type 10 is run-length true colour at byte 2, width 4 at
  // byte 12, height 2 at byte 14, and 24 bits per pixel at byte 16.
  file[2] = 10, file[12] = 4, file[14] = 2, file[16] = 24;
  const Bytes packets = {0x83, 1, 2, 3, 0x03, 10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42};
  file.insert(file.end(), packets.begin(), packets.end());
  // The last 26 bytes of any written TGA are its footer. Appending them makes the hand-made file
  // detected as TGA.
  const Bytes footer = imagewriters::WriteTGA(SPicture{1, 1, Bytes(4)}, 24, false);
  file.insert(file.end(), footer.end() - 26, footer.end());
  auto surface = Decode(file);
  ASSERT_NE(surface.Get(), nullptr);
  // Stored bytes 1, 2, 3 come out as 3, 2, 1, 255, because the file's blue, green, red order
  // becomes red, green, blue, alpha. The first packet fills y = 1 because rows are stored bottom
  // first.
  const uint8_t bottom[16] = {3, 2, 1, 255, 3, 2, 1, 255, 3, 2, 1, 255, 3, 2, 1, 255};
  const uint8_t top[16] = {12, 11, 10, 255, 22, 21, 20, 255, 32, 31, 30, 255, 42, 41, 40, 255};
  EXPECT_EQ(0, std::memcmp(surface->GetPixelAddress(0, 1), bottom, 16));
  EXPECT_EQ(0, std::memcmp(surface->GetPixelAddress(0, 0), top, 16));

  // Packets that run past their row go on in the next one: after 3 literal
  // pixels, a repeat of 6 fills the bottom row, the middle row and the first
  // pixel of the top one; a literal packet of 4 after it ends with the last
  // pixel, its fourth value unused.
  Bytes crossing(18, 0);
  // The picture is 4 x 3, so 12 pixels come from 3 literal pixels, 6 repeated ones and 3 of the 4
  // literal ones.
  crossing[2] = 10, crossing[12] = 4, crossing[14] = 3, crossing[16] = 24;
  const Bytes crossingPackets = {0x02, 1,  2,  3,  4,  5,  6,  7,  8,  9,  0x85, 10, 11, 12,
                                 0x03, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50,   51, 52};
  crossing.insert(crossing.end(), crossingPackets.begin(), crossingPackets.end());
  crossing.insert(crossing.end(), footer.end() - 26, footer.end());
  auto crossed = Decode(crossing);
  ASSERT_NE(crossed.Get(), nullptr);
  const uint8_t rows[3][16] = {
      {12, 11, 10, 255, 22, 21, 20, 255, 32, 31, 30, 255, 42, 41, 40, 255},  // top
      {12, 11, 10, 255, 12, 11, 10, 255, 12, 11, 10, 255, 12, 11, 10, 255},
      {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255},  // bottom: stored first
  };
  for (int32_t y = 0; y < 3; ++y)
    EXPECT_EQ(0, std::memcmp(crossed->GetPixelAddress(0, y), rows[y], 16)) << "row " << y;

  // An identification field is not skipped: the picture comes out shifted.
  auto shifted = Decode(imagewriters::WriteTGA(p, 24, false, true, 3));
  ASSERT_NE(shifted.Get(), nullptr);
  const uint8_t idBytes[3] = {'a', 'b', 'c'};  // read as blue, green, red of the bottom-left pixel
  EXPECT_EQ(shifted->GetPixelAddress(0, 3)[0], idBytes[2]);
  EXPECT_EQ(shifted->GetPixelAddress(0, 3)[2], idBytes[0]);
}

// Grey and palette sources decode without colour. 16-bit sources are reduced to the same 8-bit
// pixels as the rest, and interlacing does not change the result.
TEST_F(DecodeCG, PNGVariants) {
  const SPicture p = imagewriters::Pattern(9, 5);
  struct SCase {
    const char* what;
    Bytes file;
    SExpected expected;
  } cases[] = {
      {"grey 8", imagewriters::WritePNG(p, PNG_COLOR_TYPE_GRAY, 8), {false, true, Mask(p)}},
      {"grey 16", imagewriters::WritePNG(p, PNG_COLOR_TYPE_GRAY, 16, false, 0x99), {false, true, Mask(p)}},
      {"palette 8", imagewriters::WritePNG(p, PNG_COLOR_TYPE_PALETTE, 8), {false, true, Mask(p)}},
      {"RGB 8", imagewriters::WritePNG(p, PNG_COLOR_TYPE_RGB, 8), {true, false, Opaque(p)}},
      {"RGB 16", imagewriters::WritePNG(p, PNG_COLOR_TYPE_RGB, 16, false, 0x77), {true, false, Opaque(p)}},
      {"RGBA 8", imagewriters::WritePNG(p, PNG_COLOR_TYPE_RGB_ALPHA, 8), {true, true, p}},
      {"RGBA 8 interlaced", imagewriters::WritePNG(p, PNG_COLOR_TYPE_RGB_ALPHA, 8, true), {true, true, p}},
  };
  for (const SCase& c : cases)
    ExpectPixels(Decode(c.file).Get(), c.expected, c.what);

  // Three variants are refused: 16-bit RGBA, grey with alpha, and 4-bit grey.
  const Bytes refused[] = {imagewriters::WritePNG(p, PNG_COLOR_TYPE_RGB_ALPHA, 16),
                           imagewriters::WritePNG(p, PNG_COLOR_TYPE_GRAY_ALPHA, 8),
                           imagewriters::WritePNG(Map(p, [](uint8_t* px) { px[3] &= 15; }), PNG_COLOR_TYPE_GRAY, 4)};
  for (const Bytes& file : refused)
    EXPECT_EQ(Decode(file).Get(), nullptr);

  // The size query reads the two big-endian words without checking the chunk.
  Bytes file = imagewriters::WritePNG(p, PNG_COLOR_TYPE_RGB, 8);
  // Bytes 12 to 15 are the first chunk's type, behind the 8-byte signature and 4-byte length.
  // Width and height still follow at 16 and 20.
  std::memcpy(file.data() + 12, "XXXX", 4);
  int32_t width = 0, height = 0;
  EXPECT_TRUE(m_decoder.GetSize(file.data(), int32_t(file.size()), width, height));
  EXPECT_EQ(width, 9);
  EXPECT_EQ(height, 5);
}

// libjpeg's own decoding of a file, as red, green, blue, 255.
SPicture LibraryDecode(const Bytes& file) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), file.size());
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  SPicture out{int32_t(info.output_width), int32_t(info.output_height), {}};
  Bytes row(size_t(out.width) * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW pointer = row.data();
    jpeg_read_scanlines(&info, &pointer, 1);
    for (int32_t x = 0; x < out.width; ++x) {
      out.rgba.insert(out.rgba.end(), row.begin() + x * 3, row.begin() + x * 3 + 3);
      out.rgba.push_back(255);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out;
}

TEST_F(DecodeCG, JPEGDecodesAsTheLibraryDoesAndRefusesOthers) {
  // 33 x 17 is not a whole number of JPEG blocks in either direction, while 1 x 1 is the smallest
  // picture.
  for (const SPicture& p : {imagewriters::Pattern(1, 1), imagewriters::Pattern(33, 17)}) {
    const Bytes file = imagewriters::WriteJPEG(p);
    ExpectPixels(Decode(file).Get(), {true, false, LibraryDecode(file)}, "jpeg " + std::to_string(p.width));
    // The outputs start at 1, so the check shows that a JPEG size query returns false and also
    // sets both to 0.
    int32_t width = 1, height = 1;
    EXPECT_FALSE(m_decoder.GetSize(file.data(), int32_t(file.size()), width, height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
  }
  // A greyscale JPEG is refused, not decoded as a mask.
  EXPECT_EQ(Decode(imagewriters::WriteGreyJPEG(imagewriters::Pattern(8, 8))).Get(), nullptr);
}

// JPEG colour data that ends early decodes as the library pads it (the
// rows it has, then what the library makes of the rest), alone and as the
// colour of an AJP file; the library's warning goes to the debug output.
TEST_F(DecodeCG, TruncatedJPEGDataDecodesAsTheLibraryPadsIt) {
  const SPicture p = imagewriters::Pattern(33, 17);
  Bytes jpeg = imagewriters::WriteJPEG(p);
  // Cut halfway into the scan data, behind the start-of-scan marker.
  size_t scan = 0;
  // The scan starts at the first 0xFF 0xDA pair. The ASSERT stops the test if the writer's file
  // had none.
  while (scan + 1 < jpeg.size() && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA))
    ++scan;
  ASSERT_LT(scan + 1, jpeg.size());
  // The file keeps everything before the scan and half of the scan data.
  jpeg.resize(scan + (jpeg.size() - scan) / 2);
  const SPicture padded = LibraryDecode(jpeg);
  CDebugOutputCapture capture;
  ExpectPixels(Decode(jpeg).Get(), {true, false, padded}, "JPEG cut short");
  // The capture shows the library's warning arrives exactly once per decode.
  EXPECT_EQ(capture.Lines(), std::vector<std::string>{"JPEG: Premature end of JPEG file"});

  capture.Clear();
  // The plane has one byte per pixel (33 x 17 = 561 bytes), and byte i becomes the alpha of pixel
  // i.
  Bytes plane(size_t(p.width) * size_t(p.height));
  for (size_t i = 0; i < plane.size(); ++i)
    plane[i] = uint8_t(i * 7);
  SPicture withAlpha = padded;
  for (size_t i = 0; i < plane.size(); ++i)
    withAlpha.rgba[i * 4 + 3] = plane[i];
  ExpectPixels(Decode(imagewriters::WriteAJP(33, 17, jpeg, plane)).Get(), {true, true, withAlpha},
               "AJP colour cut short");
  EXPECT_EQ(capture.Lines(), std::vector<std::string>{"JPEG: Premature end of JPEG file"});
}

TEST_F(DecodeCG, QNTVersionsSizesAndOffsets) {
  // The sizes cover odd widths and heights, 1 x 1, and one size past 64 in neither direction.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{4, 5}, std::pair{7, 9}, std::pair{64, 33}}) {
    const SPicture p = imagewriters::Pattern(w, h, uint32_t(w * 31 + h));
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const Bytes both = imagewriters::WriteQNT(p, true, true);
    ExpectPixels(Decode(both).Get(), {true, true, p}, "v2 " + size);
    // Versions 1 and 0 of the same streams must decode to the same pixels as version 2.
    ExpectPixels(Decode(imagewriters::RewriteQNT(both, 1)).Get(), {true, true, p}, "v1 " + size);
    ExpectPixels(Decode(imagewriters::RewriteQNT(both, 0)).Get(), {true, true, p}, "v0 " + size);
    ExpectPixels(Decode(imagewriters::WriteQNT(p, true, false)).Get(), {true, false, Opaque(p)}, "colour " + size);
    ExpectPixels(Decode(imagewriters::WriteQNT(p, false, true)).Get(), {false, true, AlphaOnly(p)}, "alpha " + size);
  }

  // A 1 x 1 image is coded over 2 x 2: 12 colour bytes and 4 alpha bytes.
  const Bytes one = imagewriters::WriteQNT(imagewriters::Pattern(1, 1), true, true);
  qnt::SHeader header;
  ASSERT_TRUE(qnt::ParseHeader(one.data(), int32_t(one.size()), header));
  EXPECT_EQ(header.version, 2);
  EXPECT_EQ(header.bitsPerPixel, 24);
  EXPECT_EQ(header.offsetX, 0);
  uint8_t colour[13], alpha[5];
  // Each buffer is one byte larger than expected. A stream that inflates to more than 12 or 4
  // bytes would then show as a larger size, not as an error.
  uLongf colourSize = sizeof colour, alphaSize = sizeof alpha;
  ASSERT_EQ(uncompress(colour, &colourSize, one.data() + header.colourStart, uLong(header.colourSize)), Z_OK);
  ASSERT_EQ(uncompress(alpha, &alphaSize, one.data() + header.alphaStart, uLong(header.alphaSize)), Z_OK);
  EXPECT_EQ(colourSize, 12u);
  EXPECT_EQ(alphaSize, 4u);

  // Version 1 with offsets -5 and 17: the surface keeps the offsets, negative ones included.
  auto placed = Decode(imagewriters::RewriteQNT(one, 1, -5, 17));
  ASSERT_NE(placed.Get(), nullptr);
  EXPECT_EQ(placed->GetOffsetX(), -5);
  EXPECT_EQ(placed->GetOffsetY(), 17);
  EXPECT_EQ(placed->GetAttribute(3), 0);

  // Neither stream, 24 bits: a colour-only surface of zero bytes.
  Bytes empty = imagewriters::WriteQNT(imagewriters::Pattern(2, 2), false, false);
  auto blank = Decode(empty);
  ASSERT_NE(blank.Get(), nullptr);
  EXPECT_TRUE(blank->HasColour());
  EXPECT_FALSE(blank->HasAlpha());
  // OR-ing the first and fourth bytes of pixel (1, 1) checks colour and alpha are both zero in one
  // comparison.
  EXPECT_EQ(blank->GetPixelAddress(1, 1)[0] | blank->GetPixelAddress(1, 1)[3], 0);

  // Two decodes of one file are independent.
  auto first = Decode(one), second = Decode(one);
  ASSERT_TRUE(first.IsNotNull() && second.IsNotNull());
  // Separate pixel addresses show that each decode makes its own surface, with no shared cached
  // copy.
  EXPECT_NE(first->GetPixelAddress(0, 0), second->GetPixelAddress(0, 0));
}

TEST_F(DecodeCG, AJPStreamsAndSizes) {
  const SPicture p = imagewriters::Pattern(6, 4);
  const Bytes jpeg = imagewriters::WriteJPEG(p);
  const SPicture colour = LibraryDecode(jpeg);
  Bytes plane;
  // The plane takes every fourth byte from index 3, the pattern's alpha, one byte per pixel.
  for (size_t i = 3; i < p.rgba.size(); i += 4)
    plane.push_back(p.rgba[i]);
  SPicture both = colour;
  for (size_t i = 3; i < both.rgba.size(); i += 4)
    both.rgba[i] = plane[i / 4];
  const SPicture black6x4 = AlphaOnly(p);
  struct SCase {
    const char* what;
    Bytes file;
    SExpected expected;
  } cases[] = {
      {"colour and alpha", imagewriters::WriteAJP(6, 4, jpeg, plane), {true, true, both}},
      // Without alpha the JPEG's own size counts, whatever the header says.
      {"colour only", imagewriters::WriteAJP(60, 40, jpeg, {}), {true, false, colour}},
      {"alpha only", imagewriters::WriteAJP(6, 4, {}, plane), {false, true, black6x4}},
  };
  for (const SCase& c : cases) {
    // Decode must leave the caller's bytes exactly as they were.
    const Bytes before = c.file;
    ExpectPixels(Decode(c.file).Get(), c.expected, c.what);
    EXPECT_EQ(c.file, before) << c.what;
  }

  // The mask covers the first 16 bytes of a stream, or all of a shorter one.
  for (int32_t count : {0, 10, 20}) {
    Bytes bytes(24, 0);
    decodecg::MaskAJPStream(bytes.data(), count);
    for (int32_t i = 0; i < 24; ++i)
      EXPECT_EQ(bytes[size_t(i)], i < std::min(count, 16) ? ajp::kMaskKey[i] : 0) << count << " " << i;
  }

  // A JPEG of another size than the header's: black colour, the plane's alpha.
  const Bytes other = imagewriters::WriteJPEG(imagewriters::Pattern(3, 2));
  SPicture mismatch = black6x4;
  ExpectPixels(Decode(imagewriters::WriteAJP(6, 4, other, plane)).Get(), {true, true, mismatch}, "sizes differ");
}

// Pictures large enough that their two parts decode on two threads: exact
// pixels when both parts are sound, null (nothing left behind, no thread
// left waiting) when either is damaged, also with several decodes at once
// sharing the worker.
TEST_F(DecodeCG, LargeFilesDecodeTheirPartsTogetherAndFailWhole) {
  // Rows of 330 pixels: whole 16-pixel steps and a rest, and rows on and
  // off 16-byte boundaries.
  const SPicture p = imagewriters::Pattern(330, 240, 7);
  const Bytes qnt = imagewriters::WriteQNT(p, true, true);
  qnt::SHeader header;
  ASSERT_TRUE(qnt::ParseHeader(qnt.data(), int32_t(qnt.size()), header));
  // The ASSERT makes sure the picture is large enough for the parallel path, whatever
  // kSideJobMinBytes is.
  ASSERT_GE(int64_t{p.width} * p.height, decodecg::kSideJobMinBytes);
  const Bytes jpeg = imagewriters::WriteJPEG(p);
  Bytes plane;
  for (size_t i = 3; i < p.rgba.size(); i += 4)
    plane.push_back(p.rgba[i]);
  const Bytes ajp = imagewriters::WriteAJP(p.width, p.height, jpeg, plane);
  SPicture ajpPixels = LibraryDecode(jpeg);
  for (size_t i = 3; i < ajpPixels.rgba.size(); i += 4)
    ajpPixels.rgba[i] = plane[i / 4];
  // A JPEG of another size than the header's: black colour, the plane's alpha.
  const Bytes otherSize =
      imagewriters::WriteAJP(p.width, p.height, imagewriters::WriteJPEG(imagewriters::Pattern(40, 30)), plane);
  const SPicture blackWithAlpha = AlphaOnly(p);
  // The AJP alpha stream's offset and length are read as little-endian words at 28 and 32, so the
  // damage can be aimed at the middle of that stream.
  const size_t ajpAlpha = decodecg::ReadU32LE(ajp.data() + 28), ajpAlphaSize = decodecg::ReadU32LE(ajp.data() + 32);

  // XOR with 0x5A changes every damaged byte, whatever its value was.
  auto flip = [](Bytes b, size_t at) {
    b[at] ^= 0x5A;
    return b;
  };
  struct SCase {
    const char* what;
    Bytes file;
    const SPicture* expected;  // null: the decode fails
  } cases[] = {
      {"QNT", qnt, &p},
      {"QNT damaged colour", flip(qnt, size_t(header.colourStart) + size_t(header.colourSize) / 2), nullptr},
      {"QNT damaged alpha", flip(qnt, size_t(header.alphaStart) + size_t(header.alphaSize) / 2), nullptr},
      {"QNT both damaged",
       flip(flip(qnt, size_t(header.colourStart) + 40), size_t(header.alphaStart) + size_t(header.alphaSize) / 2),
       nullptr},
      {"AJP", ajp, &ajpPixels},
      {"AJP damaged JPEG",
       [&] {
         Bytes b = ajp;
         // Four bytes at offset 60 become 0xFF, which this case expects to make the colour part
         // fail.
         std::fill_n(b.begin() + 40 + 20, 4, 0xFF);
         return b;
       }(),
       nullptr},
      {"AJP damaged alpha", flip(ajp, ajpAlpha + ajpAlphaSize / 2), nullptr},
      {"AJP JPEG of another size", otherSize, &blackWithAlpha},
  };
  // These first decodes run with the worker free, so the two parts can run on two threads.
  for (const SCase& c : cases) {
    auto surface = Decode(c.file);
    if (c.expected)
      ExpectPixels(surface.Get(), {true, true, *c.expected}, c.what);
    else
      EXPECT_EQ(surface.Get(), nullptr) << c.what;
  }

  // With the worker held by another job, the parts run one after the other
  // on the decoding thread, with the same result.
  {
    heldworker::CHeldWorker held;
    for (const SCase& c : cases) {
      auto surface = Decode(c.file);
      if (c.expected)
        ExpectPixels(surface.Get(), {true, true, *c.expected}, std::string("worker held: ") + c.what);
      else
        EXPECT_EQ(surface.Get(), nullptr) << "worker held: " << c.what;
    }
  }

  // Every case on four threads at once, a few rounds each.
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    // Each thread starts at a different case (offset t), so different files overlap. Wrong results
    // are counted in an atomic and checked once after the threads join.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < std::size(cases); ++i) {
          const SCase& c = cases[(i + size_t(t)) % std::size(cases)];
          auto surface = Decode(c.file);
          // Failing cases must give null. Good cases must give a surface whose rows all match; the
          // pixel loop runs only for those.
          bool right = c.expected ? surface.IsNotNull() : surface.IsNull();
          for (int32_t y = 0; right && c.expected && y < p.height; ++y)
            right = std::memcmp(surface->GetPixelAddress(0, y), c.expected->At(0, y), size_t(p.width) * 4) == 0;
          if (!right)
            ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Files that must give null and nothing else.
TEST_F(DecodeCG, MalformedFilesGiveNull) {
  // Each case changes one length or field of an otherwise valid file, or cuts it short, so the
  // expected null can come only from that change.
  const SPicture p = imagewriters::Pattern(8, 6);
  auto cut = [](Bytes b, size_t keep) {
    b.resize(std::min(keep, b.size()));
    return b;
  };
  // Writes v as a little-endian 32-bit word at offset at.
  auto patch32 = [](Bytes b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[at + size_t(i)] = uint8_t(v >> (8 * i));
    return b;
  };
  auto patch8 = [](Bytes b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
  };
  const Bytes bmp = imagewriters::WriteBMP(p, 24);
  const Bytes tga = imagewriters::WriteTGA(p, 32, true);
  const Bytes png = imagewriters::WritePNG(p, PNG_COLOR_TYPE_RGB_ALPHA, 8);
  const Bytes jpeg = imagewriters::WriteJPEG(p);
  const Bytes qnt = imagewriters::WriteQNT(p, true, true);
  Bytes plane(48, 9);
  const Bytes ajp = imagewriters::WriteAJP(8, 6, jpeg, plane);
  struct SCase {
    const char* what;
    Bytes file;
  } cases[] = {
      {"BMP short of its pixels", cut(bmp, bmp.size() - 20)},
      {"BMP top-down", patch32(bmp, 22, uint32_t(-6))},
      {"BMP 16 bits", patch8(bmp, 28, 16)},
      {"BMP huge", patch32(patch32(bmp, 18, 100000), 22, 100000)},
      {"BMP 8 bits with a palette past the data", patch32(imagewriters::WriteBMP(p, 8), 46, 0x40000000)},
      {"TGA truncated run-length",
       [&] {
         // The TGA keeps its 18-byte header and 30 bytes of packets, then gets its footer back. It
         // is still detected as TGA, but its pixels run out.
         Bytes b = cut(tga, 18 + 30);
         b.insert(b.end(), tga.end() - 26, tga.end());
         return b;
       }()},
      {"TGA raw short",
       [&] {
         Bytes b = cut(imagewriters::WriteTGA(p, 24, false), 18 + 50);
         b.insert(b.end(), tga.end() - 26, tga.end());
         return b;
       }()},
      {"TGA type 3", patch8(tga, 2, 3)},
      {"TGA 16 bits", patch8(tga, 16, 16)},
      {"TGA zero width", patch8(patch8(tga, 12, 0), 13, 0)},
      {"PNG truncated", cut(png, png.size() - 30)},
      {"PNG header only", cut(png, 33)},
      {"PNG damaged data", patch8(png, png.size() / 2, 0x55)},
      {"PNG huge", patch32(png, 16, 0x00FFFFFF)},
      {"JPEG header only", cut(jpeg, 30)},
      {"QNT version 3", patch32(qnt, 4, 3)},
      {"QNT 32 bits with colour", patch32(qnt, 28, 32)},
      {"QNT colour stream past the data", patch32(qnt, 36, 0x7FFFFFF0)},
      {"QNT alpha stream past the data", patch32(qnt, 40, 1000000)},
      {"QNT header length past the data", patch32(qnt, 8, 0x7FFFFF00)},
      {"QNT header length inside the fields", patch32(qnt, 8, 20)},
      {"QNT huge plane from a small stream", patch32(patch32(qnt, 20, 8000), 24, 8000)},
      {"QNT truncated stream", cut(qnt, qnt.size() - 5)},
      {"QNT damaged stream", patch8(qnt, 80, uint8_t(qnt[80] ^ 0xFF))},
      {"QNT short header", cut(qnt, 30)},
      {"AJP version 2", patch32(ajp, 4, 2)},
      {"AJP version 0", patch32(ajp, 4, 0)},
      {"AJP 39 bytes", cut(ajp, 39)},
      {"AJP colour stream past the data", patch32(ajp, 24, uint32_t(ajp.size()))},
      {"AJP truncated", cut(ajp, ajp.size() - 10)},
      {"AJP plane shorter than the image", patch32(ajp, 36, 47)},
      {"AJP zero plane", patch32(ajp, 36, 0)},
      {"AJP no stream", patch32(patch32(ajp, 24, 0), 32, 0)},
      {"AJP colour offset at the end", patch32(patch32(ajp, 20, uint32_t(ajp.size())), 32, 0)},
      {"AJP damaged JPEG", patch32(ajp, 40 + 20, 0xFFFFFFFF)},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(Decode(c.file).Get(), nullptr) << c.what;
}

// A small PNG whose chunk claims far more data than it carries fails
// without the library reserving what the chunk claims: 51 bytes asking for
// 1.88 GB must not cost that memory.
TEST_F(DecodeCG, PNGChunksClaimingGigabytesTakeNoMemory) {
  // Each file is valid PNG up to one ancillary chunk that claims a huge length but carries 10
  // bytes.
  const SPicture p = imagewriters::Pattern(4, 4);
  const Bytes cases[] = {
      imagewriters::WritePNGClaimingChunk(p, "sPLT", 0x70000003u, 10),
      imagewriters::WritePNGClaimingChunk(p, "iCCP", 0x40000000u, 10),
      imagewriters::WritePNGClaimingChunk(p, "zTXt", 0x7FFFFFFFu, 10),
  };
  ASSERT_EQ(cases[0].size(), 51u);
  for (const Bytes& file : cases) {
    // CPeakGrowth measures peak memory growth while it lives. The decode must fail within
    // kModestGrowthBytes, not reserve what the chunk claims.
    const testsupport::CPeakGrowth growth;
    EXPECT_EQ(Decode(file).Get(), nullptr);
    EXPECT_LT(growth.Bytes(), testsupport::kModestGrowthBytes);
  }
}

// The surface factory is created first because the decoder component takes the global factory, and
// it is destroyed after the decoder.
TEST(DecodeCGComponent, TakesTheGlobalFactoryAndIsReplaced) {
  ASSERT_TRUE(surfacefactory::CreateComponent());
  ASSERT_TRUE(decodecg::CreateComponent());
  auto first = decodecg::GetDecodeCG();
  ASSERT_TRUE(first.IsNotNull());
  // A second CreateComponent replaces the global decoder: GetDecodeCG2 returns the new instance,
  // and first still holds the old one.
  ASSERT_TRUE(decodecg::CreateComponent());
  auto second = decodecg::GetDecodeCG2();
  EXPECT_NE(static_cast<IDecodeCG*>(second.Get()), first.Get());
  const Bytes file = imagewriters::WriteQNT(imagewriters::Pattern(3, 3), true, true);
  // The old instance still decodes for its holder.
  auto surface = common::AdoptInterface(first->Decode(file.data(), int32_t(file.size())));
  EXPECT_TRUE(surface.IsNotNull());
  decodecg::DestroyComponent();
  surfacefactory::DestroyComponent();
  // After DestroyComponent, the global getter returns null, though first still holds its instance.
  EXPECT_TRUE(decodecg::GetDecodeCG().IsNull());
}

}  // namespace
