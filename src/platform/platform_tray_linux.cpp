/*
 * Shows tray icons through an Ayatana indicator. The image is written as a PNG into a private
 * folder that the panel reads, and the menu model is rebuilt as GTK widgets, which the indicator
 * exports over D-Bus. Creation writes the folder, makes the indicator, shows tooltip and menu, and
 * activates the indicator last. A badge is drawn with cairo into another file of that folder, and
 * a change of icon name makes the panel load it. A chosen menu item travels back through
 * on_activate to the handler stored in TrayIcon.
 */
#include "platform_tray_linux.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <libdbusmenu-glib/server.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <span>
#include <system_error>
#include <utility>

#include "base_utf8.h"
#include "platform_gobject.h"

namespace qiro::platform {

namespace {

// A name without its ending: put adds ".png" for the file, while the indicator looks the bare name
// up in its icon folder.
constexpr const char* kIconName = "tray-icon";
// A badged picture alternates between two names: the panel reloads an icon when its name changes.
constexpr const char* kBadgedIconNames[] = {"tray-icon-badge-a", "tray-icon-badge-b"};

TrayResult<TrayDone> failed(std::string text) { return base::Error<TrayError>{TrayError::Failed, std::move(text)}; }

// A menu we own: the GtkMenu is destroyed with its reference, which also frees the handlers'
// item ids.
struct MenuRelease {
  // Destroying comes first, while our reference still keeps the widget's memory valid; the unref
  // then gives that reference back.
  void operator()(GtkWidget* menu) const {
    gtk_widget_destroy(menu);
    g_object_unref(menu);
  }
};
using MenuRef = std::unique_ptr<GtkWidget, MenuRelease>;

// The icon's image as a file, for the panel to read: a private folder that goes with the icon.
class IconFolder {
 public:
  static std::unique_ptr<IconFolder> write(const std::vector<unsigned char>& png, std::string& error) {
    GError* raw = nullptr;
    GCharRef made(g_dir_make_tmp("qiro-tray-XXXXXX", &raw));
    // Wrapped only after the call, because g_dir_make_tmp fills raw on failure.
    GErrorRef failure(raw);
    if (!made) {
      error = error_text(failure.get(), "the tray icon folder could not be made");
      return nullptr;
    }
    // The object owns the directory from here on, so a failed write below removes it again on
    // return.
    std::unique_ptr<IconFolder> folder(new IconFolder(made.get()));
    if (!folder->put(kIconName, png)) {
      error = "the tray icon could not be written";
      return nullptr;
    }
    return folder;
  }

  [[nodiscard]] bool put(std::string_view name, std::span<const unsigned char> png) const {
    // Truncating matters for badges, whose two file names are used over and over.
    std::ofstream file(path_ / (std::string(name) + ".png"), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closed before the check, so that an error in flushing the last bytes, such as a full disk,
    // counts as a failure.
    file.close();
    return static_cast<bool>(file);
  }

  ~IconFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  explicit IconFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfaceRef = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

struct PngReader {
  std::span<const unsigned char> bytes;
  std::size_t offset = 0;
};

cairo_status_t read_png(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  // offset stays within the size, so the subtraction cannot wrap. A short rest is an error: with
  // 10 bytes, offset 8 and a request for 4, only 2 remain and cairo stops reading.
  if (reader->bytes.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes.data() + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t write_png(void* closure, const unsigned char* data, unsigned int length) {
  // cairo delivers the file in several pieces, so each call appends.
  static_cast<std::vector<unsigned char>*>(closure)->insert(static_cast<std::vector<unsigned char>*>(closure)->end(),
                                                            data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// The image with the count in a red disc at its top corner, as PNG bytes; empty on failure.
std::vector<unsigned char> badged_png(std::span<const unsigned char> image_png, std::uint32_t count) {
  PngReader reader{image_png};
  SurfaceRef surface(cairo_image_surface_create_from_png_stream(&read_png, &reader));
  // cairo returns an error surface instead of null for a broken image, hence the status check.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
  const double size = std::min(cairo_image_surface_get_width(surface.get()), cairo_image_surface_get_height(surface.get()));
  const std::string text = count > 99 ? "99+" : std::to_string(count);
  cairo_t* cr = cairo_create(surface.get());
  // The disc touches the top and right edges: a 64 by 64 image gives radius 19.2 and centre (44.8,
  // 19.2).
  const double radius = size * 0.3;
  const double centre_x = cairo_image_surface_get_width(surface.get()) - radius;
  const double centre_y = radius;
  cairo_arc(cr, centre_x, centre_y, radius, 0, 2 * G_PI);
  cairo_set_source_rgb(cr, 0xdc / 255.0, 0x26 / 255.0, 0x26 / 255.0);
  cairo_fill(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  // Longer text gets a smaller font to fit the disc. At radius 19.2, "7" is drawn at about 23,
  // "42" at about 18.2 and "99+" at 14.4.
  cairo_set_font_size(cr, radius * (text.size() >= 3 ? 0.75 : text.size() == 2 ? 0.95 : 1.2));
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  // cairo places text by its origin, not its visible box, so the bearings are subtracted too. With
  // width 10 and x_bearing 1 the origin lies 6 left of the centre, and the ink runs from 5 left to
  // 5 right.
  cairo_move_to(cr, centre_x - extents.width / 2 - extents.x_bearing, centre_y - extents.height / 2 - extents.y_bearing);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_show_text(cr, text.c_str());
  // An error sticks to the context, so one check covers all the drawing above; it must be read
  // before the context is destroyed.
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  std::vector<unsigned char> png;
  if (!drawn || cairo_surface_write_to_png_stream(surface.get(), &write_png, &png) != CAIRO_STATUS_SUCCESS) return {};
  return png;
}

// GTK reads these as C strings: a NUL would cut them short.
bool valid_text(const std::string& text) {
  return text.find('\0') == std::string::npos && base::is_valid_utf8(text);
}

class AppIndicatorTrayIcon final : public TrayIcon {
 public:
  AppIndicatorTrayIcon(const TrayIconSpec& spec, std::unique_ptr<IconFolder> folder, AppIndicator* indicator)
      : TrayIcon(spec), image_png_(spec.image_png), folder_(std::move(folder)), indicator_(indicator) {
    // The handler receives this as a bare pointer, so the destructor has to disconnect it.
    g_signal_connect(indicator, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, G_CALLBACK(&AppIndicatorTrayIcon::on_connection),
                     this);
  }

  ~AppIndicatorTrayIcon() override {
    // Disconnected before our reference is dropped: if the indicator outlived it, a later signal
    // would reach a dead icon.
    g_signal_handlers_disconnect_by_data(indicator_.get(), this);
    // The indicator goes first, so it lets go of the menu before the menu is destroyed.
    indicator_.reset();
    gtk_menu_.reset();
  }

  TrayResult<TrayDone> show_menu_impl(const TrayMenu& model) override {
    // All texts are checked before any widget is made, so a refusal leaves the menu on show
    // untouched.
    for (const auto& item : model.items) {
      if (!valid_text(item.label) || !valid_text(item.id)) return failed("a tray menu label is not valid UTF-8");
    }
    GtkWidget* menu = gtk_menu_new();
    // A new widget has a floating reference; sinking it makes it ours, to be released by
    // MenuRelease.
    g_object_ref_sink(menu);
    MenuRef owned(menu);
    const GtkTextDirection direction = model.right_to_left ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR;
    gtk_widget_set_direction(menu, direction);
    for (const auto& item : model.items) {
      GtkWidget* widget = item.kind == TrayMenuItemKind::Separator ? gtk_separator_menu_item_new()
                                                                   : gtk_menu_item_new_with_label(item.label.c_str());
      gtk_widget_set_direction(widget, direction);
      if (item.kind == TrayMenuItemKind::Text) {
        // The id is copied because the model belongs to the caller and may be gone when the user
        // chooses. The closure deletes the Choice when the handler goes away with its widget.
        auto* chosen = new Choice{this, item.id};
        g_signal_connect_data(widget, "activate", G_CALLBACK(&AppIndicatorTrayIcon::on_activate), chosen,
                              [](gpointer data, GClosure*) { delete static_cast<Choice*>(data); },
                              GConnectFlags{});
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    }
    gtk_widget_show_all(menu);
    // The indicator receives the new menu before the old one is destroyed below, so it is not left
    // with a dead widget. The text direction follows, since it has no effect while the indicator
    // has no menu server.
    app_indicator_set_menu(indicator_.get(), GTK_MENU(menu));
    set_text_direction(model.right_to_left);
    gtk_menu_ = std::move(owned);  // the menu shown before is destroyed here
    return TrayDone{};
  }

  // The indicator shows no tooltip: its title carries the text instead, once a panel shows the
  // indicator. Without a panel the desktop's tray shows a stand-in icon whose window takes the
  // title as its name, and a window named like the main window is not wanted.
  TrayResult<TrayDone> show_tooltip_impl(const std::string& tooltip) override {
    if (!valid_text(tooltip)) return failed("the tray tooltip is not valid UTF-8");
    // Stored before asking for the connection, so on_connection can set it later; a missing panel
    // is therefore no failure.
    title_ = tooltip;
    gboolean connected = FALSE;
    g_object_get(indicator_.get(), "connected", &connected, nullptr);
    if (connected) app_indicator_set_title(indicator_.get(), title_.c_str());
    return TrayDone{};
  }

  TrayResult<TrayDone> show_badge_impl(std::uint32_t count) override {
    if (count == 0) {
      // The plain image file is never overwritten by a badge, so going back to it needs only the
      // name.
      app_indicator_set_icon_full(indicator_.get(), kIconName, nullptr);
      return TrayDone{};
    }
    // Drawn from the original image each time, so an earlier count does not show through.
    const std::vector<unsigned char> png = badged_png(image_png_, count);
    if (png.empty()) return failed("the tray badge could not be drawn");
    const char* name = kBadgedIconNames[next_badged_name_];
    if (!folder_->put(name, png)) return failed("the tray badge could not be written");
    // Switched only after a successful write. The counts 1, 2, 3 use the names a, b, a, and a
    // failed write touches only the file that is not on show.
    next_badged_name_ = 1 - next_badged_name_;
    app_indicator_set_icon_full(indicator_.get(), name, nullptr);
    return TrayDone{};
  }

 private:
  struct Choice {
    // A bare pointer is enough: the menu and its handlers are destroyed in the icon's destructor.
    AppIndicatorTrayIcon* icon;
    std::string id;
  };

  static void on_connection(AppIndicator* indicator, gboolean connected, gpointer data) {
    // Each new connection gets the latest title, including one set while no panel was there.
    if (connected) app_indicator_set_title(indicator, static_cast<AppIndicatorTrayIcon*>(data)->title_.c_str());
  }

  static void on_activate(GtkMenuItem*, gpointer data) {
    const auto* choice = static_cast<const Choice*>(data);
    // A handler may replace the menu, which frees `choice`.
    AppIndicatorTrayIcon* icon = choice->icon;
    // Copied, because the handler receives a view of this text that has to last through the whole
    // call.
    const std::string id = choice->id;
    icon->deliver_menu_event(id);
  }

  // GTK's direction does not travel over D-Bus; the exported menu carries its own.
  void set_text_direction(bool right_to_left) {
    DbusmenuServer* raw = nullptr;
    // g_object_get hands out a reference of its own, which has to be released after use.
    g_object_get(indicator_.get(), "dbus-menu-server", &raw, nullptr);
    GObjectRef<DbusmenuServer> server(raw);
    if (!server) return;
    dbusmenu_server_set_text_direction(server.get(),
                                       right_to_left ? DBUSMENU_TEXT_DIRECTION_RTL : DBUSMENU_TEXT_DIRECTION_LTR);
  }

  std::vector<unsigned char> image_png_;
  std::string title_;
  // Goes after the destructor's body has released the indicator, so the image files exist as long
  // as our hold on it.
  std::unique_ptr<IconFolder> folder_;
  int next_badged_name_ = 0;
  GObjectRef<AppIndicator> indicator_;
  MenuRef gtk_menu_;
};

}  // namespace

AppIndicatorTrayHost::AppIndicatorTrayHost(std::string application_id) : application_id_(std::move(application_id)) {}

AppIndicatorTrayHost::~AppIndicatorTrayHost() = default;

TrayResult<std::shared_ptr<TrayIcon>> AppIndicatorTrayHost::create_icon_impl(TrayIconSpec spec) {
  // Checked first because GTK widgets cannot be made without a display, and at this point there is
  // nothing to undo.
  if (gdk_display_get_default() == nullptr) {
    return base::Error<TrayError>{TrayError::Failed, "the tray needs a display"};
  }
  std::string error;
  auto folder = IconFolder::write(spec.image_png, error);
  if (!folder) return base::Error<TrayError>{TrayError::Failed, error};

  // The application id keeps icons of different programs apart: "com.qiro.desk" with the icon id
  // "main" gives "com.qiro.desk.main".
  const std::string indicator_id = application_id_ + "." + spec.id;
  AppIndicator* indicator = app_indicator_new_with_path(indicator_id.c_str(), kIconName,
                                                        APP_INDICATOR_CATEGORY_COMMUNICATIONS, folder->path().c_str());
  auto icon = std::make_shared<AppIndicatorTrayIcon>(spec, std::move(folder), indicator);
  // The base constructor only stored tooltip and menu, and the setters would skip equal values, so
  // the show functions are called directly. On failure the shared pointer goes out of scope and
  // takes folder, indicator and menu with it.
  if (auto shown = icon->show_tooltip_impl(spec.tooltip); !shown.ok()) return shown.error();
  if (auto shown = icon->show_menu_impl(spec.menu); !shown.ok()) return shown.error();
  // Last, because a new indicator starts passive: it appears only once its menu is in place.
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  return std::shared_ptr<TrayIcon>(std::move(icon));
}

}  // namespace qiro::platform
