/*
 * Builds the listing entry of one archive and shows it between two sample entries in a modal
 * window. The entry comes first, from the caller's description lines and what a lookup on disk
 * tells of the archive. The three entries are then formatted into text rows, and the number of
 * rows sets the window's height and place. The window paints from those rows through a callback,
 * and a key or a mouse press ends the showing.
 */
#include "screens/listing_preview.h"

#include <ctime>
#include <string>
#include <vector>

#include "archive/archive_display_name.h"
#include "archive/archive_lookup.h"
#include "archive/archiver_run.h"
#include "platform/os/display_name.h"
#include "ui/modal.h"
#include "ui/window.h"

namespace tavro {
namespace {

constexpr std::uint8_t kBorderAttribute = 0x1F;  // white on blue
constexpr std::uint8_t kBodyAttribute = 0x17;    // light grey on blue: the neighbours
constexpr std::uint8_t kEntryAttribute = 0x1E;   // yellow on blue: the archive's entry
constexpr std::uint8_t kHintAttribute = 0x1B;    // light cyan on blue
constexpr const char* kTitle = " Listing Preview: PCBoard DIR ";
constexpr const char* kHint = "How the description stands in a BBS file listing. Any key closes this window.";

// The entries over and under the archive's, to show its columns against.
ListingEntry Neighbour(const char* name, std::uint64_t size, const ListingDate& date, const char* text) {
  ListingEntry entry;
  entry.name = name;
  entry.size = size;
  entry.date = date;
  DescriptionLineArray lines{};
  lines[0] = text;
  entry.description = lines;
  return entry;
}

}  // namespace

ListingEntry PreviewEntry(const DescriptionLineArray& lines, std::string_view zip_file_name) {
  ListingEntry entry;
  entry.description = lines;
  // The fallback path, kept when the lookup fails. A successful lookup replaces it, so name, size
  // and date below all come from the same path.
  std::string path = ArchivePathWithExtension(zip_file_name);
  if (Result<ArchiveLookup> found = LookUpArchive(zip_file_name); found) path = found->path;
  entry.name = platform::NameForDisplay(ArchiveDisplayName(path));
  if (const Result<ListedFile> file = ListedFileAt(path); file) {
    entry.size = file->size;
    entry.date = file->date;
  } else {
    // No size is set on this branch, so the entry keeps the one it was created with.
    entry.date = LocalDate(std::time(nullptr));  // a new archive
  }
  return entry;
}

void ShowListingPreview(ui::Toolkit& toolkit, const DescriptionLineArray& lines, std::string_view zip_file_name) {
  const ListingEntry entry = PreviewEntry(lines, zip_file_name);
  ui::ModalGuard guard(toolkit);
  toolkit.CursorOff();

  const ListingDate& date = entry.date;
  // Both neighbours take the archive's own date, so the three entries differ only in name, size
  // and text.
  const std::vector<std::string> above =
      FormatListingEntry(Neighbour("BBSDOORS.ZIP", 183204, date, "Door games for your board, with set-up notes."),
                         ListingFormat::kPcBoard);
  const std::vector<std::string> listed = FormatListingEntry(entry, ListingFormat::kPcBoard);
  const std::vector<std::string> below = FormatListingEntry(
      Neighbour("ZMODEM32.ZIP", 61877, date, "ZMODEM file transfers for 32-bit systems."), ListingFormat::kPcBoard);
  // The listing, a blank row and the hint inside the frame, centred on the screen.
  const int height = static_cast<int>(above.size() + listed.size() + below.size()) + 2 + 2;
  // Rows count from 1, hence the + 1. With 12 listing rows the height is 16, and a 25-row screen
  // gives (25 - 16) / 2 + 1 = 5, so rows 5 to 20.
  const int top = (platform::kScreenRows - height) / 2 + 1;

  ui::WindowSettings settings;
  settings.area = {1, top, platform::kScreenColumns, top + height - 1};
  settings.frame_style = 2;
  settings.title = kTitle;
  settings.colours = {
      .border = kBorderAttribute, .body = kBodyAttribute, .title = kBorderAttribute, .close_button = kBorderAttribute};
  settings.close_button = false;
  settings.shadow = false;  // the window takes the screen's whole width
  ui::Window window(toolkit, settings);
  // The callback holds references to the row vectors and to the window itself, so it must not be
  // run after this function returns.
  window.SetPaintContents([&] {
    const ui::Rect inside = window.interior();
    // One counter runs through all three calls of write, which stacks the parts without gaps.
    int row = inside.top;
    const auto write = [&](const std::vector<std::string>& part, std::uint8_t attribute) {
      for (const std::string& line : part) toolkit.Write(inside.left, row++, attribute, line);
    };
    write(above, kBodyAttribute);
    write(listed, kEntryAttribute);
    write(below, kBodyAttribute);
    // Placed from the bottom, not from the counter: the two rows added to the height leave a blank
    // one above the hint.
    toolkit.WriteCentred(inside.bottom, kHintAttribute, kHint);
  });
  window.Draw();
  ui::RunModal(toolkit, [](const ui::Event& event) { return event.IsKey() || event.IsPress(); });
  window.Remove();
}

}  // namespace tavro
