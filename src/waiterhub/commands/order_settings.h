#pragma once
// The ordering switches of radaru.ini (section REVUDAD), read at each order so that a change
// takes effect without a restart.
#include <filesystem>

namespace orvanta::waiterhub::commands {

struct OrderSettings {
  bool newAddDish = false;  // NewAddDish: dish lines end in extra charge (6) + second quantity (3)
  bool setHeadLine = true;  // 套餐头: the head line of a set meal is sent
  bool newZengs = false;    // NewZengs: the longer layout of a free dish (ZS)
};

OrderSettings ReadOrderSettings(const std::filesystem::path& programFolder);

}  // namespace orvanta::waiterhub::commands
