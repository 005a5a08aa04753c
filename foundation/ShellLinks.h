// ShellLinks.h - resolving Windows shortcut files (.lnk) to their targets.
//
// The Windows program follows the user's shortcuts wherever it meets them
// (ResolveFileSpec, EnumFiles). Shortcuts are read through the shell's COM
// objects, so COM is started once for the program and ended when the main
// event loop ends. There is no Mac form: the Mac program follows aliases
// through the File Manager instead.
#pragma once

#include "foundation/VXTypes.h"

#if VX_WINDOWS
// A target path fits in this many bytes, terminator included.
inline constexpr int32_t kShellLinkTargetSize = 260;

/// Starts COM for the shortcut calls; true when ready. Only the first call
/// after start-up (or after TermShellLinkSupport) does the work.
bool InitShellLinkSupport();
/// Reads the shortcut file at path and answers true with its target's path
/// in target (targetSize bytes, at most kShellLinkTargetSize are used). The
/// shortcut is looked up without any user interface and is never rewritten.
/// window (an HWND, may be null) owns any message the shell shows. False
/// with an empty target when path is no readable shortcut or its target has
/// no file-system path. Starts COM when that was not done yet.
bool ResolveShellLink(void *window, const char *path, char *target, int32_t targetSize);
/// Ends COM when InitShellLinkSupport started it.
void TermShellLinkSupport();
#endif
