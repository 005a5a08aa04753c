// ActivityLog.cpp - the activity log and the printer text (rules in
// ActivityLog.h), through the text display view of the Printer and
// Activity views.
#include "app/ActivityLog.h"

#include "app/ControlPanel.h"
#include "app/DirectoryList.h"
#include "app/ServerWindow.h"
#include "foundation/Files.h"
#include "foundation/Memory.h"
#include "foundation/Streams.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/ErrorReport.h"
#include "framework/draw/FileDialogs.h"
#include "framework/draw/TextDisplayView.h"
#include "framework/draw/VXControls.h"
#include "framework/window/CXWindows.h"
#include "server/Providers.h"

#include "carbon/Scrap.h"

#include <cstdarg>
#include <cstring>

namespace {

// The engine's calls, with the context as host data.
void hostLogText(void *context, const char *text) {
  AppendActivityText(static_cast<ServerContext *>(context), text);
}
void hostRecordPrinterChar(void *context, int8_t ch) {
  RecordPrinterChar(static_cast<ServerContext *>(context), ch);
}
void hostInvalDirectoryList(void *context) { InvalDirectoryList(static_cast<ServerContext *>(context)); }

bool printerTextShowing(const ServerContext *context) {
  return context->view == kServerViewPrinter && context->textStream;
}

// Appends printed bytes to the printer text: through the view when it shows
// the text (revealing the last line with reveal), else to the handle alone.
void appendPrinterBytes(ServerContext *context, const char *bytes, int32_t count, bool reveal) {
  if (printerTextShowing(context))
    (void)AppendTextDisplayData(context->window, bytes, count, reveal);
  else
    (void)AppendHandle(context->printerText, bytes, count);
}

constexpr char kPrinterLineEnd[] = "\r\n";
constexpr char kPrinterFileType[] = "TEXT";
constexpr char kPrinterFileCreator[] = "TOLV";

// What the printer file's writer copies: the whole text stream.
struct PrinterTextCopy {
  Stream *text;
  int32_t length;
};

VXErrorCode copyPrinterText(Stream *out, void *data) {
  auto *copy = static_cast<PrinterTextCopy *>(data);
  if (VXErrorCode err = SetStreamPosition(copy->text, 0))
    return err;
  int32_t count = copy->length;
  return StreamToStream(copy->text, out, &count);
}

} // namespace

const ServerHostProcs gServerHostProcs = {
    hostLogText,
    hostRecordPrinterChar,
    hostInvalDirectoryList,
};

void LogOut(ServerContext *context, const char *format, ...) {
  va_list args;
  va_start(args, format);
  LogOutV(&context->engine, format, args);
  va_end(args);
}

void AppendActivityText(ServerContext *context, const char *text) {
  const size_t length = text ? std::strlen(text) : 0;
  if (context->view != kServerViewActivity || !context->textStream || !length)
    return;
  VXWindow *window = context->window;
  const bool endsLine = std::memchr(text, '\r', length) != nullptr;
  if (endsLine && CountTextLines(window) > kLogMaxLines) {
    const int32_t start = VXGetTextViewLineStart(window, kLogDropLines);
    if (start > 0) {
      (void)DeleteFromHandle(context->activityText, 0, start);
      (void)RecalculateStream(context->textStream);
      VXRecalcTextView(window);
    }
  }
  (void)AppendTextDisplayData(window, text, int32_t(length), endsLine);
  if (endsLine)
    VXFlushGraphics(window);
}

void RecordPrinterChar(ServerContext *context, int8_t ch) {
  if (!context->printerText)
    return;
  context->revealCountdown = 0;
  const bool showing = printerTextShowing(context);
  bool lineEndOnly = false;
  if (context->pendingCR) {
    appendPrinterBytes(context, kPrinterLineEnd, 2, true);
    context->pendingCR = 0;
    lineEndOnly = ch == '\n'; // the client's own CR LF gives one line end
  }
  if (!lineEndOnly && ch > 8) {
    if (ch == '\r') {
      context->pendingCR = 1;
    } else {
      const char c = char(ch);
      appendPrinterBytes(context, &c, 1, false);
    }
    if (showing)
      context->revealCountdown = kPrinterRevealTicks;
  }
  // Save and Copy come on with the first characters.
  if (context->view == kServerViewPrinter) {
    const int32_t size = SizeOfHandle(context->printerText);
    if (size >= 1 && size <= 5)
      EnablePrinterButtons(context, true);
  }
}

void SavePrintData(ServerContext *context) {
  if (context->view != kServerViewPrinter || !context->textStream)
    return;
  RecordPrinterChar(context, 0); // writes a pending CR's line end
  // The length after the pending line end: the saved text ends with it.
  const int32_t length = GetStreamEnd(context->textStream);
  if (length <= 0)
    return;
  CXInvalidateWindowRect(context->window->cxWindow, &gLargeClipRect);
  FileSpec *spec = &context->printerFile;
  if (!spec->name[0] || IsDirectoryInvalid(&spec->directory)) {
    GetApplicationFileSpec(spec);
    std::strcpy(spec->name, kPrinterFileName);
  }
  FileSpec chosen = *spec;
  if (!VXAskFileSave("Save Printer Output", spec->name, kPrinterFileCreator, kPrinterFileType, true,
                     &chosen, nullptr))
    return;
  *spec = chosen;
  context->engine.printerSaveFlag = 1;
  // The file is replaced whole: a failed save leaves the old one as it was.
  PrinterTextCopy copy = {context->textStream, length};
  VXErrorCode err = WriteHostFileSafely(&chosen, kPrinterFileCreator, kPrinterFileType, false,
                                        copyPrinterText, &copy);
  // The view goes on appending at the text's end.
  (void)SetStreamEnd(context->textStream, length);
  (void)SetStreamPosition(context->textStream, length);
  context->engine.printerSaveFlag = 0;
  if (err)
    (void)VXErrorReport(err);
}

void CopyPrintDataToClip(ServerContext *context) {
  if (!context->printerText || !context->textStream)
    return;
  RecordPrinterChar(context, 0);
  const int32_t size = SizeOfHandle(context->printerText);
  if (size <= 0)
    return;
  ScrapRef scrap = nullptr;
  if (ClearCurrentScrap() != noErr || GetCurrentScrap(&scrap) != noErr)
    return;
  HandleLockGuard lock(context->printerText);
  (void)PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, size, *context->printerText);
}
