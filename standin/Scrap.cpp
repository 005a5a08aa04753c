// Scrap.cpp - the stand-in's Scrap Manager: one clipboard of flavours, renewed by every clear.
//
// A ScrapRef is the serial number of a scrap, never reused, so that a
// program can compare the scrap it remembered with the current one. Only
// the current scrap holds data.
#include "carbon/Scrap.h"
#include "carbon/MacErrors.h"

#include "standin/ToolboxPrivate.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

using namespace standin;

namespace {

struct Flavor {
  ScrapFlavorFlags flags;
  std::vector<UInt8> bytes;
};

struct Clipboard {
  uintptr_t serial = 1;                       // the current scrap's number
  std::map<ScrapFlavorType, Flavor> flavors;  // its data
} gClip;

ScrapRef current() { return reinterpret_cast<ScrapRef>(gClip.serial); }

void renew() {
  ++gClip.serial;
  gClip.flavors.clear();
}

// The flavour of a type in the current scrap; only the current scrap holds data.
OSStatus flavorOf(ScrapRef scrap, ScrapFlavorType type, const Flavor **flavor) {
  if (scrap != current())
    return badScrapRefErr;
  auto it = gClip.flavors.find(type);
  if (it == gClip.flavors.end())
    return noTypeErr;
  *flavor = &it->second;
  return 0;
}

} // namespace

namespace standin {

void ResetScrap() { renew(); }

} // namespace standin

OSStatus GetCurrentScrap(ScrapRef *scrap) {
  if (!scrap)
    return paramErr;
  *scrap = current();
  return 0;
}

OSStatus ClearCurrentScrap() {
  renew();
  return 0;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flavorFlags,
                        Size flavorSize, const void *flavorData) {
  if (scrap != current())
    return badScrapRefErr;
  if (flavorSize < 0 || (flavorSize > 0 && !flavorData))
    return paramErr;
  if (gClip.flavors.count(flavorType))
    return duplicateScrapFlavorErr;
  const auto *bytes = static_cast<const UInt8 *>(flavorData);
  gClip.flavors[flavorType] = Flavor{flavorFlags, std::vector<UInt8>(bytes, bytes + flavorSize)};
  return 0;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size *byteCount) {
  if (byteCount)
    *byteCount = 0;
  const Flavor *flavor = nullptr;
  if (OSStatus err = flavorOf(scrap, flavorType, &flavor); err != 0)
    return err;
  if (byteCount)
    *byteCount = Size(flavor->bytes.size());
  return 0;
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size *byteCount,
                            void *destination) {
  if (!byteCount)
    return paramErr;
  const Flavor *flavor = nullptr;
  if (OSStatus err = flavorOf(scrap, flavorType, &flavor); err != 0) {
    *byteCount = 0;
    return err;
  }
  size_t n = std::min<size_t>(size_t(std::max<Size>(*byteCount, 0)), flavor->bytes.size());
  if (destination && n)
    std::memcpy(destination, flavor->bytes.data(), n);
  *byteCount = Size(flavor->bytes.size());
  return 0;
}

OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavorType,
                             ScrapFlavorFlags *flavorFlags) {
  const Flavor *flavor = nullptr;
  if (OSStatus err = flavorOf(scrap, flavorType, &flavor); err != 0)
    return err;
  if (flavorFlags)
    *flavorFlags = flavor->flags;
  return 0;
}

OSStatus GetScrapFlavorCount(ScrapRef scrap, UInt32 *infoCount) {
  if (scrap != current())
    return badScrapRefErr;
  if (infoCount)
    *infoCount = UInt32(gClip.flavors.size());
  return 0;
}

void StandinSetScrapText(const char *text) {
  renew();
  if (text)
    PutScrapFlavor(current(), kScrapFlavorTypeText, 0, Size(std::strlen(text)), text);
}

bool StandinScrapFlavor(ScrapFlavorType type, std::vector<uint8_t> *data) {
  auto it = gClip.flavors.find(type);
  if (data)
    *data = it == gClip.flavors.end() ? std::vector<uint8_t>{} : it->second.bytes;
  return it != gClip.flavors.end();
}
