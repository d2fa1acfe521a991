// The sprite kinds: what a parts of type 17 to 28 shows in each of its
// states.  Every kind derives from CSprite and draws through one or more
// CSpriteSurface holders (spritesurface.h); the parts tree drives each kind
// through the operations below and never looks inside.
//
// Per update the parts tree calls, for the three shown states in the order
// normal, on-cursor, key-down: AdvanceTime; then SetMipmap, ApplyDrawState
// (with a copy of the parts' drawing state whose shown flag is kept only for
// the state on screen) and ClearDirty; then Draw when the frame's draw list is
// built.  RestartTime goes to the sprite of a state that has just become the
// shown one.
//
// Save blocks carry no length or tag: Load reads exactly what Save wrote, in
// the record forms of base/fileimage.h (strings zero-ended, 32-bit
// little-endian integers, floats as their raw bit pattern, flags a byte read
// as true only for 1).  The parts tree writes each slot's type code in front.
// Dump writes "key = value" lines through CDumpWriter; ReadEX reads the same
// keys back, a missing key giving 0, 0.0 or "".
//
// Counting: a sprite starts with one reference (its maker's); the Release
// that reaches 0 deletes it.  Main thread only, except that references may be
// dropped from anywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/interface.h"
#include "base/interfaceptr.h"
#include "base/types.h"

class I3DLayerScene;

namespace chipmunk {
class CSprite;
}
namespace common {
class CEXTreeReader;
}
namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

class CDumpWriter;
struct SPartsDrawState;

// The first save-data version in which the one-byte enumerations of the
// sprite blocks are one byte (before it they were int32, low byte used).
inline constexpr int32_t kSpriteByteFieldsVersion = 39;

// The counting operations every sprite begins with.
class ISpriteCounted {
public:
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;

protected:
  ~ISpriteCounted() = default;
};

// The engine sprites of a kind, one entry per surface holder (an empty
// holder gives an empty entry).
using EngineSpriteList = std::vector<std::shared_ptr<chipmunk::CSprite>>;

class CSprite : public common::SuicideRefCounter<ISpriteCounted> {
public:
  CSprite() = default;

  virtual int32_t GetType() const = 0;
  // Set by every change of what the sprite shows or where; the parts tree
  // clears it once per update.
  virtual bool IsDirty() const = 0;
  virtual void ClearDirty() = 0;
  // Queues the surfaces that the last ApplyDrawState made visible.
  virtual void Draw() = 0;
  // Writes the kind's surface area (and any offset of its own) into the
  // state and hands it to the kind's surfaces.
  virtual void ApplyDrawState(SPartsDrawState& state) = 0;
  virtual void SetMipmap(bool mipmap) = 0;
  // Whether the kind holds at least one engine sprite.
  virtual bool HasSprite() const = 0;
  // Applies a copy of the state first, then tests the screen point.
  virtual bool HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual void SuspendTextures() = 0;
  virtual void ResumeTextures() = 0;
  virtual void AdvanceTime(int32_t elapsedMilliseconds) = 0;
  virtual void RestartTime() = 0;
  virtual bool Save(fileimage::CFileImageMaker& writer) const = 0;
  // texturesSuspended: the parts or an ancestor has its textures suspended;
  // the kind enters (or leaves) no-texture mode before it loads an image.
  virtual bool Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) = 0;
  virtual bool Dump(const std::string& indent, std::string& out) const = 0;
  virtual bool ReadEX(int32_t version, const common::CEXTreeReader& tree, bool texturesSuspended) = 0;
  virtual void CollectEngineSprites(EngineSpriteList& list) const = 0;

  // ---- what some kinds answer otherwise --------------------------------------------
  // The image is still being loaded or built on a worker thread.
  virtual bool IsLoading() { return false; }
  // The kind places its surfaces under the parts' placement stamp: it
  // changes only the surface area of the state it passes on, and the
  // holder compares it with the shown flag.
  virtual bool IsPlacedUnderStamp() const { return false; }
  // The placement made under the stamp still holds (only kinds placed
  // under the stamp answer true).
  virtual bool KeepsPlacementUnder(uint64_t) const { return false; }
  // Grows the kind by the parts' extra size before each update (only the
  // rectangle detection sprite in rectangle mode does).
  virtual void ApplyExtraSize(int32_t, int32_t) {}
  // The kind's first engine sprite may mask other parts as their alpha
  // clipper (the CG and the construction sprite).
  virtual bool OffersClipperSprite() const { return false; }
  // The draw plug-in bound to the sprite; -1 for none.
  virtual int32_t GetPluginId() const { return -1; }

  // ---- kinds that open after their scene's load (CSpriteOpeningDeferral) --------------
  // Opens what a load under a deferral read and left closed; the deferral
  // has let the sprite go.  True when it opened or had nothing to open.
  virtual bool OpenDeferred() { return true; }
  // The deferral the sprite joined goes without opening it: it stays
  // closed, as if its open had failed.
  virtual void ForgetDeferral() {}
};

// A counted reference to a sprite.
using SpritePtr = common::CInterfacePtr<CSprite>;

// The shown part of an image of imageWidth x imageHeight: an area whose
// width and height are both below 1 is the whole image; otherwise the area
// starts at its position, raised to 0, and is cut at the image's right and
// bottom edges.  The result may be empty or negative in size (nothing shown).
common::CRect ClipSurfaceArea(int32_t imageWidth, int32_t imageHeight, const common::CRect& area);
// The same, except that an area whose width or height (either) is below 1
// is the whole image.
common::CRect ClipSurfaceAreaEither(int32_t imageWidth, int32_t imageHeight, const common::CRect& area);

// ---- the kinds' shared EX forms -----------------------------------------------------
// The surface area's key, "サーフェイスエリア" (Shift-JIS).
const std::string& SurfaceAreaKey();
// "サーフェイスエリア = [x, y, width, height]".
void DumpSurfaceArea(CDumpWriter& writer, const common::CRect& area);
// The four integers of the area array; a missing array (present = false)
// or element gives 0.
common::CRect ReadEXSurfaceArea(const common::CEXTreeReader& tree, bool& present);

// ---- sprites that open after their scene's load ---------------------------------------
// A scene that loads beside the live one (a whole-scene load, or the trial
// of one parts' record) must leave alone what the live scene holds outside
// itself by number: a movie player loads its sound into the channel of its
// number, in the place of whatever plays there, and removes the channel of
// that number when it closes.  While a deferral is the current one, a kind
// that would open such a thing as it loads (Load, ReadEX) reads what it
// needs, checks what it can without reaching outside, and joins the
// deferral instead of opening.  The engine has the deferral open the
// joined sprites once their scene is the live one and whatever it replaced
// has closed (OpenAll), or lets the deferral go with a refused scene, and
// nothing opens.  A sprite that goes, or loads again, leaves its deferral
// first.  Deferrals nest: the newest is the current one.  Main thread.
class CSpriteOpeningDeferral {
public:
  CSpriteOpeningDeferral();
  // The sprites still joined forget the deferral, closed.
  ~CSpriteOpeningDeferral();
  CSpriteOpeningDeferral(const CSpriteOpeningDeferral&) = delete;
  CSpriteOpeningDeferral& operator=(const CSpriteOpeningDeferral&) = delete;

  // The current deferral; null when loads open at once.
  static CSpriteOpeningDeferral* Current();

  // Opens each joined sprite once, in the order they joined, letting it go
  // first; every one is tried.  False when one failed to open.
  bool OpenAll();
  // For the kinds: a sprite joins at most once until it leaves.
  void Join(CSprite* sprite);
  void Leave(CSprite* sprite);

private:
  CSpriteOpeningDeferral* m_previous;
  std::vector<CSprite*> m_joined;
};

// ---- the 3D layers' plug-in table --------------------------------------------------
// The 3D scene's plug-in table the 3D layer sprites use (borrowed; null:
// none, and every layer's Create fails at its plug-in).  Main thread.
void Set3DLayerScene(I3DLayerScene* scene);
I3DLayerScene* Get3DLayerScene();

}  // namespace partsengine
