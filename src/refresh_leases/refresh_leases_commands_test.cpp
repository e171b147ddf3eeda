/*
 * Drives the lease commands against a real registry whose clock moves only when a test advances
 * it, so expiry is checked to the millisecond without sleeping. The fixture's helpers flatten an
 * outcome to one string, either the JSON dump or "error: " and the text, so one comparison covers
 * values and failures alike. Each test gets a fresh fixture and so an empty registry, but within a
 * test the calls build on each other and their order matters.
 */
#include "refresh_leases_commands.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "refresh_leases_clock_fake.h"

namespace qiro::refresh_leases {
namespace {

using std::chrono::milliseconds;

class LeaseCommandsTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeMonotonicClock> clock = std::make_shared<FakeMonotonicClock>();
  // Has to stay below clock: members are built in order of declaration, and the registry takes its
  // copy of the pointer at that moment.
  RefreshLeaseRegistry registry{clock};

  std::string acquire(std::string_view owner, std::uint64_t lease_ms = 10000,
                      std::string_view organization = "example.com") {
    return text(try_acquire_refresh_lease(registry, organization, owner, lease_ms));
  }
  std::string release(std::string_view owner, std::string_view organization = "example.com") {
    return text(release_refresh_lease(registry, organization, owner));
  }
  static std::string text(const lib::CommandOutcome& outcome) {
    return outcome.ok() ? outcome.value().dump() : "error: " + outcome.error().text;
  }
};

TEST_F(LeaseCommandsTest, TheHolderKeepsAnUnexpiredLeaseAndMayRenewIt) {
  EXPECT_EQ(acquire("A"), "true");
  // A's lease runs for 10000 ms, so one millisecond is left and B is still refused.
  clock->advance(milliseconds(9999));
  EXPECT_EQ(acquire("B"), "false");
  // A renewal sets the new expiry even when it is earlier than the old one.
  EXPECT_EQ(acquire("A", 1000), "true");
  // The renewal at 9999 for 1000 ms moved the expiry from 10000 to 10999. This step reaches 10998,
  // which is past the first expiry but inside the new one.
  clock->advance(milliseconds(999));
  EXPECT_EQ(acquire("B"), "false");
  clock->advance(milliseconds(1));  // expiring exactly now counts as expired
  EXPECT_EQ(acquire("B"), "true");
  EXPECT_EQ(acquire("A"), "false");
}

TEST_F(LeaseCommandsTest, AnExpiredLeaseGoesToTheNextOwnerUntilReleasedOrExpired) {
  EXPECT_EQ(acquire("A", 2000), "true");
  // A's lease ended at 2000, so at 2500 B can take it until 7500. A gets it back below without a
  // further step of the clock, because B's release removes the entry.
  clock->advance(milliseconds(2500));
  EXPECT_EQ(acquire("B", 5000), "true");
  EXPECT_EQ(acquire("A"), "false");
  EXPECT_EQ(release("B"), "null");
  EXPECT_EQ(acquire("A"), "true");
}

TEST_F(LeaseCommandsTest, OnlyTheOwnerReleases) {
  EXPECT_EQ(acquire("A"), "true");
  // A release by the wrong owner also answers null, so only the refused acquire that follows shows
  // that A's lease survived.
  EXPECT_EQ(release("B"), "null");
  EXPECT_EQ(acquire("B"), "false");
  // The owner may release after expiry: the entry goes, whoever asks next gets it.
  clock->advance(milliseconds(20000));
  EXPECT_EQ(release("A"), "null");
  EXPECT_EQ(acquire("B"), "true");
  EXPECT_EQ(release("nobody", "unleased.example"), "null");
  EXPECT_EQ(release(""), "null");  // accepted; no lease is ever held by an empty owner
  EXPECT_EQ(acquire("A"), "false");
}

TEST_F(LeaseCommandsTest, KeepsTheOwnerExactlyAsSent) {
  EXPECT_EQ(acquire("  A  "), "true");
  // The padded and the bare name are two different owners, so this is a refusal and not a renewal.
  EXPECT_EQ(acquire("A"), "false");
  EXPECT_EQ(release("A"), "null");
  EXPECT_EQ(acquire("A"), "false");
  EXPECT_EQ(release("  A  "), "null");
  EXPECT_EQ(acquire("A"), "true");
}

TEST_F(LeaseCommandsTest, LeasesOfOrganizationsAreIndependent) {
  EXPECT_EQ(acquire("A", 10000, "a.example"), "true");
  EXPECT_EQ(acquire("B", 10000, "b.example"), "true");
  EXPECT_EQ(acquire("B", 10000, "a.example"), "false");
}

TEST_F(LeaseCommandsTest, ChecksOrganizationOwnerAndDurationInThisOrder) {
  struct Case {
    std::string organization, owner;
    std::uint64_t lease_ms;
    std::string reply;
  };
  // Rows with several bad arguments pin the order: the first has all three wrong and reports the
  // organization, the third has a blank owner and a zero duration and reports the owner. The 127
  // letters with the accented one are 128 characters but 129 bytes in UTF-8, so the limit counts
  // bytes.
  const Case cases[] = {
      {"Example.com", "", 0, "error: invalid organization id"},
      {"example.com.", "A", 10000, "error: invalid organization id"},
      {"example.com", "   ", 0, "error: invalid refresh lease owner"},
      {"example.com", "", 10000, "error: invalid refresh lease owner"},
      {"example.com", std::string(129, 'o'), 10000, "error: invalid refresh lease owner"},
      {"example.com", std::string(127, 'o') + "\u00e9", 10000, "error: invalid refresh lease owner"},
      {"example.com", "A", 999, "error: invalid refresh lease duration"},
      {"example.com", "A", 120001, "error: invalid refresh lease duration"},
      {"example.com", "A", 0, "error: invalid refresh lease duration"},
      {"example.com", "A", UINT64_MAX, "error: invalid refresh lease duration"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(acquire(c.owner, c.lease_ms, c.organization), c.reply) << c.organization << " " << c.owner;
  // None of the refused calls took a lease.
  EXPECT_EQ(acquire("someone"), "true");

  EXPECT_EQ(release("A", "UPPER.example"), "error: invalid organization id");
}

TEST_F(LeaseCommandsTest, AcceptsTheLimitsOfOwnerAndDuration) {
  EXPECT_EQ(acquire(std::string(128, 'o'), 1000, "a.example"), "true");
  // 126 letters and one two-byte character make exactly 128 bytes.
  EXPECT_EQ(acquire(std::string(126, 'o') + "\u00e9", 120000, "b.example"), "true");
  clock->advance(milliseconds(1000));
  EXPECT_EQ(acquire("other", 1000, "a.example"), "true");
  // 1000 + 119000 reaches 120000, the very moment at which the longest lease expires.
  clock->advance(milliseconds(119000));
  EXPECT_EQ(acquire("other", 1000, "b.example"), "true");
}

TEST_F(LeaseCommandsTest, ConcurrentAcquirersGetOneLease) {
  std::vector<std::thread> threads;
  std::atomic<int> holders{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Each thread has its own owner name, so a second success could not pass as a renewal, and
      // the clock stands still, so the winner's lease cannot expire during the race.
      auto got = try_acquire_refresh_lease(registry, "example.com", "owner-" + std::to_string(t), 10000);
      if (got.ok() && got.value() == true) ++holders;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(holders, 1);
}

}  // namespace
}  // namespace qiro::refresh_leases
