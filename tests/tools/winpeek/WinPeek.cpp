// WinPeek.cpp - what another Windows program shows, read from outside it as
// a second program on the same desktop would: the windows and their texts,
// and the text on the clipboard.
//
//   win-peek windows         one line per visible top-level window and each
//                            of its child windows: depth, class, screen
//                            rectangle, whether it is visible (1 or 0) and
//                            text, as "D|CLASS|LEFT,TOP,RIGHT,BOTTOM|V|TEXT"
//   win-peek clipboard FILE  the clipboard's text (CF_TEXT, up to its
//                            terminating zero) into FILE; exit status 1 when
//                            the clipboard holds no text
//
// Texts are written as they are, except that CR, LF, "|" and "\" are
// written as \r, \n, \| and \\ so that every window stays on one line.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string escaped(const char *text) {
  std::string out;
  for (const char *c = text; *c; ++c) {
    if (*c == '\r')
      out += "\\r";
    else if (*c == '\n')
      out += "\\n";
    else if (*c == '|' || *c == '\\')
      out += std::string("\\") + *c;
    else
      out += *c;
  }
  return out;
}

void printWindow(HWND window, int depth) {
  char className[256] = {}, text[1024] = {};
  GetClassNameA(window, className, sizeof className);
  GetWindowTextA(window, text, sizeof text);
  RECT r = {};
  GetWindowRect(window, &r);
  std::printf("%d|%s|%ld,%ld,%ld,%ld|%d|%s\n", depth, className, r.left, r.top, r.right, r.bottom,
              IsWindowVisible(window) ? 1 : 0, escaped(text).c_str());
}

struct Walk {
  HWND parent;
  int depth;
};

BOOL CALLBACK childWindow(HWND window, LPARAM data) {
  const Walk *walk = reinterpret_cast<const Walk *>(data);
  // EnumChildWindows visits every descendant: only the direct children here,
  // each followed by its own.
  if (GetParent(window) != walk->parent)
    return TRUE;
  printWindow(window, walk->depth);
  Walk inner = {window, walk->depth + 1};
  EnumChildWindows(window, childWindow, reinterpret_cast<LPARAM>(&inner));
  return TRUE;
}

BOOL CALLBACK topWindow(HWND window, LPARAM) {
  if (!IsWindowVisible(window))
    return TRUE;
  printWindow(window, 0);
  Walk inner = {window, 1};
  EnumChildWindows(window, childWindow, reinterpret_cast<LPARAM>(&inner));
  return TRUE;
}

int clipboard(const char *path) {
  // The clipboard is busy while its owner writes it: ask again for a while.
  bool open = false;
  for (int i = 0; i < 100 && !(open = OpenClipboard(nullptr)); ++i)
    Sleep(20);
  if (!open)
    return 2;
  int status = 1;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char *text = static_cast<const char *>(GlobalLock(data))) {
      size_t length = strnlen(text, GlobalSize(data));
      if (FILE *out = std::fopen(path, "wb")) {
        status = std::fwrite(text, 1, length, out) == length ? 0 : 2;
        status = std::fclose(out) == 0 ? status : 2;
      } else {
        status = 2;
      }
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return status;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "windows") == 0) {
    EnumWindows(topWindow, 0);
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  if (argc == 3 && std::strcmp(argv[1], "clipboard") == 0)
    return clipboard(argv[2]);
  std::fprintf(stderr, "usage: win-peek windows | win-peek clipboard FILE\n");
  return 2;
}
