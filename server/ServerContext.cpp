// ServerContext.cpp - the engine record and the calls out to the host.
#include "server/ServerContext.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void InitServerEngine(ServerEngine *engine, const ServerHostProcs *host, void *hostData,
                      DirPathList *directories) {
  std::memset(engine, 0, sizeof(*engine));
  engine->host = host;
  engine->hostData = hostData;
  engine->directories = directories;
}

void LogOut(ServerEngine *engine, const char *format, ...) {
  va_list args;
  va_start(args, format);
  LogOutV(engine, format, args);
  va_end(args);
}

void LogOutV(ServerEngine *engine, const char *format, va_list args) {
  if (!engine->host || !engine->host->logText || !format || !*format)
    return;
  char text[kMaxLogTextLength + 1];
  int n = std::vsnprintf(text, sizeof(text), format, args);
  if (n <= 0)
    return;
  // A text cut at the limit keeps the line end its format ends in, so that
  // the next log text still starts a line of its own.
  constexpr size_t kLineEndLength = sizeof kLineEnd - 1;
  size_t formatLength = std::strlen(format);
  if (n > kMaxLogTextLength && formatLength >= kLineEndLength &&
      std::strcmp(format + formatLength - kLineEndLength, kLineEnd) == 0)
    std::memcpy(text + kMaxLogTextLength - kLineEndLength, kLineEnd, kLineEndLength + 1);
  engine->host->logText(engine->hostData, text);
}

void RecordPrinterChar(ServerEngine *engine, int8_t ch) {
  if (engine->host && engine->host->recordPrinterChar)
    engine->host->recordPrinterChar(engine->hostData, ch);
}

void InvalDirectoryList(ServerEngine *engine) {
  if (engine->host && engine->host->invalDirectoryList)
    engine->host->invalDirectoryList(engine->hostData);
}
