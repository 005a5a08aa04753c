// DrawFixtureMac.h - the stand-in's part of the drawing fixture (DrawFixture.h): a fresh toolbox, a 32-bit image, pixels read from the port and pictures written by the stand-in.
#pragma once

#include "framework/draw/PixelImages.h"
#include "framework/draw/QuartzPorts.h"
#include "framework/draw/TextProcs.h"

#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include "standin/StandinTest.h"

#include <string>

namespace drawfixture {

/// The stand-in at its start state, with Quartz ports allowed as the
/// framework's start-up allows them.
inline void startPlatform() {
  StandinResetToolbox();
  _mx.quartzAllowed = 1;
}

/// The fixture's image: 32 bits, in colour.
inline VXPixelImage *newImage(int16_t width, int16_t height) {
  return VXCreatePixelImageEx(nullptr, width, height, 32, 1, 0);
}

/// The port white, and its drawing log empty, before the test draws.
inline void readyPort(CGrafPtr port) {
  StandinFillPixels(port, 0xFFFFFF);
  StandinClearDrawLog();
}

inline uint32_t pixel(const VXPixelImage *, CGrafPtr port, int x, int y) {
  return StandinPixel(port, x, y);
}

/// The port's pixels as <pictures folder>/<name>.png; the live Quartz
/// context is ended first, so its drawing is in the port.
inline void writePicture(const VXPixelImage *, CGrafPtr port, const std::string &name) {
  QZReleaseContext();
  StandinWritePortPNG(port, StandinPicturePath(name.c_str()).c_str());
}

/// What the framework's text drawing and the fixture made, gone, and the
/// stand-in at its start state again.
inline void endPlatform() {
  VXDestroyWindow(gOffScreenMirrorWindow);
  gOffScreenMirrorWindow = nullptr;
  DisposePort(_vx.scratchPort);
  _vx.scratchPort = nullptr;
  StandinResetToolbox();
}

} // namespace drawfixture
