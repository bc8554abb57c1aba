// Fixed-capacity FIFO for the analyzer's queues: storage lives inside the
// analyzer, so pushing a tag on the preview path never allocates.
#ifndef VIMORATAG_CORE_FIXED_RING_H
#define VIMORATAG_CORE_FIXED_RING_H

#include <array>
#include <cstddef>

namespace QVVimoraTag {

template <typename T, std::size_t N>
class FixedRing {
 public:
  static constexpr std::size_t kCapacity = N;

  std::size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  void clear() { mHead = mSize = 0; }

  // Index 0 is the oldest element.
  T& operator[](std::size_t i) { return mItems[(mHead + i) % N]; }
  const T& operator[](std::size_t i) const { return mItems[(mHead + i) % N]; }
  T& front() { return (*this)[0]; }
  T& back() { return (*this)[mSize - 1]; }
  const T& back() const { return (*this)[mSize - 1]; }

  void pop_front() {
    if (mSize > 0) {
      mHead = (mHead + 1) % N;
      --mSize;
    }
  }

  // Appends a copy; when full, the oldest element is dropped first.
  void push_back(const T& item) {
    if (mSize >= N) {
      pop_front();
    }
    mItems[(mHead + mSize) % N] = item;
    ++mSize;
  }

 private:
  std::array<T, N> mItems{};
  std::size_t mHead = 0;
  std::size_t mSize = 0;
};

}  // namespace QVVimoraTag

#endif  // VIMORATAG_CORE_FIXED_RING_H
