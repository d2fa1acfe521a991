// The resource manager's maker of particle effects: an effect read from its
// definition in the 3D EX definitions, with the sound file beside it.
#include "base/path.h"
#include "scene3d/particles/particleeffect.h"
#include "scene3d/resources/resourcemanager.h"

namespace sealengine {

std::shared_ptr<CParticleEffect> CResourceManager::CreateParticleEffect(const std::string& name) {
  auto effect = std::make_shared<CParticleEffect>(name);
  if (IEXTreeReader* tree = m_definitions ? m_definitions->GetTree(name) : nullptr)
    if (!effect->Load(tree))
      return nullptr;
  const common::CInterfacePtr<IMemory> sound = GetSoundMemory(common::ReplaceExtension(MakeTxtexFileName(name), ".wav"));
  effect->SetSound(sound.Get());
  return effect;
}

}  // namespace sealengine
