/*
 * Writes and reads resume bodies, and routes each named file either to memory or to the save
 * folder. CResumeStore sends names with the memory prefix to its map; other names go to the
 * save-file container when compressed and straight to savedata otherwise. The comment functions
 * and CResumeState build and parse bodies in a CMemoryStream through shared head, position and
 * stack helpers, so Save's order of writes must match Load's order of reads. Load parses into a
 * local snapshot and a scratch page table before it touches the caller's pages or state.
 */
#include "vm/save/resumestate.h"

#include "base/format/format.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "vm/pages/pagetable.h"
#include "vm/program/ainfile.h"
#include "vm/save/memorystream.h"
#include "vm/save/savedata.h"
#include "vm/save/savefileaccess.h"

namespace qeb43vm {

namespace {

constexpr char kTag[] = "RSM";
constexpr char kMemoryPrefix[] = "<memory>";
// The length excludes the terminating zero, so it is 8.
constexpr size_t kMemoryPrefixLength = sizeof(kMemoryPrefix) - 1;

// Reads "RSM", the version and the key; false when any differs.
bool ReadHead(memory::CMemoryStream& body, const std::string& key, int32_t minimumVersion, int32_t& version) {
  std::string tag;
  std::string storedKey;
  // Only a lower bound is checked here; Load additionally requires the exact version.
  return body.ReadString(tag) && tag == kTag && body.ReadInt(version) && version >= minimumVersion &&
         body.ReadString(storedKey) && storedKey == key;
}

bool ReadComments(memory::CMemoryStream& body, std::vector<std::string>* comments) {
  int32_t count = 0;
  // Each comment takes at least its zero byte, so a count above the remaining bytes is rejected
  // before the loop runs.
  if (!body.ReadInt(count) || !body.CanHold(count, 1))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    std::string text;
    if (!body.ReadString(text))
      return false;
    // A null list only skips past the comments, which positions the stream at what follows them.
    if (comments)
      comments->push_back(std::move(text));
  }
  return true;
}

bool WriteHead(memory::CMemoryStream& body, int32_t version, const std::string& key,
               const std::vector<std::string>& comments) {
  bool ok = body.WriteString(kTag) && body.WriteInt(version) && body.WriteString(key) &&
            body.WriteInt(int32_t(comments.size()));
  for (const std::string& text : comments)
    ok = ok && body.WriteString(text);
  return ok;
}

bool WritePosition(memory::CMemoryStream& body, const CAinFile& image, int32_t offset) {
  if (!body.WriteInt(offset))
    return false;
  // A negative return mark is written alone, with no function data after it.
  if (offset < 0)
    return true;
  const SFunction* function = image.FindFunctionAt(uint32_t(offset));
  // The message is shown through usernotice::Error, and its result is what this returns.
  if (!function)
    return usernotice::Error(SJIS("ＩＰ変換に失敗しました"));
  // With function codeOffset 0x100 and offset 0x134, this writes the signature, 0x34 and the
  // function's checksum.
  return body.WriteString(function->signature) && body.WriteInt(offset - int32_t(function->codeOffset)) &&
         body.WriteInt(int32_t(function->checksum));
}

bool ReadStack(memory::CMemoryStream& body, std::vector<int32_t>& stack, int32_t limit) {
  int32_t count = 0;
  // Each entry needs 4 bytes, so a count of 3 requires 12 remaining bytes.
  if (!body.ReadInt(count) || count > limit || !body.CanHold(count, 4))
    return false;
  stack.assign(size_t(count), 0);
  // The entries are copied as raw bytes, in the same way WriteStack wrote them.
  return count == 0 || body.ReadBytes(stack.data(), count * 4);
}

bool WriteStack(memory::CMemoryStream& body, const std::vector<int32_t>& stack) {
  return body.WriteInt(int32_t(stack.size())) &&
         (stack.empty() || body.WriteBytes(stack.data(), int32_t(stack.size() * 4)));
}

}  // namespace

// ---------------------------------------------------------------------------
// The store

bool CResumeStore::IsMemoryName(const std::string& name) {
  return name.size() >= kMemoryPrefixLength && name.compare(0, kMemoryPrefixLength, kMemoryPrefix) == 0;
}

bool CResumeStore::WriteFile(const std::string& name, const memory::CMemoryStream& stream, bool compressed) {
  const int32_t n = stream.GetPosition();
  if (n < 0 || size_t(n) > stream.Size())
    return false;
  const uint8_t* bytes = stream.Data();
  if (IsMemoryName(name)) {
    // A memory file is replaced as a whole, and the compressed flag plays no part for memory
    // names.
    m_files[name].assign(bytes, bytes + n);
    return true;
  }
  // Compressed bodies go into the container through the save-file access; uncompressed ones are
  // written byte for byte.
  if (compressed)
    return m_access.WriteBody(name, bytes, n);
  return savedata::WriteSaveFile(name, std::vector<uint8_t>(bytes, bytes + n));
}

bool CResumeStore::ReadFile(const std::string& name, memory::CMemoryStream& stream, bool compressed) {
  if (IsMemoryName(name)) {
    const auto found = m_files.find(name);
    if (found == m_files.end())
      return false;
    return stream.Assign(found->second.data(), int32_t(found->second.size()));
  }
  if (compressed) {
    // An empty body counts as a failure, and the position is set back to 0 so parsing starts at
    // the head.
    if (!m_access.ReadBody(name, stream) || stream.Size() == 0)
      return false;
    stream.SetPosition(0);
    return true;
  }
  std::vector<uint8_t> bytes;
  if (!savedata::ReadSaveFile(name, bytes) || bytes.size() > size_t(INT32_MAX))
    return false;
  return stream.Assign(bytes.data(), int32_t(bytes.size()));
}

bool CResumeStore::Exists(const std::string& name) {
  if (IsMemoryName(name))
    return m_files.count(name) != 0;
  return savedata::SaveFileExists(name);
}

bool CResumeStore::Delete(const std::string& name) {
  if (IsMemoryName(name)) {
    // Erasing a missing name still reports success, which matches the header's promise for Delete.
    m_files.erase(name);
    return true;
  }
  return savedata::DeleteSaveFile(name);
}

bool CResumeStore::Copy(const std::string& destination, const std::string& source) {
  const bool fromMemory = IsMemoryName(source);
  const bool toMemory = IsMemoryName(destination);
  std::vector<uint8_t> bytes;
  if (fromMemory) {
    const auto found = m_files.find(source);
    if (found == m_files.end())
      return false;
    bytes = found->second;
  } else if (toMemory) {
    memory::CMemoryStream body;
    if (!m_access.ReadBody(source, body))
      return false;
    bytes.assign(body.Data(), body.Data() + body.Size());
  } else if (!savedata::ReadSaveFile(source, bytes)) {
    return false;
  }
  if (toMemory) {
    // A memory destination takes the bytes as they are, whatever the source was.
    m_files[destination] = std::move(bytes);
    return true;
  }
  if (fromMemory)
    return bytes.size() <= size_t(INT32_MAX) && m_access.WriteBody(destination, bytes.data(), int32_t(bytes.size()));
  return savedata::WriteSaveFile(destination, bytes);
}

// ---------------------------------------------------------------------------
// Comments

bool ReadResumeComments(const std::string& fileName, const std::string& key, std::vector<std::string>& comments,
                        CResumeStore& store) {
  // The list is cleared first, so a failed read leaves it empty.
  comments.clear();
  memory::CMemoryStream body;
  int32_t version = 0;
  // The minimum of 7 lets this read both comment-only files and full version-14 files.
  return store.ReadFile(fileName, body, true) && ReadHead(body, key, CResumeState::kCommentVersion, version) &&
         ReadComments(body, &comments);
}

bool WriteResumeComments(const std::string& fileName, const std::string& key, const std::vector<std::string>& comments,
                         CResumeStore& store) {
  memory::CMemoryStream old;
  int32_t version = 0;
  const uint8_t* kept = nullptr;
  int32_t keptSize = 0;
  // The old file is parsed only up to the end of its comments; its version and everything after
  // the comments are kept. A version-14 file therefore gets a new head, and its stacks and heap
  // block are reused unchanged. A file that is missing or has a different key becomes a version-7
  // file that holds only comments.
  if (store.ReadFile(fileName, old, true) && ReadHead(old, key, CResumeState::kCommentVersion, version) &&
      ReadComments(old, nullptr)) {
    // This points into old, which stays alive until body has copied the bytes.
    kept = old.Data() + old.GetPosition();
    keptSize = old.Remaining();
  } else {
    version = CResumeState::kCommentVersion;
  }
  memory::CMemoryStream body;
  if (!WriteHead(body, version, key, comments) || (keptSize > 0 && !body.WriteBytes(kept, keptSize)))
    return false;
  return store.WriteFile(fileName, body, true);
}

// ---------------------------------------------------------------------------
// Save and load

bool CResumeState::Save(const std::string& fileName, const SResumeSnapshot& state, const CAinFile& image,
                        CPageTable& pages, const std::string& key, CResumeStore& store) {
  m_error = kErrorNone;
  m_detail.clear();
  std::vector<std::string> comments;
  // The result is ignored: a missing file or one with a different key simply contributes no
  // comments.
  ReadResumeComments(fileName, key, comments, store);
  memory::CMemoryStream body;
  if (!WriteHead(body, kVersion, key, comments) || !WritePosition(body, image, state.codeOffset) ||
      !WriteStack(body, state.valueStack) || !WriteStack(body, state.localStack) ||
      !WriteStack(body, state.frameStack) || !WriteStack(body, state.structStack) ||
      !body.WriteInt(int32_t(state.returnStack.size())))
    return false;
  for (int32_t offset : state.returnStack)
    if (!WritePosition(body, image, offset))
      return false;
  // The page table appends its block after the return stack, and the store writes only when every
  // earlier step succeeded.
  return pages.Save(body) && store.WriteFile(fileName, body, true);
}

bool CResumeState::ReadPosition(memory::CMemoryStream& body, const CAinFile& image, int32_t& offset) {
  int32_t stored = 0;
  if (!body.ReadInt(stored))
    return false;
  if (stored < 0) {
    offset = stored;
    return true;
  }
  std::string signature;
  int32_t inside = 0;
  int32_t checksum = 0;
  int32_t number = -1;
  // The function is found by signature, not by its number, so a rebuilt program whose functions
  // have moved still resolves the position.
  if (!body.ReadString(signature) || !body.ReadInt(inside) || !body.ReadInt(checksum) ||
      !image.FindFunctionBySignature(signature, number))
    return false;
  const SFunction* function = image.GetFunction(number);
  if (!function)
    return false;
  // RunResumeLoad reads this error code to ask the user instead of reporting a failure.
  if (uint32_t(checksum) != function->checksum) {
    m_error = kErrorChecksum;
    m_detail = common::FormatString(SJIS("%s 元CRC %08x セーブデータCRC %08x"), signature.c_str(), function->checksum,
                                    uint32_t(checksum));
    return false;
  }
  // The position must lie inside the program's code.
  const int64_t position = int64_t(function->codeOffset) + inside;
  if (inside < 0 || position >= int64_t(image.GetCodeSize()))
    return false;
  offset = int32_t(position);
  return true;
}

bool CResumeState::Load(const std::string& fileName, SResumeSnapshot& state, const CAinFile& image, CPageTable& pages,
                        const std::string& key, CResumeStore& store) {
  m_error = kErrorNone;
  m_detail.clear();
  memory::CMemoryStream body;
  int32_t version = 0;
  // The head check already requires at least version 14, and the inequality also rejects anything
  // newer.
  if (!store.ReadFile(fileName, body, true) || !ReadHead(body, key, kVersion, version) || version != kVersion ||
      !ReadComments(body, nullptr))
    return false;
  SResumeSnapshot read;
  int32_t returns = 0;
  // The value stack has no fixed limit; CanHold bounds it by the body's size instead. The other
  // stacks and the return count are capped at 256 entries.
  if (!ReadPosition(body, image, read.codeOffset) || !ReadStack(body, read.valueStack, INT32_MAX) ||
      !ReadStack(body, read.localStack, kMaxStackEntries) || !ReadStack(body, read.frameStack, kMaxStackEntries) ||
      !ReadStack(body, read.structStack, kMaxStackEntries) || !body.ReadInt(returns) || returns > kMaxStackEntries ||
      !body.CanHold(returns, 4))
    return false;
  for (int32_t i = 0; i < returns; ++i) {
    int32_t offset = 0;
    if (!ReadPosition(body, image, offset))
      return false;
    read.returnStack.push_back(offset);
  }

  // The heap is rebuilt in a scratch table first, so a damaged block never
  // costs the running heap.
  const int32_t heapAt = body.GetPosition();
  {
    // The scratch table is discarded at the end of this block, so a damaged block fails the load
    // before the real pages are touched.
    CPageTable scratch(pages.GetHost());
    if (!scratch.Load(body))
      return false;
  }
  if (!body.SetPosition(heapAt) || !pages.Load(body))
    return false;
  // The loaded global page binds itself to the program's globals when their
  // number matches its slots, so globals stay readable by name.
  pages.RebuildFreeNumbers();
  // The caller's state is assigned only here, so every earlier failure leaves it untouched.
  state = std::move(read);
  return true;
}

// ---------------------------------------------------------------------------
// The dump

const std::string& DumpMemoryName() { return SJIS("<memory>ダンプファイル_メモリ"); }
const std::string& DumpFileName() { return SJIS("ダンプファイル_メモリ.asd"); }

bool WriteDumpFile(CResumeStore& store) {
  // When the memory dump is missing, this returns false without showing anything.
  if (!store.Exists(DumpMemoryName()) || !store.Copy(DumpFileName(), DumpMemoryName()))
    return false;
  // The message is shown only after the copy has succeeded.
  usernotice::ShowMessage(
      SJIS("セーブフォルダに「ダンプファイル_メモリ.asd／ダンプファイル_ストレージ.asd」を出力しています。\n"
           "このデータはエラーが発生する直前のレジュームセーブデータです。\n"
           "このデータと、実行中のゲームを実行フォルダごとチームのプログラマに提出してください。\n\n"
           "※ ゲームを再起動するとダンプファイルが上書きされてしまいます。注意してください。"));
  return true;
}

}  // namespace qeb43vm
