#pragma once
// A large restaurant for the tablet benchmark: the dish file with `dishes` dishes, tables, users,
// `pictures` pictures of about `pictureBytes` bytes in CaipPic (named after dish codes), one media
// file of `mediaBytes`, and a registry with the benchmark's device.
#include <cstddef>
#include <filesystem>
#include <string>

namespace orvanta::bench {

inline constexpr const char* kBenchDevice = "BENCHPAD01";
inline constexpr const char* kMediaFile = "promo.mpg";

struct RestaurantSize {
  int dishes = 2000;
  int pictures = 2000;
  std::size_t pictureBytes = 50 * 1024;
  std::size_t mediaBytes = 20u << 20;
};

// Writes the restaurant into `home` with the gateway's port settings.
void WriteBigRestaurant(const std::filesystem::path& home, const RestaurantSize& size, int port,
                        int discoveryPort);

}  // namespace orvanta::bench
