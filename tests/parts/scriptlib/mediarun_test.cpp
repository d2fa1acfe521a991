// The "PartsEngine" movie and 3D layer functions end to end: tazrerun in
// console mode runs a program that shows a written movie in a parts,
// stopped at its first picture, and writes the screen; another parts'
// unopenable movie gives its answers, and a 3D layer gets its plug-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interfaces/icgsurface.h"
#include "media/codec/decodecg.h"
#include "media/surface/surface.h"
#include "tests/support/apegwriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

std::string MediaCall(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }

TEST(PartsEngineMediaRun, AProgramShowsAMoviePictureAndSeesTheFailures) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("partsmovie");
  // A 48 x 32 movie: a light grey picture at 0 (luma 200, shown as
  // (200 - 16) x 1.164 = 214), a dark one at 100.
  const apegwriter::Bytes movie =
      apegwriter::WriteFlatMovie(48, 32, {{'I', 0, 200, true}, {'P', 100, 30}}, 200).file;
  game.Folder().WriteFile("movie.apg", std::string(movie.begin(), movie.end()));
  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n";
  const std::string movieArgs = "  Push 1\n  Push 0\n  Push 0\n  Push 0\n  Push 255\n  Push 1\n";
  const std::vector<SStep> steps = {
      {"  Push 100\n  NewString \"movie.apg\"\n" + movieArgs + MediaCall("CreatePartsMovie") + ShowBool(), {"true"}},
      {"  Push 100\n  Push 1\n" + MediaCall("GetPartsMovieLength") + ShowInt(), {"200"}},
      {"  Push 100\n  Push 0\n  Push 1\n" + MediaCall("ResetPartsMovieToTime") + ShowBool(), {"true"}},
      {"  Push 100\n  Push 1\n" + MediaCall("GetPartsMovieTime") + ShowInt(), {"0"}},
      {"  Push 100\n  Push 1\n" + MediaCall("IsPartsMovieFinished") + ShowBool(), {"false"}},
      {"  Push 100\n  Push 60.0\n  Push 40.0\n" + MediaCall("SetPartsPos"), {}},
      {"  Push 16\n  Push 16\n  Push 1\n  Push 1.0\n  Push 1.0\n" + MediaCall("UpdateFrame") +
           "  CallHll ChipmunkSpriteEngine FrameStep 0\n" + ShowInt(),
       {"1"}},
      {"  NewString \"shot.qnt\"\n  Push 1280\n" + MediaCall("SaveScreenThumbnail") + ShowBool(), {"true"}},
      {"  Push 101\n  NewString \"gone.apg\"\n" + movieArgs + MediaCall("CreatePartsMovie") + ShowBool(), {"false"}},
      {"  Push 101\n  Push 0\n  Push 1\n" + MediaCall("PlayPartsMovie") + ShowBool(), {"false"}},
      {"  Push 101\n  Push 1\n" + MediaCall("IsPartsMovieFinished") + ShowBool(), {"true"}},
      // The 3D application gives the layer plug-in 0; the game has no
      // "3D.afa", which is no fault: nothing is reported.
      {"  Push 102\n  Push 1\n" + MediaCall("CreateParts3DLayer") + ShowBool(), {"true"}},
      {"  Push 102\n  Push 1\n" + MediaCall("GetParts3DLayerPluginId") + ShowInt(), {"0"}},
      {"  Push 102\n  Push 1\n" + MediaCall("ReleaseParts3DLayer") + ShowBool(), {"true"}},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;

  surfacefactory::CSurfaceFactory factory;
  decodecg::CDecodeCG decoder{common::CInterfacePtr<ISurfaceFactory>(&factory)};
  const std::vector<uint8_t> file = game.Folder().Get("shot.qnt");
  ASSERT_FALSE(file.empty()) << run.output;
  common::CInterfacePtr<ICGSurface> shot(decoder.Decode(file.data(), int32_t(file.size())), common::AdoptRef);
  ASSERT_TRUE(shot);
  for (const auto& [x, y] : {std::pair{60, 40}, std::pair{107, 71}, std::pair{80, 55}}) {
    const uint8_t* p = shot->GetPixelAddress(x, y);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(p[c], 214, 3) << x << "," << y << " channel " << c;
  }
  for (const auto& [x, y] : {std::pair{59, 40}, std::pair{108, 50}, std::pair{80, 72}}) {
    const uint8_t* p = shot->GetPixelAddress(x, y);
    EXPECT_LT(p[0], 150) << x << "," << y << ": outside the movie";
  }
}

}  // namespace
