// A path of this checkout that the build gave a test target (cmake/qiro_test_paths.cmake).
#pragma once

namespace qiro {

const char* test_path(const char* name);

}  // namespace qiro
