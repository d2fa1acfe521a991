// The "HTTPDownloader" library: one GET or POST request at a time on a
// worker thread, polled by the script, whose response body the script then
// consumes from the front as a whole text or value by value.  Beside it:
// Shift-JIS <-> UTF-8 in place and a two-letters-per-byte text code for
// binary data in form fields.
//
// Threads.  Only the main thread calls the object.  While a request is busy
// the worker is the only writer of the result and the main thread never
// reads it, except its size, which the worker publishes atomically after
// each piece.  Every read first finishes an ended request (joins the worker),
// so the result is read only after the join.  Stop wakes the worker from any
// wait on the network and returns once it has ended.
//
// Outcomes.  A completed response (whatever its HTTP status) keeps its body.
// A stopped request keeps the bytes received so far.  A failed one (no
// connection, a refused certificate, a transfer that broke off) leaves the
// result empty, so a cut-off body never passes for a whole one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/thread.h"
#include "vm/hll/hlltable.h"

namespace platform {
class CHttpTransfer;
}

namespace httpdownloader {

inline constexpr char kUserAgent[] = "Downloader";
inline constexpr char kFormContentType[] = "application/x-www-form-urlencoded";

// A script URL split into what is requested.
struct SUrlParts {
  bool secure = false;  // the URL began with "https://"
  std::string host;     // before the first "/", without the port
  std::string path;     // after the first "/" (which is not part of it)
  uint32_t port = 0;    // 0: the scheme's own (80 for http, 443 for https)
};
// "http://" or "https://" (exact case) is dropped; anything else is a host
// and path without scheme, requested over http.  At the host's first colon
// the port is the decimal number after it.
SUrlParts SplitUrl(const std::string& url);
// The address handed to the HTTP layer: scheme://host[:port]/path.
std::string RequestUrl(const SUrlParts& parts);

// Each byte v becomes the letters 'A' + v / 26 and 'A' + v % 26.
std::string EncodeLetters(const std::string& bytes);
// The inverse for every byte: pairs (c1, c2) give (c1 * 26 + c2 + 37) mod 256;
// the text is cut at the first zero byte decoded.  False (text unchanged)
// for an odd length.
bool DecodeLetters(std::string& text);

enum class EOutcome { kNone, kCompleted, kFailed, kStopped };

class CDownloadThread {
public:
  CDownloadThread();
  ~CDownloadThread();  // stops a running request
  CDownloadThread(const CDownloadThread&) = delete;
  CDownloadThread& operator=(const CDownloadThread&) = delete;

  // Stop any request, empty the result, start the new one.  False only when
  // the worker could not be started.
  bool StartGet(const std::string& url);
  bool StartPost(const std::string& url, const std::string& body);
  // True while the worker runs; otherwise finishes the request.
  bool IsBusy();
  // Wakes a running request, waits for it and finishes it; the result stays.
  void Stop();

  // Bytes not yet consumed; while busy, the bytes received so far.
  int32_t RemainingSize() const;
  // False while busy.  The unconsumed bytes up to their first zero byte; all
  // of them are consumed.
  bool ReadAll(std::string& text);
  // False while busy or when the value's bytes are not all there (nothing is
  // consumed then).  Numbers are little-endian.
  bool ReadByte(int32_t& value);
  bool ReadInt(int32_t& value);
  bool ReadFloat(float& value);
  // The bytes before the next zero byte, consumed with it; false when no
  // zero byte follows.
  bool ReadString(std::string& text);

  // How the last finished request ended (kNone before the first, and while
  // one runs).
  EOutcome LastOutcome() const { return m_outcome; }

private:
  bool Start(const std::string& url, bool post, const std::string& body);
  void Download();
  // Joins an ended worker; false while it still runs.
  bool Finish();
  // Waits for the worker and takes its outcome.
  void Join();
  size_t Unconsumed() const { return m_result.size() - m_consumed; }
  void Consume(size_t count);

  thread::CThread m_thread;
  std::unique_ptr<platform::CHttpTransfer> m_transfer;  // one per request
  std::string m_url;
  bool m_post = false;
  std::string m_body;
  std::vector<uint8_t> m_result;               // written by the worker only while busy
  size_t m_consumed = 0;                       // bytes of m_result already read (main thread)
  std::atomic<size_t> m_received{0};           // m_result.size(), published by the worker
  EOutcome m_workerOutcome = EOutcome::kNone;  // written by the worker, read after the join
  EOutcome m_outcome = EOutcome::kNone;
};

// The component object; null before CreateDownloader and after
// DestroyDownloader.
CDownloadThread* GetDownloader();
// Destroys the old object (stopping its request) and makes a new idle one.
bool CreateDownloader();
void DestroyDownloader();

// The engine's component start-up and destruction (the component manager's
// names for CreateDownloader and DestroyDownloader).
bool CreateComponent();
void DestroyComponent();

}  // namespace httpdownloader

TAZRE_HLL_LIBRARY_DECL(HTTPDownloader);
