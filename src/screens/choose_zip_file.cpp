#include "screens/choose_zip_file.h"

#include <string>

#include "archive/archive_lookup.h"
#include "screens/backdrop.h"
#include "ui/file_dialog.h"

namespace tavro {
namespace {

constexpr std::uint8_t kTitleAttribute = 0x1E;  // yellow on blue
constexpr int kTitleRow = 2;

}  // namespace

int TitleStartColumn(int length) {
  const int twice = 80 - length;  // twice the exact start column
  return twice >= 0 ? (twice + 1) / 2 : -((-twice + 1) / 2);
}

void SetUpZipFileDialog(ui::FileDialog& dialog, ui::Toolkit& toolkit, std::string_view start_directory) {
  dialog.SetStartDirectory(start_directory);
  dialog.SetFileMask("*.ZIP");
  dialog.SetFileAttributes(47);  // read-only, hidden, system, volume label, archive
  ui::ControlColourSet& colours = toolkit.colours();
  colours.FrameColours = {0x4E, 0x4C, 0x4F, 0x4C};
  colours.ListColours = {0x20, 0x2F, 0x2F, 0x2E};
  colours.EditColours = {0x30, 0x71, 0x17, 0x47};
  colours.ButtonColours = {0x20, 0x2E, 0x2F, 0x2E};
  dialog.SetTitle(" Choose ZIP File to Process ");
  dialog.SetRectangle(17, 4, 63, 23);
  dialog.SetFrameStyle(3);
  dialog.SetWindowColours(0x0E, 0x1B, 0x74, 0x04);
  dialog.SetRestoreOnClose(true);
  dialog.SetCloseButton(false);
  dialog.SetMovable(false);
  dialog.SetSortOrder(ui::FileSortKey::kName, ui::SortDirection::kDescending);
}

ZipChoice ChooseZipFile(ui::Toolkit& toolkit, const ProgramState& state) {
  PaintBackdrop(toolkit);
  toolkit.CursorOff();
  const PathText title(" TAVRO Version " + state.VersionText.str() + " - Release Date " + state.ReleaseDateText.str() +
                       " ");
  const int column = TitleStartColumn(static_cast<int>(title.size()));
  // The cell of the name box's text, once the dialog shows.
  toolkit.PlacePointer(25, 6);
  toolkit.SlideIn(column, kTitleRow, kTitleAttribute, title.view());
  toolkit.FrameBox({1, 1, 80, 25}, kTitleAttribute, 1);
  toolkit.Present();

  ZipChoice choice;
  {
    ui::FileDialog dialog(toolkit);
    SetUpZipFileDialog(dialog, toolkit, "");
    const int result = dialog.Run();
    choice.name = dialog.ChosenName();
    // A typed `game` takes GAME.ZIP when only that case variant exists; an
    // ambiguous name stays as typed, as there is no error path here.
    if (result != ui::kDialogCancelled && !choice.name.empty()) {
      if (const Result<ArchiveLookup> found = LookUpArchive(choice.name); found && found->other_case) {
        choice.name = found->path;
      }
    }
    choice.cancelled = result == ui::kDialogCancelled || choice.name.empty();
  }  // the dialog, its controls and its window are released here
  return choice;
}

}  // namespace tavro
