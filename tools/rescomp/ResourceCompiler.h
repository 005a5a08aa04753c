// ResourceCompiler.h - reads the resource source texts and writes both programs' resources.
//
// The source texts (resources/*.rsrc.txt, described in resources/README.md)
// declare typed, numbered resources. From them the compiler makes
//  - the Mac program's resource image: a big-endian container of typed,
//    numbered resources, embedded into the Mac program as a byte array;
//  - the Windows program's resource script: string lists become string table
//    entries, menus and menu bars RT_MENU resources, every other resource its
//    little-endian bytes under its type name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rescomp {

// Which program a resource is for.
enum class Target { Both, Mac, Win };

// One item of a 'MENU' source.
struct MenuItemSource {
  std::string text;      // "-" for a separator
  uint16_t command = 0;  // the item's command number (its 'XMnu' entry)
  uint8_t key = 0;       // command-key character, 0 for none
  uint8_t mark = 0;      // mark character, 0 for none
  bool submenu = false;  // the 'MENU' whose id is the command is its submenu
  bool enabled = true;
};

// One declared resource.
struct Resource {
  uint32_t type = 0;                // four-character code, first character in the top byte
  int32_t id = 0;                   // resource number, -32768..32767
  std::string name;                 // resource name (Mac only), at most 255 bytes
  Target target = Target::Both;     // program(s) that get the resource
  bool isStringList = false;        // 'STR#' or 'STR ': texts in strings
  std::vector<std::string> strings; // 'STR#' items in order, or the one 'STR ' text
  std::vector<uint8_t> bigEndian;   // other types: the data as the Mac program reads it
  std::vector<uint8_t> littleEndian; // other types: the data as the Windows program reads it
  bool isMenu = false;              // 'MENU': title and items below instead of data fields
  bool hasTitle = false;            // 'MENU': the title line was given
  std::string menuTitle;            // 'MENU': the menu's title
  std::vector<MenuItemSource> menuItems; // 'MENU': the items in order
  std::string origin;               // "file:line" of the declaration, for messages
};

// The resource image's header: magic 'VXrf', version, count; then one index
// entry per resource.
inline constexpr uint32_t kImageMagic = 0x56587266; // 'VXrf'
inline constexpr uint16_t kImageVersion = 1;
inline constexpr uint32_t kImageHeaderSize = 8;     // bytes before the index
inline constexpr uint32_t kImageEntrySize = 20;     // bytes of one index entry

/// Reads a whole file into bytes; false when it cannot be read.
bool ReadFile(const std::string &path, std::string &bytes);

/// Parses one source text. A 'MENU' for the Mac becomes two resources: the
/// 'MENU' itself and the 'XMnu' of the same number with its command numbers
/// (a Windows RT_MENU carries them in its items). path names it in messages;
/// files named by "file" fields are read relative to baseDir, or else
/// relative to the first of dataDirs (folders of data the build makes) that
/// holds them. Appends the declared resources to out. Returns false with
/// error set ("path:line: message") on the first fault.
bool ParseSource(std::string_view text, const std::string &path, const std::string &baseDir,
                 std::vector<Resource> &out, std::string &error,
                 const std::vector<std::string> &dataDirs = {});

/// Checks a complete set of resources: no type and number declared twice for
/// one program, and on Windows no string table entry given twice.
bool CheckResources(const std::vector<Resource> &resources, std::string &error);

/// The data of a resource in the Mac program's format.
std::vector<uint8_t> MacResourceData(const Resource &r);

/// The Mac program's resource image of every resource for the Mac.
std::vector<uint8_t> BuildMacImage(const std::vector<Resource> &resources);

/// C++ source defining gResourceImage and gResourceImageSize from an image.
std::string EmbeddedImageSource(const std::vector<uint8_t> &image);

/// The Windows icon image (RT_ICON) of an 'ics#' or 'ICN#': a one-bit DIB of
/// twice the icon's height (colour rows, then the AND mask's rows, each from
/// the bottom and padded to 32 bits; palette black, white). Ink is black,
/// the rest of the mask white, and outside the mask the AND bit is set.
std::vector<uint8_t> WindowsIconImage(const Resource &r);

/// The Windows bitmap (RT_BITMAP, a DIB without the file header) of a
/// 'BMAP': one bit a pixel, rows from the bottom padded to 32 bits, palette
/// white, black (ink stays bit 1); empty when its data are not a 'BMAP'.
std::vector<uint8_t> WindowsBitmapData(const Resource &r);

/// The Windows program's resource script of every resource for Windows.
std::string WindowsScript(const std::vector<Resource> &resources);

} // namespace rescomp
