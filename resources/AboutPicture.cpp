// AboutPicture.cpp - draws the about box's picture at build time.
//
//   aboutpicture FOLDER
//
// writes the picture's pixels, unpacked, in each program's form:
//   FOLDER/about-mac.pixels  587 x 298 pixels of 4 bytes, rows from the top,
//                            each pixel 0x00RRGGBB big-endian;
//   FOLDER/about-win.pixels  the same pixels in DIB order: 3 bytes a pixel
//                            (blue, green, red), rows from the top, each
//                            padded to 4 bytes (1764 bytes a row).
// The resource sources pack them ('IMAG' 1001). The program's name is drawn
// over the light band at the left of the middle, so the picture holds no
// text: a pale sky and a recorded wave running through the lower part.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 587;
constexpr int kHeight = 298;

struct Colour {
  double r, g, b; // 0-255
};

Colour mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The wave: a tone whose loudness swells and fades across the picture.
double waveY(double x) {
  double envelope = 0.35 + 0.65 * std::sin(std::numbers::pi * x / kWidth);
  return 232 + 26 * envelope * std::sin(x / 11.0) * std::cos(x / 97.0);
}

Colour pixel(int x, int y) {
  const Colour top = {240, 244, 249}, bottom = {188, 206, 228};
  Colour c = mix(top, bottom, double(y) / (kHeight - 1));
  // A faint echo of the wave behind it, then the wave as a line about 2.5
  // pixels wide, its edges smoothed by the distance to the curve.
  double slope = (waveY(x + 0.5) - waveY(x - 0.5));
  double scale = std::sqrt(1 + slope * slope);
  double echo = std::fabs(y - (waveY(x - 14) + 10)) / scale;
  c = mix(c, {150, 176, 208}, std::clamp(1.6 - echo, 0.0, 1.0) * 0.5);
  double distance = std::fabs(y - waveY(x)) / scale;
  c = mix(c, {44, 88, 146}, std::clamp(1.8 - distance, 0.0, 1.0));
  // A thin rule under the program's name.
  if (y == 172 && x >= 44 && x < kWidth - 44)
    c = mix(c, {96, 128, 172}, 0.6);
  return c;
}

uint8_t channel(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); }

bool write(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0)
    ok = false;
  if (!ok)
    std::fprintf(stderr, "aboutpicture: cannot write %s\n", path.c_str());
  return ok;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aboutpicture FOLDER\n");
    return 2;
  }
  constexpr size_t kWinRow = (kWidth * 3 + 3) / 4 * 4;
  std::vector<uint8_t> mac, win(kWinRow * kHeight, 0);
  mac.reserve(size_t(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Colour c = pixel(x, y);
      uint8_t r = channel(c.r), g = channel(c.g), b = channel(c.b);
      mac.insert(mac.end(), {0, r, g, b});
      uint8_t *p = &win[kWinRow * y + 3 * size_t(x)];
      p[0] = b, p[1] = g, p[2] = r;
    }
  std::string folder = argv[1];
  return write(folder + "/about-mac.pixels", mac) && write(folder + "/about-win.pixels", win) ? 0 : 1;
}
