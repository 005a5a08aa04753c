// TempFolder.cpp - temporary host folders for tests, in both programs.
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

#if VX_MAC
// The Mac program's absolute paths are HFS paths; the stand-in serves the
// host's "/" as the volume "Disk", so /tmp/x is "Disk:tmp:x:" (the final ":"
// names the folder itself).
std::string platformFolderPath(const fs::path &path) {
  std::string text = "Disk" + path.generic_string() + "/";
  std::replace(text.begin(), text.end(), '/', ':');
  return text;
}
#else
// The Windows program's absolute paths are drive paths; the final backslash
// names the folder itself.
std::string platformFolderPath(const fs::path &path) { return path.string() + "\\"; }
#endif

fs::path freshFolder() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec)
    return {};
  std::mt19937_64 random(
      uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path path = base / ("vxtest-" + std::to_string(random() % 1000000000));
    if (fs::create_directory(path, ec))
      return path;
  }
  return {};
}

} // namespace

TempFolder::TempFolder() : path_(freshFolder()) {
  ok_ = !path_.empty() &&
        PathNameToDirectory(nullptr, platformFolderPath(path_).c_str(), &directory_) != 0;
}

TempFolder::~TempFolder() {
  if (path_.empty())
    return;
  // A file dialog may have made the folder (or one inside it) current, and
  // Windows removes no current folder: step out of it first.
  std::error_code ec;
  const fs::path current = fs::current_path(ec);
  if (!ec && current.native().starts_with(path_.native()))
    fs::current_path(path_.parent_path(), ec);
  fs::remove_all(path_, ec);
}

FileSpec TempFolder::spec(std::string_view name) const {
  FileSpec spec = {};
  spec.directory = directory_;
  size_t n = std::min(name.size(), sizeof(spec.name) - 1);
  std::memcpy(spec.name, name.data(), n);
  return spec;
}

fs::path TempFolder::hostPath(std::string_view name) const {
  return name.empty() ? path_ : path_ / fs::path(std::string(name));
}

void TempFolder::write(std::string_view name, std::span<const uint8_t> bytes) const {
  std::ofstream out(hostPath(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

void TempFolder::write(std::string_view name, std::string_view text) const {
  write(name, std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
}

std::vector<uint8_t> TempFolder::read(std::string_view name) const {
  std::ifstream in(hostPath(name), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempFolder::readText(std::string_view name) const {
  std::vector<uint8_t> bytes = read(name);
  return std::string(bytes.begin(), bytes.end());
}

bool TempFolder::exists(std::string_view name) const {
  std::error_code ec;
  return fs::exists(hostPath(name), ec);
}

std::vector<std::string> TempFolder::names() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry &entry : fs::directory_iterator(path_, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
