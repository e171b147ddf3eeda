/*
 * Plays back scripted answers through the same HttpClient::get as the real client, so scheme
 * checks and the body limit apply here too. A test sets answers or a failure first, then makes the
 * call, then reads requests(). One mutex guards the script and the record, and it is released
 * before the sink is called.
 */
#pragma once
// In-memory HTTP client for unit tests: scripted answers by URL, a switch to fail the next
// call, and a record of every request.

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform_http.h"

namespace qiro::platform {

class FakeHttpClient final : public HttpClient {
 public:
  struct Answer {
    int status = 200;
    std::vector<HttpHeader> headers;
    std::string body;
    std::size_t chunk_size = 4096;  // the body reaches the sink in pieces of this size
  };

  void answer(const std::string& url, Answer answer) {
    std::lock_guard lock(mutex_);
    // A later answer for the same URL replaces the earlier one; the lookup needs the exact same
    // string.
    answers_[url] = std::move(answer);
  }
  void forget(const std::string& url) {
    std::lock_guard lock(mutex_);
    answers_.erase(url);
  }
  void fail_next(HttpErrorKind kind, std::string text) {
    std::lock_guard lock(mutex_);
    next_failure_ = HttpError{kind, std::move(text)};
  }
  [[nodiscard]] std::vector<HttpRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 protected:
  HttpResult get_impl(const HttpRequest& request, HttpBodySink& sink, std::stop_token stop) override {
    Answer answer;
    {
      std::lock_guard lock(mutex_);
      // Recorded before the outcome is known, so failed calls are listed too, but not those that
      // get() turned down itself.
      requests_.push_back(request);
      // Taking the failure also clears it, so just one call fails.
      if (next_failure_) return *std::exchange(next_failure_, std::nullopt);
      auto it = answers_.find(request.url);
      if (it == answers_.end())
        return HttpError{HttpErrorKind::Transport, "Could not resolve host for " + request.url};
      // Copied so that the sink runs without the lock and may call back into this client.
      answer = it->second;
    }
    HttpResponseHead head{answer.status, answer.headers};
    if (!sink.on_head(head)) return head;
    const auto* data = reinterpret_cast<const std::uint8_t*>(answer.body.data());
    // A body of 10000 bytes with the default size arrives as 4096, 4096 and 1808. The size must be
    // above zero for the loop to advance.
    for (std::size_t at = 0; at < answer.body.size(); at += answer.chunk_size) {
      if (stop.stop_requested()) return HttpError{HttpErrorKind::Cancelled, "the request was cancelled"};
      std::size_t n = std::min(answer.chunk_size, answer.body.size() - at);
      if (!sink.on_body({data + at, n}))
        return HttpError{HttpErrorKind::Cancelled, "the transfer was stopped by its receiver"};
    }
    return head;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::optional<HttpError> next_failure_;
  std::vector<HttpRequest> requests_;
};

}  // namespace qiro::platform
