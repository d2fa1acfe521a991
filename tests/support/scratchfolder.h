// A temporary folder for one test, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace scratch {

class CScratchFolder {
public:
  // mkdtemp replaces the six X's with unique characters and creates the folder; on failure m_path
  // stays empty and Made() returns false.
  CScratchFolder() {
    char pattern[] = "/tmp/tazre_testXXXXXX";
    if (mkdtemp(pattern))
      m_path = pattern;
  }
  ~CScratchFolder() {
    // The error_code overload keeps removal failures from throwing out of the destructor.
    std::error_code ignored;
    if (!m_path.empty())
      std::filesystem::remove_all(m_path, ignored);
  }
  CScratchFolder(const CScratchFolder&) = delete;
  CScratchFolder& operator=(const CScratchFolder&) = delete;

  bool Made() const { return !m_path.empty(); }
  // "/tmp/..." + "/" + relative
  std::string Path(const std::string& relative = "") const {
    return relative.empty() ? m_path : m_path + "/" + relative;
  }
  // Writes a file, making its folders.
  void Write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path path = Path(relative);
    // Parent folders are made first; this overload throws std::filesystem::filesystem_error when
    // it cannot create them.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    // A missing or unreadable file yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

private:
  std::string m_path;
};

}  // namespace scratch
