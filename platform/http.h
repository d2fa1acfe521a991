// HTTP and HTTPS requests through libcurl.
//
// One CHttpTransfer runs one request to its end on the calling thread and
// hands the response body to a callback piece by piece.  Another thread may
// call Stop at any time: the transfer wakes from whatever it waits on
// (resolving, connecting, sending, receiving) and ends as stopped at once.
//
// Rules every request follows:
//   - only http:// and https:// addresses without control characters (as
//     IsOpenableWebAddress in platform/shell.h has them), and redirects only
//     to those schemes (from an https address only to https);
//   - https verifies the peer's certificate against the system's trusted
//     authorities and the host name against the certificate;
//   - proxies come from the environment (http_proxy, https_proxy, no_proxy);
//   - an HTTP error status is no failure: its body is the response;
//   - a transfer that breaks off (a closed connection before the announced
//     length, a broken chunk, a read error) ends as failed, never as complete.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace platform {

struct SHttpRequest {
  std::string url;
  bool post = false;
  std::string body;         // sent as it is for POST; ignored for GET
  std::string contentType;  // the POST body's type; empty sends none
  std::string userAgent;    // empty sends none
  std::string referer;      // empty sends none
};

enum class EHttpOutcome {
  kCompleted,  // the whole response arrived
  kFailed,     // no connection, refused certificate, broken transfer ...
  kStopped,    // Stop was called
};

struct SHttpResult {
  EHttpOutcome outcome = EHttpOutcome::kFailed;
  long status = 0;    // the final HTTP status; 0 when none arrived
  std::string error;  // what went wrong, for logs; empty on completion
};

class CHttpTransfer {
public:
  // Takes one piece of the body; false ends the transfer as failed.
  using DataSink = std::function<bool(const char* data, size_t size)>;

  CHttpTransfer() = default;
  ~CHttpTransfer() = default;
  CHttpTransfer(const CHttpTransfer&) = delete;
  CHttpTransfer& operator=(const CHttpTransfer&) = delete;

  // Runs the request; each piece of the body goes to sink as it arrives.  A
  // transfer is used once: Run after Stop ends as stopped without a request.
  SHttpResult Run(const SHttpRequest& request, const DataSink& sink);
  // Any thread: ends a running transfer (and any later Run) as stopped.
  void Stop();
  bool IsStopRequested() const { return m_stop.load(std::memory_order_acquire); }

private:
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;  // guards m_multi against Stop while Run ends
  void* m_multi = nullptr;
};

// Tests only: trust the authorities of this PEM file instead of the system's
// (an empty path restores the system's).  Affects transfers started later.
void SetHttpTrustedAuthoritiesForTests(const std::string& pemFile);

}  // namespace platform
