#include "description/edit_description.h"

#include <optional>

#include "archive/archive_display_name.h"
#include "archive/choose_process_options.h"
#include "description/description_files.h"
#include "description/text_control.h"
#include "platform/key_codes.h"
#include "platform/os/display_name.h"
#include "ui/button.h"
#include "ui/form.h"

namespace tavro {

namespace {

constexpr std::uint8_t kTitleAttribute = 0x1E;  // yellow on blue
constexpr std::uint8_t kNameAttribute = 0x1F;   // white on blue
constexpr std::uint8_t kPanelAttribute = 0x12;  // green on blue
constexpr int kSingleLine = 1;

// One showing of the editor; returns the form's result.
int ShowEditor(ui::Toolkit& toolkit, ProgramState& state) {
  toolkit.CursorOff();
  toolkit.ShowPointer();
  toolkit.FillScreen(ui::kBackdropAttribute, ui::kDarkShade);
  toolkit.NormalCursor();

  const ui::Rect title_panel{20, 2, 60, 5};
  toolkit.FrameBox(title_panel, kTitleAttribute, kSingleLine);
  toolkit.FilledBox(title_panel, kTitleAttribute, kSingleLine);
  toolkit.WriteCentred(3, kTitleAttribute, "Enter the FILE_ID.DIZ Text for File");
  toolkit.WriteCentredCut(4, kNameAttribute, platform::NameForDisplay(ArchiveDisplayName(state.ZipFileName)),
                          title_panel.width() - 2);

  const ui::Rect panel{14, 7, 67, 19};
  toolkit.FrameBox(panel, kPanelAttribute, kSingleLine);
  toolkit.FilledBox(panel, kPanelAttribute, kSingleLine);

  // The first cell of the text area.
  toolkit.PlacePointer(18, 9);

  TextControl text(toolkit, 17, 8, 48, 11);
  text.AttachLines(state.DescriptionLines);
  text.FrameOn();
  text.Rewrap();
  text.SetLeaveKey(key::kF10);

  ui::Button process(toolkit);
  process.SetPosition(28, 21);
  process.SetText("   ~F10~ to Process File   ");
  process.SetResult(ui::kFormFinished);
  process.SetHotKey(key::kF10);

  ui::FormKeys keys;
  // F3: the archive's own description in place of the text; the bell when
  // the archive holds none. The archive is read at the key, so what it
  // holds now is what comes.
  keys.Bind({key::kF3, ui::FormKeys::Action::kCustom,
             [&](ui::Form& f) {
               const std::optional<DescriptionLineArray> lines = ArchiveDescriptionLines(state.ZipFileName);
               if (!lines) {
                 toolkit.Beep();
                 return;
               }
               text.model().ReplaceText(*lines);
               text.Draw(f.HasFocus(text));
             },
             ui::HotKeyClaim::kLeaveFocusFirst});

  ui::Form form(toolkit);
  form.Add(text);
  ui::ControlColourSet& colours = toolkit.colours();
  colours.EditColours = {0x17, 0x1F, 0x38, 0x71};
  colours.ButtonColours = {0x1E, 0x1A, 0x0C, 0x09};
  form.Add(process);
  form.Add(keys);

  return form.Run();
}  // the controls and the form are released here

}  // namespace

void EditDescription(ui::Toolkit& toolkit, ProgramState& state) {
  for (;;) {
    if (state.ProcessAborted == 1) return;
    if (ShowEditor(toolkit, state) == ui::kFormFinished) break;
  }
  ChooseProcessOptions(toolkit, state);
}

}  // namespace tavro
