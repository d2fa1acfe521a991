#include "vm/save/savedata.h"

#include <algorithm>

#include "base/file.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "platform/files.h"

namespace savedata {
namespace {

// A name made of non-empty elements other than "." and "..", joined by
// one-byte "\" or "/", without a drive's ":".  The second byte of a
// double-byte character may be 0x5C; it is no separator.  `normalized`
// receives the name with every separator a "\".
bool IsPlainRelativeName(const std::string& name, std::string& normalized) {
  if (name.empty() || name.find(':') != std::string::npos)
    return false;
  std::string element;
  std::string joined;
  for (size_t i = 0; i <= name.size(); ++i) {
    const uint8_t c = i < name.size() ? uint8_t(name[i]) : 0;
    if (i < name.size() && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF)) && i + 1 < name.size()) {
      element.push_back(char(c));
      element.push_back(name[++i]);
      continue;
    }
    if (i == name.size() || c == '\\' || c == '/') {
      if (element.empty() || element == "." || element == "..")
        return false;
      joined += element;
      element.clear();
      if (i < name.size())
        joined += '\\';
      continue;
    }
    element.push_back(char(c));
  }
  normalized = std::move(joined);
  return true;
}

// The resolved host path of an existing entry; false when there is none.
bool ResolveHost(const std::string& path, std::string& host) {
  std::string native;
  return filesystem::ToNativePath(path, native) && platform::ResolveExisting(native, host);
}

bool IsExistingFile(const std::string& path) {
  std::string resolved;
  platform::SFileInfo info;
  return ResolveHost(path, resolved) && platform::GetFileInfo(resolved, info) && !info.isFolder;
}

class CSaveData final : public common::SuicideRefCounter<ISaveData> {
public:
  bool Write(const std::string& fileName, const std::vector<uint8_t>& bytes) override {
    return WriteSaveFile(fileName, bytes);
  }
  bool Read(const std::string& fileName, std::vector<uint8_t>& bytes) override { return ReadSaveFile(fileName, bytes); }
  bool ReadAtMost(const std::string& fileName, std::vector<uint8_t>& bytes, uint32_t maxBytes) override {
    return ReadSaveFile(fileName, bytes, maxBytes);
  }
  bool Exists(const std::string& fileName) override { return SaveFileExists(fileName); }
  bool Delete(const std::string& fileName) override { return DeleteSaveFile(fileName); }
};

}  // namespace

std::string SaveFilePath(const std::string& fileName) {
  const std::string& folder = globals::SaveFolder();
  std::string name;
  if (folder.empty() || !IsPlainRelativeName(fileName, name))
    return std::string();
  // The folder always ends with "\" once set; a folder set without one still
  // gets exactly one separator.
  const char last = folder.back();
  return (last == '\\' || last == '/') ? folder + name : folder + "\\" + name;
}

void CreateSaveData(common::CInterfacePtr<ISaveData>& store) { store.Attach(new CSaveData); }

bool WriteSaveFile(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  // The store never makes folders: a write into a subfolder that is not
  // there fails and leaves nothing behind.
  const std::string path = SaveFilePath(fileName);
  if (path.empty()) {
    // Without a save folder nothing is kept, and nobody is told.
    if (!globals::SaveFolder().empty())
      filesystem::TellWriteRefusal(fileName, SJIS("セーブフォルダの中のファイル名ではありません"));
    return false;
  }
  // Checked like every write a script names: a link below the save folder
  // leading out of it carries nothing elsewhere.  A refusal names the file
  // as the caller did, as the line above does.
  return filesystem::WriteConfinedFile(path, bytes.data(), int64_t(bytes.size()), fileName);
}

bool ReadSaveFile(const std::string& fileName, std::vector<uint8_t>& bytes, uint32_t maxBytes) {
  const std::string path = SaveFilePath(fileName);
  return !path.empty() && IsExistingFile(path) &&
         filesystem::ReadFileToVector(path, bytes, std::min(maxBytes, kMaxSaveFileBytes));
}

bool SaveFileExists(const std::string& fileName) {
  const std::string path = SaveFilePath(fileName);
  return !path.empty() && IsExistingFile(path);
}

bool DeleteSaveFile(const std::string& fileName) {
  const std::string path = SaveFilePath(fileName);
  if (path.empty() || !IsExistingFile(path))
    return true;
  return filesystem::DeleteConfinedFile(path, fileName);
}

}  // namespace savedata
