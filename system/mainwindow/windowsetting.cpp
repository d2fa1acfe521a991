// The window settings record and "WindowSetting.sav".
#include "system/mainwindow/windowsetting.h"

#include "base/file.h"
#include "base/fileimage.h"
#include "base/format/format.h"
#include "base/globals/globals.h"
#include "base/path.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "platform/files.h"
#include "system/mainwindow/windowsettinglayout.h"

namespace mainwindow {

namespace {

// Four-byte flags are true for any non-zero value.
bool ReadFlag32(fileimage::CFileImageAnalyser& in, bool& value) {
  uint32_t raw = 0;
  if (!in.ReadUInt32(raw))
    return false;
  value = raw != 0;
  return true;
}

// One-byte flags are true only for the value 1.
bool ReadFlag8(fileimage::CFileImageAnalyser& in, bool& value) {
  uint8_t raw = 0;
  if (!in.ReadU8(raw))
    return false;
  value = raw == 1;
  return true;
}

// The host path of an existing file, resolved for letter case.
bool ResolveFile(const std::string& path, std::string& resolved) {
  // Succeeds only when the path has a native form, an existing entry matches it, and that entry is
  // not a folder; a folder with the file's name counts as no file.
  std::string native;
  platform::SFileInfo info;
  return filesystem::ToNativePath(path, native) && platform::ResolveExisting(native, resolved) &&
         platform::GetFileInfo(resolved, info) && !info.isFolder;
}

}  // namespace

// ---------------------------------------------------------------------------
// Settings

bool SWindowSettings::GetValue(unsigned type, int& value) const {
  // Types 0 to 4 are the five window-settings. Any other type leaves value untouched.
  switch (type) {
    case 0:
      value = keepDesktopMode ? 1 : 0;
      return true;
    case 1:
      value = screenFilter;
      return true;
    case 2:
      value = minimizeOnDeactivate ? 1 : 0;
      return true;
    case 3:
      value = confirmTitle ? 1 : 0;
      return true;
    case 4:
      value = confirmQuit ? 1 : 0;
      return true;
    default:
      return false;
  }
}

// Any non-zero value sets a flag, so SetValue(0, 2) reads back through GetValue as 1. screenFilter
// is stored as given with no range check.
bool SWindowSettings::SetValue(unsigned type, int value) {
  switch (type) {
    case 0:
      keepDesktopMode = value != 0;
      return true;
    case 1:
      screenFilter = value;
      return true;
    case 2:
      minimizeOnDeactivate = value != 0;
      return true;
    case 3:
      confirmTitle = value != 0;
      return true;
    case 4:
      confirmQuit = value != 0;
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// The record

std::vector<uint8_t> EncodeWindowSettings(const SWindowSettings& s) {
  fileimage::CFileImageMaker out;
  // Decode reads the tag back as a fixed 4-byte string that must equal "AWS".
  out.WriteCString("AWS");
  // Always the current version, so a saved record is read through Decode's newest branches and
  // carries none of the discarded fields.
  out.WriteInt32(kWindowSettingVersion);
  // The 4-byte flags are written as 1 or 0 to match ReadFlag32.
  out.WriteInt32(s.keepDesktopMode ? 1 : 0);
  out.WriteInt32(s.screenFilter);
  out.WriteInt32(s.minimizeOnDeactivate ? 1 : 0);
  // These one-byte flags are read back by ReadFlag8, which takes only 1 as true.
  out.WriteBool(s.confirmTitle);
  out.WriteBool(s.confirmQuit);
  out.WriteInt32(s.startFullScreen ? 1 : 0);
  out.WriteInt32(s.savedLeft);
  out.WriteInt32(s.savedTop);
  out.WriteInt32(s.savedClientWidth);
  out.WriteInt32(s.savedClientHeight);
  // Read back only for version 5 and later, where Decode clamps it.
  out.WriteFloat(s.scale);
  out.WriteBool(s.resizable);
  return out.GetBytes();
}

bool DecodeWindowSettings(const std::vector<uint8_t>& bytes, SWindowSettings& s) {
  fileimage::CFileImageAnalyser in(bytes.data(), bytes.size());
  std::string tag;
  // Starts at -1 so that a failed read can never pass as a valid version.
  int32_t version = -1;
  // Fails on a short header, a tag other than "AWS", or a version outside 0 to
  // kWindowSettingVersion.
  if (!in.ReadFixedString(tag, 4) || tag != "AWS" || !in.ReadInt32(version) || version < 0 ||
      version > kWindowSettingVersion)
    return false;
  // Fields are stored into s as they are read, so after a false return the earlier fields hold
  // values from the file and the later ones keep the caller's values.
  if (!ReadFlag32(in, s.keepDesktopMode) || !in.ReadInt32(s.screenFilter))
    return false;
  // Versions 1 to 6 and 2 to 7 held one field each here that is no longer used.
  if (version >= 1 && version <= 6 && !in.Skip(4))
    return false;
  // A version 3 record therefore skips 8 bytes here, a version 7 record 4, and a version 8 record
  // none.
  if (version >= 2 && version <= 7 && !in.Skip(4))
    return false;
  // Versions 0 to 2 lack this flag, so it keeps the caller's value.
  if (version >= 3 && !ReadFlag32(in, s.minimizeOnDeactivate))
    return false;
  if (version >= 4 && (!ReadFlag8(in, s.confirmTitle) || !ReadFlag8(in, s.confirmQuit)))
    return false;
  // These five fields are present in every version.
  if (!ReadFlag32(in, s.startFullScreen) || !in.ReadInt32(s.savedLeft) || !in.ReadInt32(s.savedTop) ||
      !in.ReadInt32(s.savedClientWidth) || !in.ReadInt32(s.savedClientHeight))
    return false;
  // Before version 5, scale keeps the caller's value and is not clamped.
  if (version >= 5) {
    float scale = 1.0f;
    if (!in.ReadFloat(scale))
      return false;
    // A scale the window cannot use (damaged, or not a number) is brought
    // into its range rather than sizing the window from it.
    s.scale = ClampScale(scale);
  }
  // Versions 0 to 5 lack this flag, so resizable keeps the caller's value.
  if (version >= 6 && !ReadFlag8(in, s.resizable))
    return false;
  // Bytes after the last field of the version are not checked.
  return true;
}

// ---------------------------------------------------------------------------
// The file

const std::string& CWindowSettingFile::FileName() {
  static const std::string name = "WindowSetting.sav";
  return name;
}

// Empty without a save folder: the settings then have no place, and no file
// is read, written or removed anywhere else.
std::string CWindowSettingFile::Path() {
  const std::string& folder = globals::SaveFolder();
  // Empty when there is no save folder; Load, Save and Delete each stop on an empty path.
  return folder.empty() ? std::string() : common::AddTrailingBackslash(folder) + FileName();
}

bool CWindowSettingFile::Load(SWindowSettings& settings) {
  const std::string path = Path();
  std::string resolved;
  // No save folder, no file, or a folder of that name: success, with the settings left as the
  // caller passed them.
  if (path.empty() || !ResolveFile(path, resolved))
    return true;
  std::vector<uint8_t> bytes;
  // Reads through the unresolved path with a size limit; an empty file is reported like a failed
  // read.
  if (!filesystem::ReadFileToVector(path, bytes, filesystem::kMaxSettingsFileBytes) || bytes.empty())
    return usernotice::Error(
        common::FormatString(SJIS("セーブファイル【 %s 】\nの読み込みに失敗しました"), FileName().c_str()));
  // A record that fails to decode gives false without a notice, and the settings may be partly
  // filled.
  return DecodeWindowSettings(bytes, settings);
}

bool CWindowSettingFile::Save(const SWindowSettings& settings) {
  const std::string path = Path();
  // Without a save folder nothing is written and no notice is shown.
  if (path.empty())
    return false;
  const std::vector<uint8_t> bytes = EncodeWindowSettings(settings);
  if (!filesystem::WriteFileFromBuffer(path, bytes.data(), static_cast<int64_t>(bytes.size())))
    return usernotice::Error(
        common::FormatString(SJIS("セーブファイル【 %s 】\nの保存に失敗しました"), FileName().c_str()));
  return true;
}

bool CWindowSettingFile::Delete() {
  std::string resolved;
  const std::string path = Path();
  // Nothing to remove counts as success; only a failed removal returns false.
  if (path.empty() || !ResolveFile(path, resolved))
    return true;
  return platform::RemoveFile(resolved);
}

}  // namespace mainwindow
