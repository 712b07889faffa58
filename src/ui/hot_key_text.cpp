/*
 * Splits a marked text into its visible characters with a hot flag for each, and folds key codes
 * so that typed and marked letters compare equal.
 */
#include "ui/hot_key_text.h"

namespace tavro::ui {

HotKeyText HotKeyText::Parse(std::string_view marked) {
  HotKeyText text;
  bool inside = false;
  bool first_hot_seen = false;
  for (char c : marked) {
    if (c == '~') {
      // "~O~K" gives "OK" with the flags true, false and the hot key 'O'.
      inside = !inside;
      continue;
    }
    text.shown.push_back(c);
    text.is_hot.push_back(inside);
    if (inside && !first_hot_seen) {
      first_hot_seen = true;
      text.hot_key = HotKeyOf(static_cast<unsigned char>(c));
    }
  }
  return text;
}

int HotKeyOf(int key_code) {
  if (key_code >= 'a' && key_code <= 'z') return key_code - 'a' + 'A';
  return key_code;
}

}  // namespace tavro::ui
