// Screenshots and the screenshot settings files.
#include "system/mainwindow/screenshot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/debugoutput.h"
#include "base/file.h"
#include "base/format/format.h"
#include "base/globals/globals.h"
#include "base/path.h"
#include "base/sjis.h"
#include "platform/files.h"
#include "platform/imagewriter.h"

namespace mainwindow {

namespace {

constexpr int kJpegQuality = 90;

// Little-endian record helpers for the two settings files: a four-byte tag
// ("SSF" or "SST" and a zero byte), a four-byte version, then the fields.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool GetU32(const std::vector<uint8_t>& in, size_t& at, uint32_t& value) {
  if (in.size() < 4 || at > in.size() - 4)
    return false;
  value = 0;
  for (int i = 0; i < 4; ++i)
    value |= static_cast<uint32_t>(in[at + i]) << (8 * i);
  at += 4;
  return true;
}

std::vector<uint8_t> Header(const char tag[3]) {
  std::vector<uint8_t> out{static_cast<uint8_t>(tag[0]), static_cast<uint8_t>(tag[1]), static_cast<uint8_t>(tag[2]), 0};
  PutU32(out, 0);
  return out;
}

bool CheckHeader(const std::vector<uint8_t>& in, const char tag[3], size_t& at) {
  if (in.size() < 8 || in[0] != static_cast<uint8_t>(tag[0]) || in[1] != static_cast<uint8_t>(tag[1]) ||
      in[2] != static_cast<uint8_t>(tag[2]) || in[3] != 0)
    return false;
  at = 4;
  uint32_t version = 0;
  return GetU32(in, at, version) && version == 0;
}

// <save folder>\<name>; false while no save folder is set.
bool SettingsPath(const std::string& name, std::string& path) {
  const std::string& folder = globals::SaveFolder();
  if (folder.empty())
    return false;
  path = common::AddTrailingBackslash(folder) + name;
  return true;
}

bool ReadSettingsFile(const std::string& name, std::vector<uint8_t>& bytes) {
  std::string path;
  return SettingsPath(name, path) && filesystem::ReadFileToVector(path, bytes);
}

bool WriteSettingsFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path;
  return SettingsPath(name, path) &&
         filesystem::WriteFileFromBuffer(path, bytes.data(), static_cast<int64_t>(bytes.size()));
}

bool IsFolder(const std::string& path) {
  std::string native, resolved;
  platform::SFileInfo info;
  return filesystem::ToNativePath(path, native) && platform::ResolveExisting(native, resolved) &&
         platform::GetFileInfo(resolved, info) && info.isFolder;
}

}  // namespace

// ---------------------------------------------------------------------------
// Images

bool CropFrame(const SFrameImage& frame, int x, int y, int width, int height, SFrameImage& out) {
  out = SFrameImage{};
  if (width < 1 || height < 1 || !frame.IsValid())
    return false;
  // Clip in 64 bits: x + width must not overflow for any int arguments.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + width, frame.width);
  const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + height, frame.height);
  if (left >= right || top >= bottom || (left == 0 && top == 0 && right == frame.width && bottom == frame.height)) {
    out = frame;
    return true;
  }
  out.width = static_cast<int>(right - left);
  out.height = static_cast<int>(bottom - top);
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  const size_t rowBytes = static_cast<size_t>(out.width) * 4;
  for (int row = 0; row < out.height; ++row) {
    const size_t from = (static_cast<size_t>(top + row) * static_cast<size_t>(frame.width) + static_cast<size_t>(left)) * 4;
    std::memcpy(out.pixels.data() + static_cast<size_t>(row) * rowBytes, frame.pixels.data() + from, rowBytes);
  }
  return true;
}

bool SaveImage(IFrameSource& source, const std::string& path, int format, int x, int y, int width, int height) {
  if (format != kImageBMP && format != kImageJPEG)
    return false;
  SFrameImage frame, part;
  if (!source.RenderFrame(frame) || !CropFrame(frame, x, y, width, height, part))
    return false;
  platform::SImageView view;
  view.pixels = part.pixels.data();
  view.width = part.width;
  view.height = part.height;
  view.pitch = part.width * 4;
  view.bytesPerPixel = 4;
  std::vector<uint8_t> bytes;
  const bool encoded =
      format == kImageBMP ? platform::EncodeBMP24(view, bytes) : platform::EncodeJPEG(view, kJpegQuality, bytes);
  if (!encoded || !filesystem::WriteFileFromBuffer(path, bytes.data(), static_cast<int64_t>(bytes.size())))
    return false;
  DebugPrintLine(common::FormatString(SJIS("スクリーンショットを保存しました【 %s 】"), path.c_str()));
  return true;
}

bool SaveScreenshot(IFrameSource& source, const std::string& path, int x, int y, int width, int height) {
  return SaveImage(source, path, kImageBMP, x, y, width, height);
}

// ---------------------------------------------------------------------------
// "ScreenshotFolderPath.sav"

const std::string& CScreenshotFolderPath::FileName() {
  static const std::string name = "ScreenshotFolderPath.sav";
  return name;
}

std::vector<uint8_t> CScreenshotFolderPath::Encode(const std::string& folder) {
  std::vector<uint8_t> out = Header("SSF");
  // The folder is stored up to its first zero byte, as a C text.
  const size_t length = std::strlen(folder.c_str());
  out.insert(out.end(), folder.begin(), folder.begin() + static_cast<std::ptrdiff_t>(length));
  out.push_back(0);
  return out;
}

bool CScreenshotFolderPath::Decode(const std::vector<uint8_t>& bytes, std::string& folder) {
  size_t at = 0;
  if (!CheckHeader(bytes, "SSF", at))
    return false;
  const auto end = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), 0);
  if (end == bytes.end())
    return false;  // the text's zero byte is missing: a short record
  folder.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), end);
  return true;
}

bool CScreenshotFolderPath::Load() {
  std::vector<uint8_t> bytes;
  return ReadSettingsFile(FileName(), bytes) && Decode(bytes, m_folder);
}

bool CScreenshotFolderPath::Save() const { return WriteSettingsFile(FileName(), Encode(m_folder)); }

// ---------------------------------------------------------------------------
// "ScreenshotSaveType.sav"

std::vector<uint8_t> EncodeScreenshotSaveType(int type) {
  std::vector<uint8_t> out = Header("SST");
  PutU32(out, static_cast<uint32_t>(type));
  return out;
}

bool DecodeScreenshotSaveType(const std::vector<uint8_t>& bytes, int& type) {
  size_t at = 0;
  uint32_t value = 0;
  if (!CheckHeader(bytes, "SST", at) || !GetU32(bytes, at, value))
    return false;
  type = static_cast<int>(value);
  return true;
}

bool LoadScreenshotSaveType(int& type) {
  std::vector<uint8_t> bytes;
  return ReadSettingsFile(globals::ScreenshotSaveTypeFileName(), bytes) && DecodeScreenshotSaveType(bytes, type);
}

bool SaveScreenshotSaveType(int type) {
  return WriteSettingsFile(globals::ScreenshotSaveTypeFileName(), EncodeScreenshotSaveType(type));
}

// ---------------------------------------------------------------------------
// The command's folder and name

std::string ChooseScreenshotFolder(const std::string& remembered, const std::string& saveRoot) {
  if (!remembered.empty() && IsFolder(remembered))
    return common::AddTrailingBackslash(remembered);
  return common::AddTrailingBackslash(saveRoot) + "Screenshot\\";
}

std::string ProposeScreenshotName(const std::string& folder, const std::string& gameName, int year, int month,
                                  int day, int hour, int minute, int second, const std::string& extension) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "_%4d%02d%02d_%02d%02d%02d", year, month, day, hour, minute, second);
  return common::AddTrailingBackslash(folder) + gameName + stamp + "." + extension;
}

std::string ScreenshotFolderOf(const std::string& path) { return common::GetParentDirectory(path); }

}  // namespace mainwindow
