// Material nodes and the material table.
#include "scene3d/resources/meshmaterial.h"

#include "scene3d/resources/polformat.h"
#include "scene3d/resources/polydata.h"

namespace sealengine {

namespace {

// Null for a missing texture or one without a draw surface; otherwise whatever the cache returns
// for that surface.
SurfaceTexturePtr MeshNodeTextureOf(const GameTexturePtr& texture, CSurfaceTextureCache& cache) {
  if (!texture)
    return nullptr;
  const common::CInterfacePtr<ISurface> surface = texture->GetDrawSurface();
  return surface ? cache.Get(surface.Get()) : nullptr;
}

}  // namespace

void CMeshNode::Build(const CPolyDataMaterial& material, CSurfaceTextureCache& cache) {
  nodeType = material.multiMaterial;
  textureScale[0] = textureScale[1] = 1.0f;
  // Only the first colour-kind entry supplies the two scale factors. Later colour entries are
  // ignored, and without any the scale stays 1, 1.
  for (const SPolTexture& entry : material.textures)
    if (entry.kind == pol::kTextureColor) {
      textureScale[0] = entry.factorA;
      textureScale[1] = entry.factorB;
      break;
    }
  name = material.name;
  textures.clear();
  // One slot per frame, even when the frame yields null, so frame i of the material stays at index
  // i for GetTexture.
  for (const GameTexturePtr& frame : material.textureList)
    textures.push_back(MeshNodeTextureOf(frame, cache));
  lightMap = MeshNodeTextureOf(material.lightMap, cache);
  normalMap = MeshNodeTextureOf(material.normalMap, cache);
  children.clear();
  for (const auto& child : material.children) {
    // The slot is added before the null check so each child keeps its position, which Find uses as
    // the sub-material index.
    children.emplace_back();
    if (child) {
      children.back() = std::make_unique<CMeshNode>();
      children.back()->Build(*child, cache);
    }
  }
}

// Null textures and null children count as ready; only the ones held are asked.
bool CMeshNode::IsReady() const {
  for (const SurfaceTexturePtr& texture : textures)
    if (texture && !texture->IsReady())
      return false;
  if ((lightMap && !lightMap->IsReady()) || (normalMap && !normalMap->IsReady()))
    return false;
  for (const auto& child : children)
    if (child && !child->IsReady())
      return false;
  return true;
}

bool CMeshNode::HasNormalMap() const {
  if (normalMap)
    return true;
  for (const auto& child : children)
    if (child && child->HasNormalMap())
      return true;
  return false;
}

SurfaceTexturePtr CMeshNode::GetTexture(int32_t i) const {
  if (textures.empty())
    return nullptr;
  // An index outside the list falls back to frame 0, e.g. index 5 with three frames returns the
  // first frame.
  if (i < 0 || static_cast<size_t>(i) >= textures.size())
    return textures.front();
  return textures[static_cast<size_t>(i)];
}

bool CMeshMaterialTable::Build(const CPolyData& polyData, CSurfaceTextureCache& cache) {
  m_nodes.clear();
  // Stops at the first null material; nodes added before it stay in the table.
  for (const auto& [number, material] : polyData.materials) {
    if (!material)
      return false;
    auto node = std::make_unique<CMeshNode>();
    node->Build(*material, cache);
    m_nodes[number] = std::move(node);
  }
  return true;
}

CMeshNode* CMeshMaterialTable::Get(int32_t number) const {
  const auto it = m_nodes.find(number);
  return it == m_nodes.end() ? nullptr : it->second.get();
}

bool CMeshMaterialTable::Find(int32_t number, int32_t subMaterial, bool twoLayer, CMeshNode*& first,
                              CMeshNode*& second) const {
  first = nullptr;
  second = nullptr;
  CMeshNode* node = Get(number);
  if (node == nullptr)
    return false;
  CMeshNode* chosen = node;
  // A valid, non-null sub-material child is chosen; otherwise child 0 when it exists, otherwise
  // the entry itself. For example, sub-material 3 with two children picks child 0.
  if (node->IsMulti() && !node->children.empty()) {
    if (subMaterial >= 0 && static_cast<size_t>(subMaterial) < node->children.size() &&
        node->children[static_cast<size_t>(subMaterial)])
      chosen = node->children[static_cast<size_t>(subMaterial)].get();
    else if (node->children[0])
      chosen = node->children[0].get();
  }
  if (!twoLayer) {
    first = chosen;
    return true;
  }
  // Two layers: a plain material takes its layers from the table's entry, a
  // multi material from its own sub-materials.
  CMeshNode* layers = chosen->IsMulti() ? chosen : node;
  // A multi material with no children serves as its own single layer.
  if (layers->IsMulti() && layers->children.empty()) {
    first = layers;
    return true;
  }
  // A plain material without children has no layers to give.
  if (layers->children.empty())
    return false;
  // Child 0 is the first layer and child 1, when present, the second. Success needs only a first
  // layer, so the second may be null.
  second = layers->children.size() >= 2 ? layers->children[1].get() : nullptr;
  first = layers->children[0].get();
  return first != nullptr;
}

bool CMeshMaterialTable::AnyNormalMap() const {
  // Build stores only nodes it has made, so the entries are not null here.
  for (const auto& entry : m_nodes)
    if (entry.second->HasNormalMap())
      return true;
  return false;
}

bool CMeshMaterialTable::IsReady() const {
  for (const auto& entry : m_nodes)
    if (!entry.second->IsReady())
      return false;
  return true;
}

}  // namespace sealengine
