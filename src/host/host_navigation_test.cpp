/*
 * Runs a table of window labels and addresses through decide_navigation and compares the decision
 * with the expected one. The rows cover the host's origin, near misses of it, other schemes, and
 * windows with different grants.
 */
#include "host_navigation.h"

#include <gtest/gtest.h>

#include "host_test_support.h"

namespace qiro::lib {
namespace {

TEST(Navigation, StaysOnTheHostOriginAndSendsScopedLinksToTheOpener) {
  // The permissions come from the shared test context, not from a table built here, so a change to
  // the grants or the opener's scope there can change these results.
  const auto& permissions = testing::real_context().permissions;
  const struct {
    const char* label;
    const char* uri;
    NavigationDecision expected;
  } cases[] = {
      {"main", "qiro://localhost/index.html", NavigationDecision::Allow},
      {"main", "qiro://localhost/panel/chat?x=1#y", NavigationDecision::Allow},
      {"main", "about:blank", NavigationDecision::Allow},
      {"main", "blob:qiro://localhost/8b7c3a0e", NavigationDecision::Allow},
      {"main", "https://example.org/", NavigationDecision::RefuseAndOpen},
      {"main", "http://127.0.0.1:5180/", NavigationDecision::RefuseAndOpen},
      {"main", "mailto:someone@example.org", NavigationDecision::RefuseAndOpen},
      {"main", "tel:+98211234", NavigationDecision::RefuseAndOpen},
      {"main", "file:///etc/passwd", NavigationDecision::Refuse},
      {"main", "data:text/html,<b>x</b>", NavigationDecision::Refuse},
      {"main", "javascript:alert(1)", NavigationDecision::Refuse},
      {"main", "blob:https://example.org/1", NavigationDecision::Refuse},
      // Another host, a port or a user on the host's scheme is another origin.
      {"main", "qiro://other/index.html", NavigationDecision::Refuse},
      {"main", "qiro://localhost:8080/index.html", NavigationDecision::Refuse},
      {"main", "qiro://localhost.evil/index.html", NavigationDecision::Refuse},
      // Windows without the opener's grant are refused, never opened.
      {"notification-service", "https://example.org/", NavigationDecision::Refuse},
      {"qiro-toast", "https://example.org/", NavigationDecision::Refuse},
      {"qiro-call-pip", "https://example.org/", NavigationDecision::Refuse},
  };
  // One web address appears under several labels and is opened for one but merely refused for the
  // others, which shows that the label reaches the permission check. The streamed label and
  // address identify the failing row.
  for (const auto& c : cases) {
    EXPECT_EQ(decide_navigation(permissions, c.label, c.uri), c.expected) << c.label << " " << c.uri;
  }
}

}  // namespace
}  // namespace qiro::lib
