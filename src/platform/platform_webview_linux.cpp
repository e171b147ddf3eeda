/*
 * Runs the program's windows on GTK 3 and WebKitGTK, one record per window label that ties a GTK
 * window to its web view and content manager. start() builds the web context that create() needs.
 * GTK and WebKit signals arrive in static handlers, which put the question or event to the
 * delegate; calls from outside find the record by label and answer NotFound once it is gone.
 * Destroying the GTK window is what removes the record. Scripts handed to pages are counted, so
 * that quit() can let them finish before the main loop ends.
 */
#include "platform_webview_linux.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <system_error>
#include <utility>
#include <vector>

#include "platform_gobject.h"
#if QIRO_DEVELOPMENT_BUILD
#include "platform_webview_development.h"
#endif
#include "platform_graphics_linux.h"

namespace qiro::platform {

namespace {

namespace fs = std::filesystem;

// A property defined this way is read-only and cannot be deleted, so page code cannot change it
// later.
constexpr const char* kOpaqueWindowScript =
    "Object.defineProperty(window, '__QIRO_OPAQUE_WINDOW__', {value: true});";

struct UserContentUnref {
  void operator()(WebKitUserContentManager* manager) const { g_object_unref(manager); }
};

// One reply handle of a page's message. The page's promise waits for it, so a handle that is
// dropped unanswered still answers, with an error.
class ReplyState {
 public:
  // Takes a reference of its own to both objects, because the signal handler only borrows them and
  // the answer may come after it has returned.
  ReplyState(WebKitScriptMessageReply* reply, JSCValue* value)
      : reply_(webkit_script_message_reply_ref(reply)), value_(JSC_VALUE(g_object_ref(value))) {}
  // A copy would release the same two references a second time; holders share one state instead.
  ReplyState(const ReplyState&) = delete;
  ReplyState& operator=(const ReplyState&) = delete;
  ~ReplyState() {
    // WebKit objects are released on the thread that owns the main loop.
    auto* reply = reply_;
    auto* value = value_;
    const bool answered = answered_;
    // The idle step itself does nothing. The work sits in the destroy notify, which GLib runs when
    // the source is removed, even if the source was never dispatched. The last holder may let go
    // on any thread, and adding an idle source is allowed from any.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer) { return G_SOURCE_REMOVE; },
        new Pending{reply, value, answered},
        [](gpointer data) {
          auto* pending = static_cast<Pending*>(data);
          if (!pending->answered) {
            webkit_script_message_reply_return_error_message(pending->reply, "the host dropped the call");
          }
          webkit_script_message_reply_unref(pending->reply);
          g_object_unref(pending->value);
          delete pending;
        });
  }

  // On the main thread.
  void answer(const std::string& json) {
    // Only the first answer counts. The flag needs no lock: answers run on the main thread, and
    // the destructor reads it after the last holder has let go.
    if (answered_) return;
    answered_ = true;
    // As text: WebKit hands objects across in an order of its own, and record replies must
    // keep their declared key order.
    JSCValue* result = jsc_value_new_string(jsc_value_get_context(value_), json.c_str());
    webkit_script_message_reply_return_value(reply_, result);
    g_object_unref(result);
  }

 private:
  // Carries the two references and the flag past the end of the ReplyState; the idle source's
  // destroy notify releases them.
  struct Pending {
    WebKitScriptMessageReply* reply;
    JSCValue* value;
    bool answered;
  };

  WebKitScriptMessageReply* reply_;
  JSCValue* value_;
  bool answered_ = false;
};

// May be called from any thread. The work moves to the heap, runs once, and is deleted by the
// destroy notify, so what it captured is released after the run. Work of equal priority runs in
// the order it was posted.
void post_to_main_loop(std::function<void()> work) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(work)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Ends the event loop once the events already handed to pages have run there: a page's reply
// to its event (a report, a last write) comes back over the same channel before the
// evaluation's own answer. A page that never answers holds the exit no longer than the limit.
class LoopEnd {
 public:
  // Counted from the quit request, not from the last script started.
  static constexpr guint kDrainLimitMs = 2000;

  // The counter has no lock, so starts and finishes belong on the main loop's thread, and each
  // start needs exactly one finish.
  void script_started() { ++scripts_in_flight_; }
  void script_finished() {
    --scripts_in_flight_;
    // A count of zero is normal before a quit is asked for and must not end the loop. With two
    // scripts in flight at the request, the first finish leaves 1 and the second reaches 0 and
    // ends it.
    if (quitting_ && scripts_in_flight_ == 0) end();
  }
  // Work posted before the request (default priority) runs first; so do its scripts.
  void request(const std::shared_ptr<LoopEnd>& self) {
    // A repeated request adds no new sources, so the first deadline stands.
    if (quitting_) return;
    quitting_ = true;
    // When scripts are still in flight this check does nothing, and the last script_finished()
    // ends the loop instead.
    add_source(self, G_PRIORITY_LOW, 0, [](LoopEnd& end) {
      if (end.scripts_in_flight_ == 0) end.end();
    });
    add_source(self, G_PRIORITY_DEFAULT, kDrainLimitMs, [](LoopEnd& end) { end.end(); });
  }

 private:
  // Step is passed for its type alone: a lambda without captures can be default-constructed, so
  // the plain C callback makes a fresh one and nothing has to be stored. The shared_ptr on the
  // heap keeps the LoopEnd alive until GLib drops the source.
  template <typename Step>
  static void add_source(const std::shared_ptr<LoopEnd>& self, int priority, guint delay_ms, Step) {
    auto callback = [](gpointer data) {
      Step{}(**static_cast<std::shared_ptr<LoopEnd>*>(data));
      return G_SOURCE_REMOVE;
    };
    auto release = [](gpointer data) { delete static_cast<std::shared_ptr<LoopEnd>*>(data); };
    auto* held = new std::shared_ptr<LoopEnd>(self);
    if (delay_ms == 0) {
      g_idle_add_full(priority, callback, held, release);
    } else {
      g_timeout_add_full(priority, delay_ms, callback, held, release);
    }
  }
  void end() {
    // Up to three paths lead here: the low-priority check, the last script and the time limit.
    // Whichever comes first ends the loop; a later one must not quit a second time.
    if (ended_) return;
    ended_ = true;
    // gtk_main_quit is valid only while a main loop runs; level 0 means there is none.
    if (gtk_main_level() > 0) gtk_main_quit();
  }

  int scripts_in_flight_ = 0;
  bool quitting_ = false;
  bool ended_ = false;
};

// Multiplies by the scale, which is held to at least 1 because center_impl divides by it. At scale
// 2 a logical work area of 1280 x 768 at (0, 32) is recorded as 2560 x 1536 at (0, 64).
Monitor monitor_record(GdkMonitor* monitor) {
  GdkRectangle geometry{};
  GdkRectangle work_area{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work_area);
  // GTK 3 reports logical pixels; the records are physical, with their scale factor.
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  const char* model = gdk_monitor_get_model(monitor);
  Monitor record;
  // GDK may know no model name, and a std::string cannot be built from null.
  record.name = model != nullptr ? model : "";
  record.position = {geometry.x * scale, geometry.y * scale};
  record.size = {geometry.width * scale, geometry.height * scale};
  record.work_area_position = {work_area.x * scale, work_area.y * scale};
  record.work_area_size = {work_area.width * scale, work_area.height * scale};
  record.scale_factor = scale;
  return record;
}

// Searches the whole list by identifier. An identifier this WebKit does not know changes nothing
// and reports nothing. The features belong to the list, so it is released only after the loop.
void set_feature(WebKitSettings* settings, const char* identifier, bool enabled) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), identifier) == 0) {
      webkit_settings_set_feature_enabled(settings, feature, enabled);
    }
  }
  webkit_feature_list_unref(features);
}

// An existing folder is no error, and its mode is set again too, so the result does not depend on
// the umask or on who created it. Only the folder itself is changed, not parents created on the
// way.
PlatformResult<Done> make_private_folder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return platform_error(PlatformError::Failed, "cannot create the web data folder: " + error.message());
  if (::chmod(folder.c_str(), 0700) != 0) {
    return platform_error(PlatformError::Failed, "cannot make the web data folder private");
  }
  return Done{};
}

}  // namespace

// Holds the GTK and WebKit state. Signal handlers keep bare pointers to the Native records, so the
// map stores them through unique_ptr: a record keeps its address however the map changes.
class GtkWindowSystem::Private {
 public:
  // One window. GTK owns the window and the view, so both are plain pointers, valid until
  // on_destroy; the record holds its own reference to the content manager.
  struct Native {
    Private* owner = nullptr;
    std::string label;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    std::unique_ptr<WebKitUserContentManager, UserContentUnref> content;
    // The address of the document last committed, not of one still loading. Page messages and
    // media requests are passed to the delegate with it.
    std::string committed_uri;
    // Read again by set_size_impl, which has to move the pinned limits of a window that is not
    // resizable.
    bool resizable = true;
    // The last geometry a configure event reported, in logical pixels, kept to tell a move from a
    // resize.
    int width = 0, height = 0, x = 0, y = 0;
    bool iconified = false;
    // A size asked for that the window has not reached yet (resizes are asynchronous).
    std::optional<std::pair<int, int>> pending_size;
  };

  Private(GtkWindowSystem& system, WebContextOptions options, WindowSystemDelegate& delegate)
      : system_(system), options_(std::move(options)), delegate_(delegate) {}

  // The delegate still hears a Destroyed event for each window from here, so it must outlive this
  // object.
  ~Private() {
    // Destroying a window reaches on_destroy, which erases it from the map.
    while (!windows_.empty()) gtk_widget_destroy(windows_.begin()->second->window);
  }

  // The folder is made private before WebKit is given any path in it. The scheme and its security
  // properties are set before a view exists, so the first page load already finds them.
  PlatformResult<Done> start() {
    auto folder = make_private_folder(options_.data_folder);
    if (!folder) return folder.error();
    const std::string data = (options_.data_folder / "data").string();
    const std::string cache = (options_.data_folder / "cache").string();
    data_manager_.reset(webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                                        cache.c_str(), nullptr));
    context_.reset(webkit_web_context_new_with_website_data_manager(data_manager_.get()));
    // The sandbox has to be chosen before the context starts its first web process, hence before
    // any view is made.
    webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
    // Registered once on the context, so requests from all its windows reach one handler; that is
    // why it gets the Private and not a Native.
    webkit_web_context_register_uri_scheme(context_.get(), options_.scheme.c_str(), &Private::on_scheme_request, this,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, options_.scheme.c_str());
    // Secure keeps the scheme's content from being treated as mixed content, and CORS-enabled lets
    // cross-origin requests to it be judged by the CORS rules.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, options_.scheme.c_str());
#if QIRO_DEVELOPMENT_BUILD
    // An error from either step ends start(); an unset variable is no error and leaves that
    // feature out.
    auto trusted = development::trust_test_service_certificate(context_.get());
    if (!trusted) return trusted.error();
    auto discovery = development::discovery_origin_script();
    if (!discovery) return discovery.error();
    development_script_ = discovery.value();
    if (options_.automation_window) {
      // Looks the window up each time a session asks, because it does not exist yet at this point
      // and may be gone later.
      development::allow_automation(context_.get(), [this] {
        Native* native = find(*options_.automation_window);
        return native != nullptr ? native->view : nullptr;
      });
    }
#endif
    return Done{};
  }

  // The content manager gets its handler and scripts first, then the view is built on it, then the
  // window around the view. Page loading starts last, when the signals are connected and the
  // record can be found.
  PlatformResult<Done> create(const WindowSpec& spec) {
    if (!context_) return platform_error(PlatformError::Failed, "the web context has not been started");
    auto native = std::make_unique<Native>();
    native->owner = this;
    native->label = spec.label;
    native->resizable = spec.resizable;
    native->content.reset(webkit_user_content_manager_new());
    WebKitUserContentManager* content = native->content.get();
    // The handler's name is the detail of the signal. Connecting comes before registering, or a
    // message could arrive with nobody listening.
    g_signal_connect(content, ("script-message-with-reply-received::" + options_.message_handler).c_str(),
                     G_CALLBACK(&Private::on_script_message), native.get());
    // The null world name puts the handler in the page's ordinary script world, where the page's
    // own code can reach it.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, options_.message_handler.c_str(),
                                                                            nullptr);
    // The scripts reach only the host's own pages, never a page of another origin.
    const std::string own_pages = options_.scheme + "://localhost/*";
    const gchar* allow_list[] = {own_pages.c_str(), nullptr};
    std::vector<std::string> page_scripts = spec.page_scripts;
    // Without a compositor a transparent window is drawn black: it is made opaque instead, and
    // its page is told so that it sizes and paints the window to its content.
    GdkScreen* screen = gdk_screen_get_default();
    // The visual can be null even on a composited screen; that counts as no transparency too, and
    // the page is told so.
    GdkVisual* see_through = spec.transparent && screen != nullptr && gdk_screen_is_composited(screen)
                                 ? gdk_screen_get_rgba_visual(screen)
                                 : nullptr;
    if (spec.transparent && see_through == nullptr) page_scripts.push_back(kOpaqueWindowScript);
#if QIRO_DEVELOPMENT_BUILD
    // Scripts run in the order they are added, so this one has run before those of the spec.
    if (development_script_) page_scripts.insert(page_scripts.begin(), *development_script_);
#endif
    // Each script runs before the page's own code and in the top frame only, so embedded frames
    // get none of them. The manager keeps its own reference, hence the unref.
    for (const auto& source : page_scripts) {
      WebKitUserScript* script =
          webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
    }

    GObjectRef<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    // These switches only offer capture to the page; whether it gets a device is decided in
    // on_permission_request.
    webkit_settings_set_enable_media_stream(settings.get(), TRUE);
    webkit_settings_set_enable_webrtc(settings.get(), TRUE);
    webkit_settings_set_media_playback_requires_user_gesture(settings.get(), FALSE);
    if (spec.user_agent) webkit_settings_set_user_agent(settings.get(), spec.user_agent->c_str());
    // Both features slow down a page nobody sees: its timers run less often and its CSS animations
    // stop. Turning them off lets the page of a hidden window keep its pace.
    if (!spec.throttle_when_hidden) {
      set_feature(settings.get(), "HiddenPageDOMTimerThrottling", false);
      set_feature(settings.get(), "HiddenPageCSSAnimationSuspension", false);
    }

    bool driven = false;
#if QIRO_DEVELOPMENT_BUILD
    // Under automation every window's console goes to the program's output, where the tests
    // look for credentials a page printed.
    if (options_.automation_window) webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), TRUE);
    // Only a view made so is one a WebDriver may drive.
    const auto& observed = options_.automation_observed_windows;
    // Without an automation window the observed list has no effect, and no view is driven.
    driven = options_.automation_window &&
             (*options_.automation_window == spec.label || std::find(observed.begin(), observed.end(), spec.label) != observed.end());
#endif
    // The context, the content manager and the automation flag can be set only while the view is
    // constructed, so they all go into this one call.
    native->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                                "user-content-manager", content, "settings", settings.get(),
                                                "is-controlled-by-automation", driven ? TRUE : FALSE, nullptr));
    g_signal_connect(native->view, "decide-policy", G_CALLBACK(&Private::on_decide_policy), native.get());
    g_signal_connect(native->view, "create", G_CALLBACK(&Private::on_create), native.get());
    g_signal_connect(native->view, "permission-request", G_CALLBACK(&Private::on_permission_request), native.get());
    g_signal_connect(native->view, "load-changed", G_CALLBACK(&Private::on_load_changed), native.get());

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    native->window = window;
    GtkWindow* w = GTK_WINDOW(window);
    gtk_window_set_title(w, spec.title.c_str());
    // lround rounds halves away from zero: a width of 800.5 asks for 801.
    gtk_window_set_default_size(w, static_cast<int>(std::lround(spec.width)), static_cast<int>(std::lround(spec.height)));
    // A window the user may not resize is pinned by equal size limits rather than made
    // non-resizable: GTK sizes those from the view's natural size, the page's own height,
    // so it could never shrink to a smaller size asked for.
    if (spec.resizable) {
      apply_size_limits(w, spec);
    } else {
      pin_size(w, static_cast<int>(std::lround(spec.width)), static_cast<int>(std::lround(spec.height)));
    }
    gtk_window_set_deletable(w, spec.closable);
    gtk_window_set_decorated(w, spec.decorations);
    gtk_window_set_skip_taskbar_hint(w, spec.skip_taskbar);
    gtk_window_set_skip_pager_hint(w, spec.skip_taskbar);
    gtk_window_set_keep_above(w, spec.always_on_top);
    gtk_window_set_accept_focus(w, spec.focusable);
    // A window that does not accept the focus must not ask for it when it appears either.
    gtk_window_set_focus_on_map(w, spec.focus && spec.focusable);
    // It takes all three: a visual with an alpha channel, no background painted by GTK, and a
    // clear page background. The visual must be set before the window is realized.
    if (see_through != nullptr) {
      gtk_widget_set_visual(window, see_through);
      gtk_widget_set_app_paintable(window, TRUE);
      const GdkRGBA clear{0, 0, 0, 0};
      webkit_web_view_set_background_color(native->view, &clear);
    }
    // A position needs both coordinates; one alone is ignored, and centering is considered
    // instead.
    if (spec.x && spec.y) {
      gtk_window_move(w, static_cast<int>(std::lround(*spec.x)), static_cast<int>(std::lround(*spec.y)));
    } else if (spec.center) {
      gtk_window_set_position(w, GTK_WIN_POS_CENTER);
    }
    // The window takes over the new view's floating reference, so the view lives as long as the
    // window holds it.
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(native->view));
    g_signal_connect(window, "delete-event", G_CALLBACK(&Private::on_delete), native.get());
    g_signal_connect(window, "destroy", G_CALLBACK(&Private::on_destroy), native.get());
    g_signal_connect(window, "configure-event", G_CALLBACK(&Private::on_configure), native.get());
    g_signal_connect(window, "window-state-event", G_CALLBACK(&Private::on_window_state), native.get());
    g_signal_connect(window, "notify::is-active", G_CALLBACK(&Private::on_active_changed), native.get());
    // The view is marked visible even when the window stays hidden, so showing the window later is
    // enough.
    gtk_widget_show(GTK_WIDGET(native->view));

    Native* raw = native.get();
    // The record enters the map before the load and the show, whose signals reach the delegate,
    // which may then ask about this label. The move changes the owner, not the address, so raw and
    // the signals' pointers stay valid.
    windows_[spec.label] = std::move(native);
    webkit_web_view_load_uri(raw->view, spec.url.c_str());
    if (spec.visible) gtk_widget_show(window);
    return Done{};
  }

  // The pointer is borrowed: it must not be kept across a call that may destroy the window.
  Native* find(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
  }

  GtkWindowSystem& system_;
  WebContextOptions options_;
  WindowSystemDelegate& delegate_;
  // Declared before the context, so it is released after it.
  GObjectRef<WebKitWebsiteDataManager> data_manager_;
  GObjectRef<WebKitWebContext> context_;
  std::map<std::string, std::unique_ptr<Native>> windows_;
  int exit_code_ = 0;
#if QIRO_DEVELOPMENT_BUILD
  std::optional<std::string> development_script_;
#endif
  // Shared, because pending sources and unanswered evaluations may outlast this object.
  std::shared_ptr<LoopEnd> loop_end_ = std::make_shared<LoopEnd>();

  // Hints replace the earlier ones as a whole, so a second call moves the pin to the new size.
  // set_size_impl relies on that.
  static void pin_size(GtkWindow* window, int width, int height) {
    GdkGeometry geometry{};
    geometry.min_width = geometry.max_width = width;
    geometry.min_height = geometry.max_height = height;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  }

 private:
  // GTK takes width and height limits as a pair, so an axis without a limit gets a harmless one: 1
  // as minimum, G_MAXSHORT (32767) as maximum. A minimum width of 640 alone becomes 640 x 1. With
  // no limits at all, no hints are set.
  static void apply_size_limits(GtkWindow* window, const WindowSpec& spec) {
    GdkGeometry geometry{};
    int hints = 0;
    if (spec.min_width || spec.min_height) {
      geometry.min_width = static_cast<int>(std::lround(spec.min_width.value_or(1)));
      geometry.min_height = static_cast<int>(std::lround(spec.min_height.value_or(1)));
      hints |= GDK_HINT_MIN_SIZE;
    }
    if (spec.max_width || spec.max_height) {
      geometry.max_width = static_cast<int>(std::lround(spec.max_width.value_or(G_MAXSHORT)));
      geometry.max_height = static_cast<int>(std::lround(spec.max_height.value_or(G_MAXSHORT)));
      hints |= GDK_HINT_MAX_SIZE;
    }
    if (hints != 0) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<Private*>(data);
    PageResponse page = self->delegate_.serve_page(webkit_uri_scheme_request_get_uri(request));
    // Copies the body, because WebKit may read the stream after this handler has returned and page
    // is gone.
    GBytesRef bytes(g_bytes_new(page.body.data(), page.body.size()));
    GObjectRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectRef<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(page.body.size())));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(page.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), page.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Appending keeps repeated names: two headers of the same name are both sent.
    for (const auto& [name, value] : page.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
  }

  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer data) {
    auto* native = static_cast<Native*>(data);
    // Shared by all copies of the reply function. When the last copy goes without an answer, the
    // ReplyState's destructor sends the error.
    auto state = std::make_shared<ReplyState>(reply, value);
    PageMessage message;
    // A message that is not a string still reaches the delegate, with the text left at its
    // default.
    if (jsc_value_is_string(value)) {
      GCharRef text(jsc_value_to_string(value));
      message.text = text ? text.get() : "";
    }
    // Taken from the record and not from the message, so a page cannot name another address as its
    // own.
    message.page_uri = native->committed_uri;
    PageReply answer = [state](std::string json) {
      // True on the thread that is running the main loop, where the answer goes out at once. From
      // another thread it is posted, because WebKit may be called only there.
      if (g_main_context_is_owner(g_main_context_default())) {
        state->answer(json);
      } else {
        post_to_main_loop([state, json = std::move(json)] { state->answer(json); });
      }
    };
    // The delegate may destroy this window while it handles the message.
    const std::string label = native->label;
    native->owner->delegate_.on_page_message(label, std::move(message), std::move(answer));
    // The record may be gone by now, so nothing here touches it. TRUE tells WebKit that the reply
    // is taken care of, even if it comes later.
    return TRUE;
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
    // Other decisions, such as those about a response, are left to WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    auto* native = static_cast<Native*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    const auto policy = native->owner->delegate_.on_navigation(native->label, uri != nullptr ? uri : "", new_window);
    // The delegate hears of a new-window request and may act on it, but the view never opens one:
    // Allow with new_window set is still ignored.
    if (policy == NavigationPolicy::Allow && !new_window) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }

  // No view is ever handed back, so a page cannot open a window through WebKit; windows come from
  // create() alone.
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
    auto* native = static_cast<Native*>(data);
    // Listing the devices counts as media too. Other kinds of permission are denied without asking
    // the delegate.
    const bool media = WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) ||
                       WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request);
    if (media && native->owner->delegate_.on_media_request(native->label, native->committed_uri)) {
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
    return TRUE;
  }

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    // Until the commit the old document is still in place, so its address must stand. At the
    // commit redirects are resolved and the address belongs to the new document.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* native = static_cast<Native*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    native->committed_uri = uri != nullptr ? uri : "";
    native->owner->delegate_.on_document_committed(native->label, native->committed_uri);
  }

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* native = static_cast<Native*>(data);
    // TRUE stops GTK here and the window stays open; FALSE lets GTK destroy it, which leads to
    // on_destroy.
    return native->owner->delegate_.on_close_requested(native->label) ? TRUE : FALSE;
  }

  static void on_destroy(GtkWidget* window, gpointer data) {
    auto* native = static_cast<Native*>(data);
    Private* self = native->owner;
    // No callback may reach the record once it is gone.
    g_signal_handlers_disconnect_by_data(window, native);
    // This handler runs before GTK destroys the window's children, so the view is still valid.
    g_signal_handlers_disconnect_by_data(native->view, native);
    g_signal_handlers_disconnect_by_data(native->content.get(), native);
    webkit_user_content_manager_unregister_script_message_handler(native->content.get(),
                                                                  self->options_.message_handler.c_str());
    const std::string label = native->label;
    auto it = self->windows_.find(label);
    std::unique_ptr<Native> owned;
    // Removes the entry only if it is this very record, not another one under the same label.
    if (it != self->windows_.end() && it->second.get() == native) {
      // Keeps the record alive until this function returns, while the map no longer shows it.
      owned = std::move(it->second);
      self->windows_.erase(it);
    }
    self->system_.forget_window(label);
    // Comes last, so a delegate that looks the label up during the event finds no window.
    self->delegate_.on_window_event(label, WindowEvent::Destroyed);
  }

  // GTK reports moves and resizes in the same event, so the stored values tell them apart. They
  // are updated before the delegate is called. A first event of 800 x 600 at (0, 0) differs from
  // the initial zeros in size only, and so counts as a resize, not a move.
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* native = static_cast<Native*>(data);
    const bool resized = event->width != native->width || event->height != native->height;
    const bool moved = event->x != native->x || event->y != native->y;
    native->width = event->width;
    native->height = event->height;
    // Only the exact size asked for settles the request: after asking for 400 x 300, an event with
    // 400 x 500 leaves it pending. An empty request never compares equal.
    if (native->pending_size == std::make_pair(event->width, event->height)) native->pending_size.reset();
    native->x = event->x;
    native->y = event->y;
    // The delegate may destroy the window during the first event, so the second uses only these
    // copies.
    const std::string label = native->label;
    WindowSystemDelegate& delegate = native->owner->delegate_;
    if (resized) delegate.on_window_event(label, WindowEvent::Resized);
    if (moved) delegate.on_window_event(label, WindowEvent::Moved);
    return FALSE;
  }

  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* native = static_cast<Native*>(data);
    // Other state changes, such as maximizing, are not passed on.
    if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) != 0) {
      native->iconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
      native->owner->delegate_.on_window_event(native->label, WindowEvent::StateChanged);
    }
    return FALSE;
  }

  static void on_active_changed(GObject*, GParamSpec*, gpointer data) {
    auto* native = static_cast<Native*>(data);
    // The same event stands for gaining and losing the focus; is_focused_impl tells which.
    native->owner->delegate_.on_window_event(native->label, WindowEvent::FocusChanged);
  }
};

PlatformResult<Done> GtkWindowSystem::initialize_toolkit() {
  // Unlike gtk_init, this returns when there is no display instead of ending the program.
  if (!gtk_init_check(nullptr, nullptr)) {
    return platform_error(PlatformError::Unavailable, "cannot open the display");
  }
  (void)disable_compositing_without_hardware_gl();
  return Done{};
}

GtkWindowSystem::GtkWindowSystem(WebContextOptions options, WindowSystemDelegate& delegate)
    : private_(std::make_unique<Private>(*this, std::move(options), delegate)) {}

GtkWindowSystem::~GtkWindowSystem() = default;

PlatformResult<Done> GtkWindowSystem::start() { return private_->start(); }

int GtkWindowSystem::run() {
  gtk_main();
  return private_->exit_code_;
}

void GtkWindowSystem::run_on_main_thread(std::function<void()> work) { post_to_main_loop(std::move(work)); }

void GtkWindowSystem::quit(int code) {
  // A later call still replaces the code while the loop is draining, although its request changes
  // nothing else.
  private_->exit_code_ = code;
  private_->loop_end_->request(private_->loop_end_);
}

namespace {

// Gives the window calls one answer for an unknown label. The error must convert to whatever the
// lambda returns, which is why each lambda spells out its result type.
template <typename Native, typename Call>
auto with_native(Native* native, Call call) -> decltype(call(*native)) {
  if (native == nullptr) return platform_error(PlatformError::NotFound, "the window is gone");
  return call(*native);
}

}  // namespace

PlatformResult<Done> GtkWindowSystem::create_impl(const WindowSpec& spec) { return private_->create(spec); }

PlatformResult<Done> GtkWindowSystem::show_impl(const std::string& label) {
  return with_native(private_->find(label), [](auto& n) -> PlatformResult<Done> {
    gtk_widget_show(n.window);
    return Done{};
  });
}

PlatformResult<Done> GtkWindowSystem::hide_impl(const std::string& label) {
  return with_native(private_->find(label), [](auto& n) -> PlatformResult<Done> {
    gtk_widget_hide(n.window);
    return Done{};
  });
}

PlatformResult<Done> GtkWindowSystem::unminimize_impl(const std::string& label) {
  return with_native(private_->find(label), [](auto& n) -> PlatformResult<Done> {
    gtk_window_deiconify(GTK_WINDOW(n.window));
    return Done{};
  });
}

PlatformResult<Done> GtkWindowSystem::set_focus_impl(const std::string& label) {
  return with_native(private_->find(label), [](auto& n) -> PlatformResult<Done> {
    // Presenting such a window would not give it the focus, so the caller gets an error instead of
    // a silent success.
    if (!gtk_window_get_accept_focus(GTK_WINDOW(n.window))) {
      return platform_error(PlatformError::Failed, "the window cannot take the focus");
    }
    // Presenting also shows a hidden window and may restore a minimized one.
    gtk_window_present_with_time(GTK_WINDOW(n.window), GDK_CURRENT_TIME);
    return Done{};
  });
}

PlatformResult<Done> GtkWindowSystem::center_impl(const std::string& label) {
  // An unknown label gives an error here as well, but it is with_native that reports it; a missing
  // monitor only leads to the fallback.
  auto monitor = current_monitor_impl(label);
  return with_native(private_->find(label), [&](auto& n) -> PlatformResult<Done> {
    if (!monitor || !monitor.value()) {
      gtk_window_set_position(GTK_WINDOW(n.window), GTK_WIN_POS_CENTER);
      return Done{};
    }
    const Monitor& m = *monitor.value();
    const double scale = m.scale_factor;
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(n.window), &width, &height);
    // After a set_size the window may still report its old size, and centering by that would put
    // it off the middle.
    if (n.pending_size) std::tie(width, height) = *n.pending_size;
    // The monitor record is physical while GTK moves in logical pixels, hence the division. A work
    // area of 2560 x 1536 at (0, 64), scale 2 and a 400 x 300 window give x = 0 + (1280 - 400) / 2
    // = 440 and y = 32 + (768 - 300) / 2 = 266.
    const double x = m.work_area_position.x / scale + (m.work_area_size.width / scale - width) / 2;
    const double y = m.work_area_position.y / scale + (m.work_area_size.height / scale - height) / 2;
    gtk_window_move(GTK_WINDOW(n.window), static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    return Done{};
  });
}

PlatformResult<Done> GtkWindowSystem::start_dragging_impl(const std::string& label) {
  return with_native(private_->find(label), [](auto& n) -> PlatformResult<Done> {
    GdkDisplay* display = gtk_widget_get_display(n.window);
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return platform_error(PlatformError::Unavailable, "no pointer to drag with");
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // Button 1 is the primary one, and the position is in screen coordinates. The call only begins
    // the drag; the window system carries it on.
    gtk_window_begin_move_drag(GTK_WINDOW(n.window), 1, x, y, GDK_CURRENT_TIME);
    return Done{};
  });
}

// Done means that the close was asked for, not that it happened: on_delete lets the delegate keep
// the window open.
PlatformResult<Done> GtkWindowSystem::close_impl(const std::string& label) {
  return with_native(private_->find(label), [](auto& n) -> PlatformResult<Done> {
    // The same road as the title bar's close button: the delete event decides.
    gtk_window_close(GTK_WINDOW(n.window));
    return Done{};
  });
}

PlatformResult<Done> GtkWindowSystem::destroy_impl(const std::string& label) {
  return with_native(private_->find(label), [](auto& n) -> PlatformResult<Done> {
    // The delegate is not asked first. on_destroy runs inside this call and frees the record, so n
    // must not be used afterwards.
    gtk_widget_destroy(n.window);
    return Done{};
  });
}

PlatformResult<bool> GtkWindowSystem::is_visible_impl(const std::string& label) {
  return with_native(private_->find(label), [](auto& n) -> PlatformResult<bool> {
    // This is GTK's own flag: a minimized or covered window still counts as visible.
    return gtk_widget_get_visible(n.window) != FALSE;
  });
}

PlatformResult<bool> GtkWindowSystem::is_minimized_impl(const std::string& label) {
  return with_native(private_->find(label), [](auto& n) -> PlatformResult<bool> {
    GdkWindow* window = gtk_widget_get_window(n.window);
    // A window that was never realized has no GDK window yet, and so cannot be minimized.
    if (window == nullptr) return false;
    return (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  });
}

PlatformResult<bool> GtkWindowSystem::is_focused_impl(const std::string& label) {
  return with_native(private_->find(label), [](auto& n) -> PlatformResult<bool> {
    return gtk_window_is_active(GTK_WINDOW(n.window)) != FALSE;
  });
}

PlatformResult<Done> GtkWindowSystem::set_size_impl(const std::string& label, double width, double height) {
  return with_native(private_->find(label), [&](auto& n) -> PlatformResult<Done> {
    const int w = static_cast<int>(std::lround(width));
    const int h = static_cast<int>(std::lround(height));
    // The pin has to move first. With the limits still at 400 x 300, a resize to 400 x 200 would
    // be held at 300.
    if (!n.resizable) Private::pin_size(GTK_WINDOW(n.window), w, h);
    gtk_window_resize(GTK_WINDOW(n.window), w, h);
    // Stands in for the real size in center_impl and outer_size_impl until on_configure sees it
    // reached.
    n.pending_size = std::make_pair(w, h);
    return Done{};
  });
}

// Takes logical pixels, unlike the positions in a Monitor: a physical x of 880 at scale 2 is 440
// here.
PlatformResult<Done> GtkWindowSystem::set_position_impl(const std::string& label, double x, double y) {
  return with_native(private_->find(label), [&](auto& n) -> PlatformResult<Done> {
    gtk_window_move(GTK_WINDOW(n.window), static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    return Done{};
  });
}

PlatformResult<Done> GtkWindowSystem::set_always_on_top_impl(const std::string& label, bool on_top) {
  return with_native(private_->find(label), [&](auto& n) -> PlatformResult<Done> {
    gtk_window_set_keep_above(GTK_WINDOW(n.window), on_top);
    return Done{};
  });
}

PlatformResult<std::optional<Monitor>> GtkWindowSystem::current_monitor_impl(const std::string& label) {
  return with_native(private_->find(label), [](auto& n) -> PlatformResult<std::optional<Monitor>> {
    GdkDisplay* display = gtk_widget_get_display(n.window);
    GdkMonitor* monitor = nullptr;
    // Before the window is realized there is no GDK window to place, so its position picks the
    // monitor.
    if (GdkWindow* window = gtk_widget_get_window(n.window)) {
      monitor = gdk_display_get_monitor_at_window(display, window);
    } else {
      int x = 0, y = 0;
      gtk_window_get_position(GTK_WINDOW(n.window), &x, &y);
      monitor = gdk_display_get_monitor_at_point(display, x, y);
    }
    // No monitor is a success with an empty value; an error means that the window is gone.
    if (monitor == nullptr) return std::optional<Monitor>();
    return std::optional<Monitor>(monitor_record(monitor));
  });
}

PlatformResult<std::optional<Monitor>> GtkWindowSystem::primary_monitor_impl() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::optional<Monitor>();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // A display may have no monitor marked as primary, which is an ordinary answer too.
  if (monitor == nullptr) return std::optional<Monitor>();
  return std::optional<Monitor>(monitor_record(monitor));
}

PlatformResult<double> GtkWindowSystem::scale_factor_impl(const std::string& label) {
  return with_native(private_->find(label), [](auto& n) -> PlatformResult<double> {
    return static_cast<double>(gtk_widget_get_scale_factor(n.window));
  });
}

PlatformResult<PhysicalSize> GtkWindowSystem::outer_size_impl(const std::string& label) {
  // The shell's windows that ask are undecorated: the window's size is its outer size.
  return with_native(private_->find(label), [](auto& n) -> PlatformResult<PhysicalSize> {
    const int scale = gtk_widget_get_scale_factor(n.window);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(n.window), &width, &height);
    // A size just asked for counts already: 400 x 300 pending at scale 2 gives 800 x 600.
    if (n.pending_size) std::tie(width, height) = *n.pending_size;
    return PhysicalSize{width * scale, height * scale};
  });
}

// Done means the script was handed to WebKit. Its value and any error it throws are dropped in the
// callback and do not reach the caller.
PlatformResult<Done> GtkWindowSystem::evaluate_script_impl(const std::string& label, std::string_view script) {
  return with_native(private_->find(label), [&](auto& n) -> PlatformResult<Done> {
    auto& loop_end = private_->loop_end_;
    // Counted before the call, so a quit from here on waits for this script. The callback counts
    // it down whether the script succeeded or failed.
    loop_end->script_started();
    // The length is passed along because a string_view need not end with a null character.
    webkit_web_view_evaluate_javascript(
        n.view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          // Takes over the heap copy made for this call, which kept the LoopEnd alive, and frees
          // it on return.
          std::unique_ptr<std::shared_ptr<LoopEnd>> held(static_cast<std::shared_ptr<LoopEnd>*>(data));
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
          if (value != nullptr) g_object_unref(value);
          g_clear_error(&error);
          (*held)->script_finished();
        },
        new std::shared_ptr<LoopEnd>(loop_end));
    return Done{};
  });
}

}  // namespace qiro::platform
