// The window settings record and its file "WindowSetting.sav" in the save
// folder: the tag "AWS" and a zero byte, the version (8 is written, 0 to 8
// are read), then the settings in the order below.
//
// The file exists only from a normal close to the next start: the main
// system deletes it right after start-up, so a crash leaves the defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mainwindow {

struct SWindowSettings {
  bool keepDesktopMode = true;       // window-setting 0: full screen without a mode change
  int screenFilter = 1;              // window-setting 1: the blit pass
  bool minimizeOnDeactivate = true;  // window-setting 2
  bool confirmTitle = true;          // window-setting 3: confirm back to title
  bool confirmQuit = true;           // window-setting 4
  bool startFullScreen = false;      // the window was full screen when the game ended
  int savedLeft = -1;
  int savedTop = -1;
  int savedClientWidth = 0;
  int savedClientHeight = 0;
  float scale = 1.0f;  // 0.1 to 1.0
  bool resizable = true;

  // Window-settings 0 to 4; false for any other type.  Bools read as 0 or 1
  // and are set by any non-zero value.
  bool GetValue(unsigned type, int& value) const;
  bool SetValue(unsigned type, int value);
};

inline constexpr int kWindowSettingVersion = 8;

// The record's bytes at the current version.
std::vector<uint8_t> EncodeWindowSettings(const SWindowSettings& settings);
// Reads versions 0 to 8; fields a version lacks keep their defaults.  False
// for a wrong tag, a version outside 0 to 8 or a short record, keeping what
// was read before the fault.  A scale outside 0.1 to 1.0 is brought inside.
bool DecodeWindowSettings(const std::vector<uint8_t>& bytes, SWindowSettings& settings);

// The file in the save folder (globals::SaveFolder()).
class CWindowSettingFile {
public:
  static const std::string& FileName();  // "WindowSetting.sav"
  static std::string Path();
  // A missing file keeps the settings and succeeds; a file that cannot be
  // read or is empty is reported to the user; a damaged one fails silently.
  static bool Load(SWindowSettings& settings);
  // Replaces the file atomically; a failure is reported to the user.
  static bool Save(const SWindowSettings& settings);
  // True when the file is gone afterwards.
  static bool Delete();
};

}  // namespace mainwindow
