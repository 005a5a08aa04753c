// CoreFoundationMacTest.cpp - the Core Foundation objects the Mac forms use:
// one type test and one reference count for strings, URLs, time zones and
// the I/O registry's numbers, data and dictionaries.
#include "carbon/CFCollections.h"
#include "carbon/CoreFoundation.h"
#include "carbon/IOKit.h"

#include <gtest/gtest.h>

#include <set>

namespace {

CFStringRef makeString(const char *text) {
  return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

TEST(CoreFoundation, EveryKindHasItsOwnType) {
  io_registry_entry_t entry = StandinCreateRegistryEntry();
  StandinSetRegistryInteger(entry, "number", 7);
  StandinSetRegistryData(entry, "data", "ab", 2);
  CFStringRef numberKey = makeString("number");
  CFStringRef dataKey = makeString("data");
  CFStringRef path = makeString("/");

  struct Case {
    const char *name;
    CFTypeRef object;
    CFTypeID expected;
  } const cases[] = {
      {"string", path, CFStringGetTypeID()},
      {"URL", CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true),
       CFURLGetTypeID()},
      {"time zone", CFTimeZoneCopyDefault(), CFTimeZoneGetTypeID()},
      {"dictionary", IOServiceMatching(kIOSerialBSDServiceValue), CFDictionaryGetTypeID()},
      {"number", IORegistryEntryCreateCFProperty(entry, numberKey, kCFAllocatorDefault, 0),
       CFNumberGetTypeID()},
      {"data", IORegistryEntryCreateCFProperty(entry, dataKey, kCFAllocatorDefault, 0),
       CFDataGetTypeID()},
  };
  std::set<CFTypeID> seen;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.object, nullptr);
    EXPECT_EQ(CFGetTypeID(c.object), c.expected);
    EXPECT_NE(c.expected, 0u);
    seen.insert(c.expected);
    CFRelease(c.object);
  }
  EXPECT_EQ(seen.size(), std::size(cases));
  EXPECT_EQ(CFGetTypeID(nullptr), 0u);
  CFRelease(numberKey);
  CFRelease(dataKey);
  EXPECT_EQ(IOObjectRelease(entry), KERN_SUCCESS);
}

TEST(CoreFoundation, TheLastReferenceFreesTheObject) {
  CFStringRef s = makeString("kept");
  EXPECT_EQ(CFGetRetainCount(s), 1);
  EXPECT_EQ(CFRetain(s), s);
  EXPECT_EQ(CFGetRetainCount(s), 2);
  CFRelease(s);
  EXPECT_EQ(CFStringGetLength(s), 4); // one reference left
  CFRelease(s);
  EXPECT_EQ(CFGetRetainCount(nullptr), 0);

  // A registry value read twice is one object with a reference per read and
  // one for the entry; it lives on after the reader's references are gone
  // and goes with the entry.
  io_registry_entry_t entry = StandinCreateRegistryEntry();
  StandinSetRegistryData(entry, "data", "xyz", 3);
  CFStringRef key = makeString("data");
  CFTypeRef first = IORegistryEntryCreateCFProperty(entry, key, kCFAllocatorDefault, 0);
  CFTypeRef second = IORegistryEntryCreateCFProperty(entry, key, kCFAllocatorDefault, 0);
  EXPECT_EQ(first, second);
  EXPECT_EQ(CFGetRetainCount(first), 3);
  CFRelease(first);
  CFRelease(second);
  EXPECT_EQ(CFGetRetainCount(first), 1);
  EXPECT_EQ(CFDataGetLength(static_cast<CFDataRef>(first)), 3);
  CFRelease(key);
  EXPECT_EQ(IOObjectRelease(entry), KERN_SUCCESS);
  EXPECT_EQ(StandinLiveRegistryObjects(), 0);
}

} // namespace
