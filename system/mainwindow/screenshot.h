// Screenshots: the current picture saved as a BMP or JPEG file, and the two
// small settings files of the screenshot command ("ScreenshotFolderPath.sav"
// remembers the folder, "ScreenshotSaveType.sav" the format).
//
// The picture comes from an IFrameSource, which the main view implements by
// rendering the current frame; tests hand in a fixed frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mainwindow {

// A rendered frame, read a part at a time: read(x, y, width, height, dest)
// copies that rectangle into dest (4 bytes a pixel: red, green, blue,
// alpha; rows packed, top row first), false for one that is empty or not
// inside the frame.
struct SFrame {
  int width = 0;
  int height = 0;
  std::function<bool(int x, int y, int width, int height, uint8_t* dest)> read;
};

// A rectangle of a frame.
struct SFrameRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class IFrameSource {
public:
  virtual ~IFrameSource() = default;
  // Renders the current frame at the render size and hands it to `use`,
  // readable only while that runs; false when nothing can be rendered, else
  // what `use` answers.
  virtual bool RenderFrame(const std::function<bool(const SFrame& frame)>& use) = 0;
};

enum EImageFormat { kImageBMP = 0, kImageJPEG = 1 };

// The part of a frame of that size inside (x, y, width, height).  The whole
// frame when the rectangle covers it or lies entirely outside it; false
// (output empty) when width or height is below 1 or the frame is empty.
bool CropFrame(int frameWidth, int frameHeight, int x, int y, int width, int height, SFrameRect& out);

// Renders the frame, crops it to the rectangle (view pixels) and writes it to
// the engine path in the format (0 BMP, 1 JPEG), replacing the file
// atomically.  A BMP is read from the rendered frame a few rows at a time
// and goes to the file as it comes: a screenshot makes no buffer of the
// picture's size.  The path of every file written goes to the debug output.
// False for another format, a frame that cannot be rendered, read or
// encoded, or a failed write (the old file then stays).  For a path the
// player picked.
bool SaveImage(IFrameSource& source, const std::string& path, int format, int x, int y, int width, int height);
// The same, always as BMP, to a path a script names: confined as every such
// write is (base/file.h), a refused path failing with its debug line.
bool SaveScreenshot(IFrameSource& source, const std::string& path, int x, int y, int width, int height);

// ---------------------------------------------------------------------------
// Settings files in the save folder (globals::SaveFolder()).  Nothing is read
// or written while no save folder is set.  A wrong tag, a version other than
// 0 or a short record makes a read fail; failures are silent.

class CScreenshotFolderPath {
public:
  virtual ~CScreenshotFolderPath() = default;

  static const std::string& FileName();  // "ScreenshotFolderPath.sav"

  bool Load();
  bool Save() const;

  const std::string& GetFolder() const { return m_folder; }
  void SetFolder(const std::string& folder) { m_folder = folder; }

  static std::vector<uint8_t> Encode(const std::string& folder);
  static bool Decode(const std::vector<uint8_t>& bytes, std::string& folder);

private:
  std::string m_folder;
};

// "ScreenshotSaveType.sav": the format of the last screenshot saved.
bool LoadScreenshotSaveType(int& type);
bool SaveScreenshotSaveType(int type);
std::vector<uint8_t> EncodeScreenshotSaveType(int type);
bool DecodeScreenshotSaveType(const std::vector<uint8_t>& bytes, int& type);

// ---------------------------------------------------------------------------
// The screenshot command's folder and proposed name.

// The remembered folder when it is not empty and is a folder; otherwise
// "Screenshot\" under the save root.  Always ends with a backslash.
std::string ChooseScreenshotFolder(const std::string& remembered, const std::string& saveRoot);

// <folder>\<game name>_YYYYMMDD_hhmmss.<extension>.
std::string ProposeScreenshotName(const std::string& folder, const std::string& gameName, int year, int month, int day,
                                  int hour, int minute, int second, const std::string& extension);

// The folder part of a chosen path without its trailing backslash (what the
// command remembers after a successful save).
std::string ScreenshotFolderOf(const std::string& path);

// ---------------------------------------------------------------------------
// Menu commands

struct SScreenshotCommand {
  std::string saveRoot;  // "Screenshot\" under it is the default folder
  std::string gameName;  // the start of the proposed name
  int renderWidth = 0;
  int renderHeight = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // local time
};

// The save-image command: proposes a name in the remembered folder and
// format, runs the save dialog, saves the whole picture in the chosen format
// and tells the user the outcome; after a save the format and the folder are
// remembered.  True when a file was saved; false when the user cancelled,
// the remembered type is unknown (nothing happens) or the save failed.
bool RunScreenshotCommand(IFrameSource& source, const SScreenshotCommand& command);

// "Snapshot_YYYY年MM月DD日hh時mm分.asd" (Shift-JIS).
std::string ProposeSnapshotName(int year, int month, int day, int hour, int minute);

// The snapshot commands of debug mode: the save dialog (with the proposed
// name) or the open dialog on "<save folder>\Snapshot", filter "*.asd".
// True with the chosen file's name without its folder; false when cancelled.
bool ChooseSnapshotFile(bool save, const std::string& saveFolder, const std::string& proposedName, std::string& name);

}  // namespace mainwindow
