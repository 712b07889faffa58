/*
 * Composes the picture in an in-memory grid; sending it to the console is left to others. Fills,
 * frames and text go cell by cell through Put, which clips to the grid and applies the rule that
 * attribute 0 keeps a cell's colours. Shadows go through Paint, which changes attributes only.
 * Save and Restore are a pair that must walk a rectangle in the same order.
 */
#include "ui/screen.h"

#include <algorithm>
#include <string>

#include "ui/frame_styles.h"
#include "ui/hot_key_text.h"

namespace tavro::ui {

// Clears the ellipsis flag as well, so a cell that once held a cut mark shows its new character
// plainly.
void Screen::Put(int column, int row, std::uint8_t character, std::uint8_t attribute) {
  if (!Grid::Contains(column, row)) return;
  Cell& cell = grid_.at(column, row);
  cell.character = character;
  cell.ellipsis = false;
  if (attribute != 0) cell.attribute = attribute;
}

void Screen::FillScreen(std::uint8_t attribute, std::uint8_t character) { grid_.Fill({character, attribute}); }

// Both edges are inclusive; a rectangle whose right is below its left, or bottom above its top,
// fills nothing.
void Screen::FillArea(const Rect& area, std::uint8_t attribute, std::uint8_t character) {
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int column = area.left; column <= area.right; ++column) Put(column, row, character, attribute);
  }
}

void Screen::FrameBox(const Rect& box, std::uint8_t attribute, int style) {
  const FrameChars& f = FrameStyle(style);
  for (int column = box.left + 1; column < box.right; ++column) {
    Put(column, box.top, f.top, attribute);
    Put(column, box.bottom, f.bottom, attribute);
  }
  for (int row = box.top + 1; row < box.bottom; ++row) {
    Put(box.left, row, f.left, attribute);
    Put(box.right, row, f.right, attribute);
  }
  Put(box.left, box.top, f.top_left, attribute);
  Put(box.right, box.top, f.top_right, attribute);
  Put(box.left, box.bottom, f.bottom_left, attribute);
  Put(box.right, box.bottom, f.bottom_right, attribute);
}

// The interior is the box less one cell on each side, so a box two cells wide or high has none and
// only the frame is drawn.
void Screen::FilledBox(const Rect& box, std::uint8_t attribute, int style) {
  FillArea({box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, attribute, ' ');
  FrameBox(box, attribute, style);
}

// For a box from (10,5) to (20,8) this paints columns 21 and 22 on rows 6 to 8, then 11 cells on
// row 9, columns 12 to 22.
void Screen::Shadow(const Rect& box) {
  for (int row = box.top + 1; row <= box.bottom; ++row) {
    Paint(box.right + 1, row, 2, kShadowAttribute);
  }
  Paint(box.left + 2, box.bottom + 1, box.right + 2 - (box.left + 2) + 1, kShadowAttribute);
}

void Screen::FilledBoxWithShadow(const Rect& box, std::uint8_t attribute, int style) {
  FilledBox(box, attribute, style);
  Shadow(box);
}

// Unlike Put, an attribute of 0 is stored as it is. Each cell is checked separately, so a shadow
// that runs over the edge is clipped there.
void Screen::Paint(int column, int row, int count, std::uint8_t attribute) {
  for (int i = 0; i < count; ++i) {
    if (Grid::Contains(column + i, row)) grid_.at(column + i, row).attribute = attribute;
  }
}

void Screen::Write(int column, int row, std::uint8_t attribute, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    Put(column + static_cast<int>(i), row, static_cast<std::uint8_t>(text[i]), attribute);
  }
}

// A length of 10 gives 70 / 2 + 1 = 36; a text wider than the screen starts at column 1 and loses
// its tail.
int Screen::CentredColumn(std::size_t length) {
  const int column = (platform::kScreenColumns - static_cast<int>(length)) / 2 + 1;
  return std::max(column, 1);
}

void Screen::WriteCentred(int row, std::uint8_t attribute, std::string_view text) {
  Write(CentredColumn(text.size()), row, attribute, text);
}

// A width below 1 counts as 1, which leaves room for the mark alone. With width 10, a text of 15
// keeps 9 characters, starts at column 36 and has its mark at column 45.
void Screen::WriteCentredCut(int row, std::uint8_t attribute, std::string_view text, int width) {
  const auto cells = static_cast<std::size_t>(std::max(width, 1));
  if (text.size() <= cells) {
    WriteCentred(row, attribute, text);
    return;
  }
  std::string shown(text.substr(0, cells - 1));
  shown.push_back(kCutMarkStandIn);
  const int column = CentredColumn(shown.size());
  Write(column, row, attribute, shown);
  // The flag has to be set after the write, because Put clears it.
  if (const int last = column + static_cast<int>(cells) - 1; Grid::Contains(last, row)) {
    grid_.at(last, row).ellipsis = true;
  }
}

int Screen::WriteHotKeyText(int column, int row, std::uint8_t attribute, std::uint8_t hot_attribute,
                            std::string_view marked, int width) {
  return WriteHotKeyText(column, row, attribute, hot_attribute, HotKeyText::Parse(marked), width);
}

int Screen::WriteHotKeyText(int column, int row, std::uint8_t attribute, std::uint8_t hot_attribute,
                            const HotKeyText& text, int width) {
  const int cells = width == kNaturalWidth ? text.width() : std::max(width, 0);
  for (int i = 0; i < cells; ++i) {
    // Cells past the text are blanks in the plain attribute; in_text guards both lookups by index.
    const auto index = static_cast<std::size_t>(i);
    const bool in_text = i < text.width();
    Put(column + i, row, in_text ? static_cast<std::uint8_t>(text.shown[index]) : ' ',
        in_text && text.is_hot[index] ? hot_attribute : attribute);
  }
  // Cells clipped by the grid are counted too.
  return cells;
}

SavedArea Screen::Save(const Rect& area) const {
  SavedArea saved{area, {}};
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int column = area.left; column <= area.right; ++column) {
      // Off-grid cells get a placeholder, so the list keeps one entry for every cell of the area.
      saved.cells.push_back(Grid::Contains(column, row) ? grid_.at(column, row) : Cell{});
    }
  }
  return saved;
}

void Screen::Restore(const SavedArea& saved) {
  std::size_t i = 0;
  for (int row = saved.area.top; row <= saved.area.bottom; ++row) {
    // The index advances even for cells that are skipped, which keeps it in step with the order
    // used by Save.
    for (int column = saved.area.left; column <= saved.area.right; ++column, ++i) {
      if (Grid::Contains(column, row)) grid_.at(column, row) = saved.cells[i];
    }
  }
}

Rect WithShadow(const Rect& box) { return {box.left, box.top, box.right + 2, box.bottom + 1}; }

}  // namespace tavro::ui
