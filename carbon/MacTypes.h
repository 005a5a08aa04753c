// MacTypes.h - the basic types of the Carbon-shaped interface.
//
// Integer widths, Boolean, four-character codes, length-byte strings, the
// UTF-16 character type and the UTC date record shared by every manager.
// Ptr, Handle and noErr come from foundation/VXTypes.h: the framework's
// types and the platform's are the same C types.
#pragma once

#include "foundation/VXTypes.h"

typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;

typedef unsigned char Boolean;
typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef FourCharCode OSType;
typedef FourCharCode ResType;
typedef unsigned long ItemCount;
typedef unsigned long ByteCount;
typedef long Size;
typedef UInt32 TextEncoding;

typedef UInt16 UniChar;
typedef unsigned long UniCharCount;

// Length-byte strings: the first byte holds the length.
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char *StringPtr;
typedef const unsigned char *ConstStringPtr;
typedef const unsigned char *ConstStr255Param;
typedef const unsigned char *ConstStr63Param;

struct Point {
  SInt16 v; // vertical coordinate
  SInt16 h; // horizontal coordinate
};

// A rectangle in 16-bit coordinates; bottom and right lie outside it, so a
// rectangle is empty when bottom <= top or right <= left.
struct Rect {
  SInt16 top;    // vertical coordinate of the top edge
  SInt16 left;   // horizontal coordinate of the left edge
  SInt16 bottom; // vertical coordinate of the bottom edge (exclusive)
  SInt16 right;  // horizontal coordinate of the right edge (exclusive)
};

typedef SInt32 Fixed; // 16.16 fixed point: 0x00010000 is 1.0
typedef float Float32;
typedef double Float64;
typedef UInt32 OptionBits;
typedef SInt16 ScriptCode;
typedef unsigned char Style; // text face bits (bold 1, italic 2, underline 4, ...)

// Reference values that a caller stores in a Toolbox record and gets back
// unchanged: pointer-sized, so that they can hold a pointer.
typedef void *SRefCon;
typedef void *URefCon;

// A UTC date: seconds since 1904-01-01 00:00:00 GMT in 48 bits plus a
// fraction in 1/65536 s. All zero means "no date".
struct UTCDateTime {
  UInt16 highSeconds; // top 16 bits of the seconds
  UInt32 lowSeconds;  // low 32 bits of the seconds
  UInt16 fraction;    // 1/65536 s
};
