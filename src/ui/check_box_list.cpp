/*
 * Keeps a column of check items and one item cursor, and sends each change of a mark through
 * Toggle, which moves the cursor, inverts the item and leaves the list drawn focused. Items are
 * numbered from 1 while the vector counts from 0, so each access subtracts one. Only items within
 * the area's height have a row; drawing, mouse hits and the text cursor keep to that limit, while
 * hot keys and the arrows also reach items that do not show.
 */
#include "ui/check_box_list.h"

#include <algorithm>

namespace tavro::ui {

void CheckBoxList::AddItem(std::string_view marked, int hot_key, bool checked) {
  items_.push_back(Item{std::string(marked), hot_key == 0 ? 0 : HotKeyOf(hot_key), checked});
}

int CheckBoxList::ItemState(int item) const {
  if (item < 1 || item > ItemCount()) return 0;
  return items_[static_cast<std::size_t>(item - 1)].checked ? 1 : 0;
}

// Five rows with three items give 3, and five rows with eight items give 5.
int CheckBoxList::ShownCount() const { return std::clamp(area_.height(), 0, ItemCount()); }

int CheckBoxList::RowOf(int item) const { return item >= 1 && item <= ShownCount() ? area_.top + item - 1 : 0; }

int CheckBoxList::ItemWithHotKey(int key) const {
  // Items without a hot key store 0, so key 0 would otherwise find the first of them.
  if (key == 0) return 0;
  for (int item = 1; item <= ItemCount(); ++item) {
    if (items_[static_cast<std::size_t>(item - 1)].hot_key == key) return item;
  }
  return 0;
}

void CheckBoxList::DrawItem(int item, bool focused) {
  const int row = RowOf(item);
  if (row == 0) return;
  const Item& entry = items_[static_cast<std::size_t>(item - 1)];
  const ColourGroup& colours = toolkit_.colours().CheckBoxColours;
  const bool under_cursor = focused && item == current_;

  std::string line = "[";
  line += static_cast<char>(entry.checked ? kCheckMark : ' ');
  line += "] ";
  line += entry.marked;
  toolkit_.WriteHotKeyText(area_.left, row, colours.text(under_cursor), colours.hot(under_cursor), line,
                           std::max(area_.width(), 0));
}

void CheckBoxList::Draw(bool focused) {
  for (int item = 1; item <= ShownCount(); ++item) DrawItem(item, focused);
}

HotKeyClaim CheckBoxList::ClaimHotKey(int key) const {
  if (ItemWithHotKey(key) == 0) return HotKeyClaim::kNone;
  return HotKeyClaim::kLeaveFocusFirst;
}

void CheckBoxList::Toggle(int item, Form& form) {
  current_ = item;
  Item& entry = items_[static_cast<std::size_t>(item - 1)];
  entry.checked = !entry.checked;
  // The cursor and the mark are already changed here, because both branches draw the list from
  // them.
  if (form.HasFocus(*this)) {
    Draw(true);
  } else {
    form.FocusTo(*this);  // draws the list focused
  }
}

void CheckBoxList::HandleHotKey(int key, Form& form) {
  const int item = ItemWithHotKey(key);
  if (item != 0) Toggle(item, form);
}

bool CheckBoxList::HandleKey(int key, Form& form) {
  // With no items current_ is still 1, so Space would index past the end of the vector.
  if (items_.empty()) return false;
  switch (key) {
    case key::kSpace: Toggle(current_, form); return true;
    case key::kUp:
      current_ = current_ == 1 ? ItemCount() : current_ - 1;
      Draw(true);
      return true;
    case key::kDown:
      current_ = current_ == ItemCount() ? 1 : current_ + 1;
      Draw(true);
      return true;
    case key::kEnter: form.FocusNext(); return true;
    default: return false;
  }
}

bool CheckBoxList::Contains(int column, int row) const {
  const int shown = ShownCount();
  return shown > 0 && column >= area_.left && column <= area_.right && row >= area_.top && row < area_.top + shown;
}

bool CheckBoxList::HandleMouse(const Event& event, bool had_focus, Form& form) {
  (void)had_focus;
  if (!event.IsPress() || !Contains(event.column, event.row)) return false;
  Toggle(event.row - area_.top + 1, form);
  return true;
}

std::optional<TextCursor> CheckBoxList::Cursor() const {
  const int row = RowOf(current_);
  if (row == 0) return std::nullopt;
  return TextCursor{platform::CursorShape::kNormal, area_.left + 1, row};
}

}  // namespace tavro::ui
