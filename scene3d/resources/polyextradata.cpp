// A polygon model's EX extra data: placement, per-object settings selected
// by name, and the motion list.  Nothing here fails: missing keys and values
// of the wrong shape give the defaults.
#include <functional>
#include <string>
#include <vector>

#include "base/istring.h"
#include "base/sjis.h"
#include "exdata/exreader.h"
#include "exdata/exreaderwrappers.h"
#include "scene3d/resources/polydata.h"

namespace sealengine {

namespace {

// A name as one part of a key path (quoted when it holds a ".").
std::string PathPart(const std::string& name) {
  return name.find('.') == std::string::npos ? name : "\"" + name + "\"";
}

// Names the reader fails to return are skipped, so the list can be shorter than the node count.
std::vector<std::string> NodeNames(IEXTreeReader& tree) {
  std::vector<std::string> names;
  const int count = tree.GetNodeCount();
  for (int i = 0; i < count; ++i) {
    common::CStringWrapper name;
    if (tree.GetNodeName(&name, i))
      names.push_back(name.str());
  }
  return names;
}

// Works as NodeNames does, but over the node's values instead of its child nodes.
std::vector<std::string> ValueNames(IEXTreeReader& tree) {
  std::vector<std::string> names;
  const int count = tree.GetValueCount();
  for (int i = 0; i < count; ++i) {
    common::CStringWrapper name;
    if (tree.GetValueName(&name, i))
      names.push_back(name.str());
  }
  return names;
}

using Setter = std::function<void(IEXTreeReader& section, const std::string& key, CPolyDataObject& object)>;

struct SSetting {
  std::string key;
  Setter apply;
};

// A missing key reads as 0, so a number becomes 0 and a flag false.
int ReadInt(IEXTreeReader& section, const std::string& key) { return section.GetInt(key.c_str(), 0); }
float ReadFloat(IEXTreeReader& section, const std::string& key) { return section.GetFloat(key.c_str(), 0.0f); }
// Each element is read on its own: a missing or short array gives 0 for the absent elements.
float Element(IEXTreeReader& section, const std::string& key, int index) {
  return common::CEXArrayReader(section.GetArray(key.c_str())).GetFloat(index, 0.0f);
}

// Any nonzero integer sets the flag.
Setter Flag(bool CPolyDataObject::*field) {
  return [field](IEXTreeReader& s, const std::string& k, CPolyDataObject& o) { o.*field = ReadInt(s, k) != 0; };
}
Setter Number(float CPolyDataObject::*field) {
  return [field](IEXTreeReader& s, const std::string& k, CPolyDataObject& o) { o.*field = ReadFloat(s, k); };
}

// The table is built on the first call and shared afterwards. Each key names one setting.
const std::vector<SSetting>& Settings() {
  static const std::vector<SSetting> settings = {
      {SJIS("シャドウ描画"),
       [](IEXTreeReader& s, const std::string& k, CPolyDataObject& o) {
         o.shadowDrawValue = ReadFloat(s, k);
         // The drawing flag follows the value: 0 or less turns shadow drawing off, while 0.5 keeps
         // it on with value 0.5.
         o.shadowDraw = o.shadowDrawValue > 0.0f;
       }},
      {SJIS("Ｚバッファ書き込み"), Flag(&CPolyDataObject::depthWrite)},
      {SJIS("ＵＶ座標スクロール"),
       [](IEXTreeReader& s, const std::string& k, CPolyDataObject& o) {
         o.scroll[0] = Element(s, k, 0);
         o.scroll[1] = Element(s, k, 1);
       }},
      {SJIS("スペキュラ色"),
       [](IEXTreeReader& s, const std::string& k, CPolyDataObject& o) {
         for (int i = 0; i < 3; ++i)
           o.specularColor[i] = Element(s, k, i);
         // Alpha becomes 1 whatever the array holds, so a present key turns the default alpha 0
         // into 1.
         o.specularColor[3] = 1.0f;
       }},
      {SJIS("スペキュラ強度"), Number(&CPolyDataObject::specularStrength)},
      {SJIS("パララクススケール"), Number(&CPolyDataObject::parallaxScale)},
      {SJIS("レリーフスケール"), Number(&CPolyDataObject::reliefScale)},
      {SJIS("高さ当たり判定"), Flag(&CPolyDataObject::heightCollision)},
      {SJIS("ブレンドモード"),
       [](IEXTreeReader& s, const std::string& k, CPolyDataObject& o) {
         // Only an exact match of the additive name gives 1. Any other string, or none, gives 0.
         o.blendMode = common::CEXTreeReader(&s).GetString(k, "") == SJIS("加算合成") ? 1 : 0;
       }},
      {SJIS("メッシュ統合許可"), Flag(&CPolyDataObject::mergeAllowed)},
      {SJIS("スカイドーム描画"), Flag(&CPolyDataObject::skyDome)},
      {SJIS("アルファブレンディング"), Flag(&CPolyDataObject::alphaBlend)},
      {SJIS("ライティング"), Flag(&CPolyDataObject::lighting)},
      {SJIS("シャドウ生成"), Flag(&CPolyDataObject::shadowCast)},
      {SJIS("環境マッピング"), Flag(&CPolyDataObject::environmentMap)},
      {SJIS("両面レンダリング"), Flag(&CPolyDataObject::bothSided)},
      {SJIS("スプライト抜き"), Flag(&CPolyDataObject::sprite)},
  };
  return settings;
}

}  // namespace

void CPolyData::ApplyExtraData(IEXTreeReader* tree) {
  // Without a tree, placement, scale, the shadow radius and motions keep their current values.
  if (tree == nullptr)
    return;
  // Missing offset elements read 0, so an absent array places the model at the origin.
  const common::CEXArrayReader offsetArray(tree->GetArray(SJIS("オフセット位置").c_str()));
  offset = {offsetArray.GetFloat(0, 0.0f), offsetArray.GetFloat(1, 0.0f), offsetArray.GetFloat(2, 0.0f)};
  scale = tree->GetFloat(SJIS("スケール").c_str(), 1.0f);
  shadowBoneRadius = tree->GetFloat(SJIS("影ボーン半径").c_str(), 0.1f);

  if (IEXTreeReader* sections = tree->GetNode(SJIS("メッシュ追加データ").c_str())) {
    const std::string partialKey = SJIS("部分指定");
    // Sections apply in node order, so a later section overrides an earlier one for the same
    // object and key.
    for (const std::string& sectionName : NodeNames(*sections)) {
      IEXTreeReader* section = sections->GetNode(PathPart(sectionName).c_str());
      const bool partial = section != nullptr && section->GetInt(partialKey.c_str(), 0) != 0;
      std::vector<CPolyDataObject*> selected;
      for (const auto& object : objects) {
        // An empty section name selects every object. Otherwise partial sections match by
        // substring, the rest by the whole name.
        if (sectionName.empty() || (partial ? object->name.find(sectionName) != std::string::npos
                                            : object->name == sectionName))
          selected.push_back(object.get());
      }
      // A section that cannot be opened, or that matches no object, changes nothing.
      if (section == nullptr || selected.empty())
        continue;
      for (const std::string& key : ValueNames(*section)) {
        // Unknown keys are ignored. The first setting with the key is applied to every selected
        // object, then the search stops.
        for (const SSetting& setting : Settings()) {
          if (setting.key != key)
            continue;
          for (CPolyDataObject* object : selected)
            setting.apply(*section, PathPart(key), *object);
          break;
        }
      }
    }
  }

  if (IEXTreeReader* list = tree->GetNode(SJIS("モーション").c_str())) {
    const std::string motionKey = SJIS("モーション名");
    const std::string frameKey = SJIS("フレーム");
    const std::string loopKey = SJIS("ループフレーム");
    // Every entry name adds one entry, even when its node cannot be opened, and entries append to
    // motions without clearing it.
    for (const std::string& entryName : NodeNames(*list)) {
      SPolyDataMotionEntry entry;
      entry.entryName = entryName;
      IEXTreeReader* node = list->GetNode(PathPart(entryName).c_str());
      bool hasLoop = false;
      if (node != nullptr) {
        // A missing motion name or frame pair leaves the entry's empty name and 0 frames.
        entry.motionName = common::CEXTreeReader(node).GetString(motionKey, "");
        for (const std::string& key : ValueNames(*node)) {
          const common::CEXArrayReader array(node->GetArray(key.c_str()));
          if (key == frameKey) {
            entry.frameStart = array.GetFloat(0, 0.0f);
            entry.frameEnd = array.GetFloat(1, 0.0f);
          } else if (key == loopKey) {
            hasLoop = true;
            entry.loopStart = array.GetFloat(0, 0.0f);
            entry.loopEnd = array.GetFloat(1, 0.0f);
          }
        }
      }
      // Without a loop pair the loop covers the frame range; frames 10 to 40, for example, loop 10
      // to 40.
      if (!hasLoop) {
        entry.loopStart = entry.frameStart;
        entry.loopEnd = entry.frameEnd;
      }
      motions.push_back(std::move(entry));
    }
  }
}

}  // namespace sealengine
