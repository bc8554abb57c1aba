// Fixed-capacity FIFO for the analyzer's queues: storage lives inside the
// analyzer, so pushing a tag on the preview path never allocates.
//
// The storage is raw bytes that a slot's first push_back fills: the frame-tag
// queue holds 678 KB, and zero-filling it at construction would make every
// Init touch all of its pages although no slot is ever read before it is
// written. Copies copy the live elements only, for the same reason.
#ifndef VIMORATAG_CORE_FIXED_RING_H
#define VIMORATAG_CORE_FIXED_RING_H

#include <cstddef>
#include <new>
#include <type_traits>

namespace QVVimoraTag {

template <typename T, std::size_t N>
class FixedRing {
  // Slots are filled by copy construction over whatever was there and are
  // never destroyed one by one.
  static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                "FixedRing holds plain records");

 public:
  static constexpr std::size_t kCapacity = N;

  // User-provided, so that even a value-initialised ring leaves its storage
  // untouched.
  FixedRing() noexcept {}  // NOLINT(modernize-use-equals-default)
  FixedRing(const FixedRing& other) noexcept : mHead(other.mHead), mSize(other.mSize) { CopyLive(other); }
  FixedRing& operator=(const FixedRing& other) noexcept {
    if (this != &other) {
      mHead = other.mHead;
      mSize = other.mSize;
      CopyLive(other);
    }
    return *this;
  }
  ~FixedRing() = default;

  std::size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  void clear() { mHead = mSize = 0; }

  // Index 0 is the oldest element; i must be below size().
  T& operator[](std::size_t i) { return *Slot((mHead + i) % N); }
  const T& operator[](std::size_t i) const { return *Slot((mHead + i) % N); }
  T& front() { return (*this)[0]; }
  T& back() { return (*this)[mSize - 1]; }
  const T& back() const { return (*this)[mSize - 1]; }

  // Calls f on each element, oldest first: the live slots walked as the one
  // or two runs they form in the storage, without a modulo per element.
  template <typename F>
  void ForEach(F&& f) const {
    const std::size_t firstRun = mSize < N - mHead ? mSize : N - mHead;
    for (std::size_t slot = mHead; slot < mHead + firstRun; ++slot) {
      f(*Slot(slot));
    }
    for (std::size_t slot = 0; slot < mSize - firstRun; ++slot) {
      f(*Slot(slot));
    }
  }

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
    new (mStorage + ((mHead + mSize) % N) * sizeof(T)) T(item);
    ++mSize;
  }

 private:
  T* Slot(std::size_t slot) { return std::launder(reinterpret_cast<T*>(mStorage + slot * sizeof(T))); }
  const T* Slot(std::size_t slot) const {
    return std::launder(reinterpret_cast<const T*>(mStorage + slot * sizeof(T)));
  }

  // Each live element to the slot it has in `other`.
  void CopyLive(const FixedRing& other) {
    for (std::size_t i = 0; i < mSize; ++i) {
      const std::size_t slot = (mHead + i) % N;
      new (mStorage + slot * sizeof(T)) T(*other.Slot(slot));
    }
  }

  alignas(T) unsigned char mStorage[N * sizeof(T)];
  std::size_t mHead = 0;
  std::size_t mSize = 0;
};

}  // namespace QVVimoraTag

#endif  // VIMORATAG_CORE_FIXED_RING_H
