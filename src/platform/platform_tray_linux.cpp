#include "platform_tray_linux.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <libdbusmenu-glib/server.h>

#include <fstream>
#include <system_error>
#include <utility>

#include "base_utf8.h"
#include "platform_gobject.h"

namespace qiro::platform {

namespace {

constexpr const char* kIconName = "tray-icon";

TrayResult<TrayDone> failed(std::string text) { return base::Error<TrayError>{TrayError::Failed, std::move(text)}; }

// A menu we own: the GtkMenu is destroyed with its reference, which also frees the handlers'
// item ids.
struct MenuRelease {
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
    GErrorRef failure(raw);
    if (!made) {
      error = error_text(failure.get(), "the tray icon folder could not be made");
      return nullptr;
    }
    std::unique_ptr<IconFolder> folder(new IconFolder(made.get()));
    std::ofstream file(folder->path_ / (std::string(kIconName) + ".png"), std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    file.close();
    if (!file) {
      error = "the tray icon could not be written";
      return nullptr;
    }
    return folder;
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

// GTK reads these as C strings: a NUL would cut them short.
bool valid_text(const std::string& text) {
  return text.find('\0') == std::string::npos && base::is_valid_utf8(text);
}

class AppIndicatorTrayIcon final : public TrayIcon {
 public:
  AppIndicatorTrayIcon(const TrayIconSpec& spec, std::unique_ptr<IconFolder> folder, AppIndicator* indicator)
      : TrayIcon(spec), folder_(std::move(folder)), indicator_(indicator) {}

  ~AppIndicatorTrayIcon() override {
    // The indicator goes first, so it lets go of the menu before the menu is destroyed.
    indicator_.reset();
    gtk_menu_.reset();
  }

  TrayResult<TrayDone> show_menu_impl(const TrayMenu& model) override {
    for (const auto& item : model.items) {
      if (!valid_text(item.label) || !valid_text(item.id)) return failed("a tray menu label is not valid UTF-8");
    }
    GtkWidget* menu = gtk_menu_new();
    g_object_ref_sink(menu);
    MenuRef owned(menu);
    const GtkTextDirection direction = model.right_to_left ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR;
    gtk_widget_set_direction(menu, direction);
    for (const auto& item : model.items) {
      GtkWidget* widget = item.kind == TrayMenuItemKind::Separator ? gtk_separator_menu_item_new()
                                                                   : gtk_menu_item_new_with_label(item.label.c_str());
      gtk_widget_set_direction(widget, direction);
      if (item.kind == TrayMenuItemKind::Text) {
        auto* chosen = new Choice{this, item.id};
        g_signal_connect_data(widget, "activate", G_CALLBACK(&AppIndicatorTrayIcon::on_activate), chosen,
                              [](gpointer data, GClosure*) { delete static_cast<Choice*>(data); },
                              GConnectFlags{});
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    }
    gtk_widget_show_all(menu);
    app_indicator_set_menu(indicator_.get(), GTK_MENU(menu));
    set_text_direction(model.right_to_left);
    gtk_menu_ = std::move(owned);  // the menu shown before is destroyed here
    return TrayDone{};
  }

  // The indicator shows no tooltip; the model keeps it.
  TrayResult<TrayDone> show_tooltip_impl(const std::string& tooltip) override {
    if (!valid_text(tooltip)) return failed("the tray tooltip is not valid UTF-8");
    return TrayDone{};
  }

 private:
  struct Choice {
    AppIndicatorTrayIcon* icon;
    std::string id;
  };

  static void on_activate(GtkMenuItem*, gpointer data) {
    const auto* choice = static_cast<const Choice*>(data);
    // A handler may replace the menu, which frees `choice`.
    AppIndicatorTrayIcon* icon = choice->icon;
    const std::string id = choice->id;
    icon->deliver_menu_event(id);
  }

  // GTK's direction does not travel over D-Bus; the exported menu carries its own.
  void set_text_direction(bool right_to_left) {
    DbusmenuServer* raw = nullptr;
    g_object_get(indicator_.get(), "dbus-menu-server", &raw, nullptr);
    GObjectRef<DbusmenuServer> server(raw);
    if (!server) return;
    dbusmenu_server_set_text_direction(server.get(),
                                       right_to_left ? DBUSMENU_TEXT_DIRECTION_RTL : DBUSMENU_TEXT_DIRECTION_LTR);
  }

  std::unique_ptr<IconFolder> folder_;
  GObjectRef<AppIndicator> indicator_;
  MenuRef gtk_menu_;
};

}  // namespace

AppIndicatorTrayHost::AppIndicatorTrayHost(std::string application_id) : application_id_(std::move(application_id)) {}

AppIndicatorTrayHost::~AppIndicatorTrayHost() = default;

TrayResult<std::shared_ptr<TrayIcon>> AppIndicatorTrayHost::create_icon_impl(TrayIconSpec spec) {
  if (gdk_display_get_default() == nullptr) {
    return base::Error<TrayError>{TrayError::Failed, "the tray needs a display"};
  }
  std::string error;
  auto folder = IconFolder::write(spec.image_png, error);
  if (!folder) return base::Error<TrayError>{TrayError::Failed, error};

  const std::string indicator_id = application_id_ + "." + spec.id;
  AppIndicator* indicator = app_indicator_new_with_path(indicator_id.c_str(), kIconName,
                                                        APP_INDICATOR_CATEGORY_COMMUNICATIONS, folder->path().c_str());
  auto icon = std::make_shared<AppIndicatorTrayIcon>(spec, std::move(folder), indicator);
  if (auto shown = icon->show_tooltip_impl(spec.tooltip); !shown.ok()) return shown.error();
  if (auto shown = icon->show_menu_impl(spec.menu); !shown.ok()) return shown.error();
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  return std::shared_ptr<TrayIcon>(std::move(icon));
}

}  // namespace qiro::platform
