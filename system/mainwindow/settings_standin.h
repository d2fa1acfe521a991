// STAND-IN for the window settings record until its owner's version lands.
//
// The record and its file "WindowSetting.sav" in the save folder (a
// little-endian record that begins with the tag "AWS" and a version), as far
// as the main window needs them: the five window-settings, the saved
// placement, scale and resizable flag, read at creation and written at the
// final close.  When the real record lands, the main window uses it and this
// file goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mainwindow::standin {

struct SWindowSettings {
  bool keepDesktopMode = true;       // window-setting 0
  int screenFilter = 1;              // window-setting 1
  bool minimizeOnDeactivate = true;  // window-setting 2
  bool confirmTitle = true;          // window-setting 3
  bool confirmQuit = true;           // window-setting 4
  bool startFullScreen = false;
  int savedLeft = -1;
  int savedTop = -1;
  int savedClientWidth = 0;
  int savedClientHeight = 0;
  float scale = 1.0f;
  bool resizable = true;

  // Window-settings 0 to 4; false for any other type.  Bools read as 0 or 1.
  bool GetValue(unsigned type, int& value) const;
  bool SetValue(unsigned type, int value);
};

// The record's bytes (version 8).
std::vector<uint8_t> EncodeWindowSettings(const SWindowSettings& settings);
// Reads versions 0 to 8.  False for a wrong tag, a newer version or a short
// record; the fields read before the fault are kept.
bool DecodeWindowSettings(const std::vector<uint8_t>& bytes, SWindowSettings& settings);

// The settings file of the save folder (globals::SaveFolder()).
class CWindowSettingFile {
public:
  static const std::string& FileName();  // "WindowSetting.sav"
  // A missing file keeps the defaults and succeeds; an unreadable or empty
  // one is reported.
  static bool Load(SWindowSettings& settings);
  static bool Save(const SWindowSettings& settings);
  static bool Delete();
  static std::string Path();
};

}  // namespace mainwindow::standin
