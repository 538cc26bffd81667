#include "waiterhub/service/program_catalogue.h"

#include <chrono>

#include "catalogue/catalogue.h"
#include "waiterhub/gateway/local_time.h"

namespace orvanta::waiterhub {

void LoadProgramCatalogue(const std::filesystem::path& programFolder) {
  const gateway::LocalTime now = gateway::LocalNow();
  const std::chrono::sys_days today{std::chrono::year(now.year) / now.month / now.day};
  catalogue::CreateProgramCatalogue(programFolder, catalogue::Variant::Waiterhub,
                                    catalogue::ToDateTime(today));
}

void FreeProgramCatalogue() { catalogue::FreeProgramCatalogue(); }

}  // namespace orvanta::waiterhub
