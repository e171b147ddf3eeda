// What the reader spends on a file it refuses, counted in bytes allocated: a reader that stops
// at the first wrong value spends a record's worth, one that builds the list first spends a
// multiple of the file. Its own process, because it replaces the global allocator.

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "notification_storage_file_system.h"
#include "notification_storage_profile.h"
#include "notification_storage_profile_file_shapes.h"

namespace {
std::atomic<std::size_t> allocated_bytes{0};
}  // namespace

void* operator new(std::size_t size) {
  allocated_bytes.fetch_add(size, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace qiro::notification_storage {
namespace {

// Far more than one profile of the largest texts the rules allow, far less than the file.
constexpr std::size_t kRecordsWorth = 64 * 1024;

TEST(ProfileReaderCostTest, AFileOfWrongValuesIsRefusedForNoMoreThanARecord) {
  for (const auto& shape : test_support::hostile_profile_files()) {
    const std::size_t before = allocated_bytes.load();
    const bool read = read_profiles_file(shape.text).ok();
    const std::size_t spent = allocated_bytes.load() - before;
    EXPECT_EQ(read, shape.well_typed) << shape.name;
    if (shape.well_typed) {
      // The whole list is read: the count sees it.
      EXPECT_GT(spent, shape.text.size()) << shape.name;
    } else {
      EXPECT_LT(spent, kRecordsWorth) << shape.name << ": " << spent << " bytes allocated";
    }
  }
}

}  // namespace
}  // namespace qiro::notification_storage
