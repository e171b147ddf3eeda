#pragma once
// What native code may ask of the running application, whatever the windowing toolkit.

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qiro::lib {

class HostApp {
 public:
  virtual ~HostApp() = default;

  // Pushes a named event to the windows with this label; from any thread.
  virtual void emit_to(std::string_view label, std::string_view event, const nlohmann::json& payload) = 0;
  // Runs work on the event-loop thread; from any thread.
  virtual void run_on_main_thread(std::function<void()> work) = 0;
  // Ends the event loop; the process then exits with this code.
  virtual void exit(int code) = 0;
};

}  // namespace qiro::lib
