/*
 * Records which debug plug-in slots were open. WriteOpenStateFile and ReadOpenStateFile convert
 * the index list to and from the tag, version, count and indices layout. CDebugPluginSettings
 * loads and saves that list through the save-data store.
 */
#include "devtools/pluginhost/pluginsettings.h"

#include "base/fileimage.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"

namespace debugplugin {

std::vector<uint8_t> WriteOpenStateFile(const std::vector<int32_t>& open) {
  fileimage::CFileImageMaker maker;
  // The tag is written with its terminating zero, which fills the first four bytes.
  maker.WriteCString(kOpenStateTag);
  maker.WriteInt32(kOpenStateVersion);
  maker.WriteInt32(static_cast<int32_t>(open.size()));
  for (int32_t slot : open)
    maker.WriteInt32(slot);
  return maker.GetBytes();
}

bool ReadOpenStateFile(const uint8_t* data, size_t size, std::vector<int32_t>& open) {
  if (data == nullptr)
    return false;
  fileimage::CFileImageAnalyser reader(data, size);
  std::string tag;
  int32_t version = 0;
  int32_t count = 0;
  if (!reader.ReadCString(tag) || tag != kOpenStateTag || !reader.ReadInt32(version) ||
      version != kOpenStateVersion || !reader.ReadInt32(count))
    return false;
  // Each index is read as it comes: a count larger than the file ends at
  // the file's end, and nothing is reserved from it.
  for (int32_t i = 0; i < count; ++i) {
    int32_t slot = 0;
    if (!reader.ReadInt32(slot))
      return false;
    // Example: a count of 3 in a file that holds only two indices appends both, then returns false
    // on the third.
    open.push_back(slot);
  }
  return true;
}

bool CDebugPluginSettings::Load() {
  // Clearing first stops the read from appending to an older list. A missing store or file leaves
  // the list empty and counts as success.
  m_open.clear();
  if (m_store.IsNull() || !m_store->Exists(kOpenStateFileName))
    return true;
  std::vector<uint8_t> bytes;
  if (!m_store->Read(kOpenStateFileName, bytes) || bytes.empty())
    return usernotice::Error(SJIS("セーブファイル【 ") + kOpenStateFileName + SJIS(" 】\nの読み込みに失敗しました"));
  return ReadOpenStateFile(bytes.data(), bytes.size(), m_open);
}

bool CDebugPluginSettings::Save() {
  // Without a store, the call reports the same failure as a failed write.
  if (m_store.IsNull() || !m_store->Write(kOpenStateFileName, WriteOpenStateFile(m_open)))
    return usernotice::Error(SJIS("セーブファイル【 ") + kOpenStateFileName + SJIS(" 】\nの保存に失敗しました"));
  return true;
}

}  // namespace debugplugin
