// Screenshots and the screenshot settings files.
#include "system/mainwindow/screenshot.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "base/debugoutput.h"
#include "base/file.h"
#include "base/fileimage.h"
#include "base/format/format.h"
#include "base/globals/globals.h"
#include "base/path.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "media/codec/encodecg.h"
#include "media/surface/surface.h"
#include "platform/files.h"
#include "platform/imagewriter.h"
#include "system/hostapi/filedialogs.h"

namespace mainwindow {

namespace {

// Both settings files begin with a four-byte tag ("SSF" or "SST" and a zero
// byte) and the version 0.
void WriteHeader(fileimage::CFileImageMaker& maker, const char* tag) {
  // The tag goes out as a C text, so ReadHeader expects exactly four bytes for it, followed by the
  // 32-bit version.
  maker.WriteCString(tag);
  maker.WriteInt32(0);
}

// All three checks must pass, in order. The version starts at -1 so that a failed read can never
// pass as version 0.
bool ReadHeader(fileimage::CFileImageAnalyser& reader, const char* tag) {
  std::string read;
  int32_t version = -1;
  return reader.ReadFixedString(read, 4) && read == tag && reader.ReadInt32(version) && version == 0;
}

// <save folder>\<name>; false while no save folder is set.
bool SettingsPath(const std::string& name, std::string& path) {
  // An empty save folder is refused here, so no settings file is ever read or written at a path
  // relative to the current directory.
  const std::string& folder = globals::SaveFolder();
  if (folder.empty())
    return false;
  path = common::AddTrailingBackslash(folder) + name;
  return true;
}

bool ReadSettingsFile(const std::string& name, std::vector<uint8_t>& bytes) {
  std::string path;
  // Without a save folder the read is never tried. A file is only read up to
  // kMaxSettingsFileBytes, which bounds what the decoders see.
  return SettingsPath(name, path) && filesystem::ReadFileToVector(path, bytes, filesystem::kMaxSettingsFileBytes);
}

bool WriteSettingsFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path;
  return SettingsPath(name, path) &&
         filesystem::WriteFileFromBuffer(path, bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Each step must succeed in turn: engine path to native path, native path resolved to an existing
// entry, then its file info. A path that does not exist is therefore reported as not a folder.
bool IsFolder(const std::string& path) {
  std::string native, resolved;
  platform::SFileInfo info;
  return filesystem::ToNativePath(path, native) && platform::ResolveExisting(native, resolved) &&
         platform::GetFileInfo(resolved, info) && info.isFolder;
}

}  // namespace

// ---------------------------------------------------------------------------
// Images

bool CropFrame(int frameWidth, int frameHeight, int x, int y, int width, int height, SFrameRect& out) {
  // The output is cleared first, so every false return leaves an empty rectangle.
  out = SFrameRect{};
  if (width < 1 || height < 1 || frameWidth < 1 || frameHeight < 1)
    return false;
  // Clip in 64 bits: x + width must not overflow for any int arguments.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  // Example with a 1280x720 frame: x=1200, width=200 gives right = min(1400, 1280) = 1280, so the
  // width is 80. x=-50, width=100 gives left 0 and right 50.
  const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + width, frameWidth);
  const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + height, frameHeight);
  // An empty intersection, e.g. x=2000 on a 1280-wide frame (left 2000 >= right 1280), falls back
  // to the whole frame instead of failing.
  if (left >= right || top >= bottom) {
    out = SFrameRect{0, 0, frameWidth, frameHeight};
    return true;
  }
  out = SFrameRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                   static_cast<int>(bottom - top)};
  return true;
}

namespace {

// The picture from the frame to the file a few rows at a time.  The file is
// opened at the first bytes, so a picture that cannot be read or encoded
// from its first rows on leaves the old file as it was; one that fails
// later, or a failed write, commits nothing.
bool WriteBMP(const SFrame& frame, const SFrameRect& picture, const std::string& path, bool confined) {
  // One band buffer is reused for every band. It is resized to count rows of width pixels at 4
  // bytes each before each read.
  std::vector<uint8_t> rows;
  filesystem::CFile file;
  bool opened = false;
  const bool encoded = platform::WriteBMP24(
      picture.width, picture.height,
      [&](int top, int count, platform::SImageView& band) {
        // The size is computed in size_t so that count times width times 4 is not done in int.
        rows.resize(static_cast<size_t>(count) * static_cast<size_t>(picture.width) * 4);
        band = platform::SImageView{rows.data(), picture.width, count, picture.width * 4, 4};
        // `top` is counted from the picture's first row, so the frame is read at picture.y + top.
        return frame.read(picture.x, picture.y + top, picture.width, count, rows.data());
      },
      [&](const uint8_t* bytes, size_t count) {
        // The file is opened only when the first encoded bytes arrive. `confined` picks the
        // confined open that script-named paths get.
        if (!opened)
          opened = confined ? file.OpenConfinedWrite(path) : file.OpenWrite(path);
        return opened && file.Write(bytes, static_cast<uint32_t>(count));
      });
  // A picture that stopped half way commits nothing.
  if (!encoded) {
    file.Abandon();
    return false;
  }
  // The outcome of Close is the result, so a failure while finishing the file still reports false.
  return file.Close();
}

// Through the image encoders' JPEG encoder, on a surface holding the picture.
bool WriteJPEG(const SFrame& frame, const SFrameRect& picture, const std::string& path, bool confined) {
  auto surface =
      common::AdoptInterface<ISurface>(surfacefactory::CSurface::Create(picture.width, picture.height, true, true));
  auto encoder = common::AdoptInterface(encodecg::CreateEncodeCG(kEncodeJPEGId));
  if (surface.IsNull() || encoder.IsNull())
    return false;
  // Rows are read one at a time into each surface row's own address, so the surface's row pitch
  // need not equal width times 4.
  for (int y = 0; y < picture.height; ++y)
    if (!frame.read(picture.x, picture.y + y, picture.width, 1, surface->GetPixelAddress(0, y)))
      return false;
  auto file = common::AdoptInterface(encoder->Encode(surface.Get(), 0));
  // An encoder that produces no file, or an empty one, counts as a failure and nothing is written.
  if (file.IsNull() || file->GetSize() < 1)
    return false;
  // Unlike the BMP path, the whole encoded JPEG is held in memory and written in a single call.
  return confined ? filesystem::WriteConfinedFile(path, file->GetData(), file->GetSize())
                  : filesystem::WriteFileFromBuffer(path, file->GetData(), file->GetSize());
}

// The picture in the format; `confined` for a path a script names (base/file.h).
bool SaveFrame(IFrameSource& source, const std::string& path, int format, int x, int y, int width, int height,
               bool confined) {
  // An unknown format is rejected before anything is rendered.
  if (format != kImageBMP && format != kImageJPEG)
    return false;
  // The frame is valid only inside this callback, so cropping and writing both happen within it.
  // The callback's answer becomes RenderFrame's result.
  const bool saved = source.RenderFrame([&](const SFrame& frame) {
    SFrameRect picture;
    if (!CropFrame(frame.width, frame.height, x, y, width, height, picture))
      return false;
    return format == kImageBMP ? WriteBMP(frame, picture, path, confined) : WriteJPEG(frame, picture, path, confined);
  });
  if (!saved)
    return false;
  // The debug line is printed only after a successful write.
  DebugPrintLine(common::FormatString(SJIS("スクリーンショットを保存しました【 %s 】"), path.c_str()));
  return true;
}

}  // namespace

bool SaveImage(IFrameSource& source, const std::string& path, int format, int x, int y, int width, int height) {
  return SaveFrame(source, path, format, x, y, width, height, false);
}

bool SaveScreenshot(IFrameSource& source, const std::string& path, int x, int y, int width, int height) {
  return SaveFrame(source, path, kImageBMP, x, y, width, height, true);
}

// ---------------------------------------------------------------------------
// "ScreenshotFolderPath.sav"

const std::string& CScreenshotFolderPath::FileName() {
  // A function-local static, built on the first call and shared by every later caller.
  static const std::string name = "ScreenshotFolderPath.sav";
  return name;
}

std::vector<uint8_t> CScreenshotFolderPath::Encode(const std::string& folder) {
  fileimage::CFileImageMaker maker;
  WriteHeader(maker, "SSF");
  // The folder is stored up to its first zero byte, as a C text.
  maker.WriteCString(std::string_view(folder.c_str()));
  return maker.GetBytes();
}

bool CScreenshotFolderPath::Decode(const std::vector<uint8_t>& bytes, std::string& folder) {
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  std::string read;
  // The folder is assigned only after the header and the text both decode, so a failed decode
  // leaves the caller's string unchanged.
  if (!ReadHeader(reader, "SSF") || !reader.ReadCString(read))
    return false;
  folder = read;
  return true;
}

bool CScreenshotFolderPath::Load() {
  std::vector<uint8_t> bytes;
  // m_folder keeps its previous value when the file is missing or does not decode.
  return ReadSettingsFile(FileName(), bytes) && Decode(bytes, m_folder);
}

bool CScreenshotFolderPath::Save() const { return WriteSettingsFile(FileName(), Encode(m_folder)); }

// ---------------------------------------------------------------------------
// "ScreenshotSaveType.sav"

std::vector<uint8_t> EncodeScreenshotSaveType(int type) {
  fileimage::CFileImageMaker maker;
  WriteHeader(maker, "SST");
  // The value is written as given; only the command checks it against the known formats.
  maker.WriteInt32(type);
  return maker.GetBytes();
}

bool DecodeScreenshotSaveType(const std::vector<uint8_t>& bytes, int& type) {
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  int32_t value = 0;
  if (!ReadHeader(reader, "SST") || !reader.ReadInt32(value))
    return false;
  type = value;
  return true;
}

bool LoadScreenshotSaveType(int& type) {
  std::vector<uint8_t> bytes;
  // The file name comes from globals, unlike the folder file's fixed name.
  return ReadSettingsFile(globals::ScreenshotSaveTypeFileName(), bytes) && DecodeScreenshotSaveType(bytes, type);
}

bool SaveScreenshotSaveType(int type) {
  return WriteSettingsFile(globals::ScreenshotSaveTypeFileName(), EncodeScreenshotSaveType(type));
}

// ---------------------------------------------------------------------------
// The command's folder and name

std::string ChooseScreenshotFolder(const std::string& remembered, const std::string& saveRoot) {
  // The remembered folder must still exist as a folder. Otherwise the default is returned, which
  // is not created here.
  if (!remembered.empty() && IsFolder(remembered))
    return common::AddTrailingBackslash(remembered);
  return common::AddTrailingBackslash(saveRoot) + "Screenshot\\";
}

std::string ProposeScreenshotName(const std::string& folder, const std::string& gameName, int year, int month, int day,
                                  int hour, int minute, int second, const std::string& extension) {
  char stamp[64];
  // %4d pads the year with spaces, not zeros. The other fields are zero-padded to two digits.
  std::snprintf(stamp, sizeof stamp, "_%4d%02d%02d_%02d%02d%02d", year, month, day, hour, minute, second);
  return common::AddTrailingBackslash(folder) + gameName + stamp + "." + extension;
}

std::string ScreenshotFolderOf(const std::string& path) { return common::GetParentDirectory(path); }

// ---------------------------------------------------------------------------
// Menu commands

bool RunScreenshotCommand(IFrameSource& source, const SScreenshotCommand& command) {
  // This matches ChooseScreenshotFolder's fallback, so the comparison below detects when the
  // default folder was chosen.
  const std::string defaultFolder = common::AddTrailingBackslash(command.saveRoot) + "Screenshot\\";
  CScreenshotFolderPath remembered;
  // The result is ignored: on failure the folder stays empty and the default folder is used.
  remembered.Load();
  const std::string folder = ChooseScreenshotFolder(remembered.GetFolder(), command.saveRoot);
  // The dialog opens in the default folder only when it exists.
  if (folder == defaultFolder)
    filesystem::CreateDirectoryRecursive(common::RemoveTrailingBackslash(folder));

  int type = kImageBMP;
  // A missing or undecodable file means BMP. A decoded value that is neither format stops the
  // command before the dialog opens.
  if (!LoadScreenshotSaveType(type))
    type = kImageBMP;
  if (type != kImageBMP && type != kImageJPEG)
    return false;
  const std::string extension = type == kImageJPEG ? "jpg" : "bmp";

  win32only::CSaveFileNameDlg dialog;
  win32only::SFileDialogBlock& block = dialog.Block();
  win32only::AddFileDialogFilter(block, SJIS("ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp)"), "*.bmp");
  win32only::AddFileDialogFilter(block, SJIS("jpegﾌｧｲﾙ (*.jpg)"), "*.jpg");
  // The filter index is 1-based and follows the order the filters were added: 1 is BMP, 2 is JPEG.
  block.filterIndex = type == kImageJPEG ? 2 : 1;
  block.defaultExtension = extension;
  block.initialFolder = common::RemoveTrailingBackslash(folder);
  const std::string proposed = ProposeScreenshotName(folder, command.gameName, command.year, command.month, command.day,
                                                     command.hour, command.minute, command.second, extension);
  // The proposed name is filled in only when it is shorter than block.fileSize. Otherwise the
  // dialog opens with no name proposed.
  if (proposed.size() < block.fileSize)
    block.file = proposed;
  if (!dialog.Run())
    return false;

  // The format follows the filter the user chose, not the extension typed into the name.
  const int format = block.filterIndex == 2 ? kImageJPEG : kImageBMP;
  // The whole picture is saved, from (0, 0) at the render size.
  if (!SaveImage(source, block.file, format, 0, 0, command.renderWidth, command.renderHeight)) {
    usernotice::ShowMessage(SJIS("スクリーンショットの保存に失敗しました"));
    return false;
  }
  usernotice::ShowMessage(common::FormatString(SJIS("スクリーンショットを保存しました\n【 %s 】"), block.file.c_str()));
  // The format and folder are remembered only after a successful save, and failures to write them
  // are ignored.
  SaveScreenshotSaveType(format);
  remembered.SetFolder(ScreenshotFolderOf(block.file));
  remembered.Save();
  return true;
}

std::string ProposeSnapshotName(int year, int month, int day, int hour, int minute) {
  // The date fields use %04d and %02d, so every number is zero-padded.
  return common::FormatString(SJIS("Snapshot_%04d年%02d月%02d日%02d時%02d分.asd"), year, month, day, hour, minute);
}

bool ChooseSnapshotFile(bool save, const std::string& saveFolder, const std::string& proposedName, std::string& name) {
  win32only::CSaveFileDlg saveDialog;
  win32only::COpenFileDlg openDialog;
  // Both dialogs are constructed, and the one matching `save` is driven through this one
  // reference.
  win32only::COpenFileDlg& dialog = save ? saveDialog : openDialog;
  win32only::SFileDialogBlock& block = dialog.Block();
  win32only::AddFileDialogFilter(block, SJIS("セーブファイル (*.asd)"), "*.asd");
  // The initial folder is given without a trailing backslash. A name is proposed only when saving,
  // and only if it is shorter than block.fileSize.
  block.initialFolder = common::AddTrailingBackslash(saveFolder) + "Snapshot";
  if (save && proposedName.size() < block.fileSize)
    block.file = proposedName;
  if (!dialog.Run())
    return false;
  // Only the file name is returned; the folder the user navigated to is dropped.
  name = common::GetFileName(block.file);
  return true;
}

}  // namespace mainwindow
