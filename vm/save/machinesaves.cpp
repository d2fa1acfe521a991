/*
 * Carries out group saves, group loads and save logs by building a fresh CGlobalLoader over the
 * machine's save-file access, the program image and the page table on each call, so no loader
 * state is kept from one call to the next.
 */
#include "vm/save/machinesaves.h"

#include "vm/save/globalloader.h"

namespace qeb43vm {

bool CMachineSaves::SaveGlobalGroup(const CAinFile& image, CPageTable& pages, const std::string& key,
                                    const std::string& file, const std::string& group, int32_t& count) {
  // The count is zeroed before the name check so that a refused call still reports 0 entries; the
  // load path leaves setting the count to the loader.
  count = 0;
  if (group.empty())
    return false;
  return CGlobalLoader(m_access, image, pages).SaveGroup(group, key, file, count);
}

bool CMachineSaves::LoadGlobalGroup(const CAinFile& image, CPageTable& pages, const std::string& key,
                                    const std::string& file, const std::string& group, int32_t& count) {
  return CGlobalLoader(m_access, image, pages).LoadGroup(group, key, file, count);
}

bool CMachineSaves::WriteSaveLog(const CAinFile& image, CPageTable& pages, const std::string& key,
                                 const std::string& file, const std::string& log) {
  return CGlobalLoader(m_access, image, pages).WriteLog(key, file, log);
}

bool CMachineSaves::ReadSaveLog(const CAinFile& image, CPageTable& pages, const std::string& key,
                                const std::string& file, std::string& log) {
  return CGlobalLoader(m_access, image, pages).ReadLog(key, file, log);
}

}  // namespace qeb43vm
