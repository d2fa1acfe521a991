// The kind table: how the parts tree makes the view of a parts and the
// sprites of its states from their type codes, and the type names.  Core
// makes no kind itself and tells a view code from a sprite code by the
// table alone (the codes of the engine's own kinds are listed in
// partsnumber.h only as the numbers saves and dumps keep); each kind folder
// hands its rows, {type code, type name, make}, and its engine services
// (spritecontext.h) to the table:
//   parts/gui/widgetkinds.cpp              views of the widget codes 0-15
//   parts/sprites/spritekinds.cpp          sprites 17-23, 25, 27, 28
//   parts/construction/constructionkinds.cpp  sprite 24
//   parts/flat/flatkinds.cpp               sprite 26
// The engine's start gathers them (parts/scriptlib/partskinds.h) and hands
// the filled table to core (SetPartsKinds) before it makes the engine.  A
// code with no view row gets the parts view (parts/core/partsview.h); a
// code with no sprite row, or one outside the table, gets the sprite of the CG
// row (17).  A kind folder may add a kind of a new code: the table grows
// to the highest code it is handed.
//
// Handed in on the main thread before any parts exists; read-only
// afterwards, so any thread may read it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/workerqueue.h"
#include "parts/core/partsnumber.h"

namespace partsengine {

class CConstructionWorker;
class CGUIComponent;
class CGUIView;
class CLLParts;
class CPartsListTable;
class CSprite;
class IFlatFileService;
struct SSpriteContext;

// What a sprite maker is given: the type code, the parts number and the
// low-level parts the sprite is made for (null for a sprite made alone).
struct SSpriteKindArgs {
  int32_t type = 0;
  int32_t number = 0;
  CLLParts* owner = nullptr;
};

// A new sprite with one reference (the caller's).
using SpriteKindMaker = CSprite* (*)(const SSpriteKindArgs& args);
// A new view of the component with one reference (the caller's), made with
// the component's sprite context and registry.
using ViewKindMaker = CGUIView* (*)(int32_t type, SSpriteContext* context, CPartsListTable* registry,
                                    CGUIComponent& component);

// A row: the type code, the kind's type name (UTF-8; dumps and definition
// files write it in Shift-JIS, compared byte for byte) and its maker.
struct SSpriteKindRow {
  int32_t type;
  const char* name;
  SpriteKindMaker make;
};

struct SViewKindRow {
  int32_t type;
  const char* name;
  ViewKindMaker make;
};

// The engine services of the kind folders, one of each per engine (the
// construction worker one per sprite context): spritecontext.h.
using FlatFileServiceMaker = std::unique_ptr<IFlatFileService> (*)();
// A new worker as the queue core drives, and as the construction kinds
// take it (the same object).
struct SConstructionWorkerMade {
  std::unique_ptr<thread::CWorkerQueue> queue;
  CConstructionWorker* worker = nullptr;
};
using ConstructionWorkerMaker = SConstructionWorkerMade (*)();

// The highest code a kind may take (the table is as long as its highest
// code).
inline constexpr int32_t kMaxPartsTypeCode = 1023;

class CPartsKindTable {
public:
  // Holds the low-level parts' own name (code 16, the parts view's).
  CPartsKindTable();

  // A later row for the same code replaces the earlier one; a row with a
  // negative code, or one above kMaxPartsTypeCode, is ignored.
  void AddSprites(std::span<const SSpriteKindRow> rows);
  void AddViews(std::span<const SViewKindRow> rows);

  void SetFlatFileService(FlatFileServiceMaker make) { m_flatFiles = make; }
  void SetConstructionWorker(ConstructionWorkerMaker make) { m_constructionWorker = make; }

  // The maker of the code's row; null when it has none.
  SpriteKindMaker FindSprite(int32_t type) const;
  ViewKindMaker FindView(int32_t type) const;
  FlatFileServiceMaker FindFlatFileService() const { return m_flatFiles; }
  ConstructionWorkerMaker FindConstructionWorker() const { return m_constructionWorker; }

  // The code's type name in Shift-JIS; empty for a code without a row.
  const std::string& GetName(int32_t type) const;
  // The codes of the table: 0 to Count() - 1 (at least those of the
  // engine's own kinds).
  int32_t Count() const { return static_cast<int32_t>(m_names.size()); }
  // The first code whose name is equal byte for byte; Count() for a name
  // that is none of them (and for the empty name).
  int32_t FindCode(const std::string& name) const;

  // The code's sprite, the CG row's for a code without a row; null only
  // when the table has no CG row either.
  CSprite* MakeSprite(const SSpriteKindArgs& args) const;
  // The code's view, the parts view for a code without a view row.
  CGUIView* MakeView(int32_t type, SSpriteContext* context, CPartsListTable* registry, CGUIComponent& component) const;

private:
  bool IsCode(int32_t type) const { return type >= 0 && type < Count(); }
  // Grows the table to hold the code; false for a code it never takes.
  bool Reserve(int32_t type);

  std::vector<SpriteKindMaker> m_sprites;
  std::vector<ViewKindMaker> m_views;
  std::vector<std::string> m_names;
  FlatFileServiceMaker m_flatFiles = nullptr;
  ConstructionWorkerMaker m_constructionWorker = nullptr;
};

// The engine's table, with every kind folder's rows once they are handed
// in; empty before.
const CPartsKindTable& PartsKinds();
// Replaces the engine's table with the rows the engine's start gathered.
void SetPartsKinds(const CPartsKindTable& table);

}  // namespace partsengine
