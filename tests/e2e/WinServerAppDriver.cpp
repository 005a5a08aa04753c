// WinServerAppDriver.cpp - the Windows server program under Wine, driven
// with xdotool and seen through xwd and win-peek.
#include "tests/e2e/WinServerAppDriver.h"

#include "tests/support/Polling.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr char kSettingsName[] = "Tolvane Server Settings";
constexpr char kClientEndText[] = ": the client's end of the line is ";
constexpr int kToolLimitMs = 30000; // one run of a small tool; Wine's are slow to start

// The full path of a command found on PATH; the name itself when none.
std::string onPath(const std::string &name) {
  if (name.find('/') != std::string::npos) return name;
  const char *path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    fs::path candidate = fs::path(folder) / name;
    std::error_code ec;
    if (!folder.empty() && fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  return name;
}

uint32_t readWord(const std::string &bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// The colour of a mask's bits of a pixel, scaled to 8 bits.
uint32_t channel(uint32_t value, uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    value >>= 1;
    ++shift;
  }
  value &= mask;
  return mask == 0xFF ? value : value * 255 / mask;
}

// The text of win-peek's escaped field.
std::string unescaped(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    out += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
  }
  return out;
}

// Splits at "|" that is not escaped.
std::vector<std::string> fields(const std::string &line) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      out.back() += line.substr(i, 2);
      ++i;
    } else if (line[i] == '|') {
      out.emplace_back();
    } else {
      out.back() += line[i];
    }
  }
  return out;
}

} // namespace

// --- Pictures -----------------------------------------------------------------------------------

uint32_t WinPicture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

int WinPicture::dark(const WinRect &r) const {
  return count(r, [](uint32_t rgb) {
    return ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) < 3 * 0x80;
  });
}

bool WinPicture::readXwd(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 100) return false;
  // The header: 25 big-endian words.
  uint32_t headerSize = readWord(bytes, 0), version = readWord(bytes, 4), format = readWord(bytes, 8);
  uint32_t width = readWord(bytes, 16), height = readWord(bytes, 20), byteOrder = readWord(bytes, 28);
  uint32_t bitsPerPixel = readWord(bytes, 44), bytesPerLine = readWord(bytes, 48);
  uint32_t red = readWord(bytes, 56), green = readWord(bytes, 60), blue = readWord(bytes, 64);
  uint32_t colours = readWord(bytes, 76);
  const uint32_t kZPixmap = 2;
  if (version != 7 || format != kZPixmap || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 ||
      height == 0 || width > 8192 || height > 8192)
    return false;
  size_t data = size_t(headerSize) + size_t(colours) * 12;
  size_t pixelBytes = bitsPerPixel / 8;
  if (bytesPerLine < width * pixelBytes || data + size_t(bytesPerLine) * height > bytes.size()) return false;
  width_ = int(width);
  height_ = int(height);
  pixels_.assign(size_t(width) * height, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const char *row = bytes.data() + data + size_t(y) * bytesPerLine;
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t value = 0;
      for (size_t b = 0; b < pixelBytes; ++b) {
        uint32_t byte = uint8_t(row[x * pixelBytes + b]);
        value |= byteOrder == 0 ? byte << (8 * b) : byte << (8 * (pixelBytes - 1 - b));
      }
      pixels_[size_t(y) * width + x] = channel(value, red) << 16 | channel(value, green) << 8 | channel(value, blue);
    }
  }
  return true;
}

bool WinPicture::writePng(const fs::path &path) const {
  if (empty()) return false;
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t *)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_), cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  cairo_surface_flush(surface.get());
  unsigned char *data = cairo_image_surface_get_data(surface.get());
  int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height_; ++y) {
    auto *row = reinterpret_cast<uint32_t *>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < width_; ++x) row[x] = pixel(x, y);
  }
  cairo_surface_mark_dirty(surface.get());
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// A tree view takes the letters typed within half a second as one name to
// look for; a pause of more than that starts a new name.
constexpr int kTreeTypeAheadPauseMs = 1200;

// The title Wine's folder and save dialogs are shown with.
constexpr char kFolderDialogName[] = "^Browse for Folder$";
constexpr char kSaveDialogName[] = "^Save Printer Output$";
constexpr char kComPortDialogName[] = "^Select Serial COM Port$";
// The COM-port dialog's number field (template 1002, item 4), in the
// dialog's client area, and the strip's COM button (template 1000, item 6)
// in the frame's, below the menu bar.
constexpr int kComNumberFieldX = 80, kComNumberFieldY = 147;
constexpr int kComButtonX = 167, kComButtonY = 40;

// A host path as a Windows program names it: the host's "/" is drive Z:.
std::string drivePath(const fs::path &path) {
  std::string text = "Z:" + fs::absolute(path).lexically_normal().string();
  for (char &c : text)
    if (c == '/') c = '\\';
  return text;
}

// --- The driver ---------------------------------------------------------------------------------

WinServerAppDriver::Tools &WinServerAppDriver::tools() {
  static Tools gTools;
  return gTools;
}

std::string WinServerAppDriver::missing() {
  const Tools &t = tools();
  std::error_code ec;
  if (t.program.empty() || !fs::exists(t.program, ec)) return "the Windows program (--program=)";
  if (t.peek.empty() || !fs::exists(t.peek, ec)) return "win-peek.exe (--peek=)";
  if (t.links.empty() || !fs::exists(t.links, ec)) return "com-links.sh (--links=)";
  if (!std::getenv("WINEPREFIX") || !std::getenv("DISPLAY")) return "a Wine prefix and a display";
  for (const char *tool : {"wine", "xdotool", "xwd", "socat"})
    if (onPath(tool).find('/') == std::string::npos) return std::string(tool) + " on PATH";
  return {};
}

WinServerAppDriver::WinServerAppDriver(const fs::path &scratch) : scratch_(scratch) {}

WinServerAppDriver::~WinServerAppDriver() {
  if (script_.pid() > 0) script_.stop(kWinQuitLimitMs);
}

bool WinServerAppDriver::fail(const std::string &why) {
  error_ = why;
  return false;
}

fs::path WinServerAppDriver::SettingsFile() {
  // The local application-data folder of the prefix's user: Wine names the
  // user as this machine's.
  const char *prefix = std::getenv("WINEPREFIX");
  const char *user = std::getenv("USER");
  fs::path users = fs::path(prefix ? prefix : "") / "drive_c" / "users";
  std::error_code ec;
  if (user && fs::is_directory(users / user, ec)) return users / user / "AppData" / "Local" / kSettingsName;
  for (const fs::directory_entry &entry : fs::directory_iterator(users, ec))
    if (entry.path().filename() != "Public" && fs::is_directory(entry.path() / "AppData" / "Local", ec))
      return entry.path() / "AppData" / "Local" / kSettingsName;
  return users / "root" / "AppData" / "Local" / kSettingsName;
}

int WinServerAppDriver::run(const std::string &tool, const std::vector<std::string> &arguments,
                            std::string *output, int limitMs) {
  ProgramProcess process;
  fs::path out = scratch_ / ("tool-" + std::to_string(++runs_) + ".txt");
  std::string why;
  if (!process.start(onPath(tool), arguments, {}, out, &why)) {
    error_ = why;
    return -1;
  }
  int status = process.waitForExit(limitMs);
  if (status == -2) process.stop(5000);
  if (output) *output = process.output();
  std::error_code ec;
  fs::remove(out, ec);
  return status;
}

std::string WinServerAppDriver::xdotool(const std::vector<std::string> &arguments, bool *ok) {
  std::string output;
  int status = run("xdotool", arguments, &output);
  *ok = status == 0;
  if (!*ok) error_ = "xdotool failed (" + std::to_string(status) + "): " + output;
  return output;
}

bool WinServerAppDriver::start(bool freshSettings) {
  std::error_code ec;
  fs::create_directories(programFolder(), ec);
  fs::path program = programFolder() / fs::path(tools().program).filename();
  if (!fs::copy_file(tools().program, program, fs::copy_options::overwrite_existing, ec))
    return fail("cannot copy the program: " + ec.message());
  if (freshSettings) fs::remove(SettingsFile(), ec);
  // A program of an earlier run may still be on its way out.
  if (!waitForNoXWindow(std::string("^") + kWinFrameTitle + "$", kWinQuitLimitMs))
    return fail("another Tolvane Server is shown on this display");

  std::string port = std::to_string(kComPort);
  std::string why;
  std::vector<std::string> command = {tools().links, "--com", port + "=pty", "--", onPath("wine"), program.string()};
  if (!tools().launcher.empty()) command.insert(command.begin(), tools().launcher);
  if (!script_.start(command.front(), {command.begin() + 1, command.end()}, {}, scratch_ / "output.txt", &why))
    return fail(why);
  std::string marker = "COM" + port + kClientEndText;
  if (!PollUntil(kWinActionLimitMs, [&] {
        std::string text = script_.output();
        size_t at = text.find(marker), end = text.find('\n', at);
        if (at == std::string::npos || end == std::string::npos) return false;
        clientEnd_ = text.substr(at + marker.size(), end - at - marker.size());
        return true;
      }))
    return fail("no client end printed:\n" + script_.output());

  std::optional<std::string> frame = waitForXWindow(std::string("^") + kWinFrameTitle + "$", kWinStartLimitMs);
  if (!frame) return fail("the frame was not shown: " + error_ + "\n" + script_.output());
  frame_ = *frame;
  // The strip is made after the frame: it is ready once its status shows.
  if (!PollUntil(kWinStartLimitMs, [&] { return statusText().has_value(); }))
    return fail("no status text in the frame: " + error_);
  return true;
}

bool WinServerAppDriver::running() { return script_.pid() > 0 && script_.running(); }

bool WinServerAppDriver::openMenu(int x) {
  std::vector<std::string> before = visibleXWindows();
  if (!click(x, kMenuBarMiddle)) return false;
  // The menu is a new window of its own.
  if (!PollUntil(kWinActionLimitMs, [&] {
        for (const std::string &id : visibleXWindows())
          if (std::find(before.begin(), before.end(), id) == before.end()) return true;
        return false;
      }))
    return fail("the menu did not open");
  return true;
}

bool WinServerAppDriver::quit() {
  // File, then its Exit (E&xit).
  if (!openMenu(kFileMenuTitle) || !key("x")) return false;
  int status = script_.waitForExit(kWinQuitLimitMs);
  if (status == -2) return fail("the program did not quit:\n" + script_.output());
  if (status != 0) return fail("the program ended with " + std::to_string(status) + ":\n" + script_.output());
  frame_.clear();
  return true;
}

bool WinServerAppDriver::click(int x, int y, const std::string &window, int clicks) {
  bool ok = false;
  const std::string &target = window.empty() ? frame_ : window;
  xdotool({"mousemove", "--window", target, std::to_string(x), std::to_string(y), "click",
           "--repeat", std::to_string(clicks), "--delay", "80", "1"},
          &ok);
  return ok;
}

bool WinServerAppDriver::key(const std::string &keys) {
  std::vector<std::string> arguments = {"key", "--delay", "60"};
  std::istringstream names(keys);
  for (std::string name; names >> name;) arguments.push_back(name);
  bool ok = false;
  xdotool(arguments, &ok);
  return ok;
}

bool WinServerAppDriver::type(const std::string &text) {
  bool ok = false;
  xdotool({"type", "--delay", "40", text}, &ok);
  return ok;
}

std::vector<std::string> WinServerAppDriver::visibleXWindows() {
  std::string output;
  run("xdotool", {"search", "--onlyvisible", "--classname", "."}, &output);
  std::vector<std::string> ids;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) ids.push_back(line);
  return ids;
}

std::optional<std::string> WinServerAppDriver::waitForXWindow(const std::string &namePattern, int limitMs) {
  std::string found;
  if (!PollUntil(limitMs, [&] {
        std::string output;
        if (run("xdotool", {"search", "--onlyvisible", "--name", namePattern}, &output) != 0) return false;
        std::istringstream lines(output);
        std::getline(lines, found);
        return !found.empty();
      })) {
    error_ = "no window named " + namePattern;
    return std::nullopt;
  }
  return found;
}

bool WinServerAppDriver::waitForNoXWindow(const std::string &namePattern, int limitMs) {
  return PollUntil(limitMs, [&] {
    std::string output;
    // xdotool's search answers 1 when it finds nothing.
    return run("xdotool", {"search", "--onlyvisible", "--name", namePattern}, &output) == 1;
  });
}

std::optional<WinPicture> WinServerAppDriver::picture(const std::string &name, const std::string &window,
                                                      bool keep) {
  fs::path dump = scratch_ / (name + ".xwd");
  const std::string &target = window.empty() ? frame_ : window;
  std::string output;
  if (int status = run("xwd", {"-silent", "-id", target, "-out", dump.string()}, &output); status != 0) {
    error_ = "xwd failed (" + std::to_string(status) + "): " + output;
    return std::nullopt;
  }
  WinPicture picture;
  if (!picture.readXwd(dump)) {
    error_ = "xwd wrote no picture that can be read";
    return std::nullopt;
  }
  std::error_code ec;
  fs::remove(dump, ec);
  fs::path png = fs::path(tools().pictures.empty() ? VX_PICTURE_DIR : tools().pictures) / (name + ".png");
  if (keep && !picture.writePng(png)) {
    error_ = "cannot write " + png.string();
    return std::nullopt;
  }
  return picture;
}

std::optional<WinPicture> WinServerAppDriver::pictureWhen(const std::string &name,
                                                          const std::function<bool(const WinPicture &)> &shows,
                                                          const std::string &window, int limitMs, bool keep) {
  std::optional<WinPicture> seen;
  if (PollUntil(limitMs, [&] { return (seen = picture(name, window, keep)) && shows(*seen); })) return seen;
  if (seen) error_ = "the picture " + name + ".png does not show what was expected";
  return std::nullopt;
}

std::vector<WinWindow> WinServerAppDriver::windows() {
  std::string output;
  if (int status = run("wine", {tools().peek, "windows"}, &output, kToolLimitMs); status != 0) {
    error_ = "win-peek failed (" + std::to_string(status) + "): " + output;
    return {};
  }
  std::vector<WinWindow> out;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> parts = fields(line);
    if (parts.size() != 5) continue;
    WinWindow w;
    w.className = unescaped(parts[1]);
    w.visible = parts[3] == "1";
    w.text = unescaped(parts[4]);
    if (std::sscanf(parts[0].c_str(), "%d", &w.depth) != 1 ||
        std::sscanf(parts[2].c_str(), "%d,%d,%d,%d", &w.screen.left, &w.screen.top, &w.screen.right,
                    &w.screen.bottom) != 4)
      continue;
    out.push_back(w);
  }
  if (out.empty()) error_ = "win-peek listed no windows: " + output;
  return out;
}

std::optional<std::string> WinServerAppDriver::statusText() {
  // The frame's windows follow it in the list, one level deeper or more.
  // The strip's native controls are shown only while they are drawn, so
  // the text is looked for whether shown or not.
  bool inFrame = false;
  for (const WinWindow &w : windows()) {
    if (w.depth == 0) inFrame = w.text == kWinFrameTitle;
    if (inFrame && w.className == "Static" &&
        (w.text == "No Connection" || (w.text.rfind("COM", 0) == 0 && w.text.find(" Connected") != std::string::npos)))
      return w.text;
  }
  return std::nullopt;
}

bool WinServerAppDriver::waitForStatus(const std::string &text, int limitMs) {
  std::optional<std::string> seen;
  if (PollUntil(limitMs, [&] { return (seen = statusText()) == text; })) return true;
  return fail("the status shows " + (seen ? "\"" + *seen + "\"" : std::string("nothing")) + ", not \"" + text + "\"");
}

std::optional<std::string> WinServerAppDriver::clipboardText() {
  fs::path file = scratch_ / "clipboard.txt";
  std::error_code ec;
  fs::remove(file, ec);
  std::string output;
  if (int status = run("wine", {tools().peek, "clipboard", drivePath(file)}, &output, kToolLimitMs); status != 0) {
    error_ = "win-peek read no clipboard text (" + std::to_string(status) + "): " + output;
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// --- Dialogs ------------------------------------------------------------------------------------

bool WinServerAppDriver::waitForChange(const std::string &window, const WinPicture &before) {
  return pictureWhen("tree", [&](const WinPicture &p) {
           if (p.width() != before.width() || p.height() != before.height()) return true;
           for (int y = 0; y < p.height(); ++y)
             for (int x = 0; x < p.width(); ++x)
               if (p.pixel(x, y) != before.pixel(x, y)) return true;
           return false;
         }, window, kWinActionLimitMs, false)
      .has_value();
}

bool WinServerAppDriver::typeTreeItem(const std::string &dialog, const std::string &text) {
  // From the tree's top, so that the name always moves the selection: the
  // first item shown below the top that the name begins is selected.
  std::optional<WinPicture> before = picture("tree", dialog, false);
  if (!before || !key("Home")) return false;
  if (!waitForChange(dialog, *before)) return fail("Home did not select the folder tree's top");
  std::optional<WinPicture> top = picture("tree", dialog, false);
  if (!top || !type(text)) return false;
  if (!waitForChange(dialog, *top)) {
    (void)picture("win-app-folder-dialog-failed", dialog);
    return fail("typing \"" + text + "\" selected nothing in the folder tree");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(kTreeTypeAheadPauseMs));
  return true;
}

bool WinServerAppDriver::chooseFolder(const fs::path &folder) {
  std::optional<std::string> dialog = waitForXWindow(kFolderDialogName);
  if (!dialog) return fail("the folder dialog was not shown");
  std::error_code ec;
  fs::path real = fs::canonical(folder, ec);
  if (ec) return fail("no folder " + folder.string());
  // The dialog starts at its start folder (the first time the program's,
  // then the one last looked at), opened down to it from Z:, the host's
  // "/". Each name of the path, typed from the top, selects the folder of
  // that name shown first, and Right opens it, so that its items are shown
  // next (a drive's name begins with a blank, which a tree does not take as
  // typed text).
  // Kept once the tree shows its selection (in the highlight's blue).
  (void)pictureWhen(startPicture_++ == 0 ? "win-app-folder-dialog-start" : "win-app-folder-dialog-again",
                    [](const WinPicture &p) {
                      return p.count({0, 0, p.width(), p.height()}, [](uint32_t rgb) {
                        return (rgb >> 16) < 0x80 && (rgb & 0xFF) > 0xC0;
                      }) > 100;
                    },
                    *dialog);
  std::vector<std::string> names;
  for (const fs::path &name : real.relative_path()) names.push_back(name.string());
  for (size_t i = 0; i < names.size(); ++i) {
    if (!typeTreeItem(*dialog, names[i])) return false;
    // Right opens a closed folder; an open one stays open (Right then goes
    // to its first item, which the next name's Home leaves again).
    if (i + 1 < names.size() && !key("Right")) return false;
  }
  (void)picture("win-app-folder-dialog", *dialog);
  if (!key("Return")) return false;
  if (!waitForNoXWindow(kFolderDialogName)) return fail("the folder dialog stayed open");
  return true;
}

bool WinServerAppDriver::saveAs(const fs::path &file) {
  std::optional<std::string> dialog = waitForXWindow(kSaveDialogName);
  if (!dialog) return fail("the save dialog was not shown");
  // The name field has the focus, with the name the program proposes.
  std::string deletes = "End";
  for (int i = 0; i < 64; ++i) deletes += " BackSpace";
  if (!key(deletes) || !type(drivePath(file))) return false;
  // Kept once the dialog is drawn whole (its controls come black at first).
  (void)pictureWhen("win-app-save-dialog", [](const WinPicture &p) {
    return p.count({0, 0, p.width(), p.height()}, [](uint32_t rgb) { return rgb == 0; }) < 2000;
  }, *dialog);
  if (!key("Return")) return false;
  if (!waitForNoXWindow(kSaveDialogName)) return fail("the save dialog stayed open");
  return true;
}

bool WinServerAppDriver::chooseComPort(int number, const std::string &pictureName) {
  if (!click(kComButtonX, kComButtonY)) return false;
  std::optional<std::string> dialog = waitForXWindow(kComPortDialogName);
  if (!dialog) return fail("the COM-port dialog was not shown");
  // The field holds at most three digits: they are deleted from its end.
  if (!click(kComNumberFieldX, kComNumberFieldY, *dialog) || !key("End") ||
      !key("BackSpace BackSpace BackSpace BackSpace") || !type(std::to_string(number)))
    return false;
  (void)picture(pictureName.empty() ? "win-app-com-port-typed" : pictureName, *dialog);
  if (!key("Return")) return false;
  if (!waitForNoXWindow(kComPortDialogName)) return fail("the COM-port dialog stayed open");
  return true;
}
