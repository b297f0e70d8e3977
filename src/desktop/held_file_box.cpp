#include "desktop/held_file_box.h"

#include <string>

#include "ui/text.h"
#include "ui/toolkit.h"

namespace zantor::desktop {

bool AskWritePastHolders(platform::Machine& machine, std::string_view fileName,
                         const std::vector<storage::FileHolder>& holders) {
  constexpr int Cancel = 1, SaveAnyway = 2;
  // Narrower than the widest box: the risk breaks into two even lines.
  constexpr size_t Width = 56;
  ui::MessageBox box(machine, 1, "");
  const std::string openIn = storage::OpenInText(fileName, holders);
  for (std::string_view text : {std::string_view(openIn), storage::WritePastHolderRisk})
    for (std::string& line : ui::WrapWords(text, Width)) box.AddLine(std::move(line));
  box.SetButton(Cancel, " ~C~ancel ", 'C', Cancel);
  box.SetButton(SaveAnyway, " ~S~ave anyway ", 'S', SaveAnyway);
  return box.Show() == SaveAnyway;
}

}  // namespace zantor::desktop
