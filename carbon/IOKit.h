// IOKit.h - the I/O registry: finding the machine's serial services.
//
// Registry objects (services, entries, iterators) are released with
// IOObjectRelease; property values are released with CFRelease.
#pragma once

#include "carbon/CFCollections.h"
#include "carbon/CoreFoundation.h"
#include "carbon/MacTypes.h"

typedef SInt32 kern_return_t;
typedef UInt32 mach_port_t;
typedef UInt32 IOOptionBits;

// A registry object (service, registry entry or iterator); null is none.
typedef struct IORegistryObject *io_object_t;
typedef io_object_t io_registry_entry_t;
typedef io_object_t io_service_t;
typedef io_object_t io_iterator_t;

inline constexpr kern_return_t KERN_SUCCESS = 0;
inline constexpr kern_return_t KERN_INVALID_ARGUMENT = 4;
inline constexpr kern_return_t KERN_FAILURE = 5;
inline constexpr mach_port_t MACH_PORT_NULL = 0;

// The serial services and their properties.
inline constexpr char kIOSerialBSDServiceValue[] = "IOSerialBSDClient";
inline constexpr char kIOSerialBSDTypeKey[] = "IOSerialBSDClientType";
inline constexpr char kIOSerialBSDRS232Type[] = "IORS232SerialStream";
inline constexpr char kIOSerialBSDModemType[] = "IOModemSerialStream";
inline constexpr char kIOTTYDeviceKey[] = "IOTTYDevice";
inline constexpr char kIODialinDeviceKey[] = "IODialinDevice";
inline constexpr char kIOCalloutDeviceKey[] = "IOCalloutDevice";

/// The port that registry calls go through; bootstrapPort is MACH_PORT_NULL.
kern_return_t IOMasterPort(mach_port_t bootstrapPort, mach_port_t *masterPort);
/// A dictionary that matches the services of class name.
CFMutableDictionaryRef IOServiceMatching(const char *name);
/// An iterator over the services that match every pair of matching; the
/// dictionary is consumed (also on failure).
kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFDictionaryRef matching,
                                           io_iterator_t *existing);
/// The next object of the iterator (to be released), null at the end.
io_object_t IOIteratorNext(io_iterator_t iterator);
kern_return_t IOObjectRelease(io_object_t object);
/// A copy of one property of entry, null when there is none.
CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key,
                                          CFAllocatorRef allocator, IOOptionBits options);

// --- Stand-in test interface ---------------------------------------------------
//
// The serial services are read from the machine's /sys/class/tty and /dev:
// every tty with a device behind it (and, for ttyS ports, a UART type other
// than 0) whose device file exists is an RS-232 service, in name order, with
// the dial-in and call-out path "/dev/" + name. After them come the paths of
// the environment variable STANDIN_SERIAL_PORTS (absolute device paths
// separated by colons; those that are no character device, or are listed
// already, are skipped), each with itself as dial-in and call-out path.

/// Reads /sys and /dev below root instead of "/" (null or "": "/").
void StandinSetDeviceRoot(const char *root);
/// Adds a service after those of the device tree, of the serial type given
/// (kIOSerialBSDRS232Type or kIOSerialBSDModemType).
void StandinAddSerialService(const char *ttyDevice, const char *dialinDevice,
                             const char *calloutDevice, const char *serialType);
/// Removes the services added by StandinAddSerialService.
void StandinClearSerialServices();
/// A registry entry of no class with no properties, for property tests.
io_registry_entry_t StandinCreateRegistryEntry();
void StandinSetRegistryString(io_registry_entry_t entry, const char *key, const char *value);
void StandinSetRegistryInteger(io_registry_entry_t entry, const char *key, SInt64 value);
void StandinSetRegistryReal(io_registry_entry_t entry, const char *key, double value);
void StandinSetRegistryData(io_registry_entry_t entry, const char *key, const void *bytes,
                            CFIndex length);
/// Registry objects not yet released.
int StandinLiveRegistryObjects();
