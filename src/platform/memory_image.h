#pragma once
// The program's image: one block of the program's own memory from which the
// editor's large buffers are allocated. The shell copies the part in use out
// to a swap store, gives those pages back to the system while the command
// interpreter runs, and copies them in again afterwards.
//
// Allocation is first fit over the block; the bookkeeping lives outside the
// block, so that the block holds nothing but the buffers themselves.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <new>
#include <utility>

namespace canvaro::platform {

class MemoryImage : public std::pmr::memory_resource {
 public:
  // Room reserved for the image; pages cost nothing until they are used.
  static constexpr std::size_t kDefaultCapacity = std::size_t{4} << 20;

  // Maps `capacity` bytes (rounded up to whole pages). Throws
  // RuntimeError{203} when the system gives no memory.
  explicit MemoryImage(std::size_t capacity = kDefaultCapacity);
  ~MemoryImage() override;
  MemoryImage(const MemoryImage&) = delete;
  MemoryImage& operator=(const MemoryImage&) = delete;

  // The image start and the top of the memory in use (the first byte above
  // the last allocation). Size() is the distance between them.
  std::byte* Start() const { return start_; }
  std::byte* Top() const { return start_ + top_; }
  std::size_t Size() const { return top_; }
  std::size_t Capacity() const { return capacity_; }

  // While limited, every allocation fails: nothing may be put in memory
  // that has been given to a child process.
  void LimitToTop() { limited_ = true; }
  void Unlimit() { limited_ = false; }
  bool Limited() const { return limited_; }

  // Gives the pages in use back to the system; their contents are gone
  // until they are written again (they read as zeros). 0, or DOS error 8
  // when the system refuses.
  int GiveBack();

  // A 64-bit check value of the bytes in use.
  std::uint64_t Checksum() const;

  // Creates an object in the image; it is destroyed and its memory given
  // back when the pointer goes.
  template <typename T>
  struct Deleter {
    MemoryImage* image;
    void operator()(T* p) const {
      p->~T();
      image->deallocate(p, sizeof(T), alignof(T));
    }
  };
  template <typename T>
  using Ptr = std::unique_ptr<T, Deleter<T>>;
  template <typename T, typename... Args>
  Ptr<T> New(Args&&... args) {
    void* p = allocate(sizeof(T), alignof(T));
    try {
      return Ptr<T>(::new (p) T(std::forward<Args>(args)...), Deleter<T>{this});
    } catch (...) {
      deallocate(p, sizeof(T), alignof(T));
      throw;
    }
  }

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  std::byte* start_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t top_ = 0;
  bool limited_ = false;
  std::map<std::size_t, std::size_t> blocks_;  // offset -> size of each live allocation
};

}  // namespace canvaro::platform
