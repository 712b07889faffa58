#include "screens/edit_description.h"

#include "archive/archive_display_name.h"
#include "platform/key_codes.h"
#include "platform/os/display_name.h"
#include "screens/backdrop.h"
#include "screens/listing_preview.h"
#include "screens/text_control.h"
#include "ui/button.h"
#include "ui/form.h"

namespace tavro {

namespace {

constexpr std::uint8_t kPanelAttribute = 0x12;  // green on blue
constexpr int kSingleLine = 1;
// The backdrop row between the text panel and the button.
constexpr int kNoteRow = 20;

void DrawNote(ui::Toolkit& toolkit, std::string_view zip_file_name, bool shown) {
  toolkit.FillArea({1, kNoteRow, 80, kNoteRow}, ui::kBackdropAttribute, ui::kDarkShade);
  if (shown) toolkit.WriteCentredCut(kNoteRow, kTitlePanelAttribute, OtherTextNote(zip_file_name), 80);
}

}  // namespace

std::string OtherTextNote(std::string_view zip_file_name) {
  return " " + platform::NameForDisplay(ArchiveDisplayName(zip_file_name)) + " holds its own description: F3 shows it ";
}

EditorOutcome EditDescription(ui::Toolkit& toolkit, DescriptionLineArray& lines, DescriptionLineEndArray& ends,
                              EditHistory& history, std::string_view zip_file_name,
                              const ArchiveDescriptionSource& archive_description) {
  EditorArchiveNote note;
  return EditDescription(toolkit, lines, ends, history, zip_file_name, archive_description, note);
}

EditorOutcome EditDescription(ui::Toolkit& toolkit, DescriptionLineArray& lines, DescriptionLineEndArray& ends,
                              EditHistory& history, std::string_view zip_file_name,
                              const ArchiveDescriptionSource& archive_description, EditorArchiveNote& note) {
  toolkit.CursorOff();
  toolkit.ShowPointer();
  PaintBackdrop(toolkit);
  toolkit.NormalCursor();

  DrawTitlePanel(toolkit, {20, 2, 60, 5}, PanelShadow::kNone, "Enter the FILE_ID.DIZ Text for File", zip_file_name,
                 note.new_archive);
  if (note.other_text) DrawNote(toolkit, zip_file_name, true);

  const ui::Rect panel{14, 7, 67, 19};
  toolkit.FrameBox(panel, kPanelAttribute, kSingleLine);
  toolkit.FilledBox(panel, kPanelAttribute, kSingleLine);

  // The first cell of the text area.
  toolkit.PlacePointer(18, 9);

  TextControl text(toolkit, 17, 8, 48, 11);
  text.AttachLines(lines, ends, history);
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
               if (note.other_text) {
                 note.other_text = false;
                 DrawNote(toolkit, zip_file_name, false);
               }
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

  if (form.Run() == ui::kFormFinished) return EditorOutcome::kProcess;
  // Escape: the cursor line's typing since it was last stored is dropped,
  // as a step that Ctrl+Z brings back in the next showing.
  text.model().DropWorkingCopy();
  return EditorOutcome::kShowAgain;
}  // the controls and the form are released here

}  // namespace tavro
