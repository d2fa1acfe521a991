// Seeds for fuzz_flatplay (a flat followed by four steering bytes) and
// fuzz_flatsprite (flat sprite save records).
#include "base/fileimage.h"
#include "fuzz/seeds/registry.h"
#include "parts/flat/flatformat.h"
#include "tests/support/flatwriter.h"
#include "tests/support/imagewriters.h"

namespace {

namespace ps = partsengine;
using flatwriter::CFlatWriter;

// Builds a graphic layer with one key per frame. Each key's x is its frame index. Its area is 2 x
// 2 on odd frames and 0 x 0 on even ones: frame 0 gives 0, frame 1 gives 2.
flatwriter::SLayer Graphic(const std::string& name, const std::string& source, int32_t start, int32_t count) {
  flatwriter::SLayer layer;
  layer.name = name;
  layer.sourceName = source;
  layer.type = ps::kFlatLayerGraphic;
  layer.startFrame = start;
  layer.frameCount = count;
  for (int32_t i = 0; i < count; ++i) {
    flatwriter::SGraphicKey key;
    key.x = float(i);
    key.areaWidth = i % 2 ? 2 : 0;
    key.areaHeight = key.areaWidth;
    layer.keys.push_back({key});
  }
  return layer;
}

// Takes the file by value and appends the four steering bytes after the flat.
fuzzseeds::Bytes WithSteering(fuzzseeds::Bytes file, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  file.insert(file.end(), {a, b, c, d});
  return file;
}

fuzzseeds::Bytes Flat(bool emitter) {
  CFlatWriter w;
  flatwriter::SHeader header;
  header.frameRate = 30;
  w.Header(header);
  flatwriter::STimeLine inner;
  inner.layers.push_back(Graphic("in", "walk", 0, 6));
  // The "self" layer shows "inner", which is the timeline entry that holds this very layer.
  inner.layers.push_back(Graphic("self", "inner", 2, 2));
  flatwriter::SEmitter sparks;
  sparks.imageName = "img";
  sparks.particleCount = 12;
  sparks.lifetime = 4;
  sparks.scale[0] = sparks.scale[4] = sparks.scale[8] = 1;
  sparks.emitShape = 1;
  sparks.shapeSizeA = 1;
  sparks.directionMode = 4;
  sparks.directionZ = 1;
  sparks.spread = 30;
  sparks.speed = 2;
  sparks.pathMode = 2;
  sparks.targetImageName = "img";
  sparks.gravity = 1;
  sparks.coordinateMode = 0;
  sparks.inherit[1] = 1;
  std::vector<flatwriter::SEntry> library = {
      w.Image("img", imagewriters::WriteQNT(imagewriters::Pattern(4, 4, 1), true, true)),
      w.Image("walk_01.png", imagewriters::WriteQNT(imagewriters::Pattern(2, 2, 2), true, true)),
      w.StopMotion("walk", {"walk.png", 2, 2}), w.TimeLineEntry("inner", inner), w.Sound("s", {1, 2, 3, 4})};
  // The emitter entry and the root layer "c" that shows it are added together, so without the
  // emitter no layer names "sparks".
  if (emitter)
    library.push_back(w.Emitter("sparks", sparks));
  w.Library(library);
  flatwriter::STimeLine root;
  root.layers.push_back(Graphic("a", "img", 0, 10));
  root.layers.push_back(Graphic("b", "inner", 1, 8));
  if (emitter)
    root.layers.push_back(Graphic("c", "sparks", 0, 12));
  flatwriter::SLayer script;
  script.type = ps::kFlatLayerScript;
  script.frameCount = 1;
  // The script layer covers one frame, yet its keys sit at frames 9 and 5, listed with 9 first.
  script.scriptKeys = {{9, {{ps::kFlatScriptJump, 2, ""}}, true}, {5, {{ps::kFlatScriptJump, 9, ""}}, true}};
  root.layers.push_back(script);
  flatwriter::SLayer sound;
  sound.type = ps::kFlatLayerSound;
  sound.sourceName = "s";
  sound.frameCount = 1;
  // The sound plays at frames 0, 3 and 7 on a layer one frame long.
  sound.soundFrames = {0, 3, 7};
  root.layers.push_back(sound);
  w.TimeLine(root);
  return w.Build();
}

// Writes a sprite record: the name, the ints 1 to 4, the cg count as given, the cg pairs, the
// sound count taken from the vector's real size, the sound pairs, and a float of 1.0. Only the cg
// count can differ from the pairs that follow it.
fuzzseeds::Bytes Record(const std::string& name, std::vector<std::pair<std::string, std::string>> cg,
                        std::vector<std::pair<std::string, std::string>> sound, int32_t cgCount) {
  fileimage::CFileImageMaker w;
  w.WriteCString(name);
  for (int32_t v : {1, 2, 3, 4})
    w.WriteInt32(v);
  w.WriteInt32(cgCount);
  for (const auto& [a, b] : cg) {
    w.WriteCString(a);
    w.WriteCString(b);
  }
  w.WriteInt32(static_cast<int32_t>(sound.size()));
  for (const auto& [a, b] : sound) {
    w.WriteCString(a);
    w.WriteCString(b);
  }
  w.WriteFloat(1.0f);
  return w.GetBytes();
}

}  // namespace

// The three seeds differ in whether the emitter is present and in their four trailing steering
// bytes.
TAZRE_FUZZ_SEEDS(flatplay) {
  Add("layers", WithSteering(Flat(false), 10, 30, 0xFF, 0));
  Add("emitter", WithSteering(Flat(true), 3, 90, 0x5A, 3));
  Add("backwards", WithSteering(Flat(true), 0, 200, 0x0F, 1));
}

TAZRE_FUZZ_SEEDS(flatsprite) {
  Add("empty", Record("", {}, {}, 0));
  Add("pairs", Record("", {{"chara/face.png", "face2"}, {"a", "b"}}, {{"s", "bell"}}, 2));
  // The count is -3 with no cg pairs, and one sound pair follows.
  Add("negative count", Record("", {}, {{"s", "bell"}}, -3));
  // The count is 0x7FFFFFFF (INT32_MAX), but only one pair follows.
  Add("overclaimed", Record("", {{"x", "y"}}, {}, 0x7FFFFFFF));
  Add("named", Record("missing", {}, {}, 0));
}
