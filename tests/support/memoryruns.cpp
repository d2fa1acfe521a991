#include "tests/support/memoryruns.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/apegwriter.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/programrun.h"

namespace memoryruns {

using namespace testsupport::consoleprogram;

namespace {

std::string Declarations(const std::string& libraries) {
  return builtinlibsource::PartsEngineLibrary() + builtinlibsource::SystemServiceScreenshotLibrary() +
         builtinlibsource::IbisInputEngineLibrary() +
         // A program calls a library's functions by their place in it.
         "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\n  function GetFPS float\n"
         "  function StartTransition bool int\n  function StepTransition bool float\n  function EndTransition bool\n"
         "  function SetViewOrigin void int int\n  function SetKeepSnapshot bool bool\n"
         "  function GetKeepSnapshot bool\n  function SetWait void bool\nend\n" +
         libraries + "global array<int> pixels\nglobal int count\nglobal array<int> kept\n";
}

// A frame's wait (Frame).
const std::string kFrameWait = "  Push 8\n  CallHll system Wait 0\n";

std::string Int(int value) { return "  Push " + std::to_string(value) + "\n"; }
std::string Float(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "  Push %.1f\n", value);
  return text;
}
std::string Parts(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }
std::string Seal(const std::string& function) { return "  CallHll SealEngine " + function + " 0\n"; }

std::string MiBText(int64_t bytes) { return std::to_string(int64_t(double(bytes) / kMiB + 0.5)); }

// Plays the movie of parts `parts` (state 1) from its start.
std::string PlayMovie(int parts) { return Int(parts) + Int(0) + Int(1) + Parts("PlayPartsMovie") + "  Pop\n"; }

// Creates a movie in parts `parts` (state 1) and plays it from its start.
std::string StartMovie(int parts, const std::string& file) {
  return Int(parts) + "  NewString \"" + file + "\"\n" + Int(1) + Int(0) + Int(0) + Int(0) + Int(255) + Int(1) +
         Parts("CreatePartsMovie") + "  Pop\n" + PlayMovie(parts);
}

}  // namespace

std::string CaptureCall(ECapture kind) {
  switch (kind) {
    case ECapture::CaptureScreen:
      return PushGlobal(0) + "  CallHll SystemService CaptureScreen 0\n  Pop\n";
    case ECapture::CaptureReduced:
      return PushGlobal(0) + "  Push 2\n  CallHll SystemService CaptureScreenReduced 0\n  Pop\n";
    case ECapture::SaveBitmap:
      // The whole view: a rectangle past its edges is cut to the view.
      return "  NewString \"shot.bmp\"\n  Push 0\n  Push 0\n  Push 4096\n  Push 4096\n"
             "  CallHll SystemService SaveScreenBitmap 0\n  Pop\n";
    case ECapture::Thumbnail:
      return "  NewString \"thumb.qnt\"\n" + Int(320) + Parts("SaveScreenThumbnail") + "  Pop\n";
    case ECapture::None:
      break;
  }
  return "";
}

SMeasured Measure(const std::string& executable, const std::string& stem, const SProgram& program,
                  const std::string& extraEnvironment) {
  SMeasured measured;
  testsupport::CConsoleGame game(stem);
  for (const auto& [path, bytes] : program.files)
    game.Folder().WriteFile(path, bytes);
  const testsupport::SConsoleRun run =
      game.Run(executable, MainProgram(Declarations(program.libraries), program.body), extraEnvironment);
  if (run.status != 0 || run.shown.size() < 2) {
    measured.error = "the engine run failed: " + run.output.substr(0, 400);
    return measured;
  }
  measured.ran = true;
  measured.peak = run.peakResidentBytes;
  measured.renderBytes = int64_t(std::stoi(run.shown[0])) * std::stoi(run.shown[1]) * 4;
  measured.shown = run.shown;
  return measured;
}

namespace {

// The heap report the engine wrote into the game folder of a run.
SHeapCurve ReadHeapReport(const testsupport::SProgramRun& run, const testsupport::CGameFolder& folder) {
  SHeapCurve curve;
  if (run.status != 0) {
    curve.error = "the engine run failed: " + run.output.substr(0, 400);
    return curve;
  }
  // "<presents> <bytes>" a line.
  std::istringstream lines(folder.GetText("heap.txt"));
  long long presents = 0, bytes = 0;
  while (lines >> presents >> bytes) {
    if (presents != static_cast<long long>(curve.bytes.size()) + 1) {
      curve.error = "the heap report skips from present " + std::to_string(curve.bytes.size()) + " to " +
                    std::to_string(presents);
      return curve;
    }
    curve.bytes.push_back(bytes);
  }
  if (curve.bytes.empty() || curve.bytes.back() <= 0) {
    curve.error = "the engine reported no heap";
    return curve;
  }
  curve.ran = true;
  return curve;
}

// The report, the leak planted in the engine (none at 0), and llvmpipe
// drawing on the thread that calls it (memoryruns.h): one more frame of
// lag in its threads past the warm-up, a 64 KiB block of drawing commands
// it kept (jemalloc's 80 KiB class), read as 25 to 54 bytes a present in
// the movie row, where nothing grew.
std::string HeapRunEnvironment(int plantedBytes) {
  std::string environment = "TAZRE_HEAP_REPORT=heap.txt LP_NUM_THREADS=0";
  if (plantedBytes > 0)
    environment += " TAZRE_HEAP_PLANTED_LEAK=" + std::to_string(plantedBytes);
  return environment;
}

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

SHeapCurve MeasureHeap(const std::string& executable, const std::string& stem, const SProgram& program,
                       int plantedBytes) {
  testsupport::CConsoleGame game(stem);
  for (const auto& [path, bytes] : program.files)
    game.Folder().WriteFile(path, bytes);
  testsupport::SConsoleRun run = game.Run(executable, MainProgram(Declarations(program.libraries), program.body),
                                          HeapRunEnvironment(plantedBytes));
  if (run.status == 0 && run.shown.size() < 2)
    run.status = -1;
  return ReadHeapReport(run, game.Folder());
}

std::string SamplePlayedOver(std::string source, int warmUpFrames, int plays, int presentEvery) {
  // Replaces the first `from` from where `within` begins; false when there
  // is none.
  auto replace = [&source](const std::string& within, const std::string& from, const std::string& to) {
    const size_t start = source.find(within);
    const size_t at = start == std::string::npos ? start : source.find(from, start);
    if (at == std::string::npos)
      return false;
    source.replace(at, from.size(), to);
    return true;
  };
  // The frames are counted in a global of their own after the sample's.
  const std::string lastGlobal = "global int systemMessage\n";
  int globals = 0;
  for (size_t at = source.find("\nglobal "); at != std::string::npos; at = source.find("\nglobal ", at + 1))
    ++globals;
  const std::string frames = "  PushGlobalPage\n" + Int(globals);
  // The steps of a play, Main's own, run again and again: until the
  // warm-up's frames have passed, then `plays` times more (counted in
  // Main's local 0).
  const std::string steps =
      "  Push 0\n  CallFunc Title\n  CallFunc Scene\n  CallFunc Stage\n  CallFunc SaveAndLoad\n"
      "  CallFunc Movie\n";
  const std::string again = "PlayAgain:\n" + steps + frames + "  Ref 1\n" + Int(warmUpFrames) +
                            "  IntLess\n  JumpIfNotZero PlayAgain\n  PushLocalPage\n  Push 0\n  VariableInc\n" +
                            "  PushLocalPage\n  Push 0\n  Ref 1\n" + Int(plays) +
                            "  IntLess\n  JumpIfNotZero PlayAgain\n";
  // The frame presents every `presentEvery`th time; its wait for the rest
  // of its 16 ms goes, its argument dropped.
  const std::string present = "  CallHll SystemService UpdateScreen 0\n  Pop\n";
  const std::string sometimes = frames + "  VariableInc\n" + frames + "  Ref 1\n" + Int(presentEvery) +
                                "  IntModulus\n  JumpIfNotZero FrameUnshown\n" + present + "FrameUnshown:\n";
  // The script's clock counts its frames, 16 ms each, so that each play
  // runs the same frames and presents whatever the machine's speed: on the
  // system's clock a loaded machine played its steps in fewer frames, and
  // a state between two steps (the heap some 500 KB lower for a moment)
  // fell on a present in some plays and between presents in others.
  const std::string clock = "  CallHll system GetTime 0\n";
  const std::string frameClock = frames + "  Ref 1\n" + Int(16) + "  IntMultiplies\n";
  for (size_t at = source.find(clock); at != std::string::npos; at = source.find(clock, at + frameClock.size()))
    source.replace(at, clock.size(), frameClock);
  if (!replace("func Main void\n", steps, again) ||
      !replace("func Main void\n", "func Main void\n", "func Main void\n  local int plays\n") ||
      !replace(lastGlobal, lastGlobal, lastGlobal + "global int framesCounted\n") ||
      !replace("func Frame void\n", present, sometimes) ||
      !replace("func Frame void\n", "  CallHll system Wait 0\n", "  Pop\n"))
    return "";
  return source;
}

SHeapCurve MeasureSampleHeap(const std::string& executable, const SSampleGame& sample, int warmUpFrames, int plays,
                             int presentEvery, int plantedBytes) {
  SHeapCurve curve;
  testsupport::CGameFolder game("tazre-heap-sample");
  testsupport::CGameFolder home("tazre-heap-sample-home");
  std::error_code error;
  std::filesystem::copy(sample.folder, game.HostPath(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        error);
  if (error) {
    curve.error = "the sample game could not be copied: " + error.message();
    return curve;
  }
  game.WriteStartIni("GameName = \"Tazre Sample\"\nCodeName = \"code.ain\"\nBootName = \"" +
                     testsupport::CGameFolder::UniqueBootName("heapsample") + "\"\n");
  const std::string program = SamplePlayedOver(FileText(sample.source), warmUpFrames, plays, presentEvery);
  std::string message;
  if (program.empty() || !game.WriteProgram("code.ain", FileText(sample.declarations) + program, &message)) {
    curve.error = "the sample's program could not be made: " + message;
    return curve;
  }
  const testsupport::SProgramRun run =
      testsupport::RunProgramIn(game.HostPath(), executable, "-C=1", home.HostPath(),
                                std::string(testsupport::kHeadlessEnvironment) + HeapRunEnvironment(plantedBytes));
  return ReadHeapReport(run, game);
}

namespace {

// The growth from `from` to `to`, `presents` apart, at `bytesPerPresent`,
// judged against the limits.
SHeapGrowth Judge(int64_t from, int64_t to, int64_t presents, double bytesPerPresent, const SHeapLimits& limits,
                  const std::string& what) {
  SHeapGrowth growth;
  growth.ran = true;
  growth.from = from;
  growth.to = to;
  growth.presents = presents;
  growth.bytesPerPresent = bytesPerPresent;
  growth.bytesPerFrame = growth.bytesPerPresent / double(limits.framesPerPresent);
  growth.withinLimit = growth.bytesPerFrame <= limits.bytesPerFrame && growth.bytesPerPresent <= limits.bytesPerPresent;
  char text[240];
  std::snprintf(text, sizeof text,
                "%s: the heap grew by %.1f bytes a present, %.1f a frame, over %lld presents (%.2f -> %.2f MiB)",
                what.c_str(), growth.bytesPerPresent, growth.bytesPerFrame, static_cast<long long>(presents),
                double(from) / kMiB, double(to) / kMiB);
  growth.report = text;
  if (!growth.withinLimit)
    growth.report += ", more than " + std::to_string(int(limits.bytesPerPresent)) + " bytes a present or " +
                     std::to_string(int(limits.bytesPerFrame)) + " a frame";
  return growth;
}

int64_t Least(const SHeapCurve& curve, size_t first, size_t end) {
  return *std::min_element(curve.bytes.begin() + long(first), curve.bytes.begin() + long(end));
}

}  // namespace

SHeapGrowth HeapGrowth(const SHeapCurve& curve, const SHeapLimits& limits, const std::string& what) {
  SHeapGrowth growth;
  if (!curve.ran) {
    growth.report = curve.error;
    return growth;
  }
  const size_t count = curve.bytes.size();
  const size_t window = size_t(limits.window);
  const size_t warmUp = size_t(limits.warmUpPresents);
  if (count < warmUp + 2 * window) {
    growth.report = what + ": only " + std::to_string(count) + " presents";
    return growth;
  }
  // The least of each stretch of `window` presents from the warm-up on, and
  // the growth a present as the slope of the line that fits them best: a
  // piece of the game that holds a few KiB more or less for a while (a
  // movie between its end and its start again) moves a stretch or two and
  // the slope by little, while memory kept present after present, smoothly
  // or in steps (an array whose storage doubles), moves them all.
  std::vector<int64_t> least;
  for (size_t first = warmUp; first + window <= count; first += window)
    least.push_back(Least(curve, first, first + window));
  const double middle = double(least.size() - 1) / 2.0;
  double mean = 0.0;
  for (const int64_t bytes : least)
    mean += double(bytes) / double(least.size());
  double across = 0.0, spread = 0.0;
  for (size_t i = 0; i < least.size(); ++i) {
    across += (double(i) - middle) * (double(least[i]) - mean);
    spread += (double(i) - middle) * (double(i) - middle);
  }
  return Judge(least.front(), least.back(), int64_t((least.size() - 1) * window), across / spread / double(window),
               limits, what);
}

SExcess CompareRuns(const SMeasured& base, const SMeasured& run, int buffers, const std::string& what) {
  SExcess result;
  if (!base.ran || !run.ran) {
    result.error = base.ran ? run.error : base.error;
    return result;
  }
  result.ran = true;
  result.excess = run.peak - base.peak;
  result.margin = buffers * run.renderBytes;
  if (result.excess > result.margin)
    result.error = what + " " + MiBText(result.excess) + " MiB (peak " + MiBText(base.peak) + " -> " +
                   MiBText(run.peak) + " MiB), more than " + std::to_string(buffers) + " buffers of the render size";
  return result;
}

std::string Frame(bool shown, bool waits) {
  return std::string(
             "  Push 16\n  Push 16\n  Push 1\n  Push 1.0\n  Push 1.0\n  CallHll PartsEngine UpdateFrame 0\n"
             "  CallHll ChipmunkSpriteEngine FrameStep 0\n  Pop\n") +
         (shown ? "  CallHll SystemService UpdateScreen 0\n  Pop\n" : "") + (waits ? kFrameWait : "");
}

std::string Loop(const std::string& body, int frames) {
  return "  CallHll SystemService GetViewWidth 0\n" + ShowInt() + "  CallHll SystemService GetViewHeight 0\n" +
         ShowInt() + "Loop:\n" + body + RefGlobal(1) + "  VariableInc\n" + PushGlobal(1) + Int(frames) +
         "  IntLess\n  JumpIfNotZero Loop\n";
}

std::string Every(int every, int at, const std::string& label, const std::string& code) {
  return PushGlobal(1) + Int(every) + "  IntModulus\n" + Int(at) + "  IntNotEqual\n  JumpIfNotZero " + label + "\n" +
         code + label + ":\n";
}

SProgram ShownFrames(int frames) { return {"", Loop(Frame(true), frames), {}}; }

SProgram Captures(ECapture kind, int frames) { return {"", Loop(Frame(false) + CaptureCall(kind), frames), {}}; }

SProgram CapturesAcrossViewSizes(int frames, int every) {
  const std::string small = Int(1024) + Int(576) + "  CallHll SystemService SetViewSize 0\n";
  const std::string large = Int(1280) + Int(720) + "  CallHll SystemService SetViewSize 0\n";
  return {"",
          Loop(Every(2 * every, every, "Smaller", small) + Every(2 * every, 0, "Larger", large) + Frame(false) +
                   CaptureCall(ECapture::CaptureScreen),
               frames),
          {}};
}

std::string FlatMovie(int width, int height, int pictures) {
  std::vector<apegwriter::SFlatPicture> flat;
  for (int i = 0; i < pictures; ++i)
    flat.push_back({'I', uint32_t(i * 33), uint8_t(40 + (i * 7) % 180), true});
  const apegwriter::Bytes movie =
      apegwriter::WriteFlatMovie(uint16_t(width), uint16_t(height), flat, uint32_t(pictures * 33)).file;
  return std::string(movie.begin(), movie.end());
}

SProgram MovieInParts(int frames, int showEvery, int width, int height) {
  const std::string show = "  CallHll SystemService UpdateScreen 0\n  Pop\n";
  // A movie that reached its end plays again from its start.
  std::string frame = Int(100) + Int(1) + Parts("IsPartsMovieFinished") + "  JumpIfZero Playing\n" + PlayMovie(100) +
                      "Playing:\n" + Frame(showEvery == 1);
  if (showEvery > 1)
    frame += Every(showEvery, 0, "Shown", show);
  return {"", StartMovie(100, "movie.apg") + Loop(frame, frames), {{"movie.apg", FlatMovie(width, height, 600)}}};
}

SProgram ManyMovies(int frames, const std::vector<SSize>& sizes) {
  SProgram program;
  std::string start, again;
  for (size_t i = 0; i < sizes.size(); ++i) {
    const int parts = 100 + int(i);
    const std::string file = "movie" + std::to_string(sizes[i].width) + "x" + std::to_string(sizes[i].height) + ".apg";
    if (program.files.count(file) == 0)
      program.files[file] = FlatMovie(sizes[i].width, sizes[i].height, 150);
    start += StartMovie(parts, file) + Int(parts) + Float(double(i % 4) * 320) + Float(double(i / 4) * 360) +
             Parts("SetPartsPos");
    again += PlayMovie(parts);
  }
  program.body = start + Loop(Every(25, 24, "Again", again) + Frame(true), frames);
  return program;
}

SProgram AsTheSampleReads(SProgram program) {
  // The window's messages taken first, as the sample game's frame does.
  const std::string pump = "  CallHll system PumpMessages 0\n";
  // Every message read and popped, as the sample game's PollClick does.
  const std::string read = "ReadNext:\n" + Parts("GetMessageEventID") + Int(-1) +
                           "  IntEqual\n  JumpIfNotZero ReadDone\n" + Parts("PopMessage") +
                           "  Jump ReadNext\nReadDone:\n";
  for (size_t at = program.body.find(kFrameWait); at != std::string::npos; at = program.body.find(kFrameWait, at))
    program.body.erase(at, kFrameWait.size());
  program.body.insert(program.body.find("Loop:\n") + 6, pump + read);
  // No pacing: the frames run as fast as they can.
  program.body = "  Push 0\n  CallHll ChipmunkSpriteEngine SetWait 0\n" + program.body;
  return program;
}

SProgram PointerFrames(int frames, int presentEvery, bool moving) {
  // The pointer in the middle of the view, or moved one pixel right every
  // frame along the view's middle third.
  const std::string place =
      moving ? PushGlobal(1) + Int(426) + "  IntModulus\n" + Int(426) + "  IntPlus\n" + Int(360) : Int(640) + Int(360);
  const std::string pointer = place + "  CallHll IbisInputEngine SetCursorPos 0\n  Pop\n";
  const std::string show = "  CallHll SystemService UpdateScreen 0\n  Pop\n";
  return AsTheSampleReads(
      {"",
       (moving ? "" : pointer) +
           Loop((moving ? pointer : "") + Frame(false, false) + Every(presentEvery, 0, "Shown", show), frames),
       {}});
}

SProgram Thumbnails(int frames) { return Captures(ECapture::Thumbnail, frames); }

SProgram TextRebuilt(int frames) {
  auto text = [](const char* words) {
    return Int(200) + "  NewString \"" + words + "\"\n" + Int(1) + Parts("SetPartsText") + "  Pop\n";
  };
  return {
      "",
      Loop(Every(2, 0, "Even", text("Frame after frame")) + Every(2, 1, "Odd", text("a text drawn anew")) + Frame(true),
           frames),
      {}};
}

SProgram Transitions(int frames) {
  const std::string sprites = "  CallHll ChipmunkSpriteEngine ";
  const std::string step = PushGlobal(1) + Int(20) + "  IntModulus\n  IntToFloat\n  Push 0.05\n  FloatMultiplies\n" +
                           sprites + "StepTransition 0\n  Pop\n";
  return {"",
          Loop(Every(20, 0, "Start", Int(7) + sprites + "StartTransition 0\n  Pop\n") + step +
                   Every(20, 19, "End", sprites + "EndTransition 0\n  Pop\n") + Frame(true),
               frames),
          {}};
}

SScene SceneTargetsPieces(int toggleEvery, EResize resize) {
  auto options = [](int on) {
    // Depth of field is light-list key 2, occlusion light option 8.
    return Int(0) + Int(2) + Int(on) + Seal("SetLightListEntry") + "  Pop\n" + Int(0) + Int(on) +
           Seal("SetLightOption8") + "  Pop\n";
  };
  // The viewport at 1280 - 64 k by 720 - 36 k, k the frame (or the toggle
  // count) modulo `sizes`, so that the largest size comes round in any run.
  auto viewport = [](const std::string& k, int sizes) {
    const std::string step = k + Int(sizes) + "  IntModulus\n";
    return Int(0) + Int(0) + Int(0) + Int(1280) + step + Int(64) + "  IntMultiplies\n  IntMinus\n" + Int(720) + step +
           Int(36) + "  IntMultiplies\n  IntMinus\n" + Seal("SetViewport") + "  Pop\n";
  };
  const std::string start = Int(102) + Int(1) + Parts("CreateParts3DLayer") + "  Pop\n" + Int(0) + Float(1280) +
                            Float(720) + Float(1) + Float(100) + Float(60) + Seal("SetProjection") + "  Pop\n" +
                            Int(0) + Int(2) + Seal("SetDrawMode") + "  Pop\n" + Int(0) + Int(1) +
                            Seal("SetPostEffect") + "  Pop\n" + options(1);
  std::string frame;
  if (toggleEvery > 0) {
    std::string on = options(1);
    if (resize == EResize::WhenTurnedOn)
      on += viewport(PushGlobal(1) + Int(2 * toggleEvery) + "  IntDivides\n", 5);
    frame += Every(2 * toggleEvery, toggleEvery, "Off", options(0)) + Every(2 * toggleEvery, 0, "On", on);
  }
  if (resize == EResize::EveryFrame)
    frame += viewport(PushGlobal(1), 7);
  frame += "  CallHll MarmotModelEngine Update 0\n  Pop\n";
  return {builtinlibsource::SealEngineLibrary() + builtinlibsource::MarmotModelEngineLibrary(), start, frame};
}

SProgram SceneTargets(int frames, int toggleEvery, EResize resize) {
  const SScene scene = SceneTargetsPieces(toggleEvery, resize);
  return {scene.libraries, scene.start + Loop(scene.frameWork + Frame(true), frames), {}};
}

SProgram SceneHistogram(int frames) {
  SProgram program = SceneTargets(frames, 0, EResize::Never);
  const std::string histogram = Int(0) + PushGlobal(0) + Seal("GetFrameHistogram") + "  Pop\n";
  program.body.insert(program.body.find("Loop:\n") + 6, histogram);
  return program;
}

SProgram Leaking(SProgram program, int bytes, int every) {
  // Before the frame's work, global 2 ("kept") is resized to the frame's
  // count over `every`, plus one, times the ints of `bytes`; the ints added
  // are written, so their pages are resident.
  const std::string grow = PushGlobal(2) + PushGlobal(1) + Int(every) + "  IntDivides\n" + Int(1) + "  IntPlus\n" +
                           Int(bytes / 4) + "  IntMultiplies\n  CallHll Array Realloc 0\n";
  program.libraries += builtinlibsource::ArrayLibrary("int");
  program.body.insert(program.body.find("Loop:\n") + 6, grow);
  return program;
}

const std::vector<SPath>& Paths() {
  static const std::vector<SPath> paths = {
      {"captures", [](int frames) { return Captures(ECapture::CaptureScreen, frames); }, true},
      {"captures_across_view_sizes", [](int frames) { return CapturesAcrossViewSizes(frames, 5); }, true},
      {"movie", [](int frames) { return MovieInParts(frames, 1, 320, 180); }, true},
      {"movie_unshown", [](int frames) { return MovieInParts(frames, 0, 320, 180); }, true},
      {"movie_shown_every_10th", [](int frames) { return MovieInParts(frames, 10, 320, 180); }, false},
      {"eight_movies",
       [](int frames) {
         return ManyMovies(frames, std::vector<SSize>(8, {640, 360}));
       },
       true},
      {"six_movie_sizes",
       [](int frames) {
         return ManyMovies(frames, {{160, 90}, {320, 180}, {480, 270}, {640, 360}, {800, 450}, {960, 540}});
       },
       false},
      {"scene_options_toggled", [](int frames) { return SceneTargets(frames, 10, EResize::WhenTurnedOn); }, true},
      {"scene_viewport_resized", [](int frames) { return SceneTargets(frames, 0, EResize::EveryFrame); }, false},
      {"thumbnails", Thumbnails, false},
      {"text_rebuilt", TextRebuilt, false},
      {"transitions", Transitions, false},
      {"scene_histogram", SceneHistogram, false},
  };
  return paths;
}

}  // namespace memoryruns
