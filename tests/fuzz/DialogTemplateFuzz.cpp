// DialogTemplateFuzz.cpp - the framework's dialog templates as both programs
// read them: the Windows program's little-endian 'XDLG' (native as stored)
// and the Mac program's big-endian 'XDlg' (flipped to native first).
//
// A template is either refused or read item by item within its bytes: at
// most its count of items, each text terminated within its buffer, and
// every block given back.
#include "framework/draw/DialogTemplates.h"
#include "framework/draw/DialogTemplatesPrivate.h"

#include "foundation/Memory.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Reads a native-order template held in a new handle of the bytes.
void readNative(const uint8_t *data, size_t size) {
  Handle h = AllocHandleWithData(nullptr, data, int32_t(size));
  if (!h)
    FuzzFinding("no handle");
  VXDialogTemplate *dialog = MakeXDlgTemplate(h); // takes the handle over
  if (!dialog)
    return;
  if (dialog->count < 0)
    FuzzFinding("a template with a negative count is read");
  int32_t items = 0;
  VXDialogItem item;
  while (VXParseDialogTemplateItem(dialog, &item)) {
    if (++items > dialog->count)
      FuzzFinding("more items than the template counts");
    if (std::memchr(item.text, 0, sizeof item.text) == nullptr)
      FuzzFinding("an item's text is not terminated");
  }
  if (std::memchr(dialog->title, 0, sizeof dialog->title) == nullptr)
    FuzzFinding("the title is not terminated");
  VXDestroyDialogTemplate(dialog);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > 1 << 16)
    return 0;
  LiveBlockCheck check;
  readNative(data, size);
  // The Mac program's path: the stored bytes flipped in a copy, then read.
  Ptr copy = AllocPtr(nullptr, int32_t(size));
  if (!copy)
    FuzzFinding("no copy");
  std::memcpy(copy, data, size);
  if (VXDialogResourceFlipper(kXDlgType, kXDlgType, 0, copy, ByteCount(size), false, nullptr) == noErr)
    readNative(reinterpret_cast<const uint8_t *>(copy), size);
  MemFreePtr(copy);
  return 0;
}
