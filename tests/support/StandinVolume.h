// StandinVolume.h - a private host folder mounted as the stand-in volume
// "Disk" (Mac program tests only).
//
// The folder is made under the system's temporary folder and mounted in
// place of the default "Disk", so that "Disk:Docs:Notes" names root()/Docs/
// Notes. The destructor puts the stand-in's volumes, folders and switches
// back and removes the folder with everything in it.
#pragma once

#include "standin/StandinFiles.h"

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

class StandinVolume {
public:
  StandinVolume() {
    std::random_device random;
    std::error_code ec;
    root_ = std::filesystem::temp_directory_path(ec) / ("vxvolume-" + std::to_string(random()));
    ok_ = !ec && std::filesystem::create_directory(root_, ec) &&
          StandinAddVolume("Disk", root_.c_str()) != 0;
  }
  ~StandinVolume() {
    StandinResetFiles();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  StandinVolume(const StandinVolume &) = delete;
  StandinVolume &operator=(const StandinVolume &) = delete;

  /// True when the folder exists and is mounted.
  bool ok() const { return ok_; }
  /// The host folder that is the volume's root.
  const std::filesystem::path &root() const { return root_; }

private:
  std::filesystem::path root_;
  bool ok_ = false;
};
