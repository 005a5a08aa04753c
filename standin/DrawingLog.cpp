// DrawingLog.cpp - the stand-in's record of drawing: the call log, and the ports' pixels read back as values and pictures.
//
// Divisions: the log; the test interface.
#include "standin/StandinTest.h"

#include "standin/QuickDrawPrivate.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// The static sits inside the function, so it is built on first use and is ready even when another
// file's static initializer draws.
std::vector<StandinDrawCall> &drawLog() {
  static std::vector<StandinDrawCall> log;
  return log;
}

// Off until the test interface turns it on, so that a program that is not
// under test keeps no log at all.
bool gLogging = false;

// What a call returns while the log is off: an entry nobody reads.
StandinDrawCall &unlogged(StandinDrawCall call) {
  // It is static because the caller gets a reference that must outlive this call. Every unlogged
  // call overwrites the same object.
  static StandinDrawCall scratch;
  scratch = std::move(call);
  return scratch;
}

// ReadPixel values are compared as 0x00RRGGBB with the top byte clear, so white is 0x00FFFFFF and
// not 0xFFFFFFFF.
constexpr uint32_t kWhite = 0x00FFFFFF;

} // namespace

namespace standin {

// --- The log --------------------------------------------------------------------------------

StandinDrawCall &LogDraw(CGrafPtr port, const char *name, std::vector<int32_t> args,
                         std::string text, bool shown) {
  // The colours, pen mode and text flags start empty or zero and stay so when the port is null or
  // has no record.
  StandinDrawCall call{name, port, std::move(args), {}, std::move(text), {}, {}, 0, shown, 0};
  // The drawing state is copied now, so later changes to the port do not alter what the entry says
  // about this call.
  if (OpaqueGrafPtr *record = port ? PortRecord(port) : nullptr) {
    call.fore = record->fore;
    call.back = record->back;
    call.mode = record->pen.pnMode;
    call.textFlags = record->textFlags;
  }
  if (!gLogging)
    return unlogged(std::move(call));
  drawLog().push_back(std::move(call));
  // The reference points into the vector, so a caller may complete the entry through it only until
  // the next call is logged or the log is cleared.
  return drawLog().back();
}

// Suspending and resuming must come in pairs. One static remembers the state to go back to, so
// there is room for one level only, and a log that was off before stays off afterwards. Both forms
// return that remembered state.
bool SetDrawLogSuspended(bool suspended) {
  static bool wasLogging = false;
  if (suspended) {
    wasLogging = gLogging;
    gLogging = false;
    return wasLogging;
  }
  gLogging = wasLogging;
  return wasLogging;
}

// Unlike LogDraw, this keeps real arguments, takes no drawing state from the port and marks the
// entry as shown.
void LogDrawReals(CGrafPtr port, const char *name, std::vector<double> reals, std::string text) {
  if (!gLogging)
    return;
  StandinDrawCall call{name, port, {}, std::move(reals), std::move(text), {}, {}, 0, true, 0};
  drawLog().push_back(std::move(call));
}

} // namespace standin

using namespace standin;

// --- Test interface --------------------------------------------------------------------------------

const std::vector<StandinDrawCall> &StandinDrawLog() { return drawLog(); }

// Clearing also switches logging on, so a test that starts with this call needs no other set-up.
void StandinClearDrawLog() {
  drawLog().clear();
  gLogging = true;
}

// Switching off drops the entries too, while switching on keeps those already there.
void StandinSetDrawLogging(bool on) {
  gLogging = on;
  if (!on)
    drawLog().clear();
}

// The result is an index into StandinDrawLog, or -1. Passing the last result plus 1 as from walks
// through repeated calls of one name.
int StandinFindDrawCall(const char *name, size_t from) {
  for (size_t k = from; k < drawLog().size(); ++k)
    if (drawLog()[k].name == name)
      return int(k);
  return -1;
}

int StandinCountDrawCalls(const char *name) {
  int count = 0;
  for (const StandinDrawCall &call : drawLog())
    count += call.name == name;
  return count;
}

// The parts come in a fixed order: name, port, integers, reals, quoted text, then the hidden mark.
// Arguments 10 and 20 with no text add " 10 20".
std::string StandinDescribeDrawCall(const StandinDrawCall &call) {
  char port[32];
  std::snprintf(port, sizeof port, " port %p", static_cast<void *>(call.port));
  std::string line = call.name + port;
  for (int32_t a : call.args)
    line += " " + std::to_string(a);
  for (double r : call.reals) {
    char text[32];
    std::snprintf(text, sizeof text, " %g", r);
    line += text;
  }
  if (!call.text.empty())
    line += " \"" + call.text + "\"";
  if (!call.shown)
    line += " (hidden)";
  return line;
}

// x and y count from the port's top left corner, whatever its bounds are. With bounds.left at -10,
// x = 3 reads column -7. A port without a record reads as white.
uint32_t StandinPixel(CGrafPtr port, int x, int y) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record)
    return kWhite;
  return ReadPixel(*record, record->bounds.left + x, record->bounds.top + y);
}

void StandinFillPixels(CGrafPtr port, uint32_t rgb) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record)
    return;
  for (int32_t v = record->bounds.top; v < record->bounds.bottom; ++v)
    for (int32_t h = record->bounds.left; h < record->bounds.right; ++h)
      WritePixel(*record, h, v, rgb);
}

bool StandinWritePortPNG(CGrafPtr port, const char *path) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record || !path)
    return false;
  // PortSurface either returns a cairo surface or leaves a raster description to copy from. Only
  // the copy held in made belongs to this function.
  Raster raster;
  cairo_surface_t *surface = PortSurface(*record, &raster);
  cairo_surface_t *made = nullptr;
  if (!surface) {
    if (!raster.base)
      return false;
    // A 1-bit store is written as black and white.
    int width = raster.bounds.right - raster.bounds.left;
    int height = raster.bounds.bottom - raster.bounds.top;
    surface = made = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The stride is in bytes and may exceed width * 4, so the row is found in bytes before the
        // cast.
        auto *row = reinterpret_cast<uint32_t *>(cairo_image_surface_get_data(made) +
                                                 size_t(y) * cairo_image_surface_get_stride(made));
        row[x] = ReadPixel(*record, raster.bounds.left + x, raster.bounds.top + y);
      }
    // Cairo must be told that its pixels were written directly, or it may use stale contents.
    cairo_surface_mark_dirty(made);
  }
  cairo_surface_flush(surface);
  bool ok = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
  // The port's own surface must survive, so only the temporary one is released.
  if (made)
    cairo_surface_destroy(made);
  return ok;
}

// The live check comes first, so GetWindowPort is not called for a window that has gone.
bool StandinWriteWindowPNG(WindowRef window, const char *path) {
  return IsLiveWindow(window) && StandinWritePortPNG(GetWindowPort(window), path);
}

std::string StandinPicturePath(const char *name) {
  std::filesystem::path folder = VX_PICTURES_DIR;
  std::error_code ignored;
  // A failure here is not reported. The path is returned all the same, and writing the picture
  // then fails.
  std::filesystem::create_directories(folder, ignored);
  return (folder / (std::string(name) + ".png")).string();
}
