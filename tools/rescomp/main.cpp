// main.cpp - rescomp, the host tool that turns the resource sources into
// the Mac program's embedded resource image and the Windows resource script.
//
//   rescomp mac-cpp OUT.cpp [-I DIR]... SOURCE...   the image as a C++ byte array
//   rescomp win-rc OUT.rc [-I DIR]... SOURCE...     the Windows resource script
//
// A file that a source names and that is not beside it is looked for in the
// folders given with -I, in order (data the build makes, such as pictures).
//
// A fault in a source stops the build with "file:line: message". The output
// is rewritten only when its contents change, so unchanged resources rebuild
// nothing.
#include "ResourceCompiler.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

int usage() {
  std::fprintf(stderr, "usage: rescomp mac-cpp|win-rc OUTPUT [-I DIR]... SOURCE...\n");
  return 2;
}

bool writeIfChanged(const std::string &path, const std::string &contents) {
  std::string old;
  if (rescomp::ReadFile(path, old) && old == contents)
    return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  out.close();
  return bool(out);
}

std::string folderOf(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 4)
    return usage();
  std::string mode = argv[1], output = argv[2];
  if (mode != "mac-cpp" && mode != "win-rc")
    return usage();
  std::vector<std::string> dataDirs;
  int first = 3;
  for (; first + 1 < argc && std::string(argv[first]) == "-I"; first += 2)
    dataDirs.push_back(argv[first + 1]);
  if (first >= argc)
    return usage();
  std::vector<rescomp::Resource> resources;
  std::string error;
  for (int k = first; k < argc; ++k) {
    std::string text;
    if (!rescomp::ReadFile(argv[k], text)) {
      std::fprintf(stderr, "rescomp: cannot read %s\n", argv[k]);
      return 1;
    }
    if (!rescomp::ParseSource(text, argv[k], folderOf(argv[k]), resources, error, dataDirs)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  if (!rescomp::CheckResources(resources, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::string contents = mode == "win-rc"
                             ? rescomp::WindowsScript(resources)
                             : rescomp::EmbeddedImageSource(rescomp::BuildMacImage(resources));
  if (!writeIfChanged(output, contents)) {
    std::fprintf(stderr, "rescomp: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
