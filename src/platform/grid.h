#pragma once
// The 80 x 25 text screen: a code page 437 character and an attribute byte
// per cell. Cells are addressed as (column, row), both 1-based.
// Attribute: foreground in the low four bits, background in the high four,
// PC palette (0 black, 1 blue, ... 7 light grey, 8 dark grey, ... F white).

#include <array>
#include <cstdint>

namespace tavro::platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
// Light grey on black: the user's screen as the program finds it, which a
// cleared screen and the lines scrolled in take.
inline constexpr std::uint8_t kNormalAttribute = 0x07;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = kNormalAttribute;
  // The mark of a cut text: shown as "…" where the terminal can show it,
  // elsewhere as `character` (">"). Every write of the cell clears it.
  bool ellipsis = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Grid {
 public:
  static bool Contains(int column, int row) {
    return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
  }
  Cell& at(int column, int row) { return cells_[Index(column, row)]; }
  const Cell& at(int column, int row) const { return cells_[Index(column, row)]; }

  void Fill(Cell cell) { cells_.fill(cell); }
  friend bool operator==(const Grid&, const Grid&) = default;

 private:
  static std::size_t Index(int column, int row) {
    return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
  }
  std::array<Cell, kScreenColumns * kScreenRows> cells_{};
};

}  // namespace tavro::platform
