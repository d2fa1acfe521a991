// Writes the sound data of a test game: the sound archive with its
// "timemap_" entry (binary EX with a "SoundInfo" table) and the main EX
// records the sound engine reads (the group table and internal volumes).
//
//   soundgame::WriteSoundArchive(folder + "/codeSound.afa",
//                                {{"bgm01", wav, 1, 0, 44100}});
//   extfwriter::Bytes ex = soundgame::MainEX({{{0.8f}, {0.5f}}});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/extfwriter.h"

namespace soundgame {

using Bytes = std::vector<uint8_t>;

struct SSound {
  SSound(std::string name_, Bytes bytes_, int32_t group_ = 2, int32_t loopStart_ = 0, int32_t loopEnd_ = 0,
         bool inTable_ = true)
      : name(std::move(name_)), bytes(std::move(bytes_)), group(group_), loopStart(loopStart_), loopEnd(loopEnd_),
        inTable(inTable_) {}
  std::string name;  // the archive entry, with its extension
  Bytes bytes;
  int32_t group = 2;
  int32_t loopStart = 0;
  int32_t loopEnd = 0;
  bool inTable = true;  // has a "SoundInfo" row (named without extension)
};

// A binary EX file with the "SoundInfo" table of the sounds.
Bytes TimeMap(const std::vector<SSound>& sounds);
// The archive of the sounds and, when `timeMapName` is not empty, a
// "timemap_" entry of that name.
Bytes SoundArchive(const std::vector<SSound>& sounds, const std::string& timeMapName = "timemap_main.ex");
bool WriteSoundArchive(const std::string& hostPath, const std::vector<SSound>& sounds,
                       const std::string& timeMapName = "timemap_main.ex");

struct SGroup {
  SGroup(float defaultVolume_ = 0.8f, int32_t voiceGroup_ = -1)
      : defaultVolume(defaultVolume_), voiceGroup(voiceGroup_) {}
  float defaultVolume = 0.8f;
  int32_t voiceGroup = -1;
};
struct SSettings {
  std::vector<SGroup> groups;
  std::optional<float> music;   // "Ｅ＿サウンド＿内部ボリューム＿ＢＧＭ"
  std::optional<float> effects;  // "…＿効果音"
  std::optional<float> voice;   // "…＿音声"
  std::optional<float> movie;   // "…＿ムービー"
};
// The records of the settings (the group table and the internal volumes).
std::vector<extfwriter::SRecord> SoundRecords(const SSettings& settings);
// A main EX file of only those records.
Bytes MainEX(const SSettings& settings);

}  // namespace soundgame
