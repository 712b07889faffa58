#include "ui/file_dialog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

#include "platform/directory.h"
#include "ui/hot_key_text.h"
#include "ui/message_box.h"
#include "ui/toolkit.h"

namespace tavro::ui {
namespace {

// Positions inside the window (interior (1,1) is the first cell inside the frame).
constexpr int kNameLabelColumn = 3, kNameLabelRow = 1;
constexpr int kNameBoxColumn = 3, kNameBoxRow = 2, kNameBoxWidth = 30;
constexpr std::size_t kNameBoxMaxLength = 75;
constexpr int kFileListColumn = 3, kFileListWidth = 13;
constexpr int kDirectoryListColumn = 18, kDirectoryListWidth = 15;
constexpr int kListLabelRow = 4, kListFirstRow = 5, kListRows = 11;
constexpr int kButtonColumn = 35, kOkRow = 2, kCancelRow = 5, kHelpRow = 8;
constexpr int kDirectoryLineRow = 17, kStatusLineRow = 18;

constexpr const char* kNameLabel = "Name:";
constexpr const char* kFilesLabel = "Files:";
constexpr const char* kDirectoriesLabel = "Directories:";
constexpr const char* kNoFiles = "No Files";
constexpr const char* kParentEntry = "[..]";

constexpr std::array<const char*, 8> kHelpLines = {
    "Type a file name or a file mask such as",
    "*.ZIP in the Name box and press Enter, or",
    "press Tab to move to the Files list and",
    "pick a file with Enter or a double click.",
    "To change directories, press Tab to move",
    "to the Directories list and pick one with",
    "Enter or a double click; [..] is the",
    "directory above. F10 is OK, Esc Cancel.",
};

bool IsHidden(std::string_view name) { return !name.empty() && name.front() == '.'; }

}  // namespace

FileDialog::FileDialog(Toolkit& toolkit)
    : toolkit_(toolkit),
      name_box_(toolkit),
      file_list_(toolkit),
      directory_list_(toolkit),
      ok_(toolkit),
      cancel_(toolkit),
      help_(toolkit) {
  settings_.area = {17, 4, 63, 23};
  settings_.close_button = false;
  name_box_.SetWidth(kNameBoxWidth);
  name_box_.SetMaxLength(kNameBoxMaxLength);
  file_list_.SetEmptyText(kNoFiles);
  ok_.SetText("   ~O~K   ");
  ok_.SetHotKey(key::AltLetter('O'));
  cancel_.SetText(" ~C~ancel ");
  cancel_.SetHotKey(key::AltLetter('C'));
  help_.SetText("  ~H~elp  ");
  help_.SetHotKey(key::AltLetter('H'));
}

FileDialog::~FileDialog() = default;

void FileDialog::SetWindowColours(std::uint8_t border, std::uint8_t body, std::uint8_t title,
                                  std::uint8_t close_button) {
  settings_.colours = {border, body, title, close_button};
}

void FileDialog::SetSortOrder(FileSortKey key, SortDirection direction) {
  sort_key_ = key;
  sort_direction_ = direction;
}

Rect FileDialog::rectangle() const { return window_ ? window_->settings().area : settings_.area; }
int FileDialog::ColumnOf(int interior_column) const { return rectangle().left + interior_column; }
int FileDialog::RowOf(int interior_row) const { return rectangle().top + interior_row; }

std::string FileDialog::ChosenName() const {
  const std::optional<std::size_t> current = file_list_.current();
  std::optional<std::string_view> file;
  if (current) file = files_[*current];
  return ChosenFileName(name_box_.text(), directory_, file);
}

// --- opening and closing ---

int FileDialog::Run() {
  const bool pointer_was_visible = toolkit_.pointer_visible();
  const platform::CursorShape cursor = toolkit_.cursor_shape();
  const int cursor_column = toolkit_.cursor_column();
  const int cursor_row = toolkit_.cursor_row();

  Open();
  result_ = 0;
  while (result_ == 0) HandleEvent(toolkit_.ReadEvent());
  Close();

  if (!pointer_was_visible) toolkit_.HidePointer();
  switch (cursor) {
    case platform::CursorShape::kOff: toolkit_.CursorOff(); break;
    case platform::CursorShape::kNormal: toolkit_.NormalCursor(); break;
    case platform::CursorShape::kInsert: toolkit_.InsertCursor(); break;
  }
  toolkit_.PlaceCursor(cursor_column, cursor_row);
  toolkit_.Present();
  return result_;
}

void FileDialog::Open() {
  const std::string working = platform::WorkingDirectory();
  directory_ = working;
  if (!start_directory_.empty()) {
    if (auto start = platform::CanonicalDirectory(working, start_directory_)) directory_ = *start;
  }
  ParsedMask mask = ParseMask(mask_);
  if (!mask.directory.empty()) {
    if (auto there = platform::CanonicalDirectory(directory_, mask.directory)) directory_ = *there;
  }
  applied_mask_ = mask.name;
  mask_text_ = mask.name;
  name_box_.SetText(mask.name);
  files_.Clear();
  directories_.Clear();
  has_parent_ = false;
  file_list_.SetEntries(0, {});
  directory_list_.SetEntries(0, {});
  focus_ = Focus::kNameBox;
  tracking_ = nullptr;
  moving_ = false;

  window_ = std::make_unique<Window>(toolkit_, settings_);
  window_->Draw();
  Layout();
  DrawAll();
  if (!Rebuild(directory_, applied_mask_)) {
    // The start cannot be read: the dialog opens on it with no files, and
    // "[..]" as the way out.
    has_parent_ = directory_ != "/";
    directory_list_.SetEntries(has_parent_ ? 1 : 0, [this](std::size_t i) { return DirectoryEntryText(i); });
    directory_list_.Draw();
    DrawDirectoryLine();
    ShowFileDetails();
  }
  name_box_.GainFocus();
  UpdateCursor();
}

void FileDialog::Close() {
  tracking_ = nullptr;
  moving_ = false;
  window_.reset();  // gives back the cells beneath when the window restores them
}

void FileDialog::Layout() {
  name_box_.SetPosition(ColumnOf(kNameBoxColumn), RowOf(kNameBoxRow));
  file_list_.SetArea(ColumnOf(kFileListColumn), RowOf(kListFirstRow), kFileListWidth, kListRows);
  directory_list_.SetArea(ColumnOf(kDirectoryListColumn), RowOf(kListFirstRow), kDirectoryListWidth, kListRows);
  file_list_.SetBackground(settings_.colours.body);
  directory_list_.SetBackground(settings_.colours.body);
  ok_.SetPosition(ColumnOf(kButtonColumn), RowOf(kOkRow));
  cancel_.SetPosition(ColumnOf(kButtonColumn), RowOf(kCancelRow));
  help_.SetPosition(ColumnOf(kButtonColumn), RowOf(kHelpRow));
}

// --- drawing ---

void FileDialog::DrawLabels() {
  const auto& colours = toolkit_.colours().FrameColours;
  auto label = [&](int column, int row, const char* text, Focus owner) {
    const bool focused = focus_ == owner;
    toolkit_.WriteHotKeyText(ColumnOf(column), RowOf(row), colours.text(focused), colours.hot(focused),
                             text);
  };
  label(kNameLabelColumn, kNameLabelRow, kNameLabel, Focus::kNameBox);
  label(kFileListColumn, kListLabelRow, kFilesLabel, Focus::kFileList);
  label(kDirectoryListColumn, kListLabelRow, kDirectoriesLabel, Focus::kDirectoryList);
}

void FileDialog::DrawControl(Focus control) {
  const bool focused = focus_ == control;
  switch (control) {
    case Focus::kNameBox: name_box_.Draw(focused); break;
    case Focus::kFileList: file_list_.SetFocus(focused); break;
    case Focus::kDirectoryList: directory_list_.SetFocus(focused); break;
    case Focus::kOk: ok_.Draw(focused); break;
    case Focus::kCancel: cancel_.Draw(focused); break;
    case Focus::kHelp: help_.Draw(focused); break;
  }
}

void FileDialog::DrawAll() {
  DrawLabels();
  name_box_.Draw(focus_ == Focus::kNameBox);
  file_list_.SetFocus(focus_ == Focus::kFileList);
  file_list_.Draw();
  directory_list_.SetFocus(focus_ == Focus::kDirectoryList);
  directory_list_.Draw();
  ok_.Draw(focus_ == Focus::kOk);
  cancel_.Draw(focus_ == Focus::kCancel);
  help_.Draw(focus_ == Focus::kHelp);
  DrawDirectoryLine();
  ShowFileDetails();
}

void FileDialog::DrawDirectoryLine() {
  const auto width = static_cast<std::size_t>(window_->interior().width());
  std::string line = directory_;
  if (line.size() > width) line = "..." + line.substr(line.size() - (width - 3));
  line.resize(width, ' ');
  toolkit_.Write(ColumnOf(1), RowOf(kDirectoryLineRow), settings_.colours.body, line);
}

void FileDialog::ShowStatus(std::string_view text) {
  const auto width = static_cast<std::size_t>(window_->interior().width());
  std::string line(text.substr(0, std::min(text.size(), width)));
  line.resize(width, ' ');
  toolkit_.Write(ColumnOf(1), RowOf(kStatusLineRow), settings_.colours.body, line);
}

// The highlighted file on the status line: its name, then its size, date,
// time and attribute letters flush right.
void FileDialog::ShowFileDetails() {
  const std::optional<std::size_t> current = file_list_.current();
  if (!current) {
    ShowStatus(kNoFiles);
    return;
  }
  const std::string_view name = files_[*current];
  const int width = window_->interior().width();
  std::string right;
  if (auto details = platform::ReadFileDetails(platform::JoinPath(directory_, name))) {
    std::tm when{};
    ::localtime_r(&details->modified, &when);
    std::string attributes;
    if (details->read_only) attributes += 'R';
    if (IsHidden(name)) attributes += 'H';
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%11llu %02d-%02d-%04d %02d:%02d %-2s",
                  static_cast<unsigned long long>(details->size), when.tm_mon + 1, when.tm_mday,
                  when.tm_year + 1900, when.tm_hour, when.tm_min, attributes.c_str());
    right = buffer.data();
  }
  const int name_width = std::max(width - static_cast<int>(right.size()), 0);
  ShowStatus(ListBox::Fit(name, name_width) + right);
}

void FileDialog::UpdateCursor() {
  if (focus_ == Focus::kNameBox) {
    toolkit_.NormalCursor();
    toolkit_.PlaceCursor(name_box_.CursorColumn(), name_box_.row());
  } else {
    toolkit_.CursorOff();
  }
}

// --- the lists ---

std::string FileDialog::DirectoryEntryText(std::size_t entry) const {
  if (has_parent_) {
    if (entry == 0) return kParentEntry;
    --entry;
  }
  std::string text = "[";
  text.append(directories_[entry]);
  text.push_back(']');
  return text;
}

bool FileDialog::Rebuild(const std::string& directory, const std::string& mask) {
  ShowStatus("Reading files...");
  toolkit_.Present();
  NameList files;
  NameList directories;
  const bool hidden_too = (attributes_ & kAttributeHidden) != 0;
  const bool directories_too = (attributes_ & kAttributeDirectory) != 0;
  const bool read = platform::ReadDirectory(directory, [&](std::string_view name, platform::EntryKind kind) {
    if (IsHidden(name) && !hidden_too) return;
    if (kind == platform::EntryKind::kDirectory) {
      directories.Add(name);
      if (directories_too && MaskMatches(mask, name)) files.Add(name);
    } else if (kind == platform::EntryKind::kFile && MaskMatches(mask, name)) {
      files.Add(name);
    }
  });
  if (!read) {
    ShowFileDetails();  // the dialog stays where it was
    return false;
  }
  ShowStatus("Sorting files...");
  toolkit_.Present();
  files.Sort(sort_key_, sort_direction_);

  files_ = std::move(files);
  directories_ = std::move(directories);
  directory_ = directory;
  applied_mask_ = mask;
  has_parent_ = directory_ != "/";
  file_list_.SetEntries(files_.size(), [this](std::size_t i) { return std::string(files_[i]); });
  directory_list_.SetEntries(directories_.size() + (has_parent_ ? 1 : 0),
                             [this](std::size_t i) { return DirectoryEntryText(i); });
  file_list_.Draw();
  directory_list_.Draw();
  DrawDirectoryLine();
  ShowFileDetails();
  return true;
}

bool FileDialog::ApplyMask() {
  const std::string text = name_box_.text();
  mask_text_ = text;
  const ParsedMask mask = ParseMask(text);
  std::string target = directory_;
  if (!mask.directory.empty()) {
    const std::optional<std::string> there = platform::CanonicalDirectory(directory_, mask.directory);
    if (!there) return false;
    target = *there;
  }
  if (!Rebuild(target, mask.name)) return false;
  name_box_.SetText(mask.name);
  mask_text_ = mask.name;
  name_box_.Draw(focus_ == Focus::kNameBox);
  return true;
}

void FileDialog::EnterDirectory(std::size_t entry) {
  std::optional<std::string> target;
  if (has_parent_ && entry == 0) {
    target = platform::ParentDirectory(directory_);
  } else {
    target = platform::CanonicalDirectory(directory_, directories_[entry - (has_parent_ ? 1 : 0)]);
  }
  if (target) Rebuild(*target, applied_mask_);
}

// --- input ---

void FileDialog::HandleEvent(const Event& event) {
  if (event.IsMouse()) {
    HandleMouse(event);
  } else {
    HandleKey(event.code);
  }
  if (result_ == 0) UpdateCursor();
}

void FileDialog::FocusTo(Focus control) {
  if (control == focus_) return;
  const Focus old = focus_;
  if (old == Focus::kNameBox && IsMask(name_box_.text()) && name_box_.text() != mask_text_) ApplyMask();
  focus_ = control;
  DrawControl(old);
  DrawControl(control);
  DrawLabels();
  if (control == Focus::kNameBox) name_box_.GainFocus();
}

void FileDialog::TryAccept() {
  // With a mask in the name box, an empty file list gives nothing to accept.
  if (IsMask(name_box_.text()) && files_.empty()) return;
  result_ = kDialogAccepted;
}

void FileDialog::PressButton(Focus button) {
  switch (button) {
    case Focus::kOk: TryAccept(); break;
    case Focus::kCancel: result_ = kDialogCancelled; break;
    case Focus::kHelp: ShowHelp(); break;
    default: break;
  }
}

void FileDialog::ShowHelp() {
  MessageBox help(toolkit_);
  help.SetTitle(" File Load Help ");
  help.SetColours(settings_.colours);
  for (const char* line : kHelpLines) help.AddLine(line);
  help.Run();
}

void FileDialog::HandleKey(int code) {
  static constexpr std::array<Focus, 6> kOrder = {Focus::kNameBox, Focus::kFileList, Focus::kDirectoryList,
                                                  Focus::kOk,      Focus::kCancel,   Focus::kHelp};
  const auto position = static_cast<std::size_t>(std::find(kOrder.begin(), kOrder.end(), focus_) - kOrder.begin());
  if (code == key::kEscape || code == cancel_.hot_key()) {
    result_ = kDialogCancelled;  // at once: the control with the focus is not told
    return;
  }
  if (code == key::kF10) {
    if (focus_ == Focus::kNameBox && IsMask(name_box_.text()) && name_box_.text() != mask_text_) ApplyMask();
    TryAccept();
    return;
  }
  if (code == ok_.hot_key()) {
    FocusTo(Focus::kOk);
    TryAccept();
    return;
  }
  if (code == help_.hot_key()) {
    FocusTo(Focus::kHelp);
    ShowHelp();
    return;
  }
  if (code == key::kTab) {
    FocusTo(kOrder[(position + 1) % kOrder.size()]);
    return;
  }
  if (code == key::kShiftTab) {
    FocusTo(kOrder[(position + kOrder.size() - 1) % kOrder.size()]);
    return;
  }
  if (code == key::kCtrlF5 && movable_) {
    MoveByKeys();
    return;
  }

  switch (focus_) {
    case Focus::kNameBox:
      if (code == key::kEnter) {
        if (IsMask(name_box_.text())) {
          ApplyMask();
        } else {
          result_ = kDialogAccepted;
        }
      } else if (name_box_.HandleKey(code)) {
        name_box_.Draw(true);
      }
      break;
    case Focus::kFileList:
      if (code == key::kEnter) {
        if (file_list_.current()) result_ = kDialogAccepted;
      } else {
        HandleListKey(file_list_, files_, 0, code);
      }
      break;
    case Focus::kDirectoryList:
      if (code == key::kEnter) {
        if (auto entry = directory_list_.current()) EnterDirectory(*entry);
      } else {
        HandleListKey(directory_list_, directories_, has_parent_ ? 1 : 0, code);
      }
      break;
    case Focus::kOk:
    case Focus::kCancel:
    case Focus::kHelp:
      if (code == key::kEnter) PressButton(focus_);
      break;
  }
}

// Movement keys, and a letter or digit: the next entry whose name starts with it.
void FileDialog::HandleListKey(ListBox& list, const NameList& names, std::size_t skipped, int code) {
  const std::optional<std::size_t> before = list.current();
  if (!list.HandleKey(code) && before && code > ' ' && code < 127) {
    const std::size_t count = list.count();
    for (std::size_t step = 1; step <= count; ++step) {
      const std::size_t entry = (*before + step) % count;
      if (entry < skipped) continue;
      const std::string_view name = names[entry - skipped];
      if (!name.empty() && HotKeyOf(static_cast<unsigned char>(name.front())) == HotKeyOf(code)) {
        list.MoveTo(entry);
        break;
      }
    }
  }
  if (&list == &file_list_ && list.current() != before) ShowFileDetails();
}

std::optional<FileDialog::Focus> FileDialog::ControlAt(int column, int row) const {
  if (name_box_.Contains(column, row)) return Focus::kNameBox;
  if (file_list_.Contains(column, row)) return Focus::kFileList;
  if (directory_list_.Contains(column, row)) return Focus::kDirectoryList;
  if (ok_.Contains(column, row)) return Focus::kOk;
  if (cancel_.Contains(column, row)) return Focus::kCancel;
  if (help_.Contains(column, row)) return Focus::kHelp;
  return std::nullopt;
}

void FileDialog::HandleMouse(const Event& event) {
  if (event.kind == Event::Kind::kMouseRelease) {
    tracking_ = nullptr;
    moving_ = false;
    return;
  }
  if (event.kind == Event::Kind::kMouseDrag) {
    if (moving_) {
      MoveWindowBy(event.column - drag_column_, event.row - drag_row_);
    } else if (tracking_ != nullptr) {
      const std::optional<std::size_t> before = file_list_.current();
      tracking_->Drag(event.column, event.row);
      if (file_list_.current() != before) ShowFileDetails();
    }
    return;
  }

  // A press.
  const Rect area = rectangle();
  if (window_->OnCloseButton(event.column, event.row)) {
    result_ = kDialogCancelled;
    return;
  }
  if (movable_ && event.row == area.top && event.column >= area.left && event.column <= area.right) {
    moving_ = true;
    drag_column_ = event.column;
    drag_row_ = event.row;
    return;
  }
  const std::optional<Focus> control = ControlAt(event.column, event.row);
  if (!control) return;
  FocusTo(*control);
  if (result_ != 0) return;
  switch (*control) {
    case Focus::kNameBox:
      name_box_.Click(event.column);
      name_box_.Draw(true);
      break;
    case Focus::kFileList:
    case Focus::kDirectoryList: {
      ListBox& list = *control == Focus::kFileList ? file_list_ : directory_list_;
      const std::optional<std::size_t> before = file_list_.current();
      const ListBox::Hit hit = list.Press(event.column, event.row);
      if (file_list_.current() != before) ShowFileDetails();
      if (hit == ListBox::Hit::kEntry) {
        tracking_ = &list;
        if (event.double_click) {
          tracking_ = nullptr;
          HandleKey(key::kEnter);
        }
      }
      break;
    }
    default: PressButton(*control); break;
  }
}

// --- moving the window ---

void FileDialog::MoveWindowBy(int dx, int dy) {
  const Rect before = window_->settings().area;
  window_->MoveBy(dx, dy);
  const Rect after = window_->settings().area;
  if (after == before) return;
  settings_.area = after;  // a later run opens where the window was left
  drag_column_ += after.left - before.left;
  drag_row_ += after.top - before.top;
  Layout();
  DrawAll();
}

void FileDialog::MoveByKeys() {
  for (;;) {
    const Event event = toolkit_.ReadEvent();
    if (!event.IsKey()) continue;
    switch (event.code) {
      case key::kLeft: MoveWindowBy(-1, 0); break;
      case key::kRight: MoveWindowBy(1, 0); break;
      case key::kUp: MoveWindowBy(0, -1); break;
      case key::kDown: MoveWindowBy(0, 1); break;
      default: return;
    }
  }
}

}  // namespace tavro::ui
