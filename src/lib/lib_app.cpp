/*
 * Reports a missing managed state through config::fail_start_up, naming its type.
 */
#include "lib_app.h"

#include <string>

namespace qiro::lib {

void fail_missing_state(std::string_view type_name) {
  config::fail_start_up("state not managed: " + std::string(type_name));
}

}  // namespace qiro::lib
