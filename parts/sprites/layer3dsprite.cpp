/*
 * Ties one 3D scene draw plug-in to this parts number, alongside a 1 × 1 pixel surface. Create
 * builds the surface, then creates and binds the plug-in. Release3DLayer tears down in the order
 * unbind, release, surface, and the destructor calls it. ClearDirty has the engine sprite build
 * its plug-in, and Save and Load hand the plug-in's state to the scene.
 */
#include "parts/sprites/layer3dsprite.h"

#include "base/debugoutput.h"
#include "base/fileimage.h"
#include "base/sjis.h"
#include "graphics/sprites/sprite.h"
#include "interfaces/i3dlayerscene.h"

namespace partsengine {

C3DLayerSprite::~C3DLayerSprite() { Release3DLayer(); }

bool C3DLayerSprite::Create() {
  Release3DLayer();
  if (!m_surface.CreatePixelOnlySurface(1, 1)) {
    DebugPrint(SJIS("【３Ｄレイヤパーツ】スプライトの作成に失敗しました。"));
    return false;
  }
  I3DLayerScene* scene = Get3DLayerScene();
  // A missing scene gives -1, handled like a failed creation; the new surface stays.
  const int32_t id = scene ? scene->CreatePlugin() : -1;
  if (id == -1) {
    DebugPrint(SJIS("【３Ｄレイヤパーツ】プラグインの作成に失敗しました。"));
    return false;
  }
  if (!scene->BindPlugin(id, m_partsNumber)) {
    DebugPrint(SJIS("【３Ｄレイヤパーツ】プラグインのバインドに失敗しました。"));
    // Nobody else knows the id: release the plug-in now rather than leak it.
    scene->ReleasePlugin(id);
    return false;
  }
  // The id is stored only after binding succeeds.
  m_pluginId = id;
  return true;
}

bool C3DLayerSprite::Release3DLayer() {
  if (m_pluginId != -1) {
    I3DLayerScene* scene = Get3DLayerScene();
    // Unbinding must succeed before the plug-in is released.
    if (!scene || !scene->UnbindPlugin(m_pluginId)) {
      DebugPrint(SJIS("【３Ｄレイヤパーツ】プラグインのアンバインドに失敗しました\n"));
      return false;
    }
    if (!scene->ReleasePlugin(m_pluginId)) {
      DebugPrint(SJIS("【３Ｄレイヤパーツ】プラグインの解放に失敗しました\n"));
      return false;
    }
    m_pluginId = -1;
  }
  m_surface.Release();
  return true;
}

void C3DLayerSprite::ClearDirty() {
  // Without an engine sprite nothing is built, but the flag is still cleared.
  if (const std::shared_ptr<chipmunk::CSprite>& sprite = m_surface.GetSprite())
    sprite->BuildD3DPlugin();
  m_dirty = false;
}

void C3DLayerSprite::ApplyDrawState(SPartsDrawState& state) {
  if (m_surface.HasSprite())
    m_surface.ApplyDrawState(state);
}

void C3DLayerSprite::SetMipmap(bool mipmap) {
  if (const std::shared_ptr<chipmunk::CSprite>& sprite = m_surface.GetSprite())
    sprite->mipmap = mipmap;
}

bool C3DLayerSprite::Save(fileimage::CFileImageMaker& writer) const {
  const bool hasPlugin = m_pluginId != -1;
  writer.WriteU8(hasPlugin ? 1 : 0);
  if (!hasPlugin)
    return true;
  I3DLayerScene* scene = Get3DLayerScene();
  // The presence byte is already written when a missing scene makes this false.
  return scene && scene->SaveSceneState(m_pluginId, writer);
}

bool C3DLayerSprite::Load(int32_t, fileimage::CFileImageAnalyser& reader, bool) {
  uint8_t hasPlugin = 0;
  if (!reader.ReadU8(hasPlugin))
    return false;
  // Any byte other than 1 counts as no plug-in.
  if (hasPlugin != 1) {
    Release3DLayer();
  } else {
    // The plug-in must exist and be bound before its scene can read the record into it.
    if (!Create())
      return false;
    I3DLayerScene* scene = Get3DLayerScene();
    if (!scene || !scene->LoadSceneState(m_pluginId, reader))
      return false;
  }
  m_dirty = true;
  return true;
}

}  // namespace partsengine
