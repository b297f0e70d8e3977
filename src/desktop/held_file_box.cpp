#include "desktop/held_file_box.h"

#include <string>

#include "ui/text.h"
#include "ui/toolkit.h"

namespace zantor::desktop {

bool AskWritePastHolders(platform::Machine& machine, std::string_view fileName,
                         const std::vector<storage::FileHolder>& holders) {
  // Narrower than the widest box: the risk breaks into two even lines.
  constexpr size_t Width = 56;
  ui::MessageBox box(machine, 1, "");
  const std::string openIn = storage::OpenInText(fileName, holders);
  for (std::string_view text : {std::string_view(openIn), storage::WritePastHolderRisk})
    for (std::string& line : ui::WrapWords(text, Width)) box.AddLine(std::move(line));
  // Whether to save anyway: Yes; Cancel, Esc and F10 say No.
  box.AddButton(" ~C~ancel ", ui::Answer::No);
  box.AddButton(" ~S~ave anyway ", ui::Answer::Yes);
  box.SetEscAnswer(ui::Answer::No);
  box.SetF10Answer(ui::Answer::No);
  return box.Show() == ui::Answer::Yes;
}

}  // namespace zantor::desktop
