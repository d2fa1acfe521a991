// HTTP and HTTPS requests through libcurl's multi interface, so that Stop can
// wake a transfer that waits on the network.
#include "platform/http.h"

#include <curl/curl.h>

#include <memory>

#include "platform/shell.h"

namespace platform {

namespace {

// curl follows at most this many redirects in a row; one more ends the transfer as a failure with
// curl's own error text.
constexpr long kMaxRedirects = 10;
// How long one wait on the network lasts at most; Stop wakes it earlier.
constexpr int kCurlPollMilliseconds = 1000;

// Guards g_authoritiesFile, which Run reads while it sets up each request and
// SetHttpTrustedAuthoritiesForTests writes; while the name is empty, curl checks certificates
// against its default store.
std::mutex g_authoritiesLock;
std::string g_authoritiesFile;

// The static runs curl_global_init once, even when threads race to the first request; a failure is
// kept, so every later Run fails with the same text.
bool GlobalInit() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

struct SEasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Handed to both callbacks as their user pointer; it lives on Run's stack for the length of the
// transfer.
struct STransferContext {
  const CHttpTransfer::DataSink* sink = nullptr;
  const CHttpTransfer* transfer = nullptr;
};

// curl takes the data as accepted only when the return equals size * count. CURL_WRITEFUNC_ERROR
// makes it end the transfer, after a Stop or when the sink refuses. An empty sink accepts and
// drops the body.
size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* context = static_cast<STransferContext*>(user);
  const size_t bytes = size * count;
  if (context->transfer->IsStopRequested())
    return CURL_WRITEFUNC_ERROR;
  if (bytes > 0 && *context->sink && !(*context->sink)(data, bytes))
    return CURL_WRITEFUNC_ERROR;
  return bytes;
}

// Called on every pass of the transfer, also while it waits: a non-zero
// answer aborts it.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<STransferContext*>(user)->transfer->IsStopRequested() ? 1 : 0;
}

// A Run ended by Stop reports this, with status left at its default.
SHttpResult Stopped() {
  SHttpResult result;
  result.outcome = EHttpOutcome::kStopped;
  result.error = "stopped";
  return result;
}

SHttpResult Failed(const std::string& error) {
  SHttpResult result;
  result.outcome = EHttpOutcome::kFailed;
  result.error = error;
  return result;
}

}  // namespace

SHttpResult CHttpTransfer::Run(const SHttpRequest& request, const DataSink& sink) {
  if (IsStopRequested())
    return Stopped();
  if (!IsOpenableWebAddress(request.url))
    return Failed("only http and https addresses are requested");
  // "http://" or "https://" in any letter case.
  const bool secure = request.url[4] == 's' || request.url[4] == 'S';
  if (!GlobalInit())
    return Failed("the HTTP library could not start");

  std::unique_ptr<CURL, SEasyDeleter> easy(curl_easy_init());
  if (!easy)
    return Failed("the HTTP library could not start");
  CURL* e = easy.get();
  STransferContext context{&sink, this};
  char errorText[CURL_ERROR_SIZE] = {};
  std::unique_ptr<curl_slist, SListDeleter> headers;

  bool ok = curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  // A redirect from an https address may lead only to https, so it never falls back to plain http;
  // an http address may be redirected to either.
  ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https") == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
  // Keeps curl from using signals, which a program with several threads cannot share with it.
  ok = ok && curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnWrite) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_WRITEDATA, &context) == CURLE_OK;
  // The progress callback is called only with this off, and Stop relies on it to break off a
  // transfer between writes.
  ok = ok && curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress) == CURLE_OK;
  ok = ok && curl_easy_setopt(e, CURLOPT_XFERINFODATA, &context) == CURLE_OK;
  if (ok && !request.userAgent.empty())
    ok = curl_easy_setopt(e, CURLOPT_USERAGENT, request.userAgent.c_str()) == CURLE_OK;
  if (ok && !request.referer.empty())
    ok = curl_easy_setopt(e, CURLOPT_REFERER, request.referer.c_str()) == CURLE_OK;
  {
    std::lock_guard<std::mutex> lock(g_authoritiesLock);
    // curl copies the name, so a later change applies only to later requests.
    if (ok && !g_authoritiesFile.empty())
      ok = curl_easy_setopt(e, CURLOPT_CAINFO, g_authoritiesFile.c_str()) == CURLE_OK;
  }
  if (ok && request.post) {
    // The body goes in one piece, without waiting for "100 Continue".
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    if (list && !request.contentType.empty()) {
      const std::string line = "Content-Type: " + request.contentType;
      curl_slist* longer = curl_slist_append(list, line.c_str());
      // When the second append fails, the first node is freed here and list becomes null, so ok
      // turns false below.
      if (!longer)
        curl_slist_free_all(list);
      list = longer;
    }
    // curl does not copy the header list; headers keeps it alive until Run returns.
    headers.reset(list);
    ok = list != nullptr;
    ok = ok && curl_easy_setopt(e, CURLOPT_POST, 1L) == CURLE_OK;
    // The size is set before the body so that curl sends it whole, zero bytes included, instead of
    // measuring it as a string.
    ok = ok &&
         curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size())) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data()) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
  }
  if (!ok)
    return Failed("the request could not be prepared");

  CURLM* multi = curl_multi_init();
  if (!multi)
    return Failed("the HTTP library could not start");
  if (curl_multi_add_handle(multi, e) != CURLM_OK) {
    curl_multi_cleanup(multi);
    return Failed("the HTTP library could not start");
  }
  {
    // Stop wakes only the transfer published here. A Stop before this point is still seen, since
    // the loop checks m_stop before each poll.
    std::lock_guard<std::mutex> lock(m_lock);
    m_multi = multi;
  }

  CURLcode code = CURLE_OK;
  bool finished = false;
  bool multiFailed = false;
  int running = 1;
  // Each pass runs the transfer, reads its finished message, then checks for a Stop and waits up
  // to a second. A Stop during the wait wakes it early, and the next pass ends the loop.
  while (!finished) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      multiFailed = true;
      break;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == e) {
        code = message->data.result;
        finished = true;
      }
    }
    // running at 0 without a finished message leaves finished false, which is reported as "could
    // not run".
    if (finished || running == 0)
      break;
    if (IsStopRequested()) {
      code = CURLE_ABORTED_BY_CALLBACK;
      finished = true;
      break;
    }
    if (curl_multi_poll(multi, nullptr, 0, kCurlPollMilliseconds, nullptr) != CURLM_OK) {
      multiFailed = true;
      break;
    }
  }

  {
    // Cleared before cleanup, under the same lock Stop holds for its wakeup, so Stop never wakes a
    // freed multi handle.
    std::lock_guard<std::mutex> lock(m_lock);
    m_multi = nullptr;
  }
  long status = 0;
  // Read while the handle is still whole; it stays 0 when no response arrived.
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  curl_multi_remove_handle(multi, e);
  curl_multi_cleanup(multi);

  if (finished && code == CURLE_OK) {
    SHttpResult result;
    result.outcome = EHttpOutcome::kCompleted;
    result.status = status;
    return result;
  }
  // A transfer that completed is reported as done even if a Stop came late; any other end after a
  // Stop counts as stopped, not as a failure.
  if (IsStopRequested())
    return Stopped();
  if (multiFailed || !finished)
    return Failed("the transfer could not run");
  // curl's error buffer holds the more specific text; the generic text for the code is used only
  // when the buffer is empty.
  SHttpResult result = Failed(errorText[0] != '\0' ? errorText : curl_easy_strerror(code));
  result.status = status;
  return result;
}

void CHttpTransfer::Stop() {
  m_stop.store(true, std::memory_order_release);
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_multi)
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void SetHttpTrustedAuthoritiesForTests(const std::string& pemFile) {
  std::lock_guard<std::mutex> lock(g_authoritiesLock);
  g_authoritiesFile = pemFile;
}

}  // namespace platform
