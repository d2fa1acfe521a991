// samplewrite: writes the data files of the sample game into a folder.
//   samplewrite <game folder> <declarations output>
//
// Every picture, sound, animation, model and movie of the sample is made
// here from code, with the same writers the tests use:
//   codeCG.afa     backgrounds, button faces, the message window, the gauge,
//                  the numeral's digits and the 3D step's frame
//   codeSound.afa  the title music (Ogg Vorbis) and the click sound (WAV),
//                  with their "timemap_" table
//   codeFlat.afa   the animation behind the message window
//   3D.afa         the model of the 3D step
//   Movie/intro.apg the closing movie (a bar crossing a picture whose colour
//                  turns), with its sound
// and the library declarations the program is assembled with (every
// function of a library in its number order, since a program binds them by
// position).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "parts/flat/flatformat.h"
#include "samples/sampleclick.h"
#include "samples/samplemovie.h"
#include "tests/support/afawriter.h"
#include "tests/support/apegwriter.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/flatwriter.h"
#include "tests/support/imagewriters.h"
#include "tests/support/oggwriter.h"
#include "tests/support/polwriter.h"
#include "tests/support/soundgame.h"
#include "tests/support/wavwriter.h"
#include "tests/support/zlbwriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Rgba = std::array<uint8_t, 4>;

// ---- pictures ---------------------------------------------------------------------

imagewriters::SPicture Fill(int width, int height, const Rgba& colour) {
  imagewriters::SPicture picture{width, height, Bytes(size_t(width) * size_t(height) * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = picture.At(x, y);
      p[0] = colour[0], p[1] = colour[1], p[2] = colour[2], p[3] = colour[3];
    }
  return picture;
}

void Rect(imagewriters::SPicture& picture, int x0, int y0, int width, int height, const Rgba& colour) {
  for (int y = std::max(0, y0); y < std::min(picture.height, y0 + height); ++y)
    for (int x = std::max(0, x0); x < std::min(picture.width, x0 + width); ++x) {
      uint8_t* p = picture.At(x, y);
      p[0] = colour[0], p[1] = colour[1], p[2] = colour[2], p[3] = colour[3];
    }
}

// A frame `border` pixels wide around a filled inside.
imagewriters::SPicture Framed(int width, int height, int border, const Rgba& edge, const Rgba& inside) {
  imagewriters::SPicture picture = Fill(width, height, edge);
  Rect(picture, border, border, width - 2 * border, height - 2 * border, inside);
  return picture;
}

// A vertical blend from `top` to `bottom`, with a band of `band` in the
// middle third (the title's horizon).
imagewriters::SPicture Gradient(int width, int height, const Rgba& top, const Rgba& bottom) {
  imagewriters::SPicture picture = Fill(width, height, top);
  for (int y = 0; y < height; ++y) {
    const int t = y * 255 / (height - 1);
    Rgba c;
    for (int i = 0; i < 3; ++i)
      c[size_t(i)] = uint8_t((top[size_t(i)] * (255 - t) + bottom[size_t(i)] * t) / 255);
    c[3] = 255;
    Rect(picture, 0, y, width, 1, c);
  }
  return picture;
}

// The seven segments of a digit 24 x 40 pixels: a, b, c, d, e, f, g.
imagewriters::SPicture Digit(int digit) {
  static const char* const kSegments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg",
                                            "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
  imagewriters::SPicture picture = Fill(24, 40, {0, 0, 0, 0});
  const Rgba on{255, 240, 120, 255};
  for (const char* s = kSegments[digit]; *s; ++s) {
    switch (*s) {
      case 'a': Rect(picture, 4, 2, 16, 4, on); break;
      case 'b': Rect(picture, 18, 4, 4, 15, on); break;
      case 'c': Rect(picture, 18, 21, 4, 15, on); break;
      case 'd': Rect(picture, 4, 34, 16, 4, on); break;
      case 'e': Rect(picture, 2, 21, 4, 15, on); break;
      case 'f': Rect(picture, 2, 4, 4, 15, on); break;
      case 'g': Rect(picture, 4, 18, 16, 4, on); break;
      default: break;
    }
  }
  return picture;
}

Bytes Qnt(const imagewriters::SPicture& picture) { return imagewriters::WriteQNT(picture, true, true); }

afawriter::CAFAWriter Pictures() {
  afawriter::CAFAWriter cg(3);
  // The title: a dusk sky over a dark sea.
  cg.Add("title_bg", Qnt(Gradient(1280, 720, {40, 60, 150, 255}, {10, 10, 40, 255})));
  // Button faces: normal, under the cursor, pressed.
  cg.Add("button_normal", Qnt(Framed(280, 64, 4, {230, 230, 240, 255}, {60, 70, 120, 255})));
  cg.Add("button_hover", Qnt(Framed(280, 64, 4, {255, 255, 255, 255}, {90, 120, 220, 255})));
  cg.Add("button_press", Qnt(Framed(280, 64, 4, {255, 220, 120, 255}, {200, 120, 40, 255})));
  // The scene: a green field, the message window, the gauge and its frame.
  cg.Add("scene_bg", Qnt(Gradient(1280, 720, {120, 190, 230, 255}, {40, 120, 60, 255})));
  cg.Add("window", Qnt(Framed(1120, 180, 3, {220, 220, 255, 255}, {16, 16, 48, 230})));
  cg.Add("gauge", Qnt(Fill(400, 24, {240, 160, 0, 255})));
  cg.Add("gauge_frame", Qnt(Framed(408, 32, 4, {255, 255, 255, 255}, {30, 30, 30, 255})));
  for (int digit = 0; digit < 10; ++digit)
    cg.Add("num" + std::to_string(digit), Qnt(Digit(digit)));
  // The 3D step: a floor colour under the layer and a frame above it.
  cg.Add("stage_under", Qnt(Fill(1280, 720, {70, 70, 90, 255})));
  imagewriters::SPicture frame = Fill(1280, 720, {0, 0, 0, 0});
  Rect(frame, 0, 0, 1280, 48, {20, 20, 20, 255});
  Rect(frame, 0, 672, 1280, 48, {20, 20, 20, 255});
  cg.Add("stage_frame", Qnt(frame));
  cg.Add("sparkle", Qnt(Framed(48, 48, 8, {255, 255, 200, 255}, {255, 200, 60, 255})));
  return cg;
}

// ---- sounds -----------------------------------------------------------------------

// Four seconds of a quiet two-note melody, stereo 44100 Hz, streamed from an
// Ogg Vorbis file.
Bytes Music() {
  const int rate = 44100;
  const int frames = rate * 4;
  std::vector<int16_t> samples(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const double hertz = (i / (rate / 2)) % 2 == 0 ? 440.0 : 660.0;
    const double envelope = std::min(1.0, (i % (rate / 2)) / 400.0) * std::min(1.0, (rate / 2 - i % (rate / 2)) / 400.0);
    const auto v = int16_t(6000.0 * envelope * std::sin(2.0 * M_PI * hertz * i / rate));
    samples[size_t(i) * 2] = v;
    samples[size_t(i) * 2 + 1] = v;
  }
  return oggwriter::Encode(samples, 2, rate, 0.3f);
}

// The click: 60 ms of a loud square wave, far above the music's peak.
Bytes Click() {
  wavwriter::SWave wave;
  std::vector<int16_t> samples;
  for (int i = 0; i < sampleclick::kFrames; ++i) {
    const int16_t v = (i / sampleclick::kHalfPeriod) % 2 ? sampleclick::kLevel : -sampleclick::kLevel;
    samples.push_back(v);
    samples.push_back(v);
  }
  wave.pcm = wavwriter::Pcm16(samples);
  return wavwriter::Write(wave);
}

// ---- the animation ------------------------------------------------------------------

// 40 frames at 20 a second: a square that crosses the view and turns.
Bytes Animation() {
  flatwriter::SHeader header;
  header.frameRate = 20;
  header.viewWidth = 640;
  header.viewHeight = 240;
  header.viewWidthInMetres = 6.4f;
  header.cameraDistance = 10.0f;
  flatwriter::CFlatWriter w;
  w.Header(header);
  w.Library({w.Image("sparkle", Qnt(Framed(48, 48, 8, {255, 255, 200, 255}, {255, 200, 60, 255})))});
  flatwriter::SLayer layer;
  layer.name = "sparkle";
  layer.sourceName = "sparkle";
  layer.type = partsengine::kFlatLayerGraphic;
  layer.frameCount = 40;
  for (int i = 0; i < 40; ++i) {
    flatwriter::SGraphicKey key;
    key.x = float(-280 + i * 14);
    key.y = float(std::sin(i * 0.3) * 60.0);
    key.rotateZ = float(i * 9);
    layer.keys.push_back({key});
  }
  flatwriter::STimeLine root;
  root.layers.push_back(layer);
  w.TimeLine(root);
  return w.Build();
}

// ---- the model ----------------------------------------------------------------------

constexpr float kMetre = 1.0f / 0.0254f;

// A cube one metre from its centre to each face, six coloured faces.
Bytes Cube() {
  polwriter::SPolFile file;
  file.materials.push_back({"paint", 0, {}, {}, {}, {}});
  polwriter::SObject cube;
  cube.name = "cube";
  cube.uv1 = {0, 0};
  const std::array<uint32_t, 6> colours{0xFF3050E0, 0xFF30C050, 0xFFE06030, 0xFFE0D030, 0xFFC040C0, 0xFF40C0C0};
  cube.colors.assign(colours.begin(), colours.end());
  // Each face: its normal axis and sign; corners around it.
  int face = 0;
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2, ++face) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const int first = int(cube.vertices.size());
      for (const auto& [a, b] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
        float p[3];
        p[axis] = float(sign);
        p[u] = float(a);
        p[v] = float(b);
        cube.vertices.push_back({p[0] * kMetre, p[1] * kMetre, p[2] * kMetre, {{0, 1.0f}}, {}});
      }
      float normal[3] = {0, 0, 0};
      normal[axis] = float(sign);
      for (const auto& corners : {std::array{0, 1, 2}, {2, 1, 3}, {2, 1, 0}, {3, 1, 2}}) {
        polwriter::SFace f;
        for (int c = 0; c < 3; ++c) {
          f.vertices[c] = first + corners[size_t(c)];
          f.colors[c] = face;
          for (int k = 0; k < 3; ++k)
            f.normals[c * 3 + k] = normal[k];
        }
        cube.faces.push_back(f);
      }
    }
  file.slots.push_back({0, cube});
  return zlbwriter::Pack(polwriter::Write(file));
}

// ---- the movie -----------------------------------------------------------------------

// One picture of the movie in the planes the encoder takes (studio-range
// YCbCr, chroma at half size, each chroma sample from the pixel pair it
// covers).
apegwriter::SPlanes MoviePicture(int index) {
  using namespace samplemovie;
  apegwriter::SPlanes planes = apegwriter::SPlanes::Blank(kWidth, kHeight);
  const auto colourAt = [index](uint32_t x) {
    const int left = BarX(index);
    return int(x) >= left && int(x) < left + kBarWidth ? std::array<int, 3>{255, 255, 255} : Background(index);
  };
  const auto luma = [](const std::array<int, 3>& c) {
    return int16_t(std::lround(16.0 + (65.738 * c[0] + 129.057 * c[1] + 25.064 * c[2]) / 256.0));
  };
  const auto cb = [](const std::array<int, 3>& c) {
    return int16_t(std::lround(128.0 + (-37.945 * c[0] - 74.494 * c[1] + 112.439 * c[2]) / 256.0));
  };
  const auto cr = [](const std::array<int, 3>& c) {
    return int16_t(std::lround(128.0 + (112.439 * c[0] - 94.154 * c[1] - 18.285 * c[2]) / 256.0));
  };
  for (uint32_t y = 0; y < planes.height; ++y)
    for (uint32_t x = 0; x < planes.width; ++x)
      planes.Y(x, y) = luma(colourAt(x));
  for (uint32_t y = 0; y < planes.height / 2; ++y)
    for (uint32_t x = 0; x < planes.width / 2; ++x) {
      const std::array<int, 3> a = colourAt(2 * x), b = colourAt(2 * x + 1);
      planes.Cb(x, y) = int16_t((cb(a) + cb(b) + 1) / 2);
      planes.Cr(x, y) = int16_t((cr(a) + cr(b) + 1) / 2);
    }
  return planes;
}

// Two seconds at 320 x 180 (samples/samplemovie.h), with a low tone.
Bytes Movie() {
  using namespace samplemovie;
  wavwriter::SWave sound;
  std::vector<int16_t> samples;
  for (int i = 0; i < 44100 * kLength / 1000; ++i) {
    const auto v = int16_t(5000.0 * std::sin(2.0 * M_PI * 220.0 * i / 44100.0));
    samples.push_back(v);
    samples.push_back(v);
  }
  sound.pcm = wavwriter::Pcm16(samples);
  apegwriter::CEncoder encoder(kWidth, kHeight);
  apegwriter::CApegFileWriter writer(kWidth, kHeight);
  writer.Length(kLength).Sound(wavwriter::Write(sound));
  for (int i = 0; i < kPictures; ++i) {
    apegwriter::SPictureSettings settings;
    settings.time = uint32_t(i * kInterval);
    settings.quantiser = 2;
    const bool whole = i % kSeekPointEvery == 0;
    const apegwriter::SPlanes picture = MoviePicture(i);
    writer.Picture(whole ? 'I' : 'P',
                   whole ? encoder.EncodeIntra(picture, settings) : encoder.EncodePredicted(picture, settings), whole);
  }
  return writer.Build();
}

// ---- the program's declarations --------------------------------------------------------

std::string Declarations() {
  // "SystemService" up to the system messages and the close request.
  std::string systemService = builtinlibsource::SystemServiceScreenshotLibrary();
  systemService.erase(systemService.rfind("end"));
  systemService +=
      "  function SetWindowResizable void bool\n  function IsWindowResizable bool\n"
      "  function SetDXOption bool int\n  function GetDXOption int\n"
      "  function SetWindowSetting bool int int\n  function GetWindowSetting bool int ref int\n"
      "  function SetMouseCursorConfig bool int int\n  function GetMouseCursorConfig bool int ref int\n"
      "  function GetGameFolderPath string\n  function GetDate void ref int ref int ref int ref int\n"
      "  function GetTimeOfDay void ref int ref int ref int\n  function WasEngineRestarted bool\n"
      "  function ExistsVariable bool string\n  function SetVariable void string string\n"
      "  function GetVariable string string\n  function GetVariableCount int\n"
      "  function GetVariableValueAt string int\n  function RemoveVariable void string\n"
      "  function ExistsVariable2 bool string\n  function SetVariable2 void string string\n"
      "  function GetVariable2 string string\n  function GetVariableCount2 int\n"
      "  function GetVariableValueAt2 string int\n  function RemoveVariable2 void string\n"
      "  function Reserved46 int\n  function Reserved47 void int\n  function Reserved48 void bool\n"
      "  function Reserved49 void bool\n  function OpenManual void\n  function ExistsManual bool\n"
      "  function HasSystemMessage bool\n  function PopSystemMessageCode bool ref int\n"
      "  function PopSystemMessageText bool ref string\n  function GetStartupToken string\n"
      "  function SetCloseRequestNotify void bool\n  function IsCloseRequestNotify bool\nend\n";
  return "; Written by samplewrite: the libraries the sample game calls, every\n"
         "; function in its number order.\n" +
         std::string(fakevmhost::SystemLibrariesSource()) + builtinlibsource::PartsEngineLibrary() +
         builtinlibsource::SealEngineLibrary() + builtinlibsource::MarmotModelEngineLibrary() +
         builtinlibsource::MainEXFileLibrary() + systemService +
         "library ChipmunkSpriteEngine\n  function FrameStep int\n  function GetFPS float\n"
         "  function StartTransition bool int\n  function StepTransition bool float\n  function EndTransition bool\nend\n"
         "library KiwiSoundEngine\n"
         "  function SetPlayInBackground void bool\n  function FindFreeSetNumber int int int\n"
         "  function ExistsSet bool int\n  function SetSetOptions bool int int bool\n"
         "  function PlaySetSound bool int string string\n  function ReleaseSet bool int\n"
         "  function IsSetPlaying bool int\n  function FindFreeChannelNumber int int int\n"
         "  function ExistsChannel bool int\n  function LoadChannel bool int string string bool\n"
         "  function RemoveChannel bool int\n  function PlayChannel bool int\n  function StopChannel bool int\n"
         "  function IsChannelPlaying bool int\n  function SetChannelLoopCount bool int int\nend\n";
}

bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: samplewrite <game folder> <declarations output>\n");
    return 2;
  }
  const std::filesystem::path game = argv[1];
  std::error_code error;
  std::filesystem::create_directories(game, error);
  bool ok = Pictures().WriteFile((game / "codeCG.afa").string());
  ok = ok && soundgame::WriteSoundArchive((game / "codeSound.afa").string(),
                                          {{"bgm_title.ogg", Music(), 1, 0, 0}, {"se_click.wav", Click(), 2}});
  ok = ok && afawriter::CAFAWriter(3).Add("sparkle", Animation()).WriteFile((game / "codeFlat.afa").string());
  ok = ok && afawriter::CAFAWriter(3).Add("stat\\cube\\cube.pol.zlb", Cube()).WriteFile((game / "3D.afa").string());
  ok = ok && WriteBytes(game / "Movie" / "intro.apg", Movie());
  const std::string declarations = Declarations();
  ok = ok && WriteBytes(argv[2], Bytes(declarations.begin(), declarations.end()));
  if (!ok) {
    std::fprintf(stderr, "samplewrite: cannot write the game's files in %s\n", argv[1]);
    return 1;
  }
  return 0;
}
