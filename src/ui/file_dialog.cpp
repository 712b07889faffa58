#include "ui/file_dialog.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <ctime>
#include <initializer_list>

#include "platform/os/directory.h"
#include "platform/os/display_name.h"
#include "ui/hot_key_text.h"
#include "ui/message_box.h"
#include "ui/modal.h"
#include "ui/toolkit.h"

namespace tavro::ui {
namespace {

// Positions inside the window (interior (1,1) is the first cell inside the frame).
constexpr int kNameLabelColumn = 3, kNameLabelRow = 1;
constexpr int kNameBoxColumn = 3, kNameBoxRow = 2, kNameBoxWidth = 30;
constexpr std::size_t kNameBoxMaxLength = 75;
constexpr int kFileListColumn = 3, kFileListWidth = 13;
constexpr int kDirectoryListColumn = 18, kDirectoryListWidth = 15;
// The lists take interior rows 5 to 15, which leaves row 16 blank above the directory line.
constexpr int kListLabelRow = 4, kListFirstRow = 5, kListRows = 11;
// Each button is three rows high, so the three frames stack without a gap on rows 2-4, 5-7 and
// 8-10. Every button text shows 8 characters, which makes the frames equally wide.
constexpr int kButtonColumn = 35, kOkRow = 2, kCancelRow = 5, kHelpRow = 8;
constexpr int kDirectoryLineRow = 17, kStatusLineRow = 18;

constexpr const char* kNameLabel = "Name:";
constexpr const char* kFilesLabel = "Files:";
constexpr const char* kDirectoriesLabel = "Directories:";
constexpr const char* kNoFiles = "No Files";
constexpr const char* kParentEntry = "[..]";

constexpr std::array<const char*, 8> kHelpLines = {
    "Type a file name or a file mask such as",  "*.ZIP in the Name box and press Enter, or",
    "press Tab to move to the Files list and",  "pick a file with Enter or a double click.",
    "To change directories, press Tab to move", "to the Directories list and pick one with",
    "Enter or a double click; [..] is the",     "directory above. F10 is OK, Esc Cancel.",
};

// Hidden means a leading dot, so the rule needs only the name and no file attributes.
bool IsHidden(std::string_view name) { return !name.empty() && name.front() == '.'; }

}  // namespace

// Connects the controls to the dialog once, for all its runs. The callbacks hold this object's
// address, so it must stay in place as long as they can be called.
FileDialog::FileDialog(Toolkit& toolkit)
    : toolkit_(toolkit),
      name_box_(toolkit),
      file_list_(toolkit),
      directory_list_(toolkit),
      ok_(toolkit),
      cancel_(toolkit),
      help_(toolkit),
      form_(toolkit) {
  settings_.area = {17, 4, 63, 23};
  settings_.close_button = false;

  name_box_.SetWidth(kNameBoxWidth);
  name_box_.SetMaxLength(kNameBoxMaxLength);
  name_box_.SetOnEnter([this](Form& form) {
    // Enter on a mask filters the list and keeps the dialog open; any other text is taken as the
    // answer.
    if (IsMask(name_box_.text())) {
      ApplyMask();
    } else {
      form.EndWith(kDialogAccepted);
    }
  });
  // Leaving the box after changing the mask applies it.
  name_box_.SetOnLeave([this] {
    // The test spares a new read of the directory each time the focus merely passes through the
    // box.
    if (NameBoxHoldsANewMask()) ApplyMask();
  });

  file_list_.SetEmptyText(kNoFiles);
  file_list_.SetSearchNames([this](std::size_t entry) { return files_[entry]; });
  file_list_.SetOnChoose([](std::size_t, Form& form) { form.EndWith(kDialogAccepted); });
  file_list_.SetOnMove([this] { ShowFileDetails(); });
  directory_list_.SetSearchNames([this](std::size_t entry) { return DirectorySearchName(entry); });
  directory_list_.SetOnChoose([this](std::size_t entry, Form&) { EnterDirectory(entry); });

  ok_.SetText("   ~O~K   ");
  ok_.SetHotKey(key::AltLetter('O'));
  // A button with an action takes the focus before it runs, so pressing O with Alt in the name box
  // first applies a changed mask through the box's leave callback.
  ok_.SetAction([this](Form& form) { TryAccept(form); });
  cancel_.SetText(" ~C~ancel ");
  cancel_.SetHotKey(key::AltLetter('C'));
  cancel_.SetResult(kDialogCancelled);  // at once, as Escape: the focused control is not told
  help_.SetText("  ~H~elp  ");
  help_.SetHotKey(key::AltLetter('H'));
  help_.SetAction([this](Form&) { ShowHelp(); });

  // F10 acts as OK without moving the focus; a changed mask in the name box is applied first.
  keys_.Bind({key::kF10, FormKeys::Action::kCustom,
              [this](Form& form) {
                // The focus does not move on this key, so the leave callback does not run and the
                // mask has to be applied here.
                if (form.HasFocus(name_box_) && NameBoxHoldsANewMask()) ApplyMask();
                TryAccept(form);
              },
              HotKeyClaim::kAtOnce});

  frame_.SetCloseResult(kDialogCancelled);
  // The window's frame before the controls; the order of adding is the Tab order.
  for (Control* control : std::initializer_list<Control*>{&frame_, &name_box_, &file_list_, &directory_list_, &ok_,
                                                          &cancel_, &help_, &keys_}) {
    form_.Add(*control);
  }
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

// While the window is open its own settings count, because the user may have moved it; settings_
// gets the new place only in Close.
Rect FileDialog::rectangle() const { return window_ ? window_->settings().area : settings_.area; }
// Interior cell 1 lies just inside the frame: with the left border at 17, interior column 3 is
// screen column 20.
int FileDialog::ColumnOf(int interior_column) const { return rectangle().left + interior_column; }
int FileDialog::RowOf(int interior_row) const { return rectangle().top + interior_row; }

std::string FileDialog::ChosenName() const {
  const std::optional<std::size_t> current = file_list_.current();
  std::optional<std::string_view> file;
  if (current) file = files_[*current];
  // A typed name is code page 437 on the screen; the file is named in the locale's encoding.
  const std::string typed = platform::NameFromScreen(name_box_.text());
  std::string name = ChosenFileName(typed, directory_, file);
  // A typed relative name means the directory the dialog shows, as its
  // lists do; in the directory it opened in, it stays exactly as typed.
  if (!name.empty() && name.front() != '/' && name == typed && directory_ != opened_in_) {
    name = platform::JoinPath(directory_, name);
  }
  // A path too long for the system to take whole (PATH_MAX) is named from
  // the working directory, where that makes it short enough.
  const std::string below = platform::JoinPath(opened_in_, "");
  if (name.size() >= PATH_MAX && name.starts_with(below) && name.size() - below.size() < PATH_MAX) {
    name.erase(0, below.size());
  }
  return name;
}

// --- opening and closing ---

int FileDialog::Run() {
  // Lives until Run returns, so it covers opening and closing as well as the form's run.
  ModalGuard guard(toolkit_);
  Open();
  const int result = form_.RunOpened();
  Close();
  return result;
}

// Settles the directory and mask first, then draws the window and the controls, and reads the
// directory last, because Rebuild writes into the window and asks the form which control has the
// focus.
void FileDialog::Open() {
  const std::string working = platform::WorkingDirectory();
  directory_ = working;
  // This is the working directory, not the start directory. If the two differ, even a name typed
  // straight away is joined to the shown directory in ChosenName.
  opened_in_ = working;
  if (!start_directory_.empty()) {
    // A start directory that cannot be resolved is passed over, and the dialog shows the working
    // directory.
    if (auto start = platform::CanonicalDirectory(working, start_directory_)) directory_ = *start;
  }
  ParsedMask mask = ParseMask(mask_);
  if (!mask.directory.empty()) {
    if (auto there = platform::CanonicalDirectory(directory_, mask.directory)) directory_ = *there;
  }
  applied_mask_ = mask.name;
  // Matches the text put into the box, so leaving the box untouched does not count as a new mask.
  mask_text_ = mask.name;
  name_box_.SetText(mask.name);
  // The object can be run again, so entries of an earlier run are dropped before anything is
  // drawn. The list boxes are emptied too, since their old counts would index the cleared lists.
  files_.Clear();
  directories_.Clear();
  has_parent_ = false;
  file_list_.SetEntries(0, {});
  directory_list_.SetEntries(0, {});

  window_ = std::make_unique<Window>(toolkit_, settings_);
  frame_.SetWindow(window_.get());
  window_->Draw();
  Layout();
  form_.Open();  // every control drawn, the name box with the focus
  // A moved window is drawn again in its new place, everything in it with
  // it, the cursor too.
  window_->SetPaintContents([this] {
    Layout();
    DrawAll();
    form_.PlaceCursor();
  });
  DrawDirectoryLine();
  ShowFileDetails();
  // The first read goes through the same path as later ones; on failure it changes neither the
  // lists nor has_parent_, which is still false here.
  if (!Rebuild(directory_, applied_mask_)) {
    // The start cannot be read: the dialog opens on it with no files, and
    // "[..]" as the way out.
    has_parent_ = directory_ != "/";
    directory_list_.SetEntries(has_parent_ ? 1 : 0, [this](std::size_t i) { return DirectoryEntryText(i); });
    directory_list_.Draw(form_.HasFocus(directory_list_));
    DrawDirectoryLine();
    ShowFileDetails();
  }
  form_.PlaceCursor();
}

void FileDialog::Close() {
  settings_.area = window_->settings().area;  // a later run opens where the window was left
  // The frame must let go of the window before the window is destroyed, or it would keep a
  // dangling pointer.
  frame_.SetWindow(nullptr);
  window_.reset();  // gives back the cells beneath when the window restores them
}

// Works out each position afresh from the window's present rectangle, so the same code serves the
// opening and the repaint after a move.
void FileDialog::Layout() {
  name_box_.SetPosition(ColumnOf(kNameBoxColumn), RowOf(kNameBoxRow));
  name_box_.SetLabel(ColumnOf(kNameLabelColumn), RowOf(kNameLabelRow), kNameLabel);
  file_list_.SetArea(ColumnOf(kFileListColumn), RowOf(kListFirstRow), kFileListWidth, kListRows);
  file_list_.SetLabel(ColumnOf(kFileListColumn), RowOf(kListLabelRow), kFilesLabel);
  directory_list_.SetArea(ColumnOf(kDirectoryListColumn), RowOf(kListFirstRow), kDirectoryListWidth, kListRows);
  directory_list_.SetLabel(ColumnOf(kDirectoryListColumn), RowOf(kListLabelRow), kDirectoriesLabel);
  file_list_.SetBackground(settings_.colours.body);
  directory_list_.SetBackground(settings_.colours.body);
  ok_.SetPosition(ColumnOf(kButtonColumn), RowOf(kOkRow));
  cancel_.SetPosition(ColumnOf(kButtonColumn), RowOf(kCancelRow));
  help_.SetPosition(ColumnOf(kButtonColumn), RowOf(kHelpRow));
}

// --- drawing ---

void FileDialog::DrawAll() {
  form_.DrawAll();
  DrawDirectoryLine();
  ShowFileDetails();
}

void FileDialog::DrawDirectoryLine() {
  const auto width = static_cast<std::size_t>(window_->interior().width());
  std::string line = platform::NameForDisplay(directory_);
  // Keeps the end of a long path, where the current directory's own name stands: at a width of 45,
  // a path of 60 characters becomes three dots and its last 42 characters.
  if (line.size() > width) line = "..." + line.substr(line.size() - (width - 3));
  line.resize(width, ' ');
  toolkit_.Write(ColumnOf(1), RowOf(kDirectoryLineRow), settings_.colours.body, line);
}

void FileDialog::ShowStatus(std::string_view text) {
  const auto width = static_cast<std::size_t>(window_->interior().width());
  std::string line(text.substr(0, std::min(text.size(), width)));
  // The blanks wipe what a longer earlier message left on the line.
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
  // If the details cannot be read, the right part stays empty and the name gets the whole line.
  if (auto details = platform::ReadFileDetails(platform::JoinPath(directory_, name))) {
    std::tm when{};
    ::localtime_r(&details->modified, &when);
    std::string attributes;
    if (details->read_only) attributes += 'R';
    if (IsHidden(name)) attributes += 'H';
    std::array<char, 64> buffer{};
    // The fields take 11, 10, 5 and 2 columns with three blanks between them, 31 in all, which
    // leaves 14 for the name on a line of 45. tm_mon counts from 0 and tm_year from 1900, hence
    // the additions.
    std::snprintf(buffer.data(), buffer.size(), "%11llu %02d-%02d-%04d %02d:%02d %-2s",
                  static_cast<unsigned long long>(details->size), when.tm_mon + 1, when.tm_mday, when.tm_year + 1900,
                  when.tm_hour, when.tm_min, attributes.c_str());
    right = buffer.data();
  }
  const int name_width = std::max(width - static_cast<int>(right.size()), 0);
  ShowStatus(ListBox::Fit(platform::NameForDisplay(name), name_width) + right);
}

// --- the lists ---

std::string FileDialog::DirectoryEntryText(std::size_t entry) const {
  // The parent entry takes number 0 when it is present and shifts the rest by one, so entry 3 is
  // then directories_[2]. DirectorySearchName and EnterDirectory must use the same shift.
  if (has_parent_) {
    if (entry == 0) return kParentEntry;
    --entry;
  }
  std::string text = "[";
  text.append(platform::NameForDisplay(directories_[entry]));
  text.push_back(']');
  return text;
}

// "[..]" is never found by a letter.
std::string_view FileDialog::DirectorySearchName(std::size_t entry) const {
  if (has_parent_) {
    if (entry == 0) return {};
    --entry;
  }
  return directories_[entry];
}

// Reads into local lists and moves them into the dialog only once the read has succeeded, so a
// failure leaves the old directory, mask and entries usable.
Status FileDialog::Rebuild(const std::string& directory, const std::string& mask) {
  ShowStatus("Reading files...");
  // Puts the message on the screen now, because the read below runs before control returns to the
  // form.
  toolkit_.Present();
  NameList files;
  NameList directories;
  const bool hidden_too = (attributes_ & kAttributeHidden) != 0;
  const bool directories_too = (attributes_ & kAttributeDirectory) != 0;
  const Status read = platform::ReadDirectory(directory, [&](std::string_view name, platform::EntryKind kind) {
    if (IsHidden(name) && !hidden_too) return;
    if (kind == platform::EntryKind::kDirectory) {
      // Directories are listed whatever the mask says, so a mask such as *.ZIP does not block the
      // way into them. The mask applies only when they are also wanted among the files.
      directories.Add(name);
      if (directories_too && MaskMatches(mask, name)) files.Add(name);
    } else if (kind == platform::EntryKind::kFile && MaskMatches(mask, name)) {
      files.Add(name);
    }
  });
  if (!read) {
    ShowFileDetails();  // the dialog stays where it was
    return Status::Fail("cannot read the directory " + directory);
  }
  ShowStatus("Sorting files...");
  toolkit_.Present();
  files.Sort(sort_key_, sort_direction_);

  // The lists are replaced before SetEntries sets the new counts, since the callbacks read from
  // them.
  files_ = std::move(files);
  directories_ = std::move(directories);
  // The arguments may refer to directory_ and applied_mask_ themselves, as they do when called
  // from Open; assigning a string to itself leaves it unchanged.
  directory_ = directory;
  applied_mask_ = mask;
  has_parent_ = directory_ != "/";
  file_list_.SetEntries(files_.size(), [this](std::size_t i) { return platform::NameForDisplay(files_[i]); });
  directory_list_.SetEntries(directories_.size() + (has_parent_ ? 1 : 0),
                             [this](std::size_t i) { return DirectoryEntryText(i); });
  file_list_.Draw(form_.HasFocus(file_list_));
  directory_list_.Draw(form_.HasFocus(directory_list_));
  DrawDirectoryLine();
  ShowFileDetails();
  return Status::Ok();
}

// Compares with the text last tried, not with applied_mask_, so a mask that failed does not count
// as new until the text is edited.
bool FileDialog::NameBoxHoldsANewMask() const { return IsMask(name_box_.text()) && name_box_.text() != mask_text_; }

void FileDialog::ApplyMask() {
  const std::string text = name_box_.text();
  // Recorded before the attempt, so a mask whose directory cannot be resolved or read is not tried
  // again each time the focus leaves the box. Its text stays in the box for correction.
  mask_text_ = text;
  const ParsedMask mask = ParseMask(text);
  std::string target = directory_;
  if (!mask.directory.empty()) {
    const std::optional<std::string> there = platform::CanonicalDirectory(directory_, mask.directory);
    if (!there) return;
    target = *there;
  }
  if (!Rebuild(target, mask.name)) return;
  name_box_.SetText(mask.name);
  mask_text_ = mask.name;
  name_box_.Draw(form_.HasFocus(name_box_));
}

void FileDialog::EnterDirectory(std::size_t entry) {
  std::optional<std::string> target;
  if (has_parent_ && entry == 0) {
    target = platform::ParentDirectory(directory_);
  } else {
    // Takes away the place of the parent entry; without a parent, entry 0 is already the first
    // directory.
    target = platform::CanonicalDirectory(directory_, directories_[entry - (has_parent_ ? 1 : 0)]);
  }
  // A directory that cannot be read leaves the dialog where it was.
  if (target) (void)Rebuild(*target, applied_mask_);
}

// --- the buttons ---

void FileDialog::TryAccept(Form& form) {
  // With a mask in the name box, an empty file list gives nothing to accept.
  if (IsMask(name_box_.text()) && files_.empty()) return;
  // A plain typed name gets here even when the file list is empty, since it needs no highlighted
  // entry.
  form.EndWith(kDialogAccepted);
}

// Runs a box of its own within the button's action and does not end the form, so the dialog
// carries on once the help is closed.
void FileDialog::ShowHelp() {
  MessageBox help(toolkit_);
  help.SetTitle(" File Load Help ");
  help.SetColours(settings_.colours);
  for (const char* line : kHelpLines) help.AddLine(line);
  help.Run();
}

}  // namespace tavro::ui
