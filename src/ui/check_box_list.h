#pragma once
// A check-box list as a form control: a column of items, each a text with a
// hot key and a state (checked or not), one of them under the item cursor.
//
// Each item takes one row of the list's area, from its top row down, and is
// shown as "[" + mark + "]", a blank and the item's text, padded with blanks
// to the area's width; the mark is the check character 0xFB for a checked
// item and a blank for an unchecked one. Rows of the area below the last
// item are left as they are, so the list can lie inside a panel smaller than
// its area.
//
// Colours (CheckBoxColours): the item under the item cursor in a focused
// list in the 3rd value with its hot-key letter in the 4th; every other item
// in the 1st with its hot-key letter in the 2nd.
//
// Input: an item's hot key (a-z count as upper case), from anywhere in the
// form, gives the list the focus, moves the item cursor to that item and
// inverts it; Space inverts the item under the cursor; Up and Down move the
// cursor, wrapping round; Enter passes the focus to the next control; a left
// press on an item's row inverts that item, whether or not the list had the
// focus. While focused, the text cursor stands on the current item's mark.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/form.h"
#include "ui/hot_key_text.h"

namespace tavro::ui {

inline constexpr std::uint8_t kCheckMark = 0xFB;

class CheckBoxList : public Control {
 public:
  explicit CheckBoxList(Toolkit& toolkit) : toolkit_(toolkit) {}

  void SetArea(const Rect& area) { area_ = area; }
  const Rect& area() const { return area_; }
  // Appends an item: its text with "~" hot-key marks, the code of its hot
  // key (0: none) and whether it starts checked. Items beyond the area's
  // rows are kept but not shown.
  void AddItem(std::string_view marked, int hot_key, bool checked);

  // Items are numbered from 1.
  int ItemCount() const { return static_cast<int>(items_.size()); }
  // 1 checked, 0 unchecked (0 for a number that names no item).
  int ItemState(int item) const;
  int CurrentItem() const { return current_; }

  // The row an item stands on; 0 when it does not show.
  int RowOf(int item) const;

  void Draw(bool focused) override;
  bool CanTakeFocus() const override { return !items_.empty(); }
  HotKeyClaim ClaimHotKey(int key) const override;
  void HandleHotKey(int key, Form& form) override;
  bool HandleKey(int key, Form& form) override;
  bool Contains(int column, int row) const override;
  bool HandleMouse(const Event& event, bool had_focus, Form& form) override;
  std::optional<TextCursor> Cursor() const override;

 private:
  struct Item {
    std::string marked;  // with "~" hot-key marks
    int hot_key = 0;
    bool checked = false;
  };
  int ShownCount() const;
  int ItemWithHotKey(int key) const;
  void DrawItem(int item, bool focused);
  // Moves the cursor to `item`, inverts it and shows the list focused.
  void Toggle(int item, Form& form);

  Toolkit& toolkit_;
  Rect area_;
  std::vector<Item> items_;
  int current_ = 1;
};

}  // namespace tavro::ui
