#pragma once
// Texts with hot-key marks: a pair of "~" encloses the hot-key letter (or
// mark, such as "F10"); the "~" take no cell and the enclosed characters are
// drawn in the hot-key attribute.

#include <string>
#include <string_view>
#include <vector>

namespace tavro::ui {

struct HotKeyText {
  std::string shown;         // the text without the "~"
  std::vector<bool> is_hot;  // per shown character: inside a "~" pair
  // Key code of the first marked character, upper-cased (0 when none or not a letter/digit).
  int hot_key = 0;

  static HotKeyText Parse(std::string_view marked);
  int width() const { return static_cast<int>(shown.size()); }
};

// The key code a hot key is compared with: lower-case a-z count as upper case.
int HotKeyOf(int key_code);

}  // namespace tavro::ui
