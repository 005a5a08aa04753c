// FileDialogs.cpp - what both programs' file dialogs share: the client's filter and popup for the next dialog, and the simple open handler.
#include "framework/draw/FileDialogs.h"

#include <algorithm>
#include <cstring>

// Keeps the client's filter and popup in one set of globals, so a later install replaces the
// earlier one. Only pointers are stored, not copies of the entries.
VXOpenFilesFilterProc gClientFilterProc = nullptr;
void *gClientFilterReference = nullptr;
const VXNavPopupItem *gClientPopupItems = nullptr;
int16_t gClientPopupCount = 0;
VXNavPopupHandler gClientPopupHandler = nullptr;
void *gClientPopupReference = nullptr;
int16_t gClientInitialPopupItem = kVXNoPopupItem;

void VXInstallMacOpenFilesFilter(VXOpenFilesFilterProc filter, void *reference) {
  gClientFilterProc = filter;
  gClientFilterReference = reference;
}

void VXInstallMacNavPopup(const VXNavPopupItem *entries, int16_t count, int16_t initialItem,
                          VXNavPopupHandler handler, void *reference) {
  gClientPopupItems = entries;
  // Caps the count at 16: 20 entries are stored as 16, while 5 stay 5.
  gClientPopupCount = int16_t(std::min<int16_t>(count, int16_t(kVXMaxPopupItems)));
  gClientInitialPopupItem = initialItem;
  gClientPopupHandler = handler;
  gClientPopupReference = reference;
}

VXErrorCode SimpleOpenFileHandler(const FileSpec *spec, int32_t index, int32_t count,
                                  void *destination) {
  (void)index;
  (void)count;
  // The destination needs room for a whole FileSpec; across several files each call overwrites the
  // previous one, leaving the last.
  std::memcpy(destination, spec, sizeof *spec);
  return 0;
}

