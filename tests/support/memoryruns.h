// Memory runs: tazrerun plays a console program that repeats one piece of
// a game's frame work (captures, movies, a 3D layer's targets, frames
// stepped but not shown) for a number of frames, headless on llvmpipe at
// 1280 x 720, and the run's peak resident size is read when it ends.  The
// same loop at two lengths shows whether what the work frees is used again:
// the longer run's peak may pass the shorter one's by a few buffers of the
// render size, never by an amount that grows with the frames.
//
// The tests (tests/memory/) and the benchmarks (bench/graphics_capture_bench)
// both run these programs; the heap benchmarks (bench/heap_bench) time
// pieces of them.  Only a build without sanitizers shows the growth:
// AddressSanitizer's allocator maps every large block by itself.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace memoryruns {

// A program of a memory run: the engine's libraries it declares, the body
// of its main function and the files its game folder holds.
struct SProgram {
  std::string libraries;  // declared beside the parts, screen and sprite functions
  std::string body;
  std::map<std::string, std::string> files;  // relative path -> bytes
};

// What one run of the engine showed.
struct SMeasured {
  bool ran = false;
  std::string error;               // why the run failed
  int64_t peak = 0;                // the engine's peak resident size, bytes
  int64_t renderBytes = 0;         // one buffer of the render size (width x height x 4)
  std::vector<std::string> shown;  // what the program showed, the view's size first
};

// Runs the program on `executable` in a fresh game folder named after
// `stem`, with `extraEnvironment` added (see testsupport::RunProgramIn).
SMeasured Measure(const std::string& executable, const std::string& stem, const SProgram& program,
                  const std::string& extraEnvironment = "");

// How a run's peak compares with its base run's.
struct SExcess {
  bool ran = false;    // both runs ran
  std::string error;   // a failed run's message, or what passed the margin
  int64_t excess = 0;  // run's peak minus base's, bytes
  int64_t margin = 0;  // `buffers` buffers of the render size, bytes
  bool withinMargin() const { return ran && excess <= margin; }
};
SExcess CompareRuns(const SMeasured& base, const SMeasured& run, int buffers, const std::string& what);

inline constexpr double kMiB = 1024.0 * 1024.0;

// ---- the programs ---------------------------------------------------------

// One frame of the parts and the sprite engine, drawn into the window when
// `shown`, then an 8 ms wait unless `waits` is false.
std::string Frame(bool shown, bool waits = true);
// `body` `frames` times, the frame counted in global int 1 ("count"); the
// view's size is shown first.
std::string Loop(const std::string& body, int frames);
// `code` in the frames whose count modulo `every` is `at`; `label` names
// the jump (unique within the program).
std::string Every(int every, int at, const std::string& label, const std::string& code);

// What each capture call asks for: the screen into the script's array,
// the same reduced by 2, a screenshot of the whole view ("shot.bmp"), a
// screen thumbnail 320 pixels wide ("thumb.qnt").
enum class ECapture { None, CaptureScreen, CaptureReduced, SaveBitmap, Thumbnail };
// The call, its result dropped (nothing for None).
std::string CaptureCall(ECapture kind);
// Frames drawn and shown, nothing more.
SProgram ShownFrames(int frames);
// Frames not shown, each with one capture of the kind.
SProgram Captures(ECapture kind, int frames);
// Frames not shown, each with a CaptureScreen, the view's size switching
// between 1280 x 720 and 1024 x 576 every `every` frames.
SProgram CapturesAcrossViewSizes(int frames, int every);

// A movie of flat pictures, `pictures` of them 33 ms apart.
std::string FlatMovie(int width, int height, int pictures);

// One movie of `width` x `height` (600 pictures) playing in a parts, again
// from its start whenever it ends: shown
// every `showEvery` frames (1: every frame; 0: never, the frames only
// stepped).
SProgram MovieInParts(int frames, int showEvery, int width, int height);
// Movies of the sizes given (150 pictures each) playing at once in parts of
// their own, each played again from its start every 25 frames, every frame
// shown.
struct SSize {
  int width;
  int height;
};
SProgram ManyMovies(int frames, const std::vector<SSize>& sizes);

// Frames not shown, each saving a screen thumbnail 320 pixels wide.
SProgram Thumbnails(int frames);
// A text parts whose text changes every frame, every frame shown.
SProgram TextRebuilt(int frames);
// A view transition (type 7) every 20 frames, stepped every frame and
// shown.
SProgram Transitions(int frames);

// A 3D layer at render level 2 with depth of field and occlusion, every
// frame shown: with `toggleEvery` above 0 both go off and on every that
// many frames.  The scene's viewport keeps its size, takes another of five
// each time they go on, or another of seven every frame.
enum class EResize { Never, WhenTurnedOn, EveryFrame };
SProgram SceneTargets(int frames, int toggleEvery, EResize resize);
// Its pieces: the libraries it declares, the layer's set-up and the scene's
// work of one frame before the frame itself (which reads the frame count,
// global int 1).
struct SScene {
  std::string libraries;
  std::string start;
  std::string frameWork;
};
SScene SceneTargetsPieces(int toggleEvery, EResize resize);
// The same layer, its viewport and options kept, asked for the frame's
// histogram every frame.
SProgram SceneHistogram(int frames);

// `program` keeping `bytes` more every `every` frames (at the frames whose
// count is a multiple of it, those that present when it presents every
// `every`th): a script array of ints that grows by that much and is never
// freed, so that the checks can show they see such a leak.
SProgram Leaking(SProgram program, int bytes, int every = 1);

// ---- the heap's bytes in use ---------------------------------------------
//
// A leak of a few hundred bytes a frame never reaches the peak resident
// size: it takes hours to pass what the heap's free pages and the kept large
// blocks hold.  The heap check counts instead what the allocator has handed
// out (platform/heapreport.h: the engine writes it at every presented frame
// when TAZRE_HEAP_REPORT names a file), over frames that present only now
// and then, so that tens of thousands of them run in seconds.  The GL
// driver (llvmpipe) draws on the engine's own thread in these runs: with
// threads of its own it keeps a block of drawing commands for every frame
// its threads lag behind, as many as they lagged at the worst so far, so a
// busy machine raised the count by 80 or 110 KB at some moment of a run
// while nothing grew.

// The heap's bytes in use at each presented frame of a run, in order.
struct SHeapCurve {
  bool ran = false;
  std::string error;
  std::vector<int64_t> bytes;
};
// With `plantedBytes` above 0 the engine keeps that many bytes more at
// every present (platform/heapreport.h), for the check's own tests.
SHeapCurve MeasureHeap(const std::string& executable, const std::string& stem, const SProgram& program,
                       int plantedBytes = 0);

// The sample game, as the build wrote it: its folder, the library
// declarations its program was assembled with and the program's source.
struct SSampleGame {
  std::string folder;
  std::string declarations;
  std::string source;
};
// The sample's program with its steps played again and again: until
// `warmUpFrames` frames have passed, then `plays` times more; its frames
// not paced, every `presentEvery`th presented, and its clock counting 16
// ms a frame, so that a play runs the same frames on any machine ("" when
// its Main or Frame is not as expected).
std::string SamplePlayedOver(std::string source, int warmUpFrames, int plays, int presentEvery);
// The heap's bytes in use at each present of the sample so played, headless,
// as it plays by itself (each step going on after its few seconds of its
// clock without a click).
SHeapCurve MeasureSampleHeap(const std::string& executable, const SSampleGame& sample, int warmUpFrames, int plays,
                             int presentEvery, int plantedBytes = 0);

// How fast the heap grew over a run past its first `warmUpPresents`: the
// least it held within each stretch of `window` presents (the least, so
// that what a frame holds for a moment counts in none), and the slope of
// the line that fits them best (so that what a piece of the game holds for
// a while moves it by little).  The growth is bounded both a frame and a
// present: a run that presents every tenth frame would hide ten times the
// growth a present behind the bound a frame.
struct SHeapLimits {
  int framesPerPresent = 1;
  int warmUpPresents = 0;
  int window = 100;
  double bytesPerFrame = 0.0;
  double bytesPerPresent = 0.0;
};
struct SHeapGrowth {
  bool ran = false;
  std::string report;  // the growth in words, or a failed run's message
  int64_t from = 0;    // bytes: the least of the first and the last stretch
  int64_t to = 0;
  int64_t presents = 0;  // presents between them
  double bytesPerFrame = 0.0;
  double bytesPerPresent = 0.0;
  bool withinLimit = false;
};
SHeapGrowth HeapGrowth(const SHeapCurve& curve, const SHeapLimits& limits, const std::string& what);

// The program's frames as the sample game's frame runs them, as fast as
// they can: without Frame's wait and the frame pacing, the window's
// messages taken and the parts engine's messages read and popped at the
// start of each.
SProgram AsTheSampleReads(SProgram program);
// A game's frames with the pointer resting over the view (or moving one
// pixel a frame), as the sample reads them; every `presentEvery`th frame is
// shown.
SProgram PointerFrames(int frames, int presentEvery, bool moving);
// The heap check's lengths: frames before the first stretch (the queues of
// a game fill up to their bound within them) and in all, a present every
// kHeapPresentEvery frames, and the growth a frame and a present it allows.
// A queue that grows by one pointer message a frame (about 240 bytes)
// passes it ten times over; 100 bytes kept by the engine at every present
// measure 112 a present (jemalloc's size class) on every row, and the
// clean rows under 10: a movie played again and again holds some 30 KB less
// for a while at each start (its queue of pictures refills), which moves
// the slope by a few bytes either way.
inline constexpr int kHeapFrames = 32000;
inline constexpr int kHeapPresentEvery = 10;
inline constexpr SHeapLimits kHeapLimits = {kHeapPresentEvery, 1200, 100, 24.0, 80.0};

// ---- the paths ------------------------------------------------------------

// The two lengths the tests compare (the benchmarks run 300 and 1,200
// frames), and the margin, in buffers of the render size, by which the
// longer run's peak may pass the shorter's.  Past its first 100 frames no
// path's peak moves by more than a MiB, whatever the length; the 600
// frames between the lengths make a leak of 40 KiB a frame 23 MiB or more,
// past the margin of 14 MiB at 1280 x 720.
//
// The runs measure what the engine keeps, so the allocator gives freed
// pages back at once in them (kRunsAllocatorKeepsNothing).  Its own keep
// is bounded by time, not by frames: what it holds for reuse is what the
// frames of the last second or so freed, which depends on the machine's
// speed and on when its purging thread gets to run (a 3D layer whose
// targets change size every ten frames peaked 3 to 18 MiB higher after
// 800 frames than after 200 with a second's keep, on one machine, and
// 0.3 MiB with none).  That keep is checked by itself: freed memory goes
// back to the system (tests/memory/heapsettings_test.cpp) and BM_HeapHeld.
inline constexpr int kTestShortFrames = 100;
inline constexpr int kTestLongFrames = 700;
inline constexpr const char* kRunsAllocatorKeepsNothing = "MALLOC_CONF=dirty_decay_ms:0 ";
inline constexpr int kMarginBuffers = 4;

// A piece of frame work whose memory must stay flat: its program at a given
// number of frames.  Paths that the test command leaves to the benchmarks
// (too slow for it, or one whose growth needs the longer runs to show) are
// not `inTests`.
struct SPath {
  std::string name;  // a word or two, for test and benchmark names
  std::function<SProgram(int frames)> program;
  bool inTests;
};
// Every path the tests and the benchmarks run.
const std::vector<SPath>& Paths();

}  // namespace memoryruns
