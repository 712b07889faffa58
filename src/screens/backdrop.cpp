/*
 * Paints the shared background and the title panel through the toolkit, with the drawing order
 * putting the box down before the two lines of text that go over it.
 */
#include "screens/backdrop.h"

#include "archive/archive_display_name.h"
#include "platform/os/display_name.h"

namespace tavro {
namespace {

constexpr std::uint8_t kPanelAttribute = 0x1E;  // yellow on blue
constexpr std::uint8_t kNameAttribute = 0x1F;   // white on blue
constexpr int kSingleLine = 1;

}  // namespace

void PaintBackdrop(ui::Toolkit& toolkit, std::uint8_t shade) { toolkit.FillScreen(ui::kBackdropAttribute, shade); }

void DrawTitlePanel(ui::Toolkit& toolkit, const ui::Rect& box, PanelShadow shadow, std::string_view title,
                    std::string_view zip_file_name) {
  if (shadow == PanelShadow::kCast) {
    toolkit.FilledBoxWithShadow(box, kPanelAttribute, kSingleLine);
  } else {
    toolkit.FrameBox(box, kPanelAttribute, kSingleLine);
    toolkit.FilledBox(box, kPanelAttribute, kSingleLine);
  }
  toolkit.WriteCentred(box.top + 1, kPanelAttribute, title);
  // The name is made displayable before it is cut, so the limit applies to what is shown. The 2
  // stands for the left and right borders: a box 40 wide leaves 38 columns.
  toolkit.WriteCentredCut(box.top + 2, kNameAttribute, platform::NameForDisplay(ArchiveDisplayName(zip_file_name)),
                          box.width() - 2);
}

}  // namespace tavro
