#pragma once
// What the screens share: the shaded backdrop they are drawn over, and the
// title panel that names the chosen archive under a screen's title.

#include <cstdint>
#include <string_view>

#include "ui/screen.h"
#include "ui/toolkit.h"

namespace tavro {

// The whole screen in `shade` (dark or light) on the backdrop attribute.
void PaintBackdrop(ui::Toolkit& toolkit, std::uint8_t shade = ui::kDarkShade);

// How a title panel is boxed: a plain filled box, or one that casts the
// toolkit's shadow.
enum class PanelShadow { kNone, kCast };

// A yellow-on-blue single-line panel in `box` with `title` centred on its
// first inner row and the archive's display name (white, cut to the panel's
// inside) on the second; for an archive that does not exist yet, the name
// is followed by " (new)", which a cut never takes.
void DrawTitlePanel(ui::Toolkit& toolkit, const ui::Rect& box, PanelShadow shadow, std::string_view title,
                    std::string_view zip_file_name, bool new_archive = false);

// The title panels' colours (yellow on blue), for a line that goes with them.
inline constexpr std::uint8_t kTitlePanelAttribute = 0x1E;

// " (new)" after the name of an archive that does not exist yet.
inline constexpr std::string_view kNewArchiveMark = " (new)";

}  // namespace tavro
