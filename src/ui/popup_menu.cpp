/*
 * Runs a menu as a form with one control, Items, which passes keys and mouse events on to the
 * menu. Items are numbered from 1, and 0 stands for no item or no choice yet. A non-zero number
 * from HandleKey, or a mouse release, ends the form, and Run returns the item chosen or 0 when the
 * menu was left. The highlight belongs to the menu and is kept after Run, so the next run starts
 * from it.
 */
#include "ui/popup_menu.h"

#include <algorithm>

#include "ui/hot_key_text.h"
#include "ui/modal.h"
#include "ui/toolkit.h"

namespace tavro::ui {

void PopupMenu::SetTopLeft(int column, int row) {
  left_ = column;
  top_ = row;
}

void PopupMenu::AddItem(MenuItem item) { items_.push_back(std::move(item)); }

void PopupMenu::SetMessagePosition(int column, int row) {
  message_column_ = column;
  message_row_ = row;
}

void PopupMenu::SetFrame(int style, std::string title) {
  frame_style_ = style;
  title_ = std::move(title);
}

int PopupMenu::ItemWidth() const {
  int width = 0;
  // Measured on the parsed text, as the "~" take no cell: "~O~pen" counts 4.
  for (const MenuItem& item : items_) width = std::max(width, HotKeyText::Parse(item.text).width());
  return width;
}

Rect PopupMenu::frame() const {
  // Two blanks on each side and the two frame columns: a widest item of 10 gives a frame 16 wide.
  const int width = ItemWidth() + 2 * 2 + 2;
  const int height = static_cast<int>(items_.size()) + 2;
  return {left_, top_, left_ + width - 1, top_ + height - 1};
}

int PopupMenu::ItemAt(int column, int row) const {
  // The top frame line is at top_, so the row below it is item 1. An unavailable item counts as
  // none, which keeps the mouse from highlighting it.
  const int item = row - top_;
  if (item < 1 || item > static_cast<int>(items_.size())) return 0;
  if (column < ItemColumn() || column >= ItemColumn() + ItemWidth()) return 0;
  return items_[static_cast<std::size_t>(item - 1)].available ? item : 0;
}

void PopupMenu::DrawItem(int item) {
  const MenuItem& entry = items_[static_cast<std::size_t>(item - 1)];
  std::uint8_t attribute = colours_.normal;
  std::uint8_t hot = colours_.hot;
  if (!entry.available) {
    // Being unavailable goes before the highlight, and one attribute for both parts keeps the
    // hot-key letter from standing out.
    attribute = hot = colours_.unavailable;
  } else if (item == highlight_) {
    attribute = colours_.highlighted;
    hot = colours_.highlighted_hot;
  }
  // Items narrower than the widest are padded so the highlight bar has one width.
  toolkit_.WriteHotKeyText(ItemColumn(), ItemRow(item), attribute, hot, entry.text, ItemWidth());
}

void PopupMenu::BlankMessage() {
  if (message_row_ == 0) return;
  // Blanks exactly as many cells as the last message took, so a shorter message leaves no remains
  // of a longer one.
  toolkit_.Write(message_column_, message_row_, toolkit_.colours().MessageColour,
                 std::string(shown_message_length_, ' '));
  shown_message_length_ = 0;
}

void PopupMenu::ShowMessage() {
  if (message_row_ == 0) return;
  BlankMessage();
  const std::string& message = items_[static_cast<std::size_t>(highlight_ - 1)].message;
  toolkit_.Write(message_column_, message_row_, toolkit_.colours().MessageColour, message);
  shown_message_length_ = message.size();
}

void PopupMenu::Highlight(int item) {
  if (item == highlight_) return;
  const int old = highlight_;
  // Has to be set before the two DrawItem calls, which compare with it to choose the colours.
  highlight_ = item;
  DrawItem(old);
  DrawItem(highlight_);
  ShowMessage();
}

int PopupMenu::Step(int from, int direction) const {
  const int count = static_cast<int>(items_.size());
  int item = from;
  for (int i = 0; i < count; ++i) {
    // Works from 0 and adds count so that a step back never goes negative: among 5 items, 1 back
    // gives (0 - 1 + 5) % 5 + 1 = 5, and 5 forward gives 1. After count steps the search is back
    // at its start, so with no available item `from` is returned.
    item = (item - 1 + direction + count) % count + 1;
    if (items_[static_cast<std::size_t>(item - 1)].available) return item;
  }
  return from;
}

int PopupMenu::Run() {
  // An empty menu has to end here, as the clamp below needs an upper bound of at least 1.
  if (items_.empty()) return 0;
  highlight_ = std::clamp(highlight_, 1, static_cast<int>(items_.size()));
  // No text cursor while the menu runs; cursor and pointer come back after,
  // and the screen the menu gave back shows with the next screen.
  ModalGuard guard(toolkit_, ModalGuard::OnExit::kLeaveShown);
  WindowSettings settings;
  settings.area = frame();
  settings.frame_style = frame_style_;
  settings.title = title_;
  settings.close_button = close_button_;
  Window window(toolkit_, settings);
  // Comes after the guard, which has by then saved the cursor as it was.
  toolkit_.CursorOff();
  window.Draw();
  Items items(*this);
  Form form(toolkit_);
  form.Add(items);
  form.Open();  // draws the items and the message
  const int chosen = form.RunOpened();
  BlankMessage();
  window.Remove();
  // A result of 0 would not end the form, so leaving the menu travels as kLeft and turns into 0
  // here.
  return chosen == kLeft ? 0 : chosen;
}

void PopupMenu::Items::Draw(bool focused) {
  (void)focused;  // the highlight is the menu's own
  for (int item = 1; item <= static_cast<int>(menu_.items_.size()); ++item) menu_.DrawItem(item);
  menu_.ShowMessage();
}

bool PopupMenu::Items::HandleKey(int key, Form& form) {
  if (const int chosen = menu_.HandleKey(key); chosen != 0) form.EndWith(chosen);
  return true;
}

bool PopupMenu::Items::HandleMouse(const Event& event, bool had_focus, Form& form) {
  (void)had_focus;
  if (event.kind == Event::Kind::kMouseRelease) {
    // A press or drag only moves the highlight; the release makes the choice. Sliding off the
    // items keeps the last highlight, and that item is then chosen.
    form.EndWith(menu_.highlight_);
  } else if (const int item = menu_.ItemAt(event.column, event.row); item != 0) {
    menu_.Highlight(item);
  }
  return true;
}

int PopupMenu::HandleKey(int code) {
  switch (code) {
    case key::kEnter: return highlight_;
    case key::kUp: Highlight(Step(highlight_, -1)); return 0;
    case key::kDown: Highlight(Step(highlight_, +1)); return 0;
    // Starting from the last item, one step on wraps to the first available one; End mirrors this
    // by stepping back from item 1.
    case key::kHome: Highlight(Step(static_cast<int>(items_.size()), +1)); return 0;
    case key::kEnd: Highlight(Step(1, -1)); return 0;
    case key::kF1: toolkit_.Tone(2000, 100); return 0;  // the menu has no help
    case key::kEscape: return escape_leaves_ ? kLeft : 0;
    default:
      for (std::size_t i = 0; i < items_.size(); ++i) {
        // The first available item with this hot key wins; it is highlighted and chosen at once,
        // without Enter.
        if (items_[i].available && items_[i].hot_key == HotKeyOf(code)) {
          const int item = static_cast<int>(i) + 1;
          Highlight(item);
          return item;
        }
      }
      return 0;
  }
}

}  // namespace tavro::ui
