// The "FileDialog" library.
#include "scriptlibs/stores/filedialog.h"

#include "base/file.h"
#include "base/istring.h"
#include "base/path.h"
#include "base/sjis.h"
#include "interfaces/imainsystem.h"
#include "interfaces/imainwindow.h"
#include "platform/window.h"
#include "vm/pages/objtype.h"
#include "vm/pages/vminterfaces.h"

namespace filedialog {

namespace {

// Engine texts are Shift-JIS; every text handed to the platform dialog passes through here.
std::string ToUTF8(const std::string& text) {
  std::string utf8;
  common::SJISToUTF8(utf8, text);
  return utf8;
}

// The UTF-8 folder a dialog opens in, with its trailing "/"; empty when the
// folder cannot be named.
std::string NativeFolder(const std::string& folder) {
  std::string native;
  // The trailing backslash is removed before conversion and a "/" is added after it, so "save\"
  // and "save" give the same folder. An empty or unconvertible folder gives an empty initial path.
  if (folder.empty() || !filesystem::ToNativePath(common::RemoveTrailingBackslash(folder), native))
    return std::string();
  return native.back() == '/' ? native : native + "/";
}

// The handle of the main window every dialog belongs to; 0 without a main
// system or window.
uintptr_t OwnerWindow() {
  IMainSystem* system = mainsystem::GetMainSystem();
  IMainWindow* window = system ? common::Query<IMainWindow>(system) : nullptr;
  // A missing main system or a missing window both give the handle 0.
  return window ? window->GetHandle() : 0;
}

// Shows the dialog over the main window; false, showing nothing, without
// one.
bool RunOwnedDialog(platform::SFileDialogRequest& request, platform::SFileDialogResult& result) {
  const uintptr_t owner = OwnerWindow();
  // Refusing here keeps every dialog tied to the game window; request.attachTo is filled only once
  // an owner is known.
  if (owner == 0)
    return false;
  request.attachTo = platform::SystemWindowIdOf(owner);
  return platform::RunFileDialog(request, result);
}

}  // namespace

bool MakeFileRequest(bool save, const std::string& path, const std::string& title, const std::string& initialFolder,
                     const SFileFilters& filters, platform::SFileDialogRequest& request) {
  // Names and patterns are paired by index, so lists of unequal length are refused before the
  // request is touched.
  if (filters.names.size() != filters.patterns.size())
    return false;
  // The request is reset so nothing from an earlier use carries over; only a save dialog asks
  // before overwriting.
  request = platform::SFileDialogRequest{};
  request.kind = save ? platform::SFileDialogRequest::kSave : platform::SFileDialogRequest::kOpen;
  request.confirmOverwrite = save;
  request.title = ToUTF8(title);
  request.initialPath = NativeFolder(initialFolder);
  if (!path.empty()) {
    std::string proposed = path;
    // A bare file name is placed in the initial folder with exactly one backslash: "a.sav" with
    // the folder "save\" becomes "save\a.sav". If conversion fails, the dialog still opens at the
    // folder.
    if (common::GetFolderWithBackslash(proposed).empty() && !initialFolder.empty())
      proposed = common::AddTrailingBackslash(common::RemoveTrailingBackslash(initialFolder)) + proposed;
    std::string native;
    if (filesystem::ToNativePath(proposed, native))
      request.initialPath = native;
  }
  for (size_t i = 0; i < filters.names.size(); ++i)
    request.filters.push_back({ToUTF8(filters.names[i]), ToUTF8(filters.patterns[i])});
  return true;
}

bool ShowFileDialog(bool save, std::string& path, const std::string& title, const std::string& initialFolder,
                    const SFileFilters& filters) {
  platform::SFileDialogRequest request;
  platform::SFileDialogResult result;
  std::string chosen;
  // Every failure, a cancel included, returns before path is touched, so the script's variable
  // keeps its old text.
  if (!MakeFileRequest(save, path, title, initialFolder, filters, request) || !RunOwnedDialog(request, result) ||
      !filesystem::FromNativePath(result.path, chosen))
    return false;
  // What the player picked, the script may write.
  filesystem::AllowPlayerChoice(chosen, false);
  path = chosen;
  return true;
}

bool ShowFolderDialog(const std::string& title, std::string& folder) {
  platform::SFileDialogRequest request;
  request.kind = platform::SFileDialogRequest::kFolder;
  request.title = ToUTF8(title);
  request.initialPath = NativeFolder(folder);
  platform::SFileDialogResult result;
  std::string chosen;
  if (!RunOwnedDialog(request, result) || !filesystem::FromNativePath(result.path, chosen))
    return false;
  filesystem::AllowPlayerChoice(chosen, true);
  folder = chosen;
  return true;
}

}  // namespace filedialog

namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

// The texts of an array of strings; false when an element is no string.  An
// argument that names no array reads as an empty one.
bool ReadTexts(const qeb43vm::CHLLArg& arg, std::vector<std::string>& texts) {
  texts.clear();
  qeb43vm::IVMArray* array = arg.GetArrayPage();
  // A non-array argument gives an empty list, which is how a script passes no filters.
  if (!array)
    return true;
  const int32_t count = array->Numof();
  // The element type is checked only when there are elements, so an empty array of any type reads
  // as no texts.
  if (count > 0 && array->GetElementTypeCode() != qeb43vm::kTypeString)
    return false;
  for (int32_t i = 0; i < count; ++i) {
    IString* text = array->GetString(i);
    if (!text)
      return false;
    texts.emplace_back(text->c_str());
  }
  return true;
}

template <bool Save>
CHLLValue FileChoice(HLLArgs args) {
  IString* target = ArgAt(args, 0).GetStringPage();
  filedialog::SFileFilters filters;
  // The arguments are 0 the path variable, 1 the title, 2 the initial folder, 3 the filter names
  // and 4 the filter patterns. Bad filter arrays answer false before any dialog is shown.
  if (!target || !ReadTexts(ArgAt(args, 3), filters.names) || !ReadTexts(ArgAt(args, 4), filters.patterns))
    return CHLLValue::ConstructBool(false);
  std::string path = target->c_str();
  if (!filedialog::ShowFileDialog(Save, path, ArgAt(args, 1).GetString(), ArgAt(args, 2).GetString(), filters))
    return CHLLValue::ConstructBool(false);
  // The path arrives in engine form, already converted back from the platform's.
  target->Set(path.c_str());
  return CHLLValue::ConstructBool(true);
}

CHLLValue FolderDialog(HLLArgs args) {
  // Here argument 2 is the folder variable and argument 1 the title; the variable's current text
  // is where the dialog opens.
  IString* target = ArgAt(args, 2).GetStringPage();
  if (!target)
    return CHLLValue::ConstructBool(false);
  std::string folder = target->c_str();
  if (!filedialog::ShowFolderDialog(ArgAt(args, 1).GetString(), folder))
    return CHLLValue::ConstructBool(false);
  target->Set(folder.c_str());
  return CHLLValue::ConstructBool(true);
}

constexpr qeb43vm::SHLLRow kRows[] = {
    {"OpenFileDialog", FileChoice<false>},
    {"SaveFileDialog", FileChoice<true>},
    {"FolderDialog", FolderDialog},
};

}  // namespace

TAZRE_HLL_LIBRARY(FileDialog, kRows)
