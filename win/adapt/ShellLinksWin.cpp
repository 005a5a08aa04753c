// ShellLinksWin.cpp - shortcut files read through IShellLinkA and IPersistFile.
//
// Windows only. COM is started on first use with CoInitialize (the program
// has one thread, the apartment kind does not matter) and ended by
// TermShellLinkSupport when the main event loop ends.
#include "foundation/ShellLinks.h"

#include <windows.h>
#include <objbase.h>
#include <shlguid.h>
#include <shobjidl.h>

namespace {

bool gShellLinkReady = false; // CoInitialize succeeded and is not yet undone

// IShellLink::Resolve flags: no user interface (SLR_NO_UI), any match
// (SLR_ANY_MATCH), no link-tracking search (SLR_NOLINKINFO). SLR_UPDATE is
// left out on purpose: it would rewrite the user's shortcut file.
constexpr DWORD kResolveFlags = 0x01 | 0x02 | 0x40;

// Releases a COM interface pointer at scope exit.
template <class T> class ComReleaseGuard {
public:
  explicit ComReleaseGuard(T *p) : p_(p) {}
  ComReleaseGuard(const ComReleaseGuard &) = delete;
  ComReleaseGuard &operator=(const ComReleaseGuard &) = delete;
  ~ComReleaseGuard() {
    if (p_)
      p_->Release();
  }

private:
  T *p_;
};

} // namespace

// InitShellLinkSupport: S_FALSE (COM already started on this thread) also
// counts as ready and must be balanced by CoUninitialize like S_OK.
bool InitShellLinkSupport() {
  if (gShellLinkReady)
    return true;
  gShellLinkReady = SUCCEEDED(CoInitialize(nullptr));
  return gShellLinkReady;
}

// ResolveShellLink
bool ResolveShellLink(void *window, const char *path, char *target, int32_t targetSize) {
  if (!target || targetSize <= 0)
    return false;
  target[0] = 0;
  if (!path || !*path || !InitShellLinkSupport())
    return false;

  WCHAR widePath[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH) == 0)
    return false;

  IShellLinkA *link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void **>(&link))))
    return false;
  ComReleaseGuard<IShellLinkA> linkGuard(link);

  IPersistFile *file = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file))))
    return false;
  ComReleaseGuard<IPersistFile> fileGuard(file);

  if (FAILED(file->Load(widePath, STGM_READ)))
    return false;
  if (FAILED(link->Resolve(static_cast<HWND>(window), kResolveFlags)))
    return false;

  int32_t size = targetSize < kShellLinkTargetSize ? targetSize : kShellLinkTargetSize;
  // S_FALSE means the shortcut names something without a file-system path.
  if (link->GetPath(target, size, nullptr, 0) != S_OK || target[0] == 0) {
    target[0] = 0;
    return false;
  }
  target[size - 1] = 0;
  return true;
}

// TermShellLinkSupport
void TermShellLinkSupport() {
  if (!gShellLinkReady)
    return;
  CoUninitialize();
  gShellLinkReady = false;
}
