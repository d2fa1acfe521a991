// The loader that belongs to one definition set: it fills the set from a
// compiled file, an EX text file, a folder of text files or a memory image
// of either, keeps the analysis log and remembers the source so that the
// set can be loaded again.
//
// Log: every load that fails leaves its lines in the log and has written
// them to the debug output; TakeLog hands them over (for the failure
// dialog).  A load that succeeds empties it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class IDebugFile;

namespace exfile {

class CDefineDataFactory;

class CEXAnalyser {
public:
  CEXAnalyser() = default;
  virtual ~CEXAnalyser() = default;
  CEXAnalyser(const CEXAnalyser&) = delete;
  CEXAnalyser& operator=(const CEXAnalyser&) = delete;

  // A path that does not exist or names a folder is remembered and answers
  // true without touching the set, so that a later reload can find it.  The
  // log of a failed analysis names the file ("■" and the path).
  bool LoadBinaryFile(CDefineDataFactory& set, const std::string& path);
  // Remembers nothing.  The log of a failed analysis names the image when a
  // name is given (an archive and its entry).
  bool AnalyseBinaryImage(CDefineDataFactory& set, const uint8_t* data, size_t size,
                          const std::string& name = std::string());
  // Only ".txtex" and ".txt" files (any letter case) are analysed; any other
  // answers true without loading or remembering anything.
  bool LoadTextFile(CDefineDataFactory& set, const std::string& path, IDebugFile* service);
  // Every file below the folder in listing order; the first failure ends
  // the load (what was entered stays).
  bool LoadTextFolder(CDefineDataFactory& set, const std::string& folder, IDebugFile* service);
  bool AnalyseTextString(CDefineDataFactory& set, const std::string& text, IDebugFile* service);
  bool AnalyseTextImage(CDefineDataFactory& set, const uint8_t* data, size_t size, IDebugFile* service);

  // Loads the remembered source again (compiled file, else text folder,
  // else text file); true when nothing is remembered.
  bool Reload(CDefineDataFactory& set);

  // The log, emptied.
  std::string TakeLog();
  const std::string& GetLog() const { return m_log; }

private:
  void ForgetPaths();
  bool AnalyseBinary(CDefineDataFactory& set, const uint8_t* data, size_t size);

  std::string m_binaryPath;
  std::string m_textFolderPath;
  std::string m_textFilePath;
  IDebugFile* m_service = nullptr;  // borrowed; handed to every text analysis
  std::string m_log;
};

}  // namespace exfile
