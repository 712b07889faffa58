#pragma once
// The program's key codes: a character key is its character code, an
// extended key is 256 plus its PC scan code.

#include <string>

namespace tavro::key {

inline constexpr int kCtrlC = 3;  // raw mode: Ctrl+C is a key
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kCtrlY = 25;
inline constexpr int kCtrlZ = 26;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;

inline constexpr int kExtended = 256;
inline constexpr int kShiftTab = 271;
inline constexpr int kF1 = 315;
inline constexpr int kF2 = 316;
inline constexpr int kF3 = 317;
inline constexpr int kF10 = 324;
inline constexpr int kHome = 327;
inline constexpr int kUp = 328;
inline constexpr int kPgUp = 329;
inline constexpr int kLeft = 331;
inline constexpr int kRight = 333;
inline constexpr int kEnd = 335;
inline constexpr int kDown = 336;
inline constexpr int kPgDn = 337;
inline constexpr int kInsert = 338;
inline constexpr int kDelete = 339;
inline constexpr int kCtrlF5 = 354;
inline constexpr int kCtrlPgDn = 374;
inline constexpr int kCtrlPgUp = 388;

// The toolkit's event code of every mouse event.
inline constexpr int kMouseClick = 513;

// Alt+letter: 256 plus the scan code of the letter's key.
int AltLetter(char letter);  // 'A'..'Z' or 'a'..'z'; 0 for anything else

// A readable name for a key code ("F10", "Alt+O", "'a'", "Enter"), for logs and test output.
std::string KeyName(int code);

}  // namespace tavro::key
