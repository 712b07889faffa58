/*
 * Converts between letters, key codes and readable names. The letter table serves both directions:
 * AltLetter looks a code up in it, and KeyName finds the letter of a code by trying AltLetter on
 * each one.
 */
#include "platform/key_codes.h"

#include <array>
#include <cctype>

namespace tavro::key {
namespace {

// PC scan codes of the letter keys A..Z.
constexpr std::array<int, 26> kLetterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
};

}  // namespace

int AltLetter(char letter) {
  // The cast matters: toupper is undefined for a negative char.
  const int upper = std::toupper(static_cast<unsigned char>(letter));
  if (upper < 'A' || upper > 'Z') return 0;
  // For 'o' the index is 14 and the scan code 24, which gives 280.
  return kExtended + kLetterScanCodes[static_cast<std::size_t>(upper - 'A')];
}

std::string KeyName(int code) {
  switch (code) {
    case kBackspace: return "Backspace";
    case kTab: return "Tab";
    case kEnter: return "Enter";
    case kCtrlY: return "Ctrl+Y";
    case kCtrlZ: return "Ctrl+Z";
    case kEscape: return "Escape";
    case kSpace: return "Space";
    case kShiftTab: return "Shift+Tab";
    case kHome: return "Home";
    case kUp: return "Up";
    case kPgUp: return "PgUp";
    case kLeft: return "Left";
    case kRight: return "Right";
    case kEnd: return "End";
    case kDown: return "Down";
    case kPgDn: return "PgDn";
    case kInsert: return "Insert";
    case kDelete: return "Delete";
    case kCtrlF5: return "Ctrl+F5";
    case kCtrlPgDn: return "Ctrl+PgDn";
    case kCtrlPgUp: return "Ctrl+PgUp";
    case kMouseClick: return "MouseClick";
    default: break;
  }
  if (code >= kF1 && code <= kF10) return "F" + std::to_string(code - kF1 + 1);
  // Code 280 matches at 'O' and becomes "Alt+O".
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (AltLetter(c) == code) return std::string("Alt+") + c;
  }
  // Blank already has its name above; codes outside printable ASCII fall through to their number,
  // so 200 gives "key 200".
  if (code > 32 && code < 127) return std::string("'") + static_cast<char>(code) + "'";
  return "key " + std::to_string(code);
}

}  // namespace tavro::key
