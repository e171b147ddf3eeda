#pragma once
// libcurl, loaded on the first request instead of at start: the library and what it pulls in
// cost the start about 20 ms, and nothing asks for HTTP before the window is up.

#include <curl/curl.h>

namespace qiro::platform {

struct CurlLibrary {
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

// The library, loaded and globally initialised once (safe from any thread); null when it cannot
// be loaded or initialised.
[[nodiscard]] const CurlLibrary* curl_library();

}  // namespace qiro::platform
