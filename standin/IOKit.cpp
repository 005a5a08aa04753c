// IOKit.cpp - the stand-in's I/O registry: the machine's serial devices as
// serial services.
//
// Each match reads the device tree afresh: a tty of /sys/class/tty with a
// device behind it (for ttyS ports also a UART type other than 0, since the
// kernel lists unprobed ones) and a device file in /dev is an RS-232 service
// named after it, with "/dev/" + name as its dial-in and call-out path.
// After them come the device paths named in the environment variable
// STANDIN_SERIAL_PORTS (absolute paths separated by colons, such as an
// emulator's pseudo-terminal or a USB adapter), each a service whose dial-in
// and call-out path is the path itself, so that any line can be chosen.
// Tests point the reading at a tree of their own, add services that no
// Linux tree can show, and make loose entries for property tests.
//
// Divisions: registry objects; the device tree; matching; test interface.
#include "carbon/IOKit.h"

#include "standin/CoreFoundationPrivate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>

namespace {

constexpr char kProviderClassKey[] = "IOProviderClass";
constexpr mach_port_t kMasterPort = 1;

} // namespace

// --- Registry objects --------------------------------------------------------

namespace {

// One property value: a string, or a number or data object of which the
// entry holds a reference (each read hands out one more).
struct RegistryProperty {
  std::string text; // the value of a string property
  CFTypeRef owned;  // a number or data value, else null
};

} // namespace

struct IORegistryObject {
  bool isIterator;
  std::string className;                           // an entry's class
  std::map<std::string, RegistryProperty> props;   // an entry's properties
  std::vector<IORegistryObject *> pending;         // an iterator's services not yet taken
  size_t nextPending;                              // the next of them
};

namespace {

int gLiveObjects = 0;

IORegistryObject *newObject(bool isIterator) {
  ++gLiveObjects;
  return new IORegistryObject{isIterator, {}, {}, {}, 0};
}

void freeOwned(RegistryProperty &p) {
  CFRelease(p.owned);
  p.owned = nullptr;
}

void freeObject(IORegistryObject *object) {
  for (size_t i = object->nextPending; i < object->pending.size(); ++i) freeObject(object->pending[i]);
  for (auto &[key, p] : object->props) freeOwned(p);
  delete object;
  --gLiveObjects;
}

void setProperty(io_registry_entry_t entry, const char *key, RegistryProperty value) {
  if (!entry || !key) {
    freeOwned(value);
    return;
  }
  auto [it, added] = entry->props.try_emplace(key, RegistryProperty{});
  freeOwned(it->second);
  it->second = std::move(value);
}

} // namespace

kern_return_t IOObjectRelease(io_object_t object) {
  if (!object) return KERN_INVALID_ARGUMENT;
  freeObject(object);
  return KERN_SUCCESS;
}

io_object_t IOIteratorNext(io_iterator_t iterator) {
  if (!iterator || !iterator->isIterator || iterator->nextPending >= iterator->pending.size())
    return nullptr;
  return iterator->pending[iterator->nextPending++];
}

CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key,
                                          CFAllocatorRef, IOOptionBits) {
  if (!entry || entry->isIterator) return nullptr;
  auto it = entry->props.find(standin::StringText(key));
  if (it == entry->props.end()) return nullptr;
  if (it->second.owned) return CFRetain(it->second.owned);
  return CFStringCreateWithCString(kCFAllocatorDefault, it->second.text.c_str(),
                                   kCFStringEncodingUTF8);
}

// --- The device tree -----------------------------------------------------------

namespace {

struct SerialService {
  std::string ttyDevice;     // "IOTTYDevice"
  std::string dialinDevice;  // "IODialinDevice"
  std::string calloutDevice; // "IOCalloutDevice"
  std::string serialType;    // "IOSerialBSDClientType"
};

std::string gDeviceRoot;                   // "" for the machine's own tree
std::vector<SerialService> gAddedServices; // StandinAddSerialService

bool exists(const std::string &path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// A ttyS port whose UART type is 0 has no hardware behind it.
bool hasUART(const std::string &sysEntry) {
  std::ifstream type(sysEntry + "/type");
  long value = 0;
  if (!(type >> value)) return true;
  return value != 0;
}

std::vector<SerialService> deviceTreeServices() {
  std::vector<SerialService> services;
  std::string sysTty = gDeviceRoot + "/sys/class/tty";
  DIR *dir = opendir(sysTty.c_str());
  if (!dir) return services;
  std::vector<std::string> names;
  while (dirent *entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string &name : names) {
    std::string sysEntry = sysTty + "/" + name;
    if (!exists(sysEntry + "/device")) continue;
    if (name.rfind("ttyS", 0) == 0 && !hasUART(sysEntry)) continue;
    if (!exists(gDeviceRoot + "/dev/" + name)) continue;
    services.push_back({name, "/dev/" + name, "/dev/" + name, kIOSerialBSDRS232Type});
  }
  return services;
}

// The services of STANDIN_SERIAL_PORTS, read afresh for every match: each
// absolute path that names a character device (through any links) and is
// not listed already. Other entries are skipped.
void addEnvironmentServices(std::vector<SerialService> *services) {
  const char *list = std::getenv("STANDIN_SERIAL_PORTS");
  if (!list) return;
  std::string text = list;
  for (size_t start = 0; start <= text.size();) {
    size_t end = std::min(text.find(':', start), text.size());
    std::string path = text.substr(start, end - start);
    start = end + 1;
    struct stat info {};
    if (path.empty() || path[0] != '/' || path.size() >= 256) continue;
    if (stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) continue;
    bool listed = std::any_of(services->begin(), services->end(), [&](const SerialService &s) {
      return s.dialinDevice == path || s.calloutDevice == path;
    });
    if (listed) continue;
    std::string tty = path.substr(path.rfind('/') + 1);
    services->push_back({tty, path, path, kIOSerialBSDRS232Type});
  }
}

IORegistryObject *serviceObject(const SerialService &s) {
  IORegistryObject *object = newObject(false);
  object->className = kIOSerialBSDServiceValue;
  object->props[kIOTTYDeviceKey] = {s.ttyDevice, nullptr};
  object->props[kIODialinDeviceKey] = {s.dialinDevice, nullptr};
  object->props[kIOCalloutDeviceKey] = {s.calloutDevice, nullptr};
  object->props[kIOSerialBSDTypeKey] = {s.serialType, nullptr};
  return object;
}

// --- Matching ------------------------------------------------------------------

bool matches(const IORegistryObject &service, const OpaqueCFDictionary &matching) {
  for (const auto &[key, value] : matching.pairs) {
    if (key == kProviderClassKey) {
      if (service.className != value) return false;
      continue;
    }
    auto it = service.props.find(key);
    if (it == service.props.end() || it->second.owned || it->second.text != value) return false;
  }
  return true;
}

} // namespace

kern_return_t IOMasterPort(mach_port_t, mach_port_t *masterPort) {
  if (!masterPort) return KERN_INVALID_ARGUMENT;
  *masterPort = kMasterPort;
  return KERN_SUCCESS;
}

CFMutableDictionaryRef IOServiceMatching(const char *name) {
  if (!name) return nullptr;
  CFMutableDictionaryRef matching = standin::NewDictionary();
  matching->pairs[kProviderClassKey] = name;
  return matching;
}

kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFDictionaryRef matching,
                                           io_iterator_t *existing) {
  if (existing) *existing = nullptr;
  if (!matching || CFGetTypeID(matching) != CFDictionaryGetTypeID()) return KERN_INVALID_ARGUMENT;
  kern_return_t result = KERN_INVALID_ARGUMENT;
  if (masterPort == kMasterPort && existing) {
    std::vector<SerialService> services = deviceTreeServices();
    addEnvironmentServices(&services);
    services.insert(services.end(), gAddedServices.begin(), gAddedServices.end());
    IORegistryObject *iterator = newObject(true);
    for (const SerialService &s : services) {
      IORegistryObject *service = serviceObject(s);
      if (matches(*service, *matching))
        iterator->pending.push_back(service);
      else
        freeObject(service);
    }
    *existing = iterator;
    result = KERN_SUCCESS;
  }
  CFRelease(matching);
  return result;
}

// --- Test interface ------------------------------------------------------------

void StandinSetDeviceRoot(const char *root) {
  gDeviceRoot = root && strcmp(root, "/") != 0 ? root : "";
}

void StandinAddSerialService(const char *ttyDevice, const char *dialinDevice,
                             const char *calloutDevice, const char *serialType) {
  gAddedServices.push_back({ttyDevice, dialinDevice, calloutDevice, serialType});
}

void StandinClearSerialServices() { gAddedServices.clear(); }

io_registry_entry_t StandinCreateRegistryEntry() { return newObject(false); }

void StandinSetRegistryString(io_registry_entry_t entry, const char *key, const char *value) {
  setProperty(entry, key, {value ? value : "", nullptr});
}

void StandinSetRegistryInteger(io_registry_entry_t entry, const char *key, SInt64 value) {
  setProperty(entry, key, {{}, standin::NewIntegerNumber(value)});
}

void StandinSetRegistryReal(io_registry_entry_t entry, const char *key, double value) {
  setProperty(entry, key, {{}, standin::NewRealNumber(value)});
}

void StandinSetRegistryData(io_registry_entry_t entry, const char *key, const void *bytes,
                            CFIndex length) {
  const UInt8 *first = static_cast<const UInt8 *>(bytes);
  std::vector<UInt8> copy;
  if (first && length > 0) copy.assign(first, first + length);
  setProperty(entry, key, {{}, standin::NewData(std::move(copy))});
}

int StandinLiveRegistryObjects() { return gLiveObjects; }
