// Particle effects on arbitrary EX text: the text that analyses is loaded as
// an effect, an instance is built for every emitter and the instances are
// updated over 100 frames forwards and then backwards, goals applied,
// every particle's drawing values asked and the emitters' guides drawn.  Inputs whose emitters would make
// more than a few thousand particles are skipped to keep runs short; the
// build's own cap is what the unit tests show.  A NUL byte splits the input:
// the text after it is loaded into the same effect half way through, as a
// script reloads a definition under a playing effect; a failed reload leaves
// the instances playing on the definitions they were built on, a good one
// builds them anew.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "exdata/exfile.h"
#include "scene3d/particles/particleinstance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16)
    return 0;
  const uint8_t* split = std::find(data, data + size, uint8_t{0});
  const auto tree = exfile::CreateTextEXReader(data, static_cast<size_t>(split - data));
  if (!tree)
    return 0;
  sealengine::CParticleEffect effect("fx");
  if (!effect.Load(tree.Get()))
    return 0;
  const auto fewParticles = [&effect] {
    int64_t total = 0;
    for (int32_t i = 0; i < effect.GetEmitterCount(); ++i) {
      const sealengine::CParticleEmitterDef& def = *effect.GetEmitter(i);
      total += int64_t{std::max(def.count, 0)} * (1 + std::clamp(def.loopCopyCount, 0, 1 << 20));
    }
    return total <= 4000;
  };
  if (!fewParticles())
    return 0;
  (void)effect.GetFrameRange();
  std::vector<std::unique_ptr<sealengine::CParticleEmitterInstance>> instances;
  const auto build = [&] {
    instances.clear();
    for (int32_t i = 0; i < effect.GetEmitterCount(); ++i) {
      (void)effect.IsEmitterShown(i);
      auto instance = std::make_unique<sealengine::CParticleEmitterInstance>();
      if (instance->Build(i, effect))
        instances.push_back(std::move(instance));
    }
  };
  build();
  math3d::SMatrix identity;
  math3d::SetIdentity(identity);
  const auto frame = [&](float t, float delta) {
    for (const auto& instance : instances)
      instance->Update(t, nullptr, effect, delta, identity);
    for (const auto& instance : instances)
      instance->ApplyGoals(instances);
    sealengine::SParticleParentState parent;
    for (const auto& instance : instances) {
      const sealengine::CParticleEmitterDef& def = *effect.GetEmitter(instance->emitterIndex);
      def.ApplyColors(parent, t);
      (void)def.SampleGuideOrientation(t, effect);
      for (const auto& particle : instance->particles) {
        float multiply[4], add[4], alpha, sizes[4];
        particle->GetColors(particle->clock, parent, multiply, add, alpha);
        particle->GetSizes(particle->clock, sizes);
        (void)particle->GetRotationAngles(particle->clock);
        (void)particle->IsVisible(particle->clock);
      }
    }
  };
  sealengine::CLineSegmentList guides;
  const auto drawGuides = [&](float t) {
    guides.clear();
    for (int32_t i = 0; i < effect.GetEmitterCount(); ++i)
      sealengine::DrawEmitterGuides(*effect.GetEmitter(i), t, effect, guides);
  };
  for (int t = 0; t < 100; ++t) {
    if (t == 50 && split != data + size) {
      const auto again = exfile::CreateTextEXReader(split + 1, static_cast<size_t>(data + size - split - 1));
      const int32_t generation = effect.GetGeneration();
      if (again && effect.Load(again.Get())) {
        if (!fewParticles())
          return 0;
        build();
      } else if (effect.GetGeneration() != generation) {
        __builtin_trap();  // a failed reload changed the definitions under the instances
      }
    }
    frame(static_cast<float>(t), 1.0f);
    if (t % 10 == 0)
      drawGuides(static_cast<float>(t));
  }
  for (int t = 99; t >= 0; --t)
    frame(static_cast<float>(t), -1.0f);
  return 0;
}
