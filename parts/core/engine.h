// CGUIEngine: the one object through which the rest of the program reaches
// the parts engine.  It owns the services every parts shares (the flat file
// manager, the construction worker, the parts motion tables, the activity
// file manager), two scenes (the main scene the script works in and a sub
// scene the script can throw away), the number allocator for scripts, the
// manager through which the 3D engine attaches its draw plug-ins to 3D
// layer parts, and the link to the parts development tool.
//
// Life: the "PartsEngine" module start-up constructs it, the main system's
// initialisation runs Init, and when the script run ends the main system
// releases the finaliser Init registered: the main scene is emptied (its
// base layer too), the sub scene made anew, and the sprite engine's drawing
// released.  After that the engine serves nothing until the next start
// builds a new one.
//
// Main thread only, except IsBusy's reads of the workers' state, which each
// worker guards itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/idmanager.h"
#include "base/interface.h"
#include "base/interfaceptr.h"
#include "interfaces/idrawd3dpluginmanager.h"
#include "parts/core/activitycache.h"
#include "parts/core/activityfilemanager.h"
#include "parts/core/controller.h"
#include "parts/core/messagelist.h"
#include "parts/core/motion.h"
#include "parts/core/spritecontext.h"

class IMainSystem;

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
}  // namespace fileimage

namespace qeb43vm {
class IVMArray;
}

namespace partsengine {

class CGUIEngine;

// The parts tool's link as the engine sees it.
class IPartsToolLink : public IInterface {
public:
  // The tool asked for the event-message report each frame.
  virtual bool IsMessageReportOn() = 0;
  // The report's detail option.
  virtual bool GetMessageReportOption() = 0;
  // Sends the report's text (Shift-JIS, NUL-terminated).
  virtual void SendText(const char* text) = 0;

protected:
  ~IPartsToolLink() = default;
};

// One scene: its event message queue, its controller stack with the
// registry of its parts, and its activities.
class CGUIScene {
public:
  CGUIScene(CActivityFileManager* activities, SSpriteContext* context);
  CGUIScene(const CGUIScene&) = delete;
  CGUIScene& operator=(const CGUIScene&) = delete;
  // Every parts first, then every message.
  virtual ~CGUIScene();

  CGUIMessageList& Messages() { return m_messages; }
  CGUIControllerStack& Stack() { return *m_stack; }
  CActivityFileManager* GetActivityFileManager() const { return m_activities; }
  CActivityCache& Activities() { return m_activityCache; }
  bool Exists(int32_t number) const { return m_stack->FindComponent(number) != nullptr; }
  // Both script tags of a parts (made when missing).
  void SetScriptTags(int32_t number, int32_t first, int32_t second);
  // The first script tag of an existing parts; -1 when none.
  int32_t GetFirstScriptTag(int32_t number) const;

  // ---- parts data (partsdata.cpp) ----------------------------------------------------
  // The stack, both message lists and the activity cache.
  bool Save(fileimage::CFileImageMaker& writer, const PartsSaveFilter& filter) const;
  // Replaces the scene's content with the record's; a failure leaves the
  // scene partly loaded (the engine loads into a fresh scene).
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  // The version and the parts' record (made when missing).
  bool SaveParts(int32_t number, fileimage::CFileImageMaker& writer);
  bool LoadParts(int32_t number, int32_t version, fileimage::CFileImageAnalyser& reader);

private:
  CGUIMessageList m_messages;
  CActivityFileManager* m_activities;
  CActivityCache m_activityCache;
  std::unique_ptr<CGUIControllerStack> m_stack;
};

// The 3D engine's door to the 3D layer parts of the main scene; lives inside
// the engine and is not counted.
class CDrawD3DPluginManager final : public IDrawD3DPluginManager {
public:
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  bool AttachPlugin(int32_t partsNumber, IDrawD3DPlugin* plugin) override;
  bool DetachPlugin(int32_t partsNumber, IDrawD3DPlugin* plugin) override;
  bool ReleasePluginFromParts(IDrawD3DPlugin* plugin) override;
  void SetEngine(CGUIEngine* engine) { m_engine = engine; }

private:
  CGUIEngine* m_engine = nullptr;
};

class CGUIEngine {
public:
  CGUIEngine();
  CGUIEngine(const CGUIEngine&) = delete;
  CGUIEngine& operator=(const CGUIEngine&) = delete;
  virtual ~CGUIEngine();

  // The start, in order: the sound engine's channel sets 2 and 3; the flat
  // file manager, the activity file manager and the motion tables (each
  // failure with its message); the finaliser into the main system's
  // callback list (without one: false, no message); debug names; the base
  // layers' names.
  bool Init(IMainSystem* mainSystem);
  // The finaliser's work; only the first call acts.
  void Finalize();
  bool IsFinalized() const { return m_finalized; }

  // One script frame: the sprite engine's list emptied, then the sub
  // scene's layers and queue, the main scene's, and the tool's report.
  void Update(int32_t elapsed, int32_t boostedElapsed, bool windowShown, float effect1, float effect2);

  CGUIScene& MainScene() { return *m_mainScene; }
  CGUIScene& SubScene() { return *m_subScene; }
  CGUIControllerStack& MainStack() { return m_mainScene->Stack(); }
  void RecreateSubScene();

  // The main scene's parts: made when missing / only when it exists.
  std::shared_ptr<CGUIComponent> GetComponent(int32_t number) { return MainStack().GetOrCreateComponent(number); }
  std::shared_ptr<CGUIComponent> FindComponent(int32_t number) { return MainStack().FindComponent(number); }
  std::shared_ptr<CGUIComponent> FindSubSceneComponent(int32_t number) {
    return m_subScene->Stack().FindComponent(number);
  }

  // The plug-in manager with one reference for the caller.
  IDrawD3DPluginManager* GetDrawPluginManager();
  bool AttachPlugin(int32_t number, IDrawD3DPlugin* plugin);
  bool DetachPlugin(int32_t number, IDrawD3DPlugin* plugin);
  bool ReleasePluginFromParts(IDrawD3DPlugin* plugin);

  // The CG loader, the flat loader or the construction worker has work.
  bool IsBusy();
  // The current picture, shrunk to the width (at least 1) in the view's
  // proportions, as a QNT file.  False without the pixel engine (with its
  // message), without a view size, for a size past 16384 pixels, and when
  // the drawing or the writing fails (the file is then left as it was).
  bool SaveScreenThumbnail(const std::string& fileName, int32_t width);
  // Top, bottom, left and right of a parts' sprites of a state; all 0 for
  // a missing parts.
  void GetPartsScreenBounds(int32_t number, int32_t& top, int32_t& bottom, int32_t& left, int32_t& right,
                            int32_t state);
  // The pictures of a parts' states for the parts tool: the source surfaces
  // its sprites draw.  False for a missing parts.
  bool DumpPartsTextures(fileimage::CFileImageMaker& out, int32_t number);
  void SetDebugToolLink(IPartsToolLink* link);

  // ---- parts data (partsdata.cpp) ----------------------------------------------------
  // Packed records (see partsdata.h): the main scene with every parts and
  // the script numbers; with the save-data filter, always compressed, no
  // script numbers.  A failing save leaves the words unchanged.
  bool SaveAll(std::vector<int32_t>& words, bool compress);
  bool SaveForSaveData(std::vector<int32_t>& words);
  // Loads into a fresh scene that replaces the main scene only when its
  // load succeeds and the script numbers follow it to the record's end;
  // they are read before and take the engine's place with the scene.  A
  // record without them (saved for the sub scene) is refused with
  // "サブシーン用のパーツデータはメインシーンにロードすることが出来ません",
  // one older than them loads and leaves the engine's as they are.  A
  // loaded movie whose player then fails to open answers false with the
  // scene loaded.  Bytes past the record's end refuse it.
  bool LoadAll(const std::vector<int32_t>& words);
  // The same into the sub scene; the script numbers may follow the scene
  // and are passed over.
  bool LoadIntoSubScene(const std::vector<int32_t>& words);
  // One parts of the main scene (made when missing), always compressed.
  bool SaveParts(int32_t number, std::vector<int32_t>& words);
  // Loads the record into a parts of a scene of its own first; only a
  // record that loads whole there loads into the live parts.
  bool LoadParts(const std::vector<int32_t>& words, int32_t number);
  // The whole record, unpacked, for the parts tool.
  bool SaveAllForTool(fileimage::CFileImageMaker& writer);
  // The same operations on script int arrays.
  bool SaveAll(qeb43vm::IVMArray* array, bool compress);
  bool SaveForSaveData(qeb43vm::IVMArray* array);
  bool LoadAll(qeb43vm::IVMArray* array);
  bool LoadIntoSubScene(qeb43vm::IVMArray* array);
  bool SaveParts(int32_t number, qeb43vm::IVMArray* array);
  bool LoadParts(qeb43vm::IVMArray* array, int32_t number);
  // The main scene's activity of that name releases its parts (their first
  // script tags into tags) and leaves the cache; false when not cached.
  bool UnloadActivity(const std::string& name, std::vector<int32_t>& tags);

  // The script's own numbers, 1 up to 999999998; -1 when all are taken.
  int32_t AllocateScriptNumber() { return m_scriptNumbers.Allocate(); }
  void ReleaseScriptNumber(int32_t number) { m_scriptNumbers.Free(number); }
  // A motion of the tables applied to a parts (made when missing).
  void ApplyPartsMotion(int32_t number, const std::string& name, int32_t time, int32_t rate);

  SSpriteContext& SpriteContext() { return m_spriteContext; }
  CFlatFileManager& FlatFileManager() { return m_flatFiles->Manager(); }
  CActivityFileManager& ActivityFileManager() { return m_activityFileManager; }
  const PartsMotionMap& Motions() const { return m_motions; }
  PartsMotionMap& Motions() { return m_motions; }
  bool GetDebugNames() const { return m_debugNames; }
  int32_t GetLargestSaveSize() const { return m_largestSaveSize; }
  void NoteSaveSize(int32_t size) { m_largestSaveSize = std::max(m_largestSaveSize, size); }
  common::CIDManager& ScriptNumbers() { return m_scriptNumbers; }

private:
  // Items 2-5 of the record for the main scene, then the script numbers
  // when asked.
  bool WriteMainRecord(fileimage::CFileImageMaker& writer, const PartsSaveFilter& filter, bool withNumbers);
  // Loads into a fresh scene and swaps it in on success: the scene loaded
  // and the record ends after it, or after the script numbers (padding: the
  // bytes that may follow).  Given `numbers` (the main scene's load), the
  // script numbers must be there from version 40 and are read into it.
  // The scene it replaces goes before the loaded scene's movies open;
  // `opened` is false when one of them failed to.
  bool LoadSceneRecord(std::unique_ptr<CGUIScene>& scene, int32_t version, fileimage::CFileImageAnalyser& reader,
                       size_t padding, common::CIDManager* numbers, bool& opened);
  // The 3D scene's plug-in slots (0 without it), and the empty slots past
  // `count` dropped.
  int32_t Get3DSceneSlotCount();
  void Trim3DSceneSlots(int32_t count);
  // Binds the plug-in of every 3D layer of the main scene to its parts
  // again (after a load, whichever scene stays).
  void RebindLoaded3DLayers();

  // The entry in the main system's callback list: its first Release
  // finalises the engine.  It is counted and outlives the engine when the
  // list is emptied after the components went: it then finalises nothing.
  class CFinalizer final : public common::SuicideRefCounter<IInterface> {
  public:
    int32_t Release() override;
    CGUIEngine* engine = nullptr;
  };

  common::CInterfacePtr<CFinalizer> m_finalizer;
  // Made by the flat folder's maker in the kind table.
  std::unique_ptr<IFlatFileService> m_flatFiles;
  CActivityFileManager m_activityFileManager;
  void* m_flatContext = nullptr;
  SSpriteContext m_spriteContext;
  std::unique_ptr<CGUIScene> m_mainScene;
  std::unique_ptr<CGUIScene> m_subScene;
  CDrawD3DPluginManager m_pluginManager;
  PartsMotionMap m_motions;
  common::CIDManager m_scriptNumbers{kEngineNumberFirst, kEngineNumberCount};
  bool m_debugNames = false;
  int32_t m_largestSaveSize = 0;
  common::CInterfacePtr<IPartsToolLink> m_toolLink;
  bool m_finalized = false;
};

// The engine of this start; null before the module start-up and after the
// components are destroyed.
CGUIEngine* GetGUIEngine();
// Replaces the engine of this start (null: none).
void SetGUIEngine(std::unique_ptr<CGUIEngine> engine);
// The engine-side start: the engine's Init with the main system; false
// without an engine.
bool InitGUIEngine();

}  // namespace partsengine
