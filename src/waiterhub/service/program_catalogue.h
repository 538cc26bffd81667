#pragma once
// The gateway's catalogue: the menu and the set list, loaded at start-up from the program folder's
// txt files for the business day `today`, and handed to the command handlers.
#include <filesystem>
#include <memory>

#include "catalogue/catalogue.h"
#include "platform/clock.h"

namespace orvanta::waiterhub::service {

std::unique_ptr<catalogue::Catalogue> LoadGatewayCatalogue(
    const std::filesystem::path& programFolder, const platform::LocalTime& today);

}  // namespace orvanta::waiterhub::service
