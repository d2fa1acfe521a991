// Seeds for fuzz_flat: files of every version and both header forms, with
// timelines of every layer type, every kind of library entry, atlases, and
// names masked by several bytes.
#include "fuzz/seeds/registry.h"
#include "parts/flat/flatformat.h"
#include "tests/support/flatwriter.h"
#include "tests/support/imagewriters.h"

namespace {

namespace ps = partsengine;
using flatwriter::CFlatWriter;

// Writes a QNT with colour and alpha from a pattern chosen by the seed.
flatwriter::Bytes Picture(int32_t width, int32_t height, uint32_t seed) {
  return imagewriters::WriteQNT(imagewriters::Pattern(width, height, seed), true, true);
}

// Builds four layers: a graphic showing the image, a sound layer, a script layer, and a type-1
// layer with no keys. The second part of the returned timeline is left empty.
flatwriter::STimeLine TimeLineShowing(const std::string& image, const std::string& sound) {
  flatwriter::SLayer graphic;
  graphic.name = "g";
  graphic.sourceName = image;
  graphic.type = ps::kFlatLayerGraphic;
  graphic.startFrame = 2;
  graphic.frameCount = 3;
  flatwriter::SGraphicKey key;
  key.x = 1.5f;
  key.alpha = 128;
  // The graphic runs for three frames starting at frame 2. Those frames hold one key, two keys and
  // no keys, in that order.
  graphic.keys = {{key}, {key, key}, {}};
  flatwriter::SLayer soundLayer;
  soundLayer.sourceName = sound;
  soundLayer.type = ps::kFlatLayerSound;
  soundLayer.frameCount = 4;
  soundLayer.soundFrames = {0, 3};
  flatwriter::SLayer script;
  script.type = ps::kFlatLayerScript;
  script.frameCount = 4;
  // Frame 1 sets the label "loop" and then jumps. Frame 3 stops and also carries command 9, which
  // has no named constant.
  script.scriptKeys = {{1, {{ps::kFlatScriptLabel, 0, "loop"}, {ps::kFlatScriptJump, 0, ""}}, true},
                       {3, {{ps::kFlatScriptStop, 0, ""}, {9, 0, ""}}, true}};
  flatwriter::SLayer plain;
  plain.type = 1;
  plain.frameCount = 2;
  return {{graphic, soundLayer, script, plain}, {}};
}

// Builds a whole file: the header at the given version and form, a root timeline, a library with
// one entry of each kind, and two atlases. All names are masked with the given byte.
flatwriter::Bytes Whole(int32_t version, bool secondForm, uint8_t mask) {
  CFlatWriter w(mask);
  flatwriter::SHeader header;
  header.version = version;
  w.Header(header, secondForm);
  w.TimeLine(TimeLineShowing("bg_01", "se_01"));
  flatwriter::SEmitter emitter;
  emitter.imageName = "bg_01";
  emitter.lifetime = 10;
  emitter.targetImageName = "btn_on";
  // The nested timeline and the emitter's target both name "btn_on", which exists only as an atlas
  // region.
  w.Library({w.Image("bg_01", Picture(6, 4, 1), 1), w.Sound("se_01", {1, 2, 3, 4, 5}),
             w.TimeLineEntry("nested_01", TimeLineShowing("btn_on", "se_01")),
             w.StopMotion("walk_01", {"bg_01", 2, 1}), w.Emitter("spark_01", emitter)});
  // The second atlas has no image, only a region named "dropped".
  w.Atlases({{Picture(8, 8, 2), {{"btn_on", 0, 0, 4, 4}, {"btn_off", 4, 0, 4, 4}}, {}},
             {{}, {{"dropped", 0, 0, 1, 1}}, {}}});
  return w.Build();
}

}  // namespace

TAZRE_FUZZ_SEEDS(flat) {
  // The versions skip 7 and 13. Each uses the second header form and mask 0x5A.
  for (int32_t version : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 14, 15})
    Add("version " + std::to_string(version), Whole(version, true, 0x5A));
  Add("first form", Whole(15, false, 0x5A));
  // std::to_string promotes the uint8_t, so the labels read "mask 0", "mask 255" and "mask 129".
  for (uint8_t mask : {0x00, 0xFF, 0x81})
    Add("mask " + std::to_string(mask), Whole(15, true, mask));
  // Names marked masked part way through, by "ELNA".
  CFlatWriter w(0x33);
  flatwriter::SHeader header;
  header.version = 11;
  w.Header(header);
  w.Library({w.Image("plain_01", Picture(3, 3, 4))});
  // "plain_01" goes into a Library call before MaskedNames and "walk_02" into one after it, so one
  // file holds names on both sides of that switch.
  w.MaskedNames();
  w.Library({w.StopMotion("walk_02", {"plain_01", 1, 0})});
  Add("masked later", w.Build());
}
