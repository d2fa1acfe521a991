/*
 * Reads a particle effect's emitter definitions from a key tree and answers lookups over them.
 * Load reads the emitter list node by node, makes each entry's name its numeric id, builds a
 * CParticleEmitterDef from the entry's keys through CKeyReader, gives repeated ids fresh ones and
 * counts up a generation. Lookups go by list index, by name or by id, and IsEmitterShown follows
 * parent folder ids. The closing functions read and write colour keys and a six-value record of a
 * binary file image.
 */
#include "scene3d/particles/particleeffect.h"

#include <climits>
#include <cstdlib>

#include "base/fileimage.h"
#include "base/istring.h"
#include "base/sjis.h"
#include "exdata/exreader.h"

namespace sealengine {

namespace {

// Wraps a possibly null tree: with no tree every read returns its fallback (an empty string, a
// null array).
class CKeyReader {
public:
  explicit CKeyReader(IEXTreeReader* tree) : m_tree(tree) {}

  int32_t Int(const std::string& key, int32_t fallback) const {
    return m_tree ? m_tree->GetInt(key.c_str(), fallback) : fallback;
  }
  bool Bool(const std::string& key, bool fallback) const { return Int(key, fallback ? 1 : 0) != 0; }
  float Float(const std::string& key, float fallback) const {
    return m_tree ? m_tree->GetFloat(key.c_str(), fallback) : fallback;
  }
  std::string String(const std::string& key) const {
    if (!m_tree)
      return {};
    common::CStringWrapper text;
    m_tree->GetString(&text, key.c_str(), "");
    return text.str();
  }
  IEXArrayReader* Array(const std::string& key) const { return m_tree ? m_tree->GetArray(key.c_str()) : nullptr; }
  // The element, or the fallback for an absent array or element.
  static float Element(IEXArrayReader* array, int index, float fallback) {
    // A missing array or an index past its end gives the fallback.
    return array && index < array->GetCount() ? array->GetFloat(index, fallback) : fallback;
  }
  static int32_t IntElement(IEXArrayReader* array, int index, int32_t fallback) {
    return array && index < array->GetCount() ? array->GetInt(index, fallback) : fallback;
  }
  void Floats(const std::string& key, float* out, int count, float fallback) const {
    IEXArrayReader* array = Array(key);
    for (int i = 0; i < count; ++i)
      out[i] = Element(array, i, fallback);
  }
  SParticleSpread<float> Spread(const std::string& key, float base = 0.0f) const {
    IEXArrayReader* array = Array(key);
    // Element 0 falls back to base and element 1 to 0; a missing array gives {base, 0}.
    return {Element(array, 0, base), Element(array, 1, 0.0f)};
  }
  SParticleRange Range(const std::string& key, float fallback) const {
    IEXArrayReader* array = Array(key);
    // Elements 0 and 2 fall back to the given value, 1 and 3 to 0, and the flag in element 4 to 1,
    // that is true.
    return {Element(array, 0, fallback), Element(array, 1, 0.0f), Element(array, 2, fallback),
            Element(array, 3, 0.0f), IntElement(array, 4, 1) != 0};
  }
  SParticleCurve Curve(const std::string& key) const {
    IEXArrayReader* array = Array(key);
    return {Element(array, 0, 0.0f), Element(array, 1, 0.0f), Element(array, 2, 0.0f), Element(array, 3, 0.0f)};
  }
  // One key per row: ints in columns 0 and 1, floats after; missing cells 0.
  template <class Key, class Fill>
  std::vector<Key> Table(const std::string& key, const Fill& fill) const {
    std::vector<Key> keys;
    IEXTableReader* table = m_tree ? m_tree->GetTable(key.c_str()) : nullptr;
    if (!table)
      return keys;
    const int rows = table->GetRowCount();
    for (int row = 0; row < rows; ++row) {
      Key k;
      // Columns 0 and 1 are read as ints for every key type; fill reads the float columns through
      // the cell function, whose missing cells give 0.
      k.frame = table->GetInt(row, 0, 0);
      k.mode = table->GetInt(row, 1, 0);
      fill(k, [&](int column) { return table->GetFloat(row, column, 0.0f); });
      keys.push_back(k);
    }
    return keys;
  }
  std::vector<SParticleScalarKey> Scalars(const std::string& key) const {
    return Table<SParticleScalarKey>(key, [](SParticleScalarKey& k, const auto& cell) { k.value = cell(2); });
  }
  std::vector<SParticleColorKey> Colors(const std::string& key) const {
    return Table<SParticleColorKey>(key, [](SParticleColorKey& k, const auto& cell) {
      k.r = cell(2);
      k.g = cell(3);
      k.b = cell(4);
      // Colour tables have no alpha column; alpha is always 1.
      k.a = 1.0f;
    });
  }

private:
  IEXTreeReader* m_tree;
};

// The ids of an emitter list are decimal numbers ("%d": leading blanks and a
// sign allowed, anything after the digits ignored).
bool ParseId(const std::string& text, int32_t& id) {
  // The blanks skipped are the six that isspace accepts in the C locale.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\v' || text[i] == '\f'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  // No digit after the optional sign means the text is no id; for example "x12" fails.
  if (i >= text.size() || text[i] < '0' || text[i] > '9')
    return false;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
  value = negative ? -value : value;
  id = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
  return true;
}

}  // namespace

SParticleParentState::SParticleParentState() { math3d::SetIdentity(matrix); }

CParticleEmitterDef::CParticleEmitterDef(int32_t emitterId, IEXTreeReader* tree) : id(emitterId) {
  const CKeyReader r(tree);
  // Fallbacks differ from key to key: count 1, posture type 1, blend type 1, soft fog edge and
  // display on, parent folder -1, and 1 for the size ranges and the curve exponent's base.
  kind = r.Int(SJIS("種類"), 0);
  name = r.String(SJIS("エミッタ名"));
  movementType = r.Int(SJIS("移動タイプ"), 0);
  spawnPositionType = r.Int(SJIS("生成位置タイプ"), 0);
  r.Floats(SJIS("生成範囲"), spawnRange, 3, 0.0f);
  count = r.Int(SJIS("個数"), 1);
  spawnRandomType = r.Int(SJIS("生成乱数タイプ"), 0);
  {
    IEXArrayReader* array = r.Array(SJIS("寿命"));
    // The lifetime is read as two ints, defaulting to 0 each.
    lifetime = {CKeyReader::IntElement(array, 0, 0), CKeyReader::IntElement(array, 1, 0)};
  }
  size = r.Range(SJIS("サイズ"), 1.0f);
  sizeX = r.Range(SJIS("Ｘサイズ"), 1.0f);
  sizeY = r.Range(SJIS("Ｙサイズ"), 1.0f);
  sizeZ = r.Range(SJIS("Ｚサイズ"), 1.0f);
  offset[0] = r.Spread(SJIS("オフセットＸ"));
  offset[1] = r.Spread(SJIS("オフセットＹ"));
  offset[2] = r.Spread(SJIS("オフセットＺ"));
  directionType = r.Int(SJIS("方向タイプ"), 0);
  r.Floats(SJIS("方向"), direction, 3, 0.0f);
  directionAngle = r.Float(SJIS("方向角度"), 0.0f);
  directionAngleZScale = r.Float(SJIS("方向角度Ｚスケール"), 1.0f);
  goalType = r.Int(SJIS("ゴールタイプ"), 0);
  goalEmitterName = r.String(SJIS("ゴールエミッタ名"));
  goalInfluence = r.Float(SJIS("ゴール影響率"), 1.0f);
  postureType = r.Int(SJIS("姿勢タイプ"), 1);
  targetName = r.String(SJIS("ターゲット名"));
  linkType = r.Int(SJIS("エミッタ連動タイプ"), 0);
  speed = r.Spread(SJIS("速度"));
  acceleration = r.Spread(SJIS("加速度"));
  distance = r.Spread(SJIS("移動距離"));
  curveExponent = r.Spread(SJIS("移動カーブ"), 1.0f);
  movementCurve = r.Curve(SJIS("移動曲線"));
  freeFall = r.Bool(SJIS("自由落下"), false);
  mass = r.Float(SJIS("質量"), 0.0f);
  airResistance = r.Float(SJIS("空気抵抗係数"), 0.0f);
  rotation[0] = r.Range(SJIS("Ｘ回転角度"), 0.0f);
  rotation[1] = r.Range(SJIS("Ｙ回転角度"), 0.0f);
  rotation[2] = r.Range(SJIS("Ｚ回転角度"), 0.0f);
  rotationCurve[0] = r.Curve(SJIS("Ｘ回転曲線"));
  rotationCurve[1] = r.Curve(SJIS("Ｙ回転曲線"));
  rotationCurve[2] = r.Curve(SJIS("Ｚ回転曲線"));
  fadeIn = r.Spread(SJIS("アルファフェードインフレーム"));
  fadeOut = r.Spread(SJIS("アルファフェードアウトフレーム"));
  blendType = r.Int(SJIS("ブレンドタイプ"), 1);
  drawShadow = r.Bool(SJIS("影の描画"), false);
  castShadow = r.Bool(SJIS("影の生成"), false);
  texture = r.String(SJIS("テクスチャ"));
  polygon = r.String(SJIS("ポリゴン"));
  motion = r.String(SJIS("モーション"));
  referenceBone = r.String(SJIS("参照ボーン"));
  referenceEmitter = r.String(SJIS("参照エミッタ"));
  softFogEdge = r.Bool(SJIS("ソフトフォグエッジ"), true);
  loopCopyCount = r.Int(SJIS("ループコピー数"), 0);
  independent = r.Bool(SJIS("生成後インスタンス独立"), false);
  randomSeed = r.Int(SJIS("乱数の種"), 0);
  display = r.Bool(SJIS("表示フラグ"), true);
  parentFolder = r.Int(SJIS("ParentFolderUID"), -1);
  positionKeys = r.Table<SParticlePositionKey>(SJIS("位置リスト"), [](SParticlePositionKey& k, const auto& cell) {
    k.x = cell(2);
    k.y = cell(3);
    k.z = cell(4);
    k.radius = cell(5);
    k.angle = cell(6);
  });
  sizeKeys = r.Scalars(SJIS("サイズリスト"));
  sizeXKeys = r.Scalars(SJIS("Ｘサイズリスト"));
  sizeYKeys = r.Scalars(SJIS("Ｙサイズリスト"));
  sizeZKeys = r.Scalars(SJIS("Ｚサイズリスト"));
  rotationKeys = r.Table<SParticleRotationKey>(SJIS("回転リスト"), [](SParticleRotationKey& k, const auto& cell) {
    k.x = cell(2);
    k.y = cell(3);
    k.z = cell(4);
  });
  alphaKeys = r.Scalars(SJIS("アルファリスト"));
  multiplyKeys = r.Colors(SJIS("乗算カラーリスト"));
  addKeys = r.Colors(SJIS("加算カラーリスト"));
  particleMultiplyKeys = r.Colors(SJIS("パーティクル乗算カラーリスト"));
  particleAddKeys = r.Colors(SJIS("パーティクル加算カラーリスト"));
  // Every entry starts true; nothing read from the tree changes them.
  for (bool& use : useList)
    use = true;
}

// ---- the effect ------------------------------------------------------------------------

bool CParticleEffect::Load(IEXTreeReader* tree) {
  if (tree == nullptr)
    return false;
  // The new list is read beside the old one: views built on this generation
  // keep pointing into the old definitions until they see a new generation,
  // so a definition that fails half way leaves the effect as it was.
  std::vector<CParticleEmitterDef> previous;
  previous.swap(m_emitters);
  // An absent list node succeeds with no emitters; any entry that fails restores the previous list
  // and leaves the generation unchanged.
  if (!ReadEmitterList(tree->GetNode(SJIS("エミッタリスト").c_str()))) {
    m_emitters.swap(previous);
    return false;
  }
  MakeEmitterIdsUnique();
  // Runs only after the list was read successfully; the loop frames default to -1 when absent.
  m_sound.Release();
  m_loopStart = tree->GetInt(SJIS("ループ開始フレーム").c_str(), -1);
  m_loopEnd = tree->GetInt(SJIS("ループ終了フレーム").c_str(), -1);
  ++m_generation;
  return true;
}

bool CParticleEffect::ReadEmitterList(IEXTreeReader* list) {
  if (list == nullptr)
    return true;
  const int count = list->GetNodeCount();
  for (int i = 0; i < count; ++i) {
    common::CStringWrapper name;
    if (!list->GetNodeName(&name, i))
      return false;
    const std::string entryName = name.str();
    // A name containing a dot is looked up quoted, as one whole node name.
    const std::string path = entryName.find('.') == std::string::npos ? entryName : "\"" + entryName + "\"";
    if (!AddEmitter(list->GetNode(path.c_str()), entryName))
      return false;
  }
  return true;
}

bool CParticleEffect::AddEmitter(IEXTreeReader* entry, const std::string& entryName) {
  int32_t id = 0;
  // The entry's name is its id; an entry whose name does not parse as a number fails the whole
  // load.
  if (entry == nullptr || !ParseId(entryName, id))
    return false;
  m_emitters.emplace_back(id, entry);
  return true;
}

void CParticleEffect::MakeEmitterIdsUnique() {
  // The first emitter with an id keeps it and each later duplicate gets largest id + 1. For
  // example ids 3, 3, 5 become 3, 6, 5.
  for (size_t i = 0; i < m_emitters.size(); ++i)
    for (size_t j = i + 1; j < m_emitters.size(); ++j)
      if (m_emitters[j].id == m_emitters[i].id)
        m_emitters[j].id = GetNextEmitterId();
}

const CParticleEmitterDef* CParticleEffect::GetEmitter(int32_t index) const {
  // Negative and too large indices both give null, so the result of FindEmitterByName or
  // FindEmitterById can be passed straight in.
  return index >= 0 && index < GetEmitterCount() ? &m_emitters[static_cast<size_t>(index)] : nullptr;
}

CParticleEmitterDef* CParticleEffect::GetEmitter(int32_t index) {
  return index >= 0 && index < GetEmitterCount() ? &m_emitters[static_cast<size_t>(index)] : nullptr;
}

std::pair<int32_t, int32_t> CParticleEffect::GetFrameRange() const {
  int32_t start = INT32_MAX;
  int32_t end = INT32_MIN;
  for (const CParticleEmitterDef& emitter : m_emitters) {
    const auto [s, e] = emitter.GetFrameRange();
    start = std::min(start, s);
    end = std::max(end, e);
  }
  // With no emitters the range is (0, 0) rather than the sentinels.
  return {start == INT32_MAX ? 0 : start, end == INT32_MIN ? 0 : end};
}

int32_t CParticleEffect::FindEmitterByName(const std::string& name) const {
  // Linear search; the first emitter with the name wins.
  for (size_t i = 0; i < m_emitters.size(); ++i)
    if (m_emitters[i].name == name)
      return static_cast<int32_t>(i);
  return -1;
}

int32_t CParticleEffect::FindEmitterById(int32_t id) const {
  for (size_t i = 0; i < m_emitters.size(); ++i)
    if (m_emitters[i].id == id)
      return static_cast<int32_t>(i);
  return -1;
}

bool CParticleEffect::IsEmitterShown(int32_t index) const {
  const CParticleEmitterDef* emitter = GetEmitter(index);
  if (emitter == nullptr || !emitter->display)
    return false;
  int32_t parent = emitter->parentFolder;
  // At most one step per emitter, so a cycle among folder ids still ends, in which case the
  // emitter counts as shown.
  for (size_t steps = 0; steps < m_emitters.size() && parent != -1; ++steps) {
    const CParticleEmitterDef* folder = GetEmitter(FindEmitterById(parent));
    // A parent id that matches no emitter ends the walk as shown.
    if (folder == nullptr)
      return true;
    if (!folder->display)
      return false;
    parent = folder->parentFolder;
  }
  return true;
}

int32_t CParticleEffect::GetNextEmitterId() const {
  // Starting at 0 means an effect with no emitters or only negative ids gets id 1.
  int32_t largest = 0;
  for (const CParticleEmitterDef& emitter : m_emitters)
    largest = std::max(largest, emitter.id);
  // Saturates instead of overflowing.
  return largest == INT32_MAX ? INT32_MAX : largest + 1;
}

// ---- records ------------------------------------------------------------------------------

void WriteColorKey(fileimage::CFileImageMaker& writer, const SParticleColorKey& key) {
  // Field order frame, mode, r, g, b, a; ReadColorKey reads the same order.
  writer.WriteInt32(key.frame);
  writer.WriteInt32(key.mode);
  writer.WriteFloat(key.r);
  writer.WriteFloat(key.g);
  writer.WriteFloat(key.b);
  writer.WriteFloat(key.a);
}

bool ReadColorKey(fileimage::CFileImageAnalyser& reader, SParticleColorKey& key) {
  // Stops at the first field that fails to read.
  return reader.ReadInt32(key.frame) && reader.ReadInt32(key.mode) && reader.ReadFloat(key.r) &&
         reader.ReadFloat(key.g) && reader.ReadFloat(key.b) && reader.ReadFloat(key.a);
}

bool ReadPlaybackRecord(fileimage::CFileImageAnalyser& reader, uint32_t values[6]) {
  // Six 32-bit values take 24 bytes; the size is checked once up front.
  if (reader.GetRemaining() < 24)
    return false;
  for (int i = 0; i < 6; ++i)
    reader.ReadUInt32(values[i]);
  return true;
}

}  // namespace sealengine
