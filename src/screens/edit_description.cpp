#include "screens/edit_description.h"

#include "platform/key_codes.h"
#include "screens/backdrop.h"
#include "screens/listing_preview.h"
#include "screens/text_control.h"
#include "ui/button.h"
#include "ui/form.h"

namespace tavro {

namespace {

constexpr std::uint8_t kPanelAttribute = 0x12;  // green on blue
constexpr int kSingleLine = 1;

}  // namespace

EditorOutcome EditDescription(ui::Toolkit& toolkit, DescriptionLineArray& lines, std::string_view zip_file_name,
                              const ArchiveDescriptionSource& archive_description) {
  toolkit.CursorOff();
  toolkit.ShowPointer();
  PaintBackdrop(toolkit);
  toolkit.NormalCursor();

  DrawTitlePanel(toolkit, {20, 2, 60, 5}, PanelShadow::kNone, "Enter the FILE_ID.DIZ Text for File", zip_file_name);

  const ui::Rect panel{14, 7, 67, 19};
  toolkit.FrameBox(panel, kPanelAttribute, kSingleLine);
  toolkit.FilledBox(panel, kPanelAttribute, kSingleLine);

  // The first cell of the text area.
  toolkit.PlacePointer(18, 9);

  TextControl text(toolkit, 17, 8, 48, 11);
  text.AttachLines(lines);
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
               const std::optional<DescriptionLineArray> own = archive_description();
               if (!own) {
                 toolkit.Beep();
                 return;
               }
               text.model().ReplaceText(*own);
               text.Draw(f.HasFocus(text));
             },
             ui::HotKeyClaim::kLeaveFocusFirst});

  // F2: the listing preview of the text as it stands, the cursor line's
  // working copy included; nothing is stored.
  keys.Bind({key::kF2, ui::FormKeys::Action::kCustom,
             [&](ui::Form&) {
               DescriptionLineArray shown{};
               for (int i = 0; i < kDescriptionLineCount; ++i) shown[i] = text.model().Line(i + 1);
               ShowListingPreview(toolkit, shown, zip_file_name);
             },
             ui::HotKeyClaim::kAtOnce});

  ui::Form form(toolkit);
  form.Add(text);
  ui::ControlColourSet& colours = toolkit.colours();
  colours.EditColours = {0x17, 0x1F, 0x38, 0x71};
  colours.ButtonColours = {0x1E, 0x1A, 0x0C, 0x09};
  form.Add(process);
  form.Add(keys);

  return form.Run() == ui::kFormFinished ? EditorOutcome::kProcess : EditorOutcome::kShowAgain;
}  // the controls and the form are released here

}  // namespace tavro
