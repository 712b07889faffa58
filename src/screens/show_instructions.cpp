/*
 * Builds the instruction lines, hands them as string views to a modal browse window and returns
 * once the user has closed it.
 */
#include "screens/show_instructions.h"

#include <string>
#include <string_view>
#include <vector>

#include "instructions/instruction_lines.h"
#include "screens/backdrop.h"
#include "ui/browse_window.h"

namespace tavro {

void ShowInstructions(ui::Toolkit& toolkit, const ProgramState& state) {
  const std::vector<InstructionLine> lines = FillInstructionLines();
  // The window keeps only a span over this vector, so the vector must stay alive until Run has
  // returned.
  const std::vector<std::string_view> views(lines.begin(), lines.end());

  PaintBackdrop(toolkit, ui::kLightShade);
  toolkit.SetKeyClick(true);
  // Where the scroll bar's slider starts.
  toolkit.PlacePointer(74, 4);

  ui::BrowseWindow window(toolkit);
  window.SetLines(views, static_cast<int>(kInstructionLineLength));
  window.SetScrollBars(true, false);
  // With a limit of 1 the first shown column stays at 1, so Left, Right and End move nothing.
  window.SetHorizontalLimit(1);
  window.SetResizable(false);
  window.SetZoomable(false);
  window.SetTitle("TAVRO Version " + std::string(state.VersionText.view()) + " Instructions");
  window.SetRectangle({6, 2, 74, 23});
  window.SetFrameStyle(2);
  window.SetColours({.border = 0x17, .body = 0x1B, .title = 0x1F, .close_button = 0x1E});
  window.Run();
  window.Release();
}

}  // namespace tavro
