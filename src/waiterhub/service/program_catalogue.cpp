/*
 * Builds the gateway's catalogue in its Waiterhub variant from the program folder, dated to the
 * day of `today` with its time of day dropped.
 */
#include "waiterhub/service/program_catalogue.h"

namespace orvanta::waiterhub::service {

std::unique_ptr<catalogue::Catalogue> LoadGatewayCatalogue(
    const std::filesystem::path& programFolder, const platform::LocalTime& today) {
  return std::make_unique<catalogue::Catalogue>(programFolder, catalogue::Variant::Waiterhub,
                                                catalogue::ToDateTime(platform::DayOf(today)));
}

}  // namespace orvanta::waiterhub::service
