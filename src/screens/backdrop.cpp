/*
 * Paints the shaded background and the boxed title with the archive's name that screens put over
 * it. The background fills the whole screen, so it has to be painted before a panel.
 */
#include "screens/backdrop.h"

#include "archive/archive_display_name.h"
#include "platform/os/display_name.h"

namespace tavro {
namespace {

constexpr std::uint8_t kPanelAttribute = kTitlePanelAttribute;
constexpr std::uint8_t kNameAttribute = 0x1F;  // white on blue
constexpr int kSingleLine = 1;

}  // namespace

void PaintBackdrop(ui::Toolkit& toolkit, std::uint8_t shade) { toolkit.FillScreen(ui::kBackdropAttribute, shade); }

void DrawTitlePanel(ui::Toolkit& toolkit, const ui::Rect& box, PanelShadow shadow, std::string_view title,
                    std::string_view zip_file_name, bool new_archive) {
  if (shadow == PanelShadow::kCast) {
    toolkit.FilledBoxWithShadow(box, kPanelAttribute, kSingleLine);
  } else {
    toolkit.FrameBox(box, kPanelAttribute, kSingleLine);
    toolkit.FilledBox(box, kPanelAttribute, kSingleLine);
  }
  toolkit.WriteCentred(box.top + 1, kPanelAttribute, title);
  const std::string name = platform::NameForDisplay(ArchiveDisplayName(zip_file_name));
  const int inside = box.width() - 2;
  if (!new_archive) {
    toolkit.WriteCentredCut(box.top + 2, kNameAttribute, name, inside);
    return;
  }
  // The mark stays whole: only the name is cut.
  const std::size_t room = static_cast<std::size_t>(inside) - kNewArchiveMark.size();
  const std::string shown = name.size() <= room ? name : name.substr(0, room - 1) + ui::Screen::kCutMarkStandIn;
  toolkit.WriteCentred(box.top + 2, kNameAttribute, shown + std::string(kNewArchiveMark));
}

}  // namespace tavro
