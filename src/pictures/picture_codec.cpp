#include "pictures/picture_codec.h"

#include <cstdint>

namespace orvanta::pictures {

int ScaledHeight(int sourceWidth, int sourceHeight, int targetWidth) {
  if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0) return 0;
  // 64 bits: a 30,000-pixel photo scaled to a wide picture overflows 32.
  return static_cast<int>(static_cast<std::int64_t>(sourceHeight) * targetWidth / sourceWidth);
}

}  // namespace orvanta::pictures
