// Printing.cpp - the stand-in's Carbon Printing Manager: sessions, page formats and print settings of one letter printer.
//
// Objects are reference-counted records of our own, told apart by a kind
// word. A flattened object is a handle of 8 bytes: its kind as a
// big-endian four-character code ('PMpf' or 'PMps') and a big-endian
// version 1; unflattening checks both.
#include "carbon/Printing.h"
#include "carbon/MacErrors.h"

#include "carbon/MacMemory.h"
#include "standin/ToolboxPrivate.h"

#include <unordered_set>

using namespace standin;

namespace {

// Keeps printing objects on the heap and models a print job as state changes only, with no page
// output. Creation calls put each new object in a shared set of live pointers, and later calls
// look a pointer up there and compare its kind before using it. A format or settings object must
// be given a session's defaults, or come from unflattening, before it can be flattened. A session
// must have a document open for its page calls to succeed, and it remembers the result of its
// latest recorded call for PMSessionError. Releasing the last reference removes an object from the
// set and frees it.
enum class PrintKind : UInt32 {
  session = 0x504D7373,  // 'PMss'
  format = 0x504D7066,   // 'PMpf'
  settings = 0x504D7073, // 'PMps'
};

constexpr UInt16 kFlatVersion = 1;
// Top, left, bottom, right: 756 + 36 = 792 high and 594 + 18 = 612 wide, which at 72 to the inch
// is 11 by 8.5 inches. The origin is the corner of the printable area, so the paper's top and left
// are negative.
constexpr PMRect kPaper = {-36, -18, 756, 594};    // the paper around the page
constexpr PMRect kPage = {0, 0, 720, 576};         // the printable area
constexpr PMResolution kResolution = {72, 72};

bool gPrinterAvailable = true;

} // namespace

struct PrintObject {
  PrintKind kind;
  int references;
  // Flattening refuses an object while this is false; starting a document does not look at it.
  bool defaults;      // formats and settings: given a session's defaults
  bool documentOpen;  // sessions: between Begin and End Document
  // Stays until a later session call overwrites it. A call that rejects the session itself has
  // nowhere to record its error and only returns it.
  OSStatus lastError; // sessions: PMSessionError
};

// The three types add no fields; they give the compiler distinct pointer types over one shared
// header.
struct OpaquePMPrintSession : PrintObject {};
struct OpaquePMPageFormat : PrintObject {};
struct OpaquePMPrintSettings : PrintObject {};

namespace {

// Lookup compares addresses only, so a pointer can be tested for membership before anything is
// read through it.
std::unordered_set<const PrintObject *> gObjects;

template <class T> T *make(PrintKind kind) {
  // The empty braces zero the flags and lastError, so a new object has no defaults and no open
  // document.
  auto *object = new T{};
  object->kind = kind;
  object->references = 1;
  gObjects.insert(object);
  return object;
}

// Frees an object as the type it was made as.
void destroy(const PrintObject *object) {
  // PrintObject has no virtual destructor, so deleting through the base pointer would be
  // undefined; the kind selects the cast back.
  switch (object->kind) {
  case PrintKind::session:
    delete static_cast<const OpaquePMPrintSession *>(object);
    break;
  case PrintKind::format:
    delete static_cast<const OpaquePMPageFormat *>(object);
    break;
  case PrintKind::settings:
    delete static_cast<const OpaquePMPrintSettings *>(object);
    break;
  }
}

template <class T> T *check(T *object, PrintKind kind) {
  // The order matters: kind is read only after the pointer is known to be non-null and in the set.
  return object && gObjects.count(object) && object->kind == kind ? object : nullptr;
}

Handle flatten(PrintKind kind) {
  Handle h = NewHandle(8);
  if (!h)
    return nullptr;
  auto *p = reinterpret_cast<UInt8 *>(*h);
  UInt32 code = UInt32(kind);
  // Highest byte first whatever the host's byte order: 0x504D7066 is stored as 50 4D 70 66, with
  // shifts of 24, 16, 8 and 0.
  for (int k = 0; k < 4; ++k)
    p[k] = UInt8(code >> (24 - 8 * k));
  p[4] = UInt8(kFlatVersion >> 8);
  p[5] = UInt8(kFlatVersion);
  p[6] = p[7] = 0;
  return h;
}

bool flatIs(Handle h, PrintKind kind) {
  // A longer handle is accepted, and the last two bytes are not compared.
  if (!h || !*h || GetHandleSize(h) < 8)
    return false;
  const auto *p = reinterpret_cast<const UInt8 *>(*h);
  UInt32 code = (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
  return code == UInt32(kind) && ((p[4] << 8) | p[5]) == kFlatVersion;
}

} // namespace

namespace standin {

void ResetPrinting() {
  // Reference counts are ignored here, so pointers a caller still holds become invalid. The set is
  // cleared only after the loop, because erasing inside it would upset the iteration.
  for (const PrintObject *object : gObjects)
    destroy(object);
  gObjects.clear();
  gPrinterAvailable = true;
}

} // namespace standin

void StandinSetPrinterAvailable(bool available) { gPrinterAvailable = available; }

OSStatus PMCreateSession(PMPrintSession *printSession) {
  if (!printSession)
    return kPMInvalidParameter;
  *printSession = nullptr;
  // Availability matters only at creation; sessions that already exist carry on when it changes.
  if (!gPrinterAvailable)
    return kPMNoDefaultPrinter;
  *printSession = make<OpaquePMPrintSession>(PrintKind::session);
  return kPMNoError;
}

OSStatus PMRetain(PMObject object) {
  auto *p = static_cast<const PrintObject *>(object);
  // Membership alone is tested, so one call serves sessions, formats and settings.
  if (!p || !gObjects.count(p))
    return kPMInvalidParameter;
  ++const_cast<PrintObject *>(p)->references;
  return kPMNoError;
}

OSStatus PMRelease(PMObject object) {
  auto *p = static_cast<const PrintObject *>(object);
  if (!p || !gObjects.count(p))
    return kPMInvalidParameter;
  if (--const_cast<PrintObject *>(p)->references == 0) {
    // The pointer leaves the set before the memory goes, so the set never holds a freed object.
    gObjects.erase(p);
    destroy(p);
  }
  return kPMNoError;
}

OSStatus PMCreatePageFormat(PMPageFormat *pageFormat) {
  if (!pageFormat)
    return kPMInvalidParameter;
  *pageFormat = make<OpaquePMPageFormat>(PrintKind::format);
  return kPMNoError;
}

OSStatus PMSessionDefaultPageFormat(PMPrintSession printSession, PMPageFormat pageFormat) {
  if (!check(printSession, PrintKind::session))
    return kPMInvalidPrintSession;
  if (!check(pageFormat, PrintKind::format))
    return kPMInvalidPageFormat;
  pageFormat->defaults = true;
  // Success also clears an earlier error in the session, whereas the two failures above leave
  // lastError as it was.
  return printSession->lastError = kPMNoError;
}

OSStatus PMCreatePrintSettings(PMPrintSettings *printSettings) {
  if (!printSettings)
    return kPMInvalidParameter;
  *printSettings = make<OpaquePMPrintSettings>(PrintKind::settings);
  return kPMNoError;
}

OSStatus PMSessionDefaultPrintSettings(PMPrintSession printSession, PMPrintSettings printSettings) {
  if (!check(printSession, PrintKind::session))
    return kPMInvalidPrintSession;
  if (!check(printSettings, PrintKind::settings))
    return kPMInvalidPrintSettings;
  printSettings->defaults = true;
  return printSession->lastError = kPMNoError;
}

OSStatus PMFlattenPageFormat(PMPageFormat pageFormat, Handle *flatFormat) {
  if (!flatFormat)
    return kPMInvalidParameter;
  *flatFormat = nullptr;
  if (!check(pageFormat, PrintKind::format) || !pageFormat->defaults)
    return kPMInvalidPageFormat;
  *flatFormat = flatten(PrintKind::format);
  return *flatFormat ? kPMNoError : OSStatus(memFullErr);
}

OSStatus PMUnflattenPageFormat(Handle flatFormat, PMPageFormat *pageFormat) {
  if (!pageFormat)
    return kPMInvalidParameter;
  *pageFormat = nullptr;
  // The caller keeps the flat handle, and on success owns one reference to a new object.
  if (!flatIs(flatFormat, PrintKind::format))
    return kPMInvalidPageFormat;
  *pageFormat = make<OpaquePMPageFormat>(PrintKind::format);
  (*pageFormat)->defaults = true;
  return kPMNoError;
}

OSStatus PMFlattenPrintSettings(PMPrintSettings printSettings, Handle *flatSettings) {
  if (!flatSettings)
    return kPMInvalidParameter;
  *flatSettings = nullptr;
  if (!check(printSettings, PrintKind::settings) || !printSettings->defaults)
    return kPMInvalidPrintSettings;
  *flatSettings = flatten(PrintKind::settings);
  return *flatSettings ? kPMNoError : OSStatus(memFullErr);
}

OSStatus PMUnflattenPrintSettings(Handle flatSettings, PMPrintSettings *printSettings) {
  if (!printSettings)
    return kPMInvalidParameter;
  *printSettings = nullptr;
  if (!flatIs(flatSettings, PrintKind::settings))
    return kPMInvalidPrintSettings;
  *printSettings = make<OpaquePMPrintSettings>(PrintKind::settings);
  (*printSettings)->defaults = true;
  return kPMNoError;
}

OSStatus PMGetAdjustedPageRect(PMPageFormat pageFormat, PMRect *pageRect) {
  if (!check(pageFormat, PrintKind::format) || !pageRect)
    return kPMInvalidPageFormat;
  *pageRect = kPage;
  return kPMNoError;
}

OSStatus PMGetAdjustedPaperRect(PMPageFormat pageFormat, PMRect *paperRect) {
  if (!check(pageFormat, PrintKind::format) || !paperRect)
    return kPMInvalidPageFormat;
  *paperRect = kPaper;
  return kPMNoError;
}

OSStatus PMGetResolution(PMPageFormat pageFormat, PMResolution *res) {
  if (!check(pageFormat, PrintKind::format) || !res)
    return kPMInvalidPageFormat;
  *res = kResolution;
  return kPMNoError;
}

OSStatus PMSessionBeginDocument(PMPrintSession printSession, PMPrintSettings printSettings,
                                PMPageFormat pageFormat) {
  if (!check(printSession, PrintKind::session))
    return kPMInvalidPrintSession;
  // With a valid session, a bad settings or format object is recorded as well as returned, and
  // documentOpen keeps its value.
  if (!check(printSettings, PrintKind::settings) || !check(pageFormat, PrintKind::format))
    return printSession->lastError = kPMInvalidParameter;
  printSession->documentOpen = true;
  return printSession->lastError = kPMNoError;
}

OSStatus PMSessionEndDocument(PMPrintSession printSession) {
  if (!check(printSession, PrintKind::session))
    return kPMInvalidPrintSession;
  if (!printSession->documentOpen)
    return printSession->lastError = kPMOutOfScope;
  printSession->documentOpen = false;
  return printSession->lastError = kPMNoError;
}

OSStatus PMSessionBeginPage(PMPrintSession printSession, PMPageFormat pageFormat,
                            const PMRect *pageFrame) {
  (void)pageFrame;
  if (!check(printSession, PrintKind::session))
    return kPMInvalidPrintSession;
  // A closed document and a bad format give the same error.
  if (!printSession->documentOpen || !check(pageFormat, PrintKind::format))
    return printSession->lastError = kPMOutOfScope;
  return printSession->lastError = kPMNoError;
}

OSStatus PMSessionEndPage(PMPrintSession printSession) {
  if (!check(printSession, PrintKind::session))
    return kPMInvalidPrintSession;
  // Begun pages are not counted, so the result depends only on whether a document is open.
  return printSession->lastError = printSession->documentOpen ? kPMNoError : kPMOutOfScope;
}

OSStatus PMSessionError(PMPrintSession printSession) {
  // Reading the error does not clear it.
  return check(printSession, PrintKind::session) ? printSession->lastError : kPMInvalidPrintSession;
}
