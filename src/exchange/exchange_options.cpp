/*
 * Builds exchange options from the gateway settings and the program folder, copying only the DEBUG
 * and AUTOREADR1 switches; the wait bounds keep their defaults.
 */
#include "exchange/exchange_options.h"

#include "waiterhub/settings/gateway_settings.h"

namespace orvanta::waiterhub::exchange {

ExchangeOptions ExchangeOptions::From(const GatewaySettings& settings,
                                      const std::filesystem::path& programFolder) {
  ExchangeOptions options;
  options.programFolder = programFolder;
  options.debug = settings.debug;
  options.autoReadR1 = settings.autoReadR1;
  return options;
}

}  // namespace orvanta::waiterhub::exchange
