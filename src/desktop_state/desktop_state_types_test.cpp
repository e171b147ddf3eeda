/*
 * Pins the JSON text of snapshots and events and the numbers behind the enumerators. Expected
 * values are written out as whole strings and compared with dump(), so a moved key, a renamed word
 * or a changed version fails just as a wrong value does.
 */
#include "desktop_state_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qiro::desktop_state {
namespace {

TEST(DesktopStateSnapshotTest, StartsUnknownAndWritesKeysInRecordOrder) {
  // A default-constructed snapshot must give the state before any probe or setter has run.
  EXPECT_EQ(to_json(DesktopStateSnapshot{}).dump(),
            R"({"lockState":"unknown","mainWindow":{"visible":false,"minimized":false,"focused":false},)"
            R"("powerState":"active","explicitQuit":false})");
}

TEST(DesktopStateSnapshotTest, WritesEveryFieldWhereItBelongs) {
  const DesktopStateSnapshot snapshot{LockState::Unlocked, {true, false, true}, PowerState::Suspended, true};
  EXPECT_EQ(to_json(snapshot).dump(),
            R"({"lockState":"unlocked","mainWindow":{"visible":true,"minimized":false,"focused":true},)"
            R"("powerState":"suspended","explicitQuit":true})");
  // Every boolean here is the opposite of the one in the first snapshot, and the lock and power
  // values differ too, so a field written as a constant fails one of the two comparisons.
  const DesktopStateSnapshot minimized{LockState::Locked, {false, true, false}, PowerState::Active, false};
  EXPECT_EQ(to_json(minimized).dump(),
            R"({"lockState":"locked","mainWindow":{"visible":false,"minimized":true,"focused":false},)"
            R"("powerState":"active","explicitQuit":false})");
}

TEST(DesktopStateEventTest, PayloadKeysAreInByteOrder) {
  struct Case {
    DesktopStateChange change;
    std::string bytes;
  };
  // Covers each enumerator of both states and the four kinds of change. In the window events
  // "visible" comes last, after "version", unlike in the snapshot, where it leads the window
  // object.
  const std::vector<Case> cases = {
      {LockStateChange{LockState::Locked}, R"({"state":"locked","type":"lock-state","version":1})"},
      {LockStateChange{LockState::Unlocked}, R"({"state":"unlocked","type":"lock-state","version":1})"},
      {LockStateChange{LockState::Unknown}, R"({"state":"unknown","type":"lock-state","version":1})"},
      {MainWindowChange{{true, false, false}},
       R"({"focused":false,"minimized":false,"type":"main-window","version":1,"visible":true})"},
      {MainWindowChange{{false, true, true}},
       R"({"focused":true,"minimized":true,"type":"main-window","version":1,"visible":false})"},
      {PowerStateChange{PowerState::Active}, R"({"state":"active","type":"power-state","version":1})"},
      {PowerStateChange{PowerState::Suspended}, R"({"state":"suspended","type":"power-state","version":1})"},
      {ExplicitQuitChange{}, R"({"type":"explicit-quit","version":1})"},
  };
  for (const Case& c : cases) EXPECT_EQ(desktop_state_event_payload(c.change).dump(), c.bytes);
}

TEST(DesktopStateTypesTest, EnumerationsKeepTheirStoredNumbers) {
  // Reordering the enumerators or inserting one in the middle would shift these numbers.
  EXPECT_EQ(static_cast<int>(LockState::Unknown), 0);
  EXPECT_EQ(static_cast<int>(LockState::Locked), 1);
  EXPECT_EQ(static_cast<int>(LockState::Unlocked), 2);
  EXPECT_EQ(static_cast<int>(PowerState::Active), 0);
  EXPECT_EQ(static_cast<int>(PowerState::Suspended), 1);
  // Checked while compiling, so a wider underlying type stops the build instead of failing at run
  // time.
  static_assert(sizeof(LockState) == 1 && sizeof(PowerState) == 1);
}

}  // namespace
}  // namespace qiro::desktop_state
