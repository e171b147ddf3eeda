#include "platform_tray_linux.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base_test_paths.h"
#include "platform_tray_test_panel.h"

namespace qiro::platform {
namespace {

using testing::FakeWatcher;
using testing::PanelClient;
using testing::PrivateSessionBus;
using testing::pump_until;
using namespace std::chrono_literals;

// One for the process, made before the indicators first connect to a session bus.
bool private_bus_running() {
  // The daemon starts on the first call and stays for the whole process, so later tests share one
  // bus address.
  static PrivateSessionBus bus;
  return bus.running();
}

class AppIndicatorTrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // When GTK could not open a display, the skip returns from here before a bus or watcher is
    // started, and the test body does not run.
    if (gdk_display_get_default() == nullptr) GTEST_SKIP() << "needs a display";
    ASSERT_TRUE(private_bus_running());
    // A fresh watcher has its own output pipe, so wait_for_item cannot return an icon registered
    // in an earlier test.
    watcher_ = std::make_unique<FakeWatcher>(QIRO_FAKE_TRAY_WATCHER);
    ASSERT_TRUE(watcher_->ready()) << "the fake watcher did not start";
  }

  // Creates the icon and waits until it has registered with the watcher.
  std::shared_ptr<TrayIcon> create(TrayIconSpec spec) {
    auto created = host_.create_icon(std::move(spec));
    if (!created.ok()) {
      // ASSERT macros need a void function, so failures are recorded here and null is returned;
      // callers assert on the icon before using it.
      ADD_FAILURE() << created.error().text;
      return nullptr;
    }
    // The wait pumps the main context, which the indicator in this same process needs in order to
    // register.
    auto item = watcher_->wait_for_item();
    if (!item) {
      ADD_FAILURE() << "the indicator did not register";
      return nullptr;
    }
    // layout() is also empty when its call fails, so the wait below covers a menu object that does
    // not exist yet. A timeout fails the test but still returns the icon.
    panel_ = std::make_unique<PanelClient>(item->bus_name, item->object_path);
    // The menu is exported a moment after the item registers; a loaded machine takes longer.
    EXPECT_TRUE(pump_until([&] { return !panel_->layout().empty(); }, 15s));
    return created.value();
  }

  TrayIconSpec spec() {
    TrayIconSpec spec;
    spec.id = "main-tray";
    // Seven bytes that no PNG reader would decode; enough where the file is compared byte for byte
    // and no badge is drawn.
    spec.image_png = {0x89, 'P', 'N', 'G', 1, 2, 3};
    spec.tooltip = "QiroDesk";
    spec.menu = TrayMenu{{{TrayMenuItemKind::Text, "show", "نمایش برنامه"},
                          {TrayMenuItemKind::Separator, "", ""},
                          {TrayMenuItemKind::Text, "quit", "خروج از برنامه"}},
                         true};
    // The id arrives as a view, so a string copy is stored that outlives the callback. The lambda
    // holds the fixture's pointer, so events must not arrive after the fixture is gone.
    spec.on_menu_event = [this](std::string_view id) { chosen_.emplace_back(id); };
    return spec;
  }

  // Members are destroyed in reverse order: the panel client and then the host go while the
  // watcher still runs.
  std::unique_ptr<FakeWatcher> watcher_;
  AppIndicatorTrayHost host_{"com.qiro.desk"};
  std::unique_ptr<PanelClient> panel_;
  std::vector<std::string> chosen_;
};

TEST_F(AppIndicatorTrayTest, RegistersWithThePanelShowingItsImage) {
  auto icon = create(spec());
  ASSERT_TRUE(icon);
  EXPECT_EQ(panel_->item_property("Id"), "com.qiro.desk.main-tray");
  EXPECT_EQ(panel_->item_property("Status"), "Active");
  // The indicator shows no tooltip: its title carries the text.
  EXPECT_EQ(panel_->item_property("Title"), "QiroDesk");
  EXPECT_EQ(icon->tooltip(), "QiroDesk");
  std::ifstream image(std::filesystem::path(panel_->item_property("IconThemePath")) /
                          (panel_->item_property("IconName") + ".png"),
                      std::ios::binary);
  // None of the expected bytes is zero, so the literal keeps its full length of seven. A missing
  // file reads as an empty string and fails here.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(image), {}), std::string("\x89PNG\x01\x02\x03"));
}

TEST_F(AppIndicatorTrayTest, ExportsTheMenuModelRightToLeft) {
  auto icon = create(spec());
  ASSERT_TRUE(icon);
  auto items = panel_->layout();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].label, "نمایش برنامه");
  EXPECT_EQ(items[1].type, "separator");
  EXPECT_EQ(items[2].label, "خروج از برنامه");
  EXPECT_EQ(panel_->menu_text_direction(), "rtl");
}

TEST_F(AppIndicatorTrayTest, AClickOnAnItemReportsItsId) {
  auto icon = create(spec());
  ASSERT_TRUE(icon);
  // A true result means the panel's call was answered; the callback may run later, hence the wait
  // before chosen_ is compared.
  ASSERT_TRUE(panel_->click("خروج از برنامه"));
  EXPECT_TRUE(pump_until([&] { return !chosen_.empty(); }));
  EXPECT_EQ(chosen_, std::vector<std::string>{"quit"});
}

TEST_F(AppIndicatorTrayTest, AReplacedMenuReachesThePanel) {
  auto icon = create(spec());
  ASSERT_TRUE(icon);
  TrayMenu next{{{TrayMenuItemKind::Text, "show", "show"},
                 {TrayMenuItemKind::Separator, "", ""},
                 {TrayMenuItemKind::Text, "organization:a_b.example", "a_b & <c>"},
                 {TrayMenuItemKind::Text, "quit", "quit"}},
                false};
  // Menu and title travel separately, so each gets its own wait. Four items tell the new menu from
  // the old one with three.
  ASSERT_TRUE(icon->set_menu(next).ok());
  ASSERT_TRUE(icon->set_tooltip("QiroDesk \u00b7 7 unread").ok());
  EXPECT_TRUE(pump_until([&] { return panel_->layout().size() == 4; }));
  EXPECT_TRUE(pump_until([&] { return panel_->item_property("Title") == "QiroDesk \u00b7 7 unread"; }));
  auto items = panel_->layout();
  ASSERT_EQ(items.size(), 4u);
  // On the wire an underscore marks an access key; a literal one is doubled, so panels show
  // the name as it was given.
  EXPECT_EQ(items[2].label, "a__b & <c>");
  EXPECT_EQ(panel_->menu_text_direction(), "ltr");
  EXPECT_EQ(icon->tooltip(), "QiroDesk \u00b7 7 unread");
  // The client matches labels as sent on the wire, so the click needs the doubled underscore,
  // while the reported id keeps its single one.
  ASSERT_TRUE(panel_->click("a__b & <c>"));
  EXPECT_TRUE(pump_until([&] { return !chosen_.empty(); }));
  EXPECT_EQ(chosen_, std::vector<std::string>{"organization:a_b.example"});
}

// The picture the panel is pointed at now: the file IconThemePath/IconName.png, decoded.
struct ShownPicture {
  std::string name;
  // Stays 0 when the file cannot be decoded, so asserting the width first keeps at() from reading
  // an empty buffer.
  int width = 0;
  // Red, green, blue and alpha of one pixel.
  std::array<int, 4> at(int x, int y) const {
    // Rows are found by stride, since they may be padded. With a stride of 256, pixel (58, 6)
    // starts at byte 6 * 256 + 58 * 4 = 1768. Coordinates are not checked against the size.
    const unsigned char* p = pixels.data() + y * stride + x * 4;
    // Cairo keeps a pixel as one native-endian 32-bit number with alpha on top, so opaque blue is
    // 0xFF0000FF and yields {0, 0, 255, 255}.
    const std::uint32_t argb = *reinterpret_cast<const std::uint32_t*>(p);
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF),
            static_cast<int>(argb >> 24)};
  }
  int stride = 0;
  std::vector<unsigned char> pixels;
};

ShownPicture shown_picture(PanelClient& panel) {
  ShownPicture picture;
  picture.name = panel.item_property("IconName");
  const auto file = std::filesystem::path(panel.item_property("IconThemePath")) / (picture.name + ".png");
  cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    // Cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(surface);
    picture.width = cairo_image_surface_get_width(surface);
    picture.stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Copied because the surface's memory goes away with the destroy below.
    picture.pixels.assign(data, data + picture.stride * cairo_image_surface_get_height(surface));
  }
  cairo_surface_destroy(surface);
  return picture;
}

std::vector<unsigned char> plain_blue_png(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::vector<unsigned char> png;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        // Cairo may deliver the PNG in several chunks, so each is appended to the vector passed as
        // closure.
        auto* out = static_cast<std::vector<unsigned char>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  return png;
}

TEST_F(AppIndicatorTrayTest, TheBadgeCountIsDrawnOntoThePictureThePanelReads) {
  TrayIconSpec blue = spec();
  blue.image_png = plain_blue_png(64);
  auto icon = create(std::move(blue));
  ASSERT_TRUE(icon);
  const ShownPicture plain = shown_picture(*panel_);
  ASSERT_EQ(plain.width, 64);
  // This pixel lies in the corner the badge will cover, and is still plain blue.
  EXPECT_EQ(plain.at(58, 6), (std::array<int, 4>{0, 0, 255, 255}));

  ASSERT_TRUE(icon->set_badge_count(7).ok());
  // The new name signals that the panel sees the new picture; reading sooner could return the old
  // file.
  ASSERT_TRUE(pump_until([&] { return panel_->item_property("IconName") != plain.name; }, 15s));
  const ShownPicture seven = shown_picture(*panel_);
  ASSERT_EQ(seven.width, 64);
  // The disc sits in the top corner; the far corner keeps the image.
  EXPECT_EQ(seven.at(52, 3), (std::array<int, 4>{0xdc, 0x26, 0x26, 255}));
  EXPECT_EQ(seven.at(3, 60), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_NE(seven.pixels, plain.pixels);

  // Another count is another picture under another name; 0 shows the image alone again.
  ASSERT_TRUE(icon->set_badge_count(120).ok());
  ASSERT_TRUE(pump_until([&] { return panel_->item_property("IconName") != seven.name; }, 15s));
  EXPECT_NE(shown_picture(*panel_).pixels, seven.pixels);
  ASSERT_TRUE(icon->set_badge_count(0).ok());
  // Waits for the first name itself, not merely a different one.
  ASSERT_TRUE(pump_until([&] { return panel_->item_property("IconName") == plain.name; }, 15s));
  EXPECT_EQ(shown_picture(*panel_).pixels, plain.pixels);
}

TEST_F(AppIndicatorTrayTest, RefusesTextThatIsNotUtf8AndKeepsWhatItShowed) {
  auto icon = create(spec());
  ASSERT_TRUE(icon);
  // The byte 0xff occurs nowhere in valid UTF-8; the 0xc3 used below opens a two-byte sequence
  // that never continues.
  TrayMenu broken{{{TrayMenuItemKind::Text, "show", "bad \xff"}}, true};
  ASSERT_FALSE(icon->set_menu(broken).ok());
  EXPECT_EQ(icon->menu().items.size(), 3u);
  EXPECT_EQ(panel_->layout().size(), 3u);
  EXPECT_FALSE(icon->set_tooltip("\xc3").ok());
  EXPECT_EQ(icon->tooltip(), "QiroDesk");
}

TEST_F(AppIndicatorTrayTest, ASecondIconWithTheSameIdIsRefused) {
  auto icon = create(spec());
  ASSERT_TRUE(icon);
  // Calls the host directly, because create() would wait for a registration that a refused icon
  // never makes.
  auto again = host_.create_icon(spec());
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().kind, TrayError::InvalidIcon);
  EXPECT_EQ(host_.find_icon("main-tray"), icon);
}

}  // namespace
}  // namespace qiro::platform

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Unlike gtk_init, this returns on failure instead of ending the process, which lets SetUp skip
  // the tests.
  gtk_init_check(&argc, &argv);
  return RUN_ALL_TESTS();
}
