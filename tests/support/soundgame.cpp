/*
 * Builds a test game's sound data. TimeMap turns the sounds marked inTable into "SoundInfo" rows
 * of a binary EX file. SoundArchive packs every sound, plus optionally that EX, into an AFA
 * archive, and WriteSoundArchive saves the archive to a host path. SoundRecords makes the main EX
 * group table and volume records, and MainEX wraps them in a file.
 */
#include "tests/support/soundgame.h"

#include <fstream>

#include "base/sjis.h"
#include "exdata/definedata.h"
#include "tests/support/afawriter.h"

namespace soundgame {

using extfwriter::Float;
using extfwriter::Int;
using extfwriter::String;

Bytes TimeMap(const std::vector<SSound>& sounds) {
  std::vector<std::vector<extfwriter::SValue>> rows;
  for (const SSound& sound : sounds) {
    if (!sound.inTable)
      continue;
    // The name is cut at the last dot, so "bgm01.wav" gives "bgm01" and "a.b.ogg" gives "a.b"; a
    // name without a dot stays whole.
    const std::string name = sound.name.substr(0, sound.name.rfind('.'));
    // Each row holds the name, group, loop start and loop end, matching the four columns below.
    rows.push_back({String(name), Int(sound.group), Int(sound.loopStart), Int(sound.loopEnd)});
  }
  extfwriter::SFile file;
  file.records.push_back({"SoundInfo", extfwriter::Table({{exfile::kTypeString, "name"},
                                                          {exfile::kTypeInt, "group"},
                                                          {exfile::kTypeInt, "start"},
                                                          {exfile::kTypeInt, "end"}},
                                                         rows)});
  return extfwriter::WriteFile(file);
}

Bytes SoundArchive(const std::vector<SSound>& sounds, const std::string& timeMapName) {
  afawriter::CAFAWriter writer(2);
  // Every sound is stored, inTable or not, so a test can have an entry that has no table row.
  for (const SSound& sound : sounds)
    writer.Add(sound.name, sound.bytes);
  // An empty name leaves the time map out of the archive entirely.
  if (!timeMapName.empty())
    writer.Add(timeMapName, TimeMap(sounds));
  return writer.Build();
}

bool WriteSoundArchive(const std::string& hostPath, const std::vector<SSound>& sounds,
                       const std::string& timeMapName) {
  const Bytes bytes = SoundArchive(sounds, timeMapName);
  std::ofstream out(hostPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Reports the stream state after writing, which is false when the file could not be opened or
  // the write failed.
  return static_cast<bool>(out);
}

std::vector<extfwriter::SRecord> SoundRecords(const SSettings& settings) {
  std::vector<extfwriter::SRecord> records;
  // The group table is written only when there is at least one group, with one row of default
  // volume and voice group per group.
  if (!settings.groups.empty()) {
    std::vector<std::vector<extfwriter::SValue>> rows;
    for (const SGroup& group : settings.groups)
      rows.push_back({Float(group.defaultVolume), Int(group.voiceGroup)});
    records.push_back({SJIS("Ｅ＿サウンドグループ設定"),
                       extfwriter::Table({{exfile::kTypeFloat, SJIS("デフォルトボリューム")},
                                          {exfile::kTypeInt, SJIS("対応音声グループ番号")}},
                                         rows)});
  }
  // Only volumes that are set give records, in the order music, effects, voice and movie.
  auto add = [&records](const std::optional<float>& value, const std::string& name) {
    if (value)
      records.push_back({name, Float(*value)});
  };
  add(settings.music, SJIS("Ｅ＿サウンド＿内部ボリューム＿ＢＧＭ"));
  add(settings.effects, SJIS("Ｅ＿サウンド＿内部ボリューム＿効果音"));
  add(settings.voice, SJIS("Ｅ＿サウンド＿内部ボリューム＿音声"));
  add(settings.movie, SJIS("Ｅ＿サウンド＿内部ボリューム＿ムービー"));
  return records;
}

Bytes MainEX(const SSettings& settings) {
  extfwriter::SFile file;
  file.records = SoundRecords(settings);
  return extfwriter::WriteFile(file);
}

}  // namespace soundgame
