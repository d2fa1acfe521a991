// Seeds for fuzz_scenestate: a new scene's record, a scene of instances of
// the kinds that load nothing by name (with lines, links and a light
// record), a suspended drawing scene, and records whose counts lie.
#include "fuzz/seeds/registry.h"
#include "tests/support/scenerecordwriter.h"

TAZRE_FUZZ_SEEDS(scenestate) {
  using scenerecordwriter::SSceneRecord;
  using scenerecordwriter::WriteScene;
  Add("default", WriteScene(SSceneRecord{}));

  SSceneRecord instances;
  instances.slots.resize(3);
  instances.slots[0].instance.kind = 9;
  instances.slots[0].instance.debugLines.resize(2);
  instances.slots[0].instance.links[0] = 2;
  instances.slots[0].instance.light = litpwriter::SLitpRecord{};
  instances.slots[0].instance.motion = {2, 5.0f, 0.0f, 10.0f, 2.0f, 8.0f};
  instances.slots[1].presence = 0;
  instances.slots[2].instance.kind = 2;
  instances.slots[2].instance.motionName = "walk";
  instances.camera = {1.0f, 2.0f, 3.0f, -90.0f, 400.0f};
  instances.renderOptions.pairs = {{0, 1}, {7, 2}};
  Add("instances", WriteScene(instances));

  SSceneRecord suspended;
  suspended.drawMode = 1;
  suspended.suspended = 1;
  suspended.threadedViewBuilding = 0;
  Add("suspended", WriteScene(suspended));

  SSceneRecord lying;
  lying.slots.resize(1);
  lying.slots[0].instance.debugLineCount = 0x40000000u;
  Add("huge_count", WriteScene(lying));
  SSceneRecord pairs;
  pairs.renderOptions.count = 0x20000000u;
  Add("wrapping_pairs", WriteScene(pairs));
}
