// BitmapPort.h - Windows tests: a layer port drawing into a canvas's bitmap, current while it lives.
#pragma once

#include "tests/carbon/WinPng.h"
#include "win/carbon/CarbonPrivate.h"

// A port over the canvas's bitmap, current while it lives.
class BitmapPort {
public:
  explicit BitmapPort(wintest::Canvas &canvas) : canvas_(canvas) {
    OpenCPort(VDRPortRef(&port_));
    VDRSetPortDevice(VDRPortRef(&port_), kVDRPortBitmap, canvas.handOver());
    GetPort(&saved_);
    SetPort(VDRPortRef(&port_));
  }
  BitmapPort(const BitmapPort &) = delete;
  BitmapPort &operator=(const BitmapPort &) = delete;
  ~BitmapPort() {
    finish();
    SetPort(saved_);
    CloseCPort(VDRPortRef(&port_));
  }
  // Lets the canvas read what was drawn.
  void finish() {
    VDRReleasePortDC();
    VDRSetPortDevice(VDRPortRef(&port_), kVDRPortBitmap, nullptr);
    canvas_.takeBack();
  }

  /// The port's record (its DC while one is held).
  VDRPort &record() { return port_; }

private:
  wintest::Canvas &canvas_;
  VDRPort port_ = {};
  GrafPtr saved_ = nullptr;
};
