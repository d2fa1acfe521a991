// The sample game played through its window, as a player plays it.  The
// game runs in this process, as tazrerun runs it, twice: once on SDL's
// offscreen video driver (it needs no X server, so the test command can
// always count on it), and once more in a real X11 window on a private Xvfb
// server, with the X server's own pointer motion and buffer swaps (where
// Xvfb is not installed, that run is offscreen too).  SDL's disk audio
// driver records the mix.  Every picture the game puts into its window
// (each UpdateScreen, each repaint) is read back from the window's
// framebuffer as it is presented, and the test answers what it sees the way
// a player would: at the title the pointer goes beside the buttons and
// clicks there, then onto "Start", the left button going down and up again
// as SDL events on SDL's queue that the main window takes; at the last
// title the first run presses the window's close button, the second clicks
// "Quit".  Everything the test does waits for pictures of the window, never
// for a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "interfaces/imainsystem.h"
#include "interfaces/imainwindow.h"
#include "platform/events.h"
#include "platform/gfx/device.h"
#include "platform/window.h"
#include "system/mainwindow/mainwindow.h"
#include "tests/samples/samplechecks.h"
#include "tests/support/buildpaths.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/imagewriters.h"
#include "tests/support/inprocessboot.h"
#include "tests/support/programrun.h"
#include "tests/support/xvfb.h"

namespace {

using namespace samplechecks;

// Where the pointer goes on "Start": on its face, beside its label; on
// "Quit": on its label, which lets the pointer through to the button.
constexpr int kStartX = 700;
constexpr int kStartY = 476;
constexpr int kQuitX = 560;
constexpr int kQuitY = 540;
// Beside the buttons: below "Quit", where a click reaches the layer itself.
constexpr int kBesideX = 300;
constexpr int kBesideY = 600;
// Pictures a face may take to follow the pointer or the button.
constexpr int kFaceFrames = 12;

// What the window showed, by what a player recognises in it.
enum class EShown { Other, Title, Scene, Stage, Movie };

EShown Recognise(const imagewriters::SPicture& picture) {
  if (!FullScreen(picture))
    return EShown::Other;
  if (Shows(picture, {{"sky", 20, 4, {40, 60, 150}}, {"sea", 20, 715, {10, 10, 40}}, {"quit", 750, 560, kFaceNormal}}))
    return EShown::Title;
  if (Shows(picture, {{"sky", 20, 4, {120, 190, 230}}, {"window's edge", 81, 511, {220, 220, 255}}}))
    return EShown::Scene;
  if (Shows(picture, StagePoints()))
    return EShown::Stage;
  // The movie: one of its pictures in the middle of black.
  if (MoviePicture(picture) >= 0)
    return EShown::Movie;
  return EShown::Other;
}

// At (1200, 20) the scene's sky and, on the 3D step, the frame above the
// layer: a picture of the cross fade shows neither, but a colour between
// them.
constexpr Rgb kSceneAt1200x20{114, 183, 219};
constexpr Rgb kStageAt1200x20{20, 20, 20};

// Where a colour lies along the line from one colour to another (0 the
// first, 1 the second), and how far off that line.
double FadeProgress(const Rgb& c, const Rgb& from, const Rgb& to, double& off) {
  double along = 0, length = 0;
  for (size_t i = 0; i < 3; ++i) {
    const double d = to[i] - from[i];
    along += (c[i] - from[i]) * d;
    length += d * d;
  }
  const double t = length > 0 ? along / length : 0;
  off = 0;
  for (size_t i = 0; i < 3; ++i)
    off += std::abs(c[i] - (from[i] + t * (to[i] - from[i])));
  return t;
}
double FadeProgress(const Rgb& c, double& off) { return FadeProgress(c, kSceneAt1200x20, kStageAt1200x20, off); }

// Pixels of the model half faded in over the scene: where a picture of the
// fade at `along` is the scene's picture blended with a colour that is
// neither the scene's there nor that of the parts under the layer.  A fade
// that leaves the model out shows the scene alone there, which counts for
// nothing.
int FadedModelPixels(const imagewriters::SPicture& fade, const imagewriters::SPicture& scene, double along) {
  int count = 0;
  for (int y = 200; y < 670; ++y)
    for (int x = 320; x < 960; ++x) {
      const Rgb shown = At(fade, x, y), before = At(scene, x, y);
      Rgb faded;
      bool colour = true;
      for (size_t i = 0; i < 3; ++i) {
        const double c = (shown[i] - (1 - along) * before[i]) / along;
        colour = colour && c > -20 && c < 275;
        faded[i] = int(std::lround(c));
      }
      count += colour && Distance(faded, kStageUnder) > 60 && Distance(faded, before) > 60 ? 1 : 0;
    }
  return count;
}

// What the test saw and did while the game played.
struct SWindowPlay {
  bool quits = false;  // the run ends with a click on "Quit", not with the close button
  std::string driver;  // the video driver the window ran on
  int status = -1;
  std::string output;  // standard output
  int64_t milliseconds = 0;
  int frames = 0;  // pictures presented
  std::map<std::string, imagewriters::SPicture> pictures;
  std::vector<std::string> notes;  // what did not come as it should
  // Sample frames in the recording when the button went up beside the
  // title's buttons, on "Start" and on "Quit".
  size_t recordedAtBeside = 0;
  size_t recordedAtRelease = 0;
  size_t recordedAtQuit = 0;
  int framesToLeaveTitle = -1;     // pictures from the release to the first that is not the title
  int framesAfterEnd = -1;         // pictures presented after the close button or the release on "Quit"
  double fadeAlong = 0;            // where the kept fade picture lies between the two
  std::vector<int> left;           // the recording's left channel
  std::vector<std::string> found;  // the files the run left: the window's settings, the save

  std::string Name() const { return driver + (quits ? " window, left with Quit" : " window, closed"); }
};

// Plays the game, answering its pictures.
class CPlayer {
public:
  CPlayer(SWindowPlay& play, std::string recording) : m_play(play), m_recording(std::move(recording)) {}

  void OnPicture(const platform::gfx::SPresentedFrame& frame) {
    ++m_play.frames;
    if (m_play.driver.empty())
      m_play.driver = platform::VideoDriverName();
    if (m_ended) {
      ++m_play.framesAfterEnd;
      return;
    }
    imagewriters::SPicture& picture = m_picture;
    picture.width = frame.width;
    picture.height = frame.height;
    picture.rgba.assign(frame.pixels, frame.pixels + size_t(frame.width) * size_t(frame.height) * 4);
    const EShown shown = Recognise(picture);
    ++m_frames;
    switch (m_step) {
      case EStep::WaitTitle:
        if (shown == EShown::Title && Shows(picture, {{"start", 750, 470, kFaceNormal}}) &&
            Count(picture, 290, 140, 570, 260, Near({255, 224, 128}, 40)) > 1500) {
          Keep("title", picture);
          // First a click beside the buttons: the pointer there, then the
          // button down and up, a picture apart.
          MovePointer(kBesideX, kBesideY);
          Next(EStep::BesideDown);
        }
        break;
      case EStep::BesideDown:
        Press(platform::EEventKind::MouseDown, kBesideX, kBesideY);
        Next(EStep::BesideUp);
        break;
      case EStep::BesideUp:
        // The button is down beside the buttons.
        Keep("beside", picture);
        m_play.recordedAtBeside = Recorded();
        Press(platform::EEventKind::MouseUp, kBesideX, kBesideY);
        Next(EStep::ToStart);
        break;
      case EStep::ToStart:
        MovePointer(kStartX, kStartY);
        Next(EStep::WaitHover);
        break;
      case EStep::WaitHover:
        if (shown != EShown::Title)
          Note("the title went on after a click beside its buttons");
        if (Shows(picture, {{"start", 750, 470, kFaceHover}})) {
          Keep("hover", picture);
          Press(platform::EEventKind::MouseDown, kStartX, kStartY);
          Next(EStep::WaitPressed);
        } else if (m_frames > kFaceFrames) {
          Note("no face under the pointer within " + std::to_string(kFaceFrames) + " pictures");
          Press(platform::EEventKind::MouseDown, kStartX, kStartY);
          Next(EStep::WaitPressed);
        }
        break;
      case EStep::WaitPressed:
        if (Shows(picture, {{"start", 750, 470, kFacePressed}}) || m_frames > kFaceFrames) {
          if (Shows(picture, {{"start", 750, 470, kFacePressed}}))
            Keep("pressed", picture);
          else
            Note("no pressed face within " + std::to_string(kFaceFrames) + " pictures");
          m_play.recordedAtRelease = Recorded();
          Press(platform::EEventKind::MouseUp, kStartX, kStartY);
          Next(EStep::WaitScene);
        }
        break;
      case EStep::WaitScene:
        if (shown != EShown::Title && m_play.framesToLeaveTitle < 0)
          m_play.framesToLeaveTitle = m_frames;
        if (shown == EShown::Scene) {
          // The player leaves the pointer beside the message window.
          MovePointer(20, 700);
          Next(EStep::Scene);
        }
        break;
      case EStep::Scene:
        if (shown == EShown::Scene) {
          // The first picture with the text begun, the last of the scene
          // once both lines are written.
          if (!m_typed && FirstLineWhite(picture) > 400 && SecondLineWhite(picture) > 400)
            m_typed = true;
          if (m_typed)
            Keep("scene", picture);
          else if (m_play.pictures.count("typing") == 0 && FirstLineWhite(picture) > 50)
            Keep("typing", picture);
          break;
        }
        Next(EStep::Fade);
        [[fallthrough]];
      case EStep::Fade:
        if (shown == EShown::Stage) {
          Next(EStep::Stage);
        } else {
          // The fade's picture nearest its middle.
          double off = 0;
          const double along = FadeProgress(At(picture, 1200, 20), off);
          if (off < 30 && along > 0.1 && along < 0.9 && std::abs(along - 0.5) < std::abs(m_play.fadeAlong - 0.5)) {
            m_play.fadeAlong = along;
            Keep("fade", picture);
          }
          break;
        }
        [[fallthrough]];
      case EStep::Stage:
        // The last picture of the stage (the loaded screen is the saved one).
        if (shown == EShown::Stage)
          Keep("stage", picture);
        if (shown == EShown::Movie) {
          Keep("movie", picture);
          Next(EStep::Movie);
        }
        break;
      case EStep::Movie:
        if (shown == EShown::Title) {
          Keep("end", picture);
          if (m_play.quits) {
            MovePointer(kQuitX, kQuitY);
            Next(EStep::QuitHover);
            break;
          }
          // The window's close button.
          platform::SEvent close;
          close.kind = platform::EEventKind::CloseRequest;
          if (!platform::PushSystemEvent(close))
            Note("the close request could not be put on SDL's queue");
          End();
        }
        break;
      case EStep::QuitHover:
        if (Shows(picture, {{"quit", 750, 560, kFaceHover}}) || m_frames > kFaceFrames) {
          if (!Shows(picture, {{"quit", 750, 560, kFaceHover}}))
            Note("no face under the pointer on Quit within " + std::to_string(kFaceFrames) + " pictures");
          Press(platform::EEventKind::MouseDown, kQuitX, kQuitY);
          Next(EStep::QuitPressed);
        }
        break;
      case EStep::QuitPressed:
        if (Shows(picture, {{"quit", 750, 560, kFacePressed}}) || m_frames > kFaceFrames) {
          if (!Shows(picture, {{"quit", 750, 560, kFacePressed}}))
            Note("no pressed face on Quit within " + std::to_string(kFaceFrames) + " pictures");
          m_play.recordedAtQuit = Recorded();
          Press(platform::EEventKind::MouseUp, kQuitX, kQuitY);
          End();
        }
        break;
    }
  }

private:
  enum class EStep {
    WaitTitle,
    BesideDown,
    BesideUp,
    ToStart,
    WaitHover,
    WaitPressed,
    WaitScene,
    Scene,
    Fade,
    Stage,
    Movie,
    QuitHover,
    QuitPressed
  };

  void Next(EStep step) {
    m_step = step;
    m_frames = 0;
  }
  // The player is done: from here on the pictures are only counted.
  void End() {
    m_ended = true;
    m_play.framesAfterEnd = 0;
  }
  void Note(const std::string& text) {
    if (m_play.notes.empty() || m_play.notes.back() != text)
      m_play.notes.push_back(text);
  }
  void Keep(const std::string& name, const imagewriters::SPicture& picture) { m_play.pictures[name] = picture; }
  // Sample frames recorded so far.
  size_t Recorded() const {
    std::error_code error;
    return size_t(std::filesystem::file_size(m_recording, error) / 4);
  }

  // The pointer placed in the window as the system places it: SDL moves it
  // (on an X server, the server moves it and reports the motion).
  void MovePointer(int x, int y) {
    IMainWindow* window = common::Query<IMainWindow>(mainsystem::GetMainSystem());
    platform::IWindow* platformWindow =
        window != nullptr ? static_cast<mainwindow::CMainWindow*>(window)->PlatformWindow() : nullptr;
    if (platformWindow == nullptr || !platformWindow->SetCursorPos(x, y))
      Note("the pointer could not be moved");
  }
  void Press(platform::EEventKind kind, int x, int y) {
    platform::SEvent event;
    event.kind = kind;
    event.virtualKey = platform::vk::kLButton;
    event.x = x;
    event.y = y;
    if (!platform::PushSystemEvent(event))
      Note("the button could not be put on SDL's queue");
  }

  SWindowPlay& m_play;
  std::string m_recording;
  imagewriters::SPicture m_picture;  // the one being looked at
  EStep m_step = EStep::WaitTitle;
  int m_frames = 0;  // pictures in this step
  bool m_typed = false;
  bool m_ended = false;
};

class SampleWindow : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_closed = PlayOnce(false);
    s_quit = PlayOnce(true);
  }
  static void TearDownTestSuite() {
    delete s_closed;
    delete s_quit;
    s_closed = s_quit = nullptr;
  }
  void SetUp() override { TAZRE_REQUIRE_GL(); }

  // One run of the game through its window in a fresh copy of the game
  // folder: the first on SDL's offscreen driver, closed with the window's
  // close button; the second (`quits`) on a private X server where Xvfb is
  // installed, left with "Quit".
  static SWindowPlay* PlayOnce(bool quits) {
    auto* play = new SWindowPlay;
    play->quits = quits;
    testsupport::CGameFolder game;
    CopySampleGame(game, quits ? "samplewindowquit" : "samplewindow");
    if (HasFatalFailure())
      return play;
    const std::string recording = game.HostPath() + "/mix.raw";
    if (quits) {
      testsupport::CXvfb server;
      Play(*play, game, recording, server.display);
    } else {
      Play(*play, game, recording, "");
    }
    play->left = LeftChannel(ReadAll(recording));
    // What the run left behind: the window's settings and the resume save.
    const char* home = std::getenv("HOME");
    std::error_code error;
    for (const std::string& root : {game.HostPath(), std::string(home != nullptr ? home : "")}) {
      if (root.empty())
        continue;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error))
        if (entry.is_regular_file(error) && entry.file_size(error) > 0)
          play->found.push_back(entry.path().filename().string());
    }
    return play;
  }

  // Runs the game in this process, in its folder, with standard output
  // collected apart; on the X server of `display` when it is not empty,
  // else offscreen.
  static void Play(SWindowPlay& play, const testsupport::CGameFolder& game, const std::string& recording,
                   const std::string& display) {
    testsupport::RunEnvironment environment = {{"WAYLAND_DISPLAY", std::nullopt}};
    if (display.empty()) {
      environment.push_back({"DISPLAY", std::nullopt});
      environment.push_back({"SDL_VIDEODRIVER", "offscreen"});
    } else {
      // The window's device takes the X server's display afresh, not the
      // surfaceless context an earlier run drew through.
      platform::gfx::CDevice::EndSurfaceless();
      environment.push_back({"DISPLAY", display});
      environment.push_back({"SDL_VIDEODRIVER", "x11"});
      // No session bus: SDL's X11 driver would look for one (and start one).
      environment.push_back({"DBUS_SESSION_BUS_ADDRESS", "disabled:"});
    }
    environment.push_back({"SDL_AUDIODRIVER", "disk"});
    environment.push_back({"SDL_DISKAUDIOFILE", recording});
    environment.push_back({"MESA_GL_VERSION_OVERRIDE", "3.3"});
    environment.push_back({"MESA_GLSL_VERSION_OVERRIDE", "330"});
    environment.push_back({"LIBGL_ALWAYS_SOFTWARE", "1"});
    CPlayer player(play, recording);
    const testsupport::SInProcessBoot run =
        testsupport::BootInProcess(game.HostPath(), game.HostPath() + "/output.txt", environment,
                                   [&player](const platform::gfx::SPresentedFrame& frame) { player.OnPicture(frame); });
    ASSERT_TRUE(run.ran) << "its standard output could not be redirected";
    play.status = run.status;
    play.milliseconds = run.milliseconds;
    play.output = run.output;
    const std::string stem = play.quits ? "window_" + play.driver + "_" : "window_";
    for (const auto& [name, picture] : play.pictures)
      Keep(picture, stem + name);
  }

  // Runs the checks on each run, named in the failures.
  template <class FCheck>
  static void ForEachPlay(FCheck check) {
    for (const SWindowPlay* play : {s_closed, s_quit}) {
      SCOPED_TRACE(play->Name());
      check(*play);
    }
  }
  static const imagewriters::SPicture& Picture(const SWindowPlay& play, const std::string& name) {
    static const imagewriters::SPicture none;
    const auto found = play.pictures.find(name);
    return found != play.pictures.end() ? found->second : none;
  }
  static std::string Notes(const SWindowPlay& play) {
    std::string text;
    for (const std::string& note : play.notes)
      text += note + "\n";
    return text;
  }

  static SWindowPlay* s_closed;
  static SWindowPlay* s_quit;
};
SWindowPlay* SampleWindow::s_closed = nullptr;
SWindowPlay* SampleWindow::s_quit = nullptr;

TEST_F(SampleWindow, ThePlayerSeesEveryStepInTheWindowAndTheGameEndsCleanly) {
  ForEachPlay([](const SWindowPlay& play) {
    EXPECT_EQ(play.status, 0) << play.output;
    EXPECT_TRUE(testsupport::ShownTexts(play.output).empty()) << play.output;
    EXPECT_TRUE(play.notes.empty()) << Notes(play);
    // The player clicked: the game did not press "Start" itself.  The
    // title's screenshot comes only when the click was not there by then,
    // the last title's only when its pictures took long to load before the
    // close or the click on "Quit".
    std::vector<std::string> shots = ScreenshotsIn(play.output);
    if (!shots.empty() && shots.front() == "shot_title.bmp")
      shots.erase(shots.begin());
    if (!shots.empty() && shots.back() == "shot_end.bmp")
      shots.pop_back();
    EXPECT_EQ(shots, (std::vector<std::string>{"shot_typing.bmp", "shot_scene.bmp", "shot_stage.bmp", "shot_saved.bmp",
                                               "shot_changed.bmp", "shot_loaded.bmp", "shot_movie.bmp",
                                               "shot_movie_late.bmp"}));
    for (const char* name : {"title", "scene", "fade", "stage", "movie", "end"})
      EXPECT_EQ(play.pictures.count(name), 1u) << "the window never showed the " << name;
    // Nothing was lost on the way out: the window's settings were written,
    // the resume save is there.
    const auto left = [&play](const char* name) {
      return std::find(play.found.begin(), play.found.end(), name) != play.found.end();
    };
    EXPECT_TRUE(left("WindowSetting.sav"));
    EXPECT_TRUE(left("resume.asd"));
    // About fifteen seconds; the bound holds on a busy machine with two
    // cores.
    EXPECT_LT(play.milliseconds, kRunBoundMilliseconds);
  });
}

TEST_F(SampleWindow, TheSecondRunPlaysInARealX11WindowWhereXvfbIsInstalled) {
  EXPECT_EQ(s_closed->driver, "offscreen");
  if (!testsupport::CXvfb::Installed())
    GTEST_SKIP() << "Xvfb is not installed: the second run played offscreen too";
  EXPECT_EQ(s_quit->driver, "x11") << "the X server did not start, or SDL did not take it";
}

TEST_F(SampleWindow, TheCloseButtonEndsTheGameAtOnce) {
  // The close button ends the game at the next frame; left alone, the last
  // title would have lasted dozens of frames more.
  EXPECT_GE(s_closed->framesAfterEnd, 0) << "the window was never closed";
  EXPECT_LE(s_closed->framesAfterEnd, 3) << "the game went on after its window was closed";
}

TEST_F(SampleWindow, QuitEndsTheGameOnceItsClickSoundHasPlayedWhole) {
  const SWindowPlay& play = *s_quit;
  ASSERT_GE(play.framesAfterEnd, 0) << "Quit was never clicked" << Notes(play);
  // The game ends with the sound, within a fraction of a second: left alone,
  // the last title would have lasted two seconds (at least fifty pictures).
  EXPECT_LE(play.framesAfterEnd, 30) << "the game went on after Quit";
  // The recording holds the whole click from the release on, not only the
  // first block the sound device took of it.
  const std::vector<int>& left = play.left;
  ASSERT_GT(play.recordedAtQuit, 0u);
  ASSERT_GE(FirstLoud(left, play.recordedAtQuit), 0) << "no click sound after Quit was released";
  EXPECT_GE(ClickLength(left, play.recordedAtQuit), kClickFrames - kClickPeriod)
      << "the click was cut: the recording ends " << left.size() - play.recordedAtQuit
      << " sample frames after the release";
}

TEST_F(SampleWindow, TheTitlesButtonShowsItsFaceUnderThePointerAndPressed) {
  ForEachPlay([](const SWindowPlay& play) {
    const imagewriters::SPicture& title = Picture(play, "title");
    ASSERT_TRUE(FullScreen(title)) << Notes(play);
    ExpectPoints(title, "the title", TitlePoints(kFaceNormal));
    EXPECT_GT(Count(title, 580, 170, 830, 260, Near({160, 220, 255}, 40)), 800);
    EXPECT_GT(Count(title, 530, 430, 640, 470, Near({255, 255, 255}, 60)), 80) << "the buttons' labels";

    const imagewriters::SPicture& hover = Picture(play, "hover");
    ASSERT_TRUE(FullScreen(hover)) << Notes(play);
    ExpectPoints(hover, "the pointer over Start", TitlePoints(kFaceHover));
    const imagewriters::SPicture& pressed = Picture(play, "pressed");
    ASSERT_TRUE(FullScreen(pressed)) << Notes(play);
    ExpectPoints(pressed, "Start pressed", TitlePoints(kFacePressed));

    const imagewriters::SPicture& end = Picture(play, "end");
    ASSERT_TRUE(FullScreen(end));
    ExpectPoints(end, "the last title", TitlePoints(kFaceNormal));
  });
}

TEST_F(SampleWindow, AClickBesideTheButtonsPlaysTheClickSoundAndKeepsTheTitle) {
  ForEachPlay([](const SWindowPlay& play) {
    const std::vector<int>& left = play.left;
    ASSERT_GT(play.recordedAtBeside, 0u) << Notes(play);
    ASSERT_GT(play.recordedAtRelease, play.recordedAtBeside);
    // No click sound before the player's first click; the click sound after
    // it, before "Start" was released.
    const long first = FirstLoud(left);
    EXPECT_TRUE(first < 0 || first >= long(play.recordedAtBeside))
        << "a click sound before the click beside the buttons, at sample " << first;
    const long click = FirstLoud(left, play.recordedAtBeside);
    EXPECT_TRUE(click >= 0 && click < long(play.recordedAtRelease))
        << "no click sound after the click beside the buttons";
    // The title stayed as it was under the button (the player's notes say
    // when it went on); "Start" still took the pointer and the button
    // afterwards.
    const imagewriters::SPicture& beside = Picture(play, "beside");
    ASSERT_TRUE(FullScreen(beside)) << Notes(play);
    ExpectPoints(beside, "the button down beside the buttons", TitlePoints(kFaceNormal));
    EXPECT_EQ(play.pictures.count("hover"), 1u) << Notes(play);
  });
}

TEST_F(SampleWindow, AClickOnStartStartsTheGameAtOnceWithTheButtonsClickSound) {
  ForEachPlay([](const SWindowPlay& play) {
    // The title goes with the release, within a picture or two.
    ASSERT_GE(play.framesToLeaveTitle, 0) << Notes(play);
    EXPECT_LE(play.framesToLeaveTitle, 3);
    // The recording: the click after the release.
    const std::vector<int>& left = play.left;
    ASSERT_GT(play.recordedAtRelease, 0u);
    ASSERT_GT(left.size(), play.recordedAtRelease);
    const long click = FirstLoud(left, play.recordedAtRelease);
    ASSERT_GE(click, 0) << "no click sound after the button was released";
    // The music before it, the movie's tone after it.
    EXPECT_GE(FirstStretchOf(left, 440.0, 1000), 0) << "no 440 Hz note";
    const int movie = FirstStretchOf(left, 220.0, 1000);
    EXPECT_GT(movie, int(click * 1000 / kRate)) << "no movie sound after the click";
  });
}

TEST_F(SampleWindow, TheWindowShowsTheTypedSceneTheCrossFadeTheStageAndTheMovie) {
  ForEachPlay([](const SWindowPlay& play) {
    const imagewriters::SPicture& scene = Picture(play, "scene");
    ASSERT_TRUE(FullScreen(scene)) << Notes(play);
    ExpectPoints(scene, "the scene", ScenePoints());
    const imagewriters::SPicture& typing = Picture(play, "typing");
    ASSERT_TRUE(FullScreen(typing)) << "the window never showed the text being written";
    EXPECT_LT(SecondLineWhite(typing), 10);

    // A picture in the middle of the fade: neither the scene's last picture
    // nor the stage's, the frame above the layer half faded in over the
    // sky.
    const imagewriters::SPicture& fade = Picture(play, "fade");
    ASSERT_TRUE(FullScreen(fade)) << "the window never showed the cross fade";
    EXPECT_GT(Distance(At(fade, 1200, 20), At(scene, 1200, 20)), 40);
    EXPECT_GT(Distance(At(fade, 1200, 20), kStageAt1200x20), 40);
    EXPECT_GT(play.fadeAlong, 0.25);
    EXPECT_LT(play.fadeAlong, 0.75);
    // What lies under and in the 3D layer fades in with the frame, as far:
    // the parts under the layer where the frame is open, and the model.
    double off = 0;
    const Rgb sceneUnder = At(scene, 100, 200);
    ASSERT_GT(Distance(sceneUnder, kStageUnder), 60) << "the parts under the layer must differ from the scene there";
    const double underAlong = FadeProgress(At(fade, 100, 200), sceneUnder, kStageUnder, off);
    EXPECT_NEAR(underAlong, play.fadeAlong, 0.1)
        << "the parts under the layer at 100,200 show " << Text(At(fade, 100, 200));
    EXPECT_LT(off, 30) << "the parts under the layer at 100,200 show " << Text(At(fade, 100, 200));
    EXPECT_GT(FadedModelPixels(fade, scene, play.fadeAlong), 20000) << "the model does not fade in";

    const imagewriters::SPicture& stage = Picture(play, "stage");
    ASSERT_TRUE(FullScreen(stage));
    ExpectPoints(stage, "the stage", StagePoints());
    EXPECT_GT(StageCaptionWhite(stage), 400);
    EXPECT_GT(ModelPixels(stage), 40000);

    // The movie in the middle of black (which of its pictures depends on
    // how fast the frames came), in that picture's colour around its bar.
    const imagewriters::SPicture& movie = Picture(play, "movie");
    ASSERT_TRUE(FullScreen(movie));
    const int shown = MoviePicture(movie);
    ASSERT_GE(shown, 0);
    EXPECT_GT(Count(movie, 490, 280, 790, 440, Near(samplemovie::Background(shown), 15)), 284 * 160 * 9 / 10);
    EXPECT_EQ(Count(movie, 0, 0, 470, 720, Near({0, 0, 0}, 6)), 470 * 720);
  });
}

}  // namespace
