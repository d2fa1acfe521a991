// What a 3D layer parts asks of the 3D scene: the scene's table of draw
// plug-ins, each known by its id (an index into the table).  The 3D scene
// implements it and hands it to the parts engine (partsengine::
// Set3DLayerScene); until then 3D layers get no plug-in.
#pragma once

#include <cstdint>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

class I3DLayerScene {
public:
  // A new draw plug-in for a 3D layer: its id, or -1 when a service it
  // needs is missing.
  virtual int32_t CreatePlugin() = 0;
  // Unbinds the plug-in from its former parts and binds it to this one
  // through the parts engine's draw plug-in manager; false for an id
  // outside the table or an empty entry.
  virtual bool BindPlugin(int32_t id, int32_t partsNumber) = 0;
  // False for a bad id or an empty entry.
  virtual bool UnbindPlugin(int32_t id) = 0;
  // Unbinds and removes the plug-in and frees the entry; false for an id
  // outside the table, true for an empty entry.
  virtual bool ReleasePlugin(int32_t id) = 0;
  // The state record of the plug-in's scene in the save stream; false for
  // a bad id or an empty entry, and, loading, for a record that cannot be
  // read.
  virtual bool SaveSceneState(int32_t id, fileimage::CFileImageMaker& writer) = 0;
  virtual bool LoadSceneState(int32_t id, fileimage::CFileImageAnalyser& reader) = 0;
  // The number of entries of the table, empty ones included (scripts see
  // it as the count of scenes).
  virtual int32_t GetPluginSlotCount() = 0;
  // Drops the empty entries at the table's end while it holds more than
  // `keep`: a parts-data load that made plug-ins on trial, or for a scene
  // it refused, leaves the table as long as it was.
  virtual void TrimEmptyPluginSlots(int32_t keep) = 0;

protected:
  ~I3DLayerScene() = default;
};
