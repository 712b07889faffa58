#pragma once
// A pop-up menu: a vertical list of items in a framed window, with hot keys,
// a message line for the highlighted item, keys and mouse. Its size follows
// from its items: the widest item plus two blank columns and one frame
// column on each side; one row per item plus the two frame rows. It runs
// as a form of one control, the items, which has the focus.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/form.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace tavro::ui {

class Toolkit;

struct MenuItem {
  std::string text;  // with "~" hot-key marks
  int hot_key = 0;   // code of the upper-case letter
  std::string message;
  bool available = true;
};

class PopupMenu {
 public:
  explicit PopupMenu(Toolkit& toolkit) : toolkit_(toolkit) {}

  void SetTopLeft(int column, int row);
  void AddItem(MenuItem item);
  void SetMessagePosition(int column, int row);
  void SetColours(const MenuColours& colours) { colours_ = colours; }
  void SetFrame(int style, std::string title);
  void SetHighlight(int item) { highlight_ = item; }
  void SetCloseButton(bool shown) { close_button_ = shown; }
  // Whether Escape leaves the menu (Run then returns 0).
  void SetEscapeLeaves(bool leaves) { escape_leaves_ = leaves; }

  // Draws the menu and runs it until an item is chosen; returns its number
  // (1-based). The window is removed before returning and the message line blanked.
  int Run();

  Rect frame() const;
  // Column of the first cell of each item's text.
  int ItemColumn() const { return left_ + 3; }
  int ItemRow(int item) const { return top_ + item; }
  int highlight() const { return highlight_; }

 private:
  int ItemWidth() const;
  int ItemAt(int column, int row) const;  // 0 when not on an item
  void DrawItem(int item);
  void Highlight(int item);
  void ShowMessage();
  void BlankMessage();
  int Step(int from, int direction) const;
  // A key: the item it chooses, kLeft for leaving by Escape, 0 for none.
  int HandleKey(int code);
  static constexpr int kLeft = -1;

  // The items as the form's control. A press on an item highlights it and
  // the button held, dragging highlights the item under the pointer; the
  // release chooses the one highlighted.
  class Items : public Control {
   public:
    explicit Items(PopupMenu& menu) : menu_(menu) {}
    void Draw(bool focused) override;
    bool HandleKey(int key, Form& form) override;
    bool Contains(int column, int row) const override { return menu_.ItemAt(column, row) != 0; }
    bool HandleMouse(const Event& event, bool had_focus, Form& form) override;

   private:
    PopupMenu& menu_;
  };

  Toolkit& toolkit_;
  int left_ = 1;
  int top_ = 1;
  std::vector<MenuItem> items_;
  int message_column_ = 0;
  int message_row_ = 0;
  std::size_t shown_message_length_ = 0;
  MenuColours colours_ = kDefaultMenuColours;
  int frame_style_ = 1;
  std::string title_;
  int highlight_ = 1;
  bool close_button_ = false;
  bool escape_leaves_ = false;
};

}  // namespace tavro::ui
