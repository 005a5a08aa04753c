// ByteProvider.h - an in-memory provider for tests of provider chains.
//
// MakeByteProvider puts bytes at the bottom of a chain: each get delivers at
// most maxChunk of them (so that tests see providers that deliver less than
// asked), then the end-of-file status, or endStatus when one is given (so
// that tests see errors from below). Header-only, so that the support
// library needs nothing of the engine's library.
#pragma once

#include "foundation/Memory.h"
#include "server/Providers.h"

#include <cstring>
#include <span>

struct ByteProviderData {
  Ptr bytes;           // a copy of the bytes; freed by the destructor
  int32_t size;        // bytes in it
  int32_t pos;         // next byte to deliver
  int32_t maxChunk;    // most bytes per get
  VXErrorCode endStatus; // answered once the bytes are used up
};

inline VXErrorCode ByteProviderGet(Provider *provider, void *dst, int32_t wanted,
                                   int32_t *delivered) {
  ByteProviderData *data = ProviderData<ByteProviderData>(provider);
  int32_t count = data->size - data->pos;
  if (count > wanted)
    count = wanted;
  if (count > data->maxChunk)
    count = data->maxChunk;
  if (count <= 0) {
    *delivered = 0;
    return wanted > 0 ? data->endStatus : noErr;
  }
  if (dst)
    std::memcpy(dst, data->bytes + data->pos, size_t(count));
  data->pos += count;
  *delivered = count;
  return noErr;
}

inline void ByteProviderDestructor(Provider *provider) {
  MemFreePtr(ProviderData<ByteProviderData>(provider)->bytes);
}

/// A provider over a copy of bytes, or null when memory is short.
inline Provider *MakeByteProvider(std::span<const uint8_t> bytes, int32_t maxChunk = 0x7FFFFFFF,
                                  VXErrorCode endStatus = kStatusEndOfFile) {
  Provider *provider =
      CreateProvider(sizeof(ByteProviderData), nullptr, ByteProviderDestructor, ByteProviderGet);
  if (!provider)
    return nullptr;
  ByteProviderData *data = ProviderData<ByteProviderData>(provider);
  data->size = int32_t(bytes.size());
  data->bytes = AllocPtr(nullptr, data->size > 0 ? data->size : 1);
  if (!data->bytes) {
    DestroyProvider(provider);
    return nullptr;
  }
  if (!bytes.empty())
    std::memcpy(data->bytes, bytes.data(), bytes.size());
  data->maxChunk = maxChunk;
  data->endStatus = endStatus;
  return provider;
}
