#pragma once
// Storage for many small texts that live and die together: a loaded menu's dish texts. Blocks
// are handed out from large chunks and only freed all at once, so loading tens of thousands of
// dishes costs a few allocations instead of one per text.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace orvanta::catalogue {

class TextArena {
 public:
  TextArena() = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;
  // The chunks move; the source is left empty, not pointing into them.
  TextArena(TextArena&& other) noexcept
      : chunks_(std::move(other.chunks_)),
        next_(std::exchange(other.next_, nullptr)),
        left_(std::exchange(other.left_, 0)) {
    other.chunks_.clear();
  }
  TextArena& operator=(TextArena&& other) noexcept {
    if (this != &other) {
      chunks_ = std::move(other.chunks_);
      other.chunks_.clear();
      next_ = std::exchange(other.next_, nullptr);
      left_ = std::exchange(other.left_, 0);
    }
    return *this;
  }

  // Room for `size` bytes that stays where it is until Clear() or destruction.
  char* Allocate(std::size_t size) {
    if (size > left_) NewChunk(size);
    char* block = next_;
    next_ += size;
    left_ -= size;
    return block;
  }

  // Frees every block at once.
  void Clear() {
    chunks_.clear();
    next_ = nullptr;
    left_ = 0;
  }

 private:
  static constexpr std::size_t kChunkSize = std::size_t{64} * 1024;

  void NewChunk(std::size_t atLeast) {
    const std::size_t size = atLeast > kChunkSize ? atLeast : kChunkSize;
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    next_ = chunks_.back().get();
    left_ = size;
  }

  std::vector<std::unique_ptr<char[]>> chunks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
};

}  // namespace orvanta::catalogue
