/*
 * Resolves libcurl's functions at run time into one table shared by the whole process. The first
 * curl_library() call runs load() while concurrent callers wait, and later calls return the stored
 * pointer. A failure is stored too: the result stays null and loading is not tried again.
 */
#include "platform_curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace qiro::platform {
namespace {

template <typename Function>
bool bind(void* handle, const char* name, Function& out) {
  // The cast takes its type from the field passed in, so that field's signature must match
  // libcurl's own.
  out = reinterpret_cast<Function>(dlsym(handle, name));
  return out != nullptr;
}

const CurlLibrary* load() {
  void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  static CurlLibrary library;
  CURLcode (*global_init)(long) = nullptr;
  // The chain stops at the first missing symbol, and global_init is then not called.
  const bool bound = bind(handle, "curl_global_init", global_init) && bind(handle, "curl_easy_init", library.easy_init) &&
                     bind(handle, "curl_easy_setopt", library.easy_setopt) &&
                     bind(handle, "curl_easy_perform", library.easy_perform) &&
                     bind(handle, "curl_easy_getinfo", library.easy_getinfo) &&
                     bind(handle, "curl_easy_cleanup", library.easy_cleanup) &&
                     bind(handle, "curl_easy_strerror", library.easy_strerror) &&
                     bind(handle, "curl_slist_append", library.slist_append) &&
                     bind(handle, "curl_slist_free_all", library.slist_free_all);
  // curl_global_init is not thread-safe: the once below is its only caller.
  if (!bound || global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
  return &library;
}

}  // namespace

const CurlLibrary* curl_library() {
  static std::once_flag once;
  static const CurlLibrary* loaded = nullptr;
  std::call_once(once, [] { loaded = load(); });
  return loaded;
}

}  // namespace qiro::platform
