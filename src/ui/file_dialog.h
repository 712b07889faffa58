#pragma once
// The file-selection dialog: a window holding a name box (a file name or a
// file mask), the list of the files of the dialog's directory that match
// the mask, the list of its subdirectories, OK, Cancel and Help buttons, the
// directory line and the status line. It is configured by setters after
// creation and run modally; Run ends with kDialogAccepted or kDialogCancelled.
//
// The name box, the two lists and the three buttons are the controls of a
// form, in that Tab order, with the form keys: Escape and Alt+C cancel at
// once, F10 and Alt+O accept (not while a mask finds no file), Alt+H shows
// the help box. The window's frame goes before them (WindowFrameControl): a
// movable window is moved by dragging its top border, or with Ctrl+F5 and
// then the arrow keys until Enter or Escape; its close button cancels.
//
// The dialog browses with a directory of its own (absolute and canonical,
// the working directory when it opens unless another start is set); it never
// changes the process's working directory.
//
// Layout inside the window (interior cell (1,1) is the first cell inside the
// frame): "Name:" at (3,1) and the name box at (3,2), 30 columns; "Files:"
// at (3,4) with the file list below it, 13 columns by 11 rows; "Directories:"
// at (18,4) with the directory list below it, 15 columns by 11 rows; the
// buttons at (35,2), (35,5) and (35,8); the directory line on row 17 and the
// status line on row 18, across the whole interior.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "state/status.h"
#include "ui/edit_box.h"
#include "ui/file_names.h"
#include "ui/flat_button.h"
#include "ui/form.h"
#include "ui/list_box.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "ui/window_frame_control.h"

namespace tavro::ui {

// The attribute set's bits (those of DOS directory entries). The file list
// takes regular files; dot files (the hidden files of POSIX) only with
// kAttributeHidden; directories matching the mask as well with
// kAttributeDirectory. The directory list shows dot directories only with
// kAttributeHidden. The other bits (read-only 0x01, system 0x04, volume
// label 0x08, archive 0x20) have no meaning on POSIX.
inline constexpr std::uint8_t kAttributeHidden = 0x02;
inline constexpr std::uint8_t kAttributeDirectory = 0x10;

inline constexpr int kDialogAccepted = 3;
inline constexpr int kDialogCancelled = 4;

class FileDialog {
 public:
  explicit FileDialog(Toolkit& toolkit);
  ~FileDialog();
  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;

  // --- set-up ---
  // Empty: the working directory when the dialog opens. A relative path is
  // taken from the working directory; one that is not a directory is ignored.
  void SetStartDirectory(std::string_view directory) { start_directory_ = directory; }
  // Shown in the name box at the start and filtering the file list; a
  // directory part in it moves the start there.
  void SetFileMask(std::string_view mask) { mask_ = mask; }
  void SetFileAttributes(std::uint8_t attributes) { attributes_ = attributes; }
  void SetTitle(std::string title) { settings_.title = std::move(title); }
  void SetRectangle(int left, int top, int right, int bottom) { settings_.area = {left, top, right, bottom}; }
  void SetFrameStyle(int style) { settings_.frame_style = style; }
  void SetWindowColours(std::uint8_t border, std::uint8_t body, std::uint8_t title, std::uint8_t close_button);
  // Whether closing the window gives back the cells it covered.
  void SetRestoreOnClose(bool restore) { settings_.restore_beneath = restore; }
  // Whether the window shows a close button (a click on it cancels).
  void SetCloseButton(bool shown) { settings_.close_button = shown; }
  // Whether the window can be moved: by dragging its top border, or with
  // Ctrl+F5 and then the arrow keys (Enter or Escape ends moving).
  void SetMovable(bool movable) { frame_.SetMovable(movable); }
  void SetSortOrder(FileSortKey key, SortDirection direction);

  // --- running ---
  // Draws the dialog, reads the directory and runs it until it is accepted
  // or cancelled; removes the window before returning.
  int Run();
  // The chosen name: the name box's text when it is not empty and holds no
  // "*" or "?" (a relative name joined to the dialog's directory once the
  // user has browsed away from the one it opened in), else the dialog's
  // directory joined with the highlighted file, else (no file to
  // highlight) the empty text. Never cut.
  std::string ChosenName() const;

  // --- what the dialog shows ---
  const std::string& directory() const { return directory_; }
  const std::string& name_text() const { return name_box_.text(); }
  const NameList& files() const { return files_; }
  const NameList& directories() const { return directories_; }
  std::optional<std::size_t> highlighted_file() const { return file_list_.current(); }
  Rect rectangle() const;
  // The cell of an element at a position inside the window (interior (1,1)).
  int ColumnOf(int interior_column) const;
  int RowOf(int interior_row) const;

 private:
  void Open();
  void Close();
  void Layout();
  void DrawAll();
  void DrawDirectoryLine();
  void ShowStatus(std::string_view text);
  void ShowFileDetails();

  // Reads `directory` and shows its entries through `mask`; when it cannot
  // be read the dialog stays as it was.
  Status Rebuild(const std::string& directory, const std::string& mask);
  bool NameBoxHoldsANewMask() const;
  // A mask whose directory cannot be read changes nothing.
  void ApplyMask();
  void EnterDirectory(std::size_t entry);
  std::string DirectoryEntryText(std::size_t entry) const;
  std::string_view DirectorySearchName(std::size_t entry) const;

  void TryAccept(Form& form);
  void ShowHelp();

  Toolkit& toolkit_;
  WindowSettings settings_;
  std::string start_directory_;
  std::string mask_ = "*.*";
  std::uint8_t attributes_ = 0;
  FileSortKey sort_key_ = FileSortKey::kName;
  SortDirection sort_direction_ = SortDirection::kAscending;

  std::unique_ptr<Window> window_;
  WindowFrameControl frame_;
  EditBox name_box_;
  ListBox file_list_;
  ListBox directory_list_;
  FlatButton ok_;
  FlatButton cancel_;
  FlatButton help_;
  FormKeys keys_;
  Form form_;

  std::string directory_;
  std::string opened_in_;     // the working directory when the dialog opened
  std::string applied_mask_;  // the mask the file list shows
  std::string mask_text_;     // the name box's text when a mask was last applied
  NameList files_;
  NameList directories_;
  bool has_parent_ = false;  // "[..]" leads the directory list
};

}  // namespace tavro::ui
