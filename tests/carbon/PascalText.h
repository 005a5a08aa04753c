// PascalText.h - tests: length-byte strings made from C text, and menu item
// texts read back as std::string.
#pragma once

#include "carbon/Menus.h"

#include <cstring>
#include <string>

struct Pascal {
  Str255 s;
  explicit Pascal(const char *text) {
    s[0] = UInt8(std::strlen(text));
    std::memcpy(s + 1, text, s[0]);
  }
  operator ConstStr255Param() const { return s; }
};

inline std::string itemText(MenuRef menu, MenuItemIndex item) {
  Str255 text;
  GetMenuItemText(menu, item, text);
  return std::string(reinterpret_cast<const char *>(text + 1), text[0]);
}
