#pragma once
// The notification-area icon: an image, a tooltip and a menu, with the user's choices and
// pointer events handed back. The menu is a model of our own that each backend renders.
//
// Everything here runs on the event-loop thread: creating icons, replacing menu and tooltip,
// and the handlers, which the backend calls from that loop.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base_result.h"

namespace qiro::platform {

enum class TrayMenuItemKind : std::uint8_t {
  Text,       // enabled, no accelerator, image or check mark
  Separator,  // no id, no label
};

struct TrayMenuItem {
  TrayMenuItemKind kind = TrayMenuItemKind::Text;
  std::string id;
  std::string label;

  friend bool operator==(const TrayMenuItem&, const TrayMenuItem&) = default;
};

struct TrayMenu {
  std::vector<TrayMenuItem> items;
  // Laid out right to left, every item and separator included.
  bool right_to_left = false;

  friend bool operator==(const TrayMenu&, const TrayMenu&) = default;
};

enum class TrayButton : std::uint8_t { Left, Right, Middle };

enum class TrayIconEventKind : std::uint8_t {
  ButtonDown,
  ButtonUp,
  DoubleClick,
  Enter,
  Move,
  Leave,
};

struct TrayIconEvent {
  TrayIconEventKind kind = TrayIconEventKind::ButtonUp;
  TrayButton button = TrayButton::Left;  // meaningful for the button kinds only

  friend bool operator==(const TrayIconEvent&, const TrayIconEvent&) = default;
};

enum class TrayError : std::uint8_t {
  InvalidIcon,  // an empty id, an id in use, no image
  Failed,       // the platform refused
};

using TrayDone = std::monostate;
template <typename T>
using TrayResult = base::Result<T, TrayError>;

struct TrayIconSpec {
  std::string id;
  std::vector<unsigned char> image_png;
  std::string tooltip;
  TrayMenu menu;
  // Off: only the right button opens the menu, where the platform lets the icon choose.
  bool menu_on_left_click = false;
  std::function<void(std::string_view item_id)> on_menu_event;
  std::function<void(const TrayIconEvent& event)> on_icon_event;
};

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  [[nodiscard]] const std::string& id() const { return id_; }
  // What the icon shows now. The tooltip is kept here also where the platform cannot show one.
  [[nodiscard]] const TrayMenu& menu() const { return menu_; }
  [[nodiscard]] const std::string& tooltip() const { return tooltip_; }
  [[nodiscard]] std::uint32_t badge_count() const { return badge_count_; }

  // Each of these leaves the platform alone when nothing changed (a menu held open is not
  // rebuilt under the pointer), and on failure keeps what was shown before.
  // Replaces the whole menu.
  [[nodiscard]] TrayResult<TrayDone> set_menu(TrayMenu menu);
  [[nodiscard]] TrayResult<TrayDone> set_tooltip(std::string tooltip);
  // A count drawn onto the icon's image; 0 shows the image alone.
  [[nodiscard]] TrayResult<TrayDone> set_badge_count(std::uint32_t count);

 protected:
  explicit TrayIcon(const TrayIconSpec& spec);

  // Backends call these from the event loop when the user acts.
  void deliver_menu_event(std::string_view item_id) const;
  void deliver_icon_event(const TrayIconEvent& event) const;

 private:
  [[nodiscard]] virtual TrayResult<TrayDone> show_menu_impl(const TrayMenu& menu) = 0;
  [[nodiscard]] virtual TrayResult<TrayDone> show_tooltip_impl(const std::string& tooltip) = 0;
  [[nodiscard]] virtual TrayResult<TrayDone> show_badge_impl(std::uint32_t count) = 0;

  std::string id_;
  TrayMenu menu_;
  std::string tooltip_;
  std::uint32_t badge_count_ = 0;
  std::function<void(std::string_view)> on_menu_event_;
  std::function<void(const TrayIconEvent&)> on_icon_event_;
};

// Creates icons and finds them again by id. Icons live as long as their host.
class TrayHost {
 public:
  virtual ~TrayHost() = default;

  // Refuses an empty id, an id already in use and an empty image.
  [[nodiscard]] TrayResult<std::shared_ptr<TrayIcon>> create_icon(TrayIconSpec spec);
  // nullptr when no icon has this id.
  [[nodiscard]] std::shared_ptr<TrayIcon> find_icon(std::string_view id) const;

 private:
  [[nodiscard]] virtual TrayResult<std::shared_ptr<TrayIcon>> create_icon_impl(TrayIconSpec spec) = 0;

  std::map<std::string, std::shared_ptr<TrayIcon>, std::less<>> icons_;
};

}  // namespace qiro::platform
