// ErrorStringsWin.cpp - the Win32 error numbers that have an error text.
#include "foundation/ErrorStrings.h"

const ErrorStringEntry gErrorStringTable[] = {
    {15, 1},      // ERROR_INVALID_DRIVE
    {5, 2},       // ERROR_ACCESS_DENIED
    {38, 3},      // ERROR_HANDLE_EOF
    {131, 4},     // ERROR_NEGATIVE_SEEK
    {3, 5},       // ERROR_PATH_NOT_FOUND
    {2, 6},       // ERROR_FILE_NOT_FOUND
    {80, 7},      // ERROR_FILE_EXISTS
    {6, 8},       // ERROR_INVALID_HANDLE
    {32, 9},      // ERROR_SHARING_VIOLATION
    {170, 10},    // ERROR_BUSY
    {39, 11},     // ERROR_HANDLE_DISK_FULL
    {87, 12},     // ERROR_INVALID_PARAMETER
    {8, 13},      // ERROR_NOT_ENOUGH_MEMORY
    {4104, 24},   // no printer selected
    {33, 39},     // ERROR_LOCK_VIOLATION
};

const int32_t gErrorStringCount = int32_t(sizeof(gErrorStringTable) / sizeof(gErrorStringTable[0]));
