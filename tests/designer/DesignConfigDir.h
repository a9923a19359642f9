// Every designer test process keeps the inspector window's place in a
// configuration directory of its own, made when the program starts and
// removed when it ends: tests never touch the user's settings, and tests
// run side by side never share a file.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kelbox::test {

class TDesignConfigDir {
 public:
  TDesignConfigDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelbox-designer-XXXXXX").string();
    if (mkdtemp(pattern.data())) {
      FPath = pattern;
      setenv("XDG_CONFIG_HOME", FPath.c_str(), 1);
    }
  }
  ~TDesignConfigDir() {
    std::error_code ignored;
    if (!FPath.empty()) std::filesystem::remove_all(FPath, ignored);
  }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

inline TDesignConfigDir DesignConfigDir;

}  // namespace kelbox::test
