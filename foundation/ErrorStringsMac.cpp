// ErrorStringsMac.cpp - the Mac OS numbers that have an error text.
#include "foundation/ErrorStrings.h"

const ErrorStringEntry gErrorStringTable[] = {
    {-35, 1},     // no such volume
    {-54, 2},     // permission denied
    {-39, 3},     // end of file
    {-40, 4},     // position before the start
    {-120, 5},    // folder not found
    {-43, 6},     // file not found
    {-48, 7},     // duplicate name
    {-38, 8},     // file not open
    {-49, 9},     // already open for writing
    {-47, 10},    // file busy
    {-34, 11},    // disk full
    {-50, 12},    // bad parameter
    {-108, 13},   // out of memory
    {-30870, 24}, // no printer selected
    {-46, 39},    // volume locked
};

const int32_t gErrorStringCount = int32_t(sizeof(gErrorStringTable) / sizeof(gErrorStringTable[0]));
