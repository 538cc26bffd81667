#pragma once
// The gateway's program-wide catalogue: the menu and the set list, loaded at start-up from the
// program folder's txt files, freed at exit.
#include <filesystem>

namespace orvanta::waiterhub {

void LoadProgramCatalogue(const std::filesystem::path& programFolder);
void FreeProgramCatalogue();

}  // namespace orvanta::waiterhub
