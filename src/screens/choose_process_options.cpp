/*
 * Builds the options dialog from a check box list and two buttons, runs it as one form and turns
 * the ticked items into the flags of the pass. The controls are set up first, then the backdrop
 * and panels are painted, and only then does the form run over them. Each button carries the form
 * result it ends with, and the flags are read only when that result is kFormFinished.
 */
#include "screens/choose_process_options.h"

#include "screens/backdrop.h"
#include "ui/button.h"
#include "ui/check_box_list.h"
#include "ui/form.h"

namespace tavro {
namespace {

constexpr std::uint8_t kPanelAttribute = 0x1E;  // yellow on blue

constexpr ui::Rect kListArea{23, 11, 58, 16};
constexpr ui::Rect kTitlePanel{20, 3, 61, 6};
constexpr ui::Rect kCheckBoxPanel{20, 10, 61, 15};
constexpr ui::Rect kProcessPlace{18, 20, 38, 22};
constexpr ui::Rect kAbortPlace{43, 20, 64, 22};

struct Item {
  const char* text;
  int hot_key;
  bool checked;
};
// In the order of the flags they set.
constexpr Item kItems[] = {
    {"~D~IZ format - (FILE_ID.DIZ)", 'D', true},
    {"~S~DI format - (DESC.SDI)", 'S', false},
    {"~E~nable Authenticity Verification", 'E', false},
    {"~I~nsert Auto Zip Comment File", 'I', false},
};

// Items count from 1, so item 1 is kItems[0].
std::uint8_t Flag(const ui::CheckBoxList& list, int item) { return static_cast<std::uint8_t>(list.ItemState(item)); }

}  // namespace

std::optional<ProcessOptionFlags> ChooseProcessOptions(ui::Toolkit& toolkit, std::string_view zip_file_name,
                                                       bool new_archive) {
  ui::ControlColourSet& colours = toolkit.colours();

  ui::CheckBoxList list(toolkit);
  list.SetArea(kListArea);
  colours.CheckBoxColours = {0x1F, 0x1E, 0x74, 0x2C};
  // The order of adding gives the items their numbers. A new row in the middle of kItems shifts
  // those after it, and the Flag calls at the end must shift too.
  for (const Item& item : kItems) list.AddItem(item.text, item.hot_key, item.checked);

  colours.ButtonColours = {0x1E, 0x1F, 0x0C, 0x09};
  ui::Button process(toolkit);
  process.SetPosition(kProcessPlace.left, kProcessPlace.top);
  process.SetText("  ~P~rocess Options  ");
  process.SetResult(ui::kFormFinished);
  process.SetHotKey('P');
  ui::Button abort_button(toolkit);
  abort_button.SetPosition(kAbortPlace.left, kAbortPlace.top);
  abort_button.SetText(" ~A~bort to Main Menu ");
  abort_button.SetResult(ui::kFormEscaped);
  abort_button.SetHotKey('A');
  ui::FormKeys keys;

  // The first letter of item 1's text.
  toolkit.PlacePointer(27, 11);
  // The backdrop covers the whole screen, so it comes before the panels; painted later it would
  // wipe them out.
  PaintBackdrop(toolkit);
  DrawTitlePanel(toolkit, kTitlePanel, PanelShadow::kCast, "Choose Processing Options for File", zip_file_name,
                 new_archive);
  toolkit.FrameBox(kCheckBoxPanel, kPanelAttribute, 2);
  toolkit.FilledBoxWithShadow(kCheckBoxPanel, kPanelAttribute, 2);
  // The places of the buttons, which keep their shadows under the buttons.
  toolkit.FilledBoxWithShadow(kProcessPlace, kPanelAttribute, 1);
  toolkit.FilledBoxWithShadow(kAbortPlace, kPanelAttribute, 1);

  ui::Form form(toolkit);
  form.Add(keys);
  form.Add(list);
  form.Add(process);
  form.Add(abort_button);
  const int result = form.Run();

  // Every other result counts as an abort, and the caller gets no flags at all, not a set of
  // cleared ones.
  if (result != ui::kFormFinished) return std::nullopt;
  return ProcessOptionFlags{
      .UseDizFormat = Flag(list, 1),
      .UseSdiFormat = Flag(list, 2),
      .UseAuthenticity = Flag(list, 3),
      .UseZipComment = Flag(list, 4),
  };
}

}  // namespace tavro
