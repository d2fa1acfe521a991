// Polygon data: one polygon model in the form the 3D engine draws and
// queries, built once from a ".pol" file and the model's EX extra data, then
// shared read-only through the polygon-data cache.
//
// The build turns the file's materials into material trees with their game
// textures, its objects into triangle lists over shared position and normal
// tables (one object per sub-material, split so none uses more than 256
// bones), computes tangents for normal-mapped models, applies the extra data
// (placement, per-object settings, motion list), doubles both-sided objects,
// sorts the objects and optionally merges equal neighbours.
//
// Threads: Build runs inside the cache's loader on the asking thread;
// afterwards everything only reads, except ReapplyExtraData, which its
// caller runs where no reader is active.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/math3d.h"
#include "scene3d/math/collisiontriangle.h"
#include "scene3d/math/heightgrid.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/motiondata.h"
#include "scene3d/resources/polfile.h"
#include "scene3d/resources/resourcecache.h"

class IEXTreeReader;
class IGraph;
class ISurfaceFactory;

namespace sealengine {

class CResourceManager;

struct SPolyDataCorner {
  int32_t position = -1;  // index into the positions
  int32_t normal = -1;    // index into the normals
  uint32_t color = 0;     // as stored in the file (0xAARRGGBB)
  float uv[3][2] = {};    // three sets of (u, v); v is the file's value + 1
  uint8_t layer = 0;
};

// Corners in the reverse of the file face's order.
struct SPolyDataTriangle {
  SPolyDataCorner corners[3];
};

struct SPolyDataPosition {
  math3d::S3D point;
  // One pair per weight of the vertex (at most four, the file's heaviest),
  // in file order.  A weight naming no bone keeps index -1 here; bone lists
  // leave it out.
  CInlineList<int32_t, kMaxPolVertexWeights> bones;
  CInlineList<float, kMaxPolVertexWeights> weights;
};

// Corners share a normal only when all six values are equal.
struct SPolyDataNormal {
  math3d::S3D normal;
  int32_t position = -1;
  int32_t sourceObject = -1;  // the file object's index
  int32_t subMaterialKey = 0;
};

struct SPolyDataBone {
  std::string name;
  int32_t parent = -1;
  math3d::SQuaternion rotation;  // x, y, z, w
  math3d::S3D position;          // scaled
};

class CPolyDataMaterial {
public:
  // The file name of the first texture entry of the kind; empty when none.
  std::string GetTextureFile(int32_t kind) const;

  std::string name;
  int32_t multiMaterial = 0;
  std::vector<SPolTexture> textures;  // entries with a file name, file order
  std::vector<GameTexturePtr> textureList;  // colour texture and its frames
  GameTexturePtr lightMap;
  GameTexturePtr normalMap;
  bool sprite = false;
  std::vector<std::unique_ptr<CPolyDataMaterial>> children;  // a slot may be null
};

class CPolyDataObject {
public:
  std::string name;
  int32_t material = 0;
  int32_t subMaterial = 0;
  bool secondUV = false;
  bool twoLayer = false;
  bool sprite = false;
  bool skyDome = false;
  std::vector<SPolyDataTriangle> triangles;
  std::vector<int32_t> bones;  // distinct bone indices used, ascending, none below 0
  bool shadowDraw = true;
  bool shadowCast = true;
  float shadowDrawValue = 1.0f;
  bool depthWrite = true;
  float parallaxScale = 0.1f;
  float reliefScale = 0.1f;
  float scroll[2] = {0.0f, 0.0f};
  float specularColor[4] = {1.0f, 1.0f, 1.0f, 0.0f};
  float specularStrength = 0.0f;
  bool heightCollision = false;
  bool collision = false;
  int32_t blendMode = 0;  // 0 normal, 1 additive
  bool lighting = true;
  bool alphaBlend = false;
  bool environmentMap = false;
  bool bothSided = false;
  bool mergeAllowed = true;
  int32_t mergeCount = 0;
};

class CPolyData final : public CResourceCacheObject<CPolyData> {
public:
  static constexpr int32_t kBoneLimit = 256;
  static constexpr int32_t kFirstCombinedMaterial = 1000;
  static constexpr float kUnitScale = 0.0254f;

  CPolyData(std::string name, CResourceCacheBase* cache) : CResourceCacheObject(std::move(name), cache) {}

  // Builds the model from the file bytes; false at the first failure (the
  // object is then partly filled and is discarded).  Textures are looked up
  // in the source path's folder.  The tree may be null.
  bool Build(const uint8_t* data, size_t size, IEXTreeReader* tree, const std::string& sourcePath,
             CGameTextureCache& textures, CResourceManager& manager, ISurfaceFactory* surfaceFactory, IGraph* graph,
             bool merge);
  // Applies a new EX definition to the built model: both-sided objects lose
  // their back halves, every object's settings are reset from its name, the
  // tree is applied and both-sided objects are doubled again.  Combining,
  // sorting, merging and the height triangles are not redone.
  void ReapplyExtraData(IEXTreeReader* tree);

  // The top-level material of the number (null when none); for a material
  // with children, the child at the index when it is present, else the
  // first child (which may be null).
  CPolyDataMaterial* FindMaterial(int32_t number, int32_t subMaterial) const;

  // ---- bones, collision and summaries ----------------------------------------
  bool GetBoneName(int32_t index, std::string& name) const;
  bool GetBoneParent(int32_t index, int32_t& parent) const;
  // The first bone named with "(Root)"; else among the parentless bones the
  // only one, or the first named with "Root", or the first; 0 without any.
  int32_t FindRootBone() const;
  // Appends the triangles of every object the test accepts (the scene's
  // GetObjectTriangles); false at a corner outside the positions.
  bool CollectTriangles(std::vector<SCollisionTriangle>& triangles,
                        const std::function<bool(const CPolyDataObject&)>& accept) const;
  // Whether any object is a collision object (named "collision").
  bool HasCollisionObject() const;
  // The triangles of the collision objects, for the scene's collision map.
  bool CollectCollisionTriangles(std::vector<SCollisionTriangle>& triangles) const;
  // Builds the height grid from the height-collision objects' triangles
  // (nothing without such objects); false when their triangles cannot be
  // collected.  Part of Build.
  bool BuildHeightGrid();
  bool GetBoundingBox(math3d::S3D& minimum, math3d::S3D& maximum) const;
  // Every position transformed as a point by the matrix (divided by w unless
  // w is 0 or 1), as x, y, -z (the scene's GetTransformedPositions).
  std::vector<float> ExportPositions(const math3d::SMatrix& matrix) const;
  // Per triangle: corner 0, corner 2, ~corner 1 (the scene's
  // GetTriangleIndices).
  std::vector<int32_t> ExportPolygonIndices() const;
  // The model summary (the scene's GetInfoText).
  std::string Describe() const;
  std::string DescribeMaterials() const;
  // Bytes the distinct textures take, estimated as width x height x 4 x 1.5.
  int32_t EstimateTextureMemory() const;
  // How many distinct textures that estimate gathers.
  int32_t CountTextures() const;

  // ---- the model ----------------------------------------------------------------
  math3d::S3D offset;
  float scale = 1.0f;
  float shadowBoneRadius = 0.1f;
  std::vector<SPolyDataMotionEntry> motions;
  int32_t boneLimit = kBoneLimit;
  std::map<int32_t, std::unique_ptr<CPolyDataMaterial>> materials;
  int32_t firstCombinedMaterial = kFirstCombinedMaterial;
  std::vector<SPolyDataBone> bones;
  std::vector<std::unique_ptr<CPolyDataObject>> objects;
  std::vector<SPolyDataPosition> positions;
  std::vector<SPolyDataNormal> normals;
  std::string sourcePath;
  int32_t triangleCount = 0;
  std::vector<math3d::S3D> tangents;  // one per position, only with a normal texture
  // The grid of the height-collision objects' upward-facing triangles, for
  // height queries and picking on the model (empty without such objects).
  CHeightDetectGrid heightGrid;
  float boundingRadius = 0.0f;

private:
  class CNormalIndex;

  bool ReadMaterials(const CPolFile& pol, CGameTextureCache& textures);
  bool ConvertObject(const CPolFile& pol, size_t index, CNormalIndex& normals);
  // Makes the objects of one sub-material key from its triangles (moved
  // into the object when no split is needed).
  bool MakeObjects(const SPolObject& source, int32_t material, int32_t key,
                   std::vector<SPolyDataTriangle>&& triangles);
  void ComputeTangents();
  void DoubleBothSided(CNormalIndex& normals);
  // Packs the colour textures of combinable objects into atlas pages and
  // moves the objects to one new material per page.
  bool CombineTextures(CResourceManager& manager, ISurfaceFactory* surfaceFactory, IGraph* graph,
                       int32_t reductionLevel);
  void SortObjects();
  void MergeObjects();
  void ApplyExtraData(IEXTreeReader* tree);
  void CountTriangles();
  // The distinct textures of every material, first use first.
  std::vector<CGameTexture*> GatherTextures() const;
};

// Resets an object's settings from its name (and its material's sprite
// flag), as a new object has them.
void ResetObjectSettings(CPolyDataObject& object, bool materialSprite);

}  // namespace sealengine
