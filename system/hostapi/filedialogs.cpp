// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// The open and save file dialogs and the folder-browse dialog.
#include "system/hostapi/filedialogs.h"

#include <algorithm>
#include <cstring>

#include "base/file.h"
#include "base/path.h"
#include "base/sjis.h"
#include "platform/filedialogs.h"

namespace win32only {

namespace {

std::string DialogTextToUTF8(const std::string& sjis) {
  std::string utf8;
  common::SJISToUTF8(utf8, sjis);
  return utf8;
}

// The request's starting point: the proposed file (in the initial folder
// when it names no folder of its own), or the initial folder.
std::string InitialPath(const SFileDialogBlock& block) {
  std::string native;
  if (!block.file.empty()) {
    std::string path = block.file;
    if (common::GetFolderWithBackslash(path).empty() && !block.initialFolder.empty())
      path = common::AddTrailingBackslash(block.initialFolder) + path;
    if (filesystem::ToNativePath(path, native))
      return native;
    return {};
  }
  if (!block.initialFolder.empty() && filesystem::ToNativePath(block.initialFolder, native))
    return native.empty() || native.back() == '/' ? native : native + "/";
  return {};
}

bool RunBlock(SFileDialogBlock& block) {
  platform::SFileDialogRequest request;
  request.kind = block.save ? platform::SFileDialogRequest::kSave : platform::SFileDialogRequest::kOpen;
  request.title = DialogTextToUTF8(block.title);
  request.initialPath = InitialPath(block);
  for (const auto& [name, pattern] : block.Filters())
    request.filters.push_back({DialogTextToUTF8(name), DialogTextToUTF8(pattern)});
  request.filterIndex = block.filterIndex > 0 ? block.filterIndex : 1;
  request.confirmOverwrite = (block.flags & kOfnOverwritePrompt) != 0;

  platform::SFileDialogResult result;
  std::string chosen;
  if (!platform::RunFileDialog(request, result) || !filesystem::FromNativePath(result.path, chosen))
    return false;
  // A name longer than the file-name buffer would be cut: refuse it.
  if (chosen.size() + 1 > block.fileSize)
    return false;
  block.file = chosen;
  block.filterIndex = result.filterIndex;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The filter list

std::vector<std::pair<std::string, std::string>> SFileDialogBlock::Filters() const {
  std::vector<std::pair<std::string, std::string>> out;
  const size_t used = std::min<size_t>(static_cast<size_t>(filterUsed > 0 ? filterUsed : 0), filter.size());
  size_t at = 0;
  auto next = [&](std::string& text) {
    const size_t end = std::find(filter.begin() + static_cast<std::ptrdiff_t>(at),
                                 filter.begin() + static_cast<std::ptrdiff_t>(used), '\0') -
                       filter.begin();
    text.assign(filter.data() + at, end - at);
    at = end + 1;
    return end < used;
  };
  while (at < used) {
    std::string name, pattern;
    if (!next(name) || !next(pattern))
      break;
    out.emplace_back(name, pattern);
  }
  return out;
}

bool AddFileDialogFilter(SFileDialogBlock& block, const std::string& name, const std::string& pattern) {
  const size_t nameLength = std::strlen(name.c_str());
  const size_t patternLength = std::strlen(pattern.c_str());
  const size_t used = static_cast<size_t>(block.filterUsed);
  // Both texts with their zero bytes, and the zero byte that ends the list.
  if (used > block.filter.size() || nameLength + patternLength + 3 > block.filter.size() - used)
    return false;
  std::memcpy(block.filter.data() + used, name.c_str(), nameLength + 1);
  std::memcpy(block.filter.data() + used + nameLength + 1, pattern.c_str(), patternLength + 1);
  block.filterUsed = static_cast<int>(used + nameLength + 1 + patternLength + 1);
  return true;
}

// ---------------------------------------------------------------------------
// Dialogs

void COpenFileDlg::InitBuffer() {
  m_block = SFileDialogBlock{};
  m_block.flags = kOfnHideReadOnly | kOfnNoChangeDir;
}

bool COpenFileDlg::Run() { return RunBlock(m_block); }

void CSaveFileDlg::InitBuffer() {
  COpenFileDlg::InitBuffer();
  m_block.flags |= kOfnOverwritePrompt;
  m_block.save = true;
}

void CSaveFileNameDlg::InitBuffer() {
  m_block = SFileDialogBlock{};
  m_block.fileSize = 260;
  m_block.filterIndex = 1;
  m_block.flags = kOfnExplorer | kOfnEnableHook | kOfnNoChangeDir | kOfnHideReadOnly | kOfnOverwritePrompt;
  m_block.save = true;
}

bool CSaveFileNameDlg::Run() {
  std::string proposed = m_block.file;
  if (!RunBlock(m_block))
    return false;
  // A name that matches no filter takes the chosen type's extension, as
  // switching the type in the dialog would have given it.
  const std::string extension = common::GetExtensionLower(m_block.file);
  const bool typed =
      (m_block.filterIndex == 1 && extension == "bmp") || (m_block.filterIndex == 2 && extension == "jpg");
  if (!typed && (m_block.filterIndex == 1 || m_block.filterIndex == 2)) {
    const std::string renamed =
        common::GetFolderWithBackslash(m_block.file) + FileNameForType(m_block.file, m_block.filterIndex);
    if (renamed.size() + 1 > m_block.fileSize) {
      m_block.file = proposed;
      return false;
    }
    m_block.file = renamed;
  }
  return true;
}

std::string FileNameForType(const std::string& typed, int filterIndex) {
  std::string name = common::RemoveExtension(common::GetFileName(typed));
  if (filterIndex == 1)
    name += ".bmp";
  else if (filterIndex == 2)
    name += ".jpg";
  return name;
}

bool BrowseForFolder(std::string& result, uintptr_t, std::string& displayName, const std::string& title,
                     const std::string& preselect) {
  platform::SFileDialogRequest request;
  request.kind = platform::SFileDialogRequest::kFolder;
  request.title = DialogTextToUTF8(title);
  std::string native;
  if (!preselect.empty() && filesystem::ToNativePath(preselect, native))
    request.initialPath = native.empty() || native.back() == '/' ? native : native + "/";
  platform::SFileDialogResult chosen;
  std::string folder;
  if (!platform::RunFileDialog(request, chosen) || !filesystem::FromNativePath(chosen.path, folder))
    return false;
  // The result text holds a folder of at most 259 bytes and its zero byte.
  if (folder.size() >= 260)
    return false;
  result = folder;
  displayName = common::GetFileName(common::RemoveTrailingBackslash(folder));
  return true;
}

}  // namespace win32only
