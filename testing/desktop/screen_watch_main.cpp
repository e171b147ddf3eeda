// Watches the X display for the start-up benchmark: from its start it grabs the screen every few
// milliseconds and keeps each frame that differs from the one before (sampled on a grid, with
// its wall-clock time). A line on standard input ends the watch: the screen as it is then is
// the settled page, and it prints, as one JSON line, when a kept frame first looked like it —
// the moment the page a user sees was on the screen, whatever the program's own stamps say.
// A frame looks like the settled page when it differs from it in at most 2 % of the samples
// in which the first (empty) screen differed from it, so a blinking caret does not count.
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kStep = 4;  // one sample every kStep pixels in each direction
constexpr int kIntervalMs = 8;

struct Frame {
  std::int64_t epoch_ms;
  std::vector<std::uint32_t> samples;
};

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch()).count();
}

class Grabber {
 public:
  explicit Grabber(Display* display) : display_(display) {
    const int screen = DefaultScreen(display);
    width_ = DisplayWidth(display, screen);
    height_ = DisplayHeight(display, screen);
    image_ = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap, nullptr,
                             &shm_, width_, height_);
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * height_, IPC_CREAT | 0600);
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    XShmAttach(display, &shm_);
    XSync(display, False);
    shmctl(shm_.shmid, IPC_RMID, nullptr);  // freed once both sides detach
  }
  ~Grabber() {
    XShmDetach(display_, &shm_);
    XDestroyImage(image_);
    shmdt(shm_.shmaddr);
  }
  Grabber(const Grabber&) = delete;
  Grabber& operator=(const Grabber&) = delete;

  Frame grab() {
    XShmGetImage(display_, DefaultRootWindow(display_), image_, 0, 0, AllPlanes);
    Frame frame{now_ms(), {}};
    frame.samples.reserve(static_cast<size_t>(width_ / kStep + 1) * (height_ / kStep + 1));
    for (int y = 0; y < height_; y += kStep) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image_->data + static_cast<size_t>(y) * image_->bytes_per_line);
      for (int x = 0; x < width_; x += kStep) frame.samples.push_back(row[x] & 0xffffffu);
    }
    return frame;
  }

 private:
  Display* display_;
  XShmSegmentInfo shm_{};
  XImage* image_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

size_t differing(const Frame& a, const Frame& b) {
  size_t count = 0;
  for (size_t i = 0; i < a.samples.size(); ++i) count += a.samples[i] != b.samples[i];
  return count;
}

bool input_waiting(int timeout_ms) {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  return ::poll(&fd, 1, timeout_ms) > 0;
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "screen watch: no X display with shared memory images\n");
    return 1;
  }
  std::vector<Frame> frames;
  {
    Grabber grabber(display);
    frames.push_back(grabber.grab());
    std::printf("ready\n");
    std::fflush(stdout);
    while (!input_waiting(kIntervalMs)) {
      Frame frame = grabber.grab();
      if (differing(frame, frames.back()) > 0) frames.push_back(std::move(frame));
    }
    frames.push_back(grabber.grab());
  }
  XCloseDisplay(display);

  const Frame& settled = frames.back();
  const size_t page = differing(frames.front(), settled);
  if (page == 0) {
    std::printf("{\"error\":\"the screen never changed\"}\n");
    return 0;
  }
  const size_t tolerance = page / 50;
  for (const Frame& frame : frames) {
    if (differing(frame, settled) <= tolerance) {
      std::printf("{\"onScreenMs\":%lld,\"frames\":%zu,\"pageSamples\":%zu}\n",
                  static_cast<long long>(frame.epoch_ms), frames.size(), page);
      break;
    }
  }
  return 0;
}
