// The "HTTPDownloader" library and its download worker.
#include "scriptlibs/stores/httpdownloader.h"

#include <climits>
#include <cstring>
#include <string_view>

#include "base/istring.h"
#include "base/sjis.h"
#include "platform/http.h"
#include "vm/hll/nativemachine.h"

namespace httpdownloader {

namespace {

// The result is counted in 32-bit script integers.
constexpr size_t kMaxResultSize = INT32_MAX;
// Ports beyond this are no ports; the digits stop being read there.
constexpr uint32_t kPortLimit = 100000;

// The one downloader behind the library. It is null until CreateDownloader and again after
// DestroyDownloader; every library entry checks for null.
std::unique_ptr<CDownloadThread> g_downloader;

bool StartsWith(const std::string& text, const char* prefix) {
  // compare with a count of strlen(prefix) is false when text is shorter than the prefix, so no
  // bounds check is needed.
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Addresses and the letter code

SUrlParts SplitUrl(const std::string& url) {
  SUrlParts parts;
  std::string rest = url;
  if (StartsWith(url, "http://")) {
    rest = url.substr(7);
  } else if (StartsWith(url, "https://")) {
    rest = url.substr(8);
    parts.secure = true;
  }
  // The host is split off before the colon is searched for, so a colon later in the path never
  // counts as a port.
  const size_t slash = rest.find('/');
  parts.host = rest.substr(0, slash);
  if (slash != std::string::npos)
    parts.path = rest.substr(slash + 1);
  const size_t colon = parts.host.find(':');
  if (colon != std::string::npos) {
    uint32_t port = 0;
    // Parsing stops at the first non-digit; ":80x" gives 80, and ":" alone gives 0, which is the
    // scheme's own port.
    for (size_t i = colon + 1; i < parts.host.size() && parts.host[i] >= '0' && parts.host[i] <= '9'; ++i)
      port = std::min(kPortLimit, port * 10 + static_cast<uint32_t>(parts.host[i] - '0'));
    parts.port = port;
    parts.host.resize(colon);
  }
  return parts;
}

std::string RequestUrl(const SUrlParts& parts) {
  std::string url = parts.secure ? "https://" : "http://";
  url += parts.host;
  if (parts.port != 0)
    url += ":" + std::to_string(parts.port);
  return url + "/" + parts.path;
}

std::string EncodeLetters(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto v = static_cast<uint8_t>(c);
    // v / 26 is 0 to 9, giving 'A' to 'J'; v % 26 gives 'A' to 'Z'. Byte 200 becomes "HS".
    text += static_cast<char>('A' + v / 26);
    text += static_cast<char>('A' + v % 26);
  }
  return text;
}

bool DecodeLetters(std::string& text) {
  if (text.size() % 2 != 0)
    return false;
  std::string bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    // Arithmetic modulo 256, whatever the characters are.
    const auto first = static_cast<uint8_t>(text[i]);
    const auto second = static_cast<uint8_t>(text[i + 1]);
    // Adding 37 cancels 'A' * 27 = 1755 modulo 256. "HS" gives 72 * 26 + 83 + 37 = 1992, which is
    // 200 mod 256.
    const auto byte = static_cast<uint8_t>(first * 26u + second + 37u);
    if (byte == 0)
      break;
    bytes += static_cast<char>(byte);
  }
  // On a zero byte the text is still replaced, by the bytes decoded before it.
  text = std::move(bytes);
  return true;
}

// ---------------------------------------------------------------------------
// The worker

CDownloadThread::CDownloadThread() = default;

CDownloadThread::~CDownloadThread() { Stop(); }

bool CDownloadThread::StartGet(const std::string& url) { return Start(url, false, std::string()); }

bool CDownloadThread::StartPost(const std::string& url, const std::string& body) { return Start(url, true, body); }

bool CDownloadThread::Start(const std::string& url, bool post, const std::string& body) {
  // The previous worker is stopped and joined first; only then may the main thread reset the
  // result and counters, which that worker could otherwise still be writing.
  Stop();
  m_result.clear();
  m_consumed = 0;
  m_received.store(0, std::memory_order_release);
  m_outcome = EOutcome::kNone;
  m_workerOutcome = EOutcome::kNone;
  m_url = url;
  m_post = post;
  m_body = post ? body : std::string();
  // The transfer must exist before the thread starts, because Stop reaches the worker through it.
  m_transfer = std::make_unique<platform::CHttpTransfer>();
  if (m_thread.Start([this] { Download(); }))
    return true;
  // No worker runs, so IsBusy and the reads see an idle object with an empty result.
  m_transfer.reset();
  return false;
}

void CDownloadThread::Download() {
  const SUrlParts parts = SplitUrl(m_url);
  platform::SHttpRequest request;
  request.url = RequestUrl(parts);
  request.post = m_post;
  request.body = m_body;
  if (m_post)
    request.contentType = kFormContentType;
  request.userAgent = kUserAgent;
  // The referer is the bare host, without scheme, port or path.
  request.referer = parts.host;
  // Runs on the worker. Each piece is appended and its new size published with release, pairing
  // with the acquire in RemainingSize.
  const platform::SHttpResult result = m_transfer->Run(request, [this](const char* data, size_t size) {
    // This form of the check cannot overflow. A piece that would take the result past INT32_MAX is
    // refused and not stored.
    if (size > kMaxResultSize - m_result.size())
      return false;
    m_result.insert(m_result.end(), data, data + size);
    m_received.store(m_result.size(), std::memory_order_release);
    return true;
  });
  switch (result.outcome) {
    case platform::EHttpOutcome::kCompleted:
      m_workerOutcome = EOutcome::kCompleted;
      break;
    case platform::EHttpOutcome::kStopped:
      m_workerOutcome = EOutcome::kStopped;
      break;
    case platform::EHttpOutcome::kFailed:
      // A broken-off body must not pass for a whole one.
      m_result.clear();
      m_received.store(0, std::memory_order_release);
      m_workerOutcome = EOutcome::kFailed;
      break;
  }
}

void CDownloadThread::Join() {
  m_thread.Join();
  // The transfer is released only after the join, when the worker can no longer use it.
  m_transfer.reset();
  // m_workerOutcome is read only here, after the join has ordered the worker's write before this
  // read.
  m_outcome = m_workerOutcome;
}

bool CDownloadThread::Finish() {
  if (m_thread.IsRunning())
    return false;
  // A worker that never started, or one already joined, needs no join; the request still counts as
  // finished.
  if (m_thread.IsStarted())
    Join();
  return true;
}

bool CDownloadThread::IsBusy() { return !Finish(); }

void CDownloadThread::Stop() {
  // Without a started worker there is nothing to wake, and the result and outcome stay as they
  // are.
  if (!m_thread.IsStarted())
    return;
  // A request that has just ended ignores the signal and keeps its outcome.
  if (m_transfer)
    m_transfer->Stop();
  Join();
}

int32_t CDownloadThread::RemainingSize() const {
  // The worker's own count while it runs; the result itself once it ended.
  const size_t size = m_thread.IsRunning() ? m_received.load(std::memory_order_acquire) : Unconsumed();
  // A size past INT32_MAX reads as INT32_MAX to the script.
  return static_cast<int32_t>(std::min(size, kMaxResultSize));
}

void CDownloadThread::Consume(size_t count) {
  m_consumed += count;
  // Once everything is read, the buffer is emptied and the counters reset, so the next read sees
  // no data.
  if (m_consumed == m_result.size()) {
    m_result.clear();
    m_consumed = 0;
    m_received.store(0, std::memory_order_release);
  }
}

bool CDownloadThread::ReadAll(std::string& text) {
  if (!Finish())
    return false;
  text.clear();
  if (Unconsumed() == 0)
    return true;
  const char* begin = reinterpret_cast<const char*>(m_result.data()) + m_consumed;
  const size_t count = Unconsumed();
  // strnlen stops at the first zero byte or at the end of the unread bytes; anything after a zero
  // is discarded, because all count bytes are consumed.
  text.assign(begin, strnlen(begin, count));
  Consume(count);
  return true;
}

bool CDownloadThread::ReadByte(int32_t& value) {
  if (!Finish() || Unconsumed() < 1)
    return false;
  // m_result holds uint8_t, so the value is 0 to 255, never negative.
  value = m_result[m_consumed];
  Consume(1);
  return true;
}

bool CDownloadThread::ReadInt(int32_t& value) {
  if (!Finish() || Unconsumed() < 4)
    return false;
  const uint8_t* bytes = m_result.data() + m_consumed;
  value = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
  Consume(4);
  return true;
}

bool CDownloadThread::ReadFloat(float& value) {
  int32_t bits = 0;
  if (!ReadInt(bits))
    return false;
  // The four bytes are reinterpreted as the float's bit pattern, not converted as a number.
  std::memcpy(&value, &bits, sizeof(value));
  return true;
}

bool CDownloadThread::ReadString(std::string& text) {
  if (!Finish() || Unconsumed() == 0)
    return false;
  const char* begin = reinterpret_cast<const char*>(m_result.data()) + m_consumed;
  const size_t count = Unconsumed();
  const size_t length = strnlen(begin, count);
  if (length == count)
    return false;  // no zero byte follows (or nothing remains)
  text.assign(begin, length);
  // The terminating zero is consumed with the text, so the next read starts after it.
  Consume(length + 1);
  return true;
}

// ---------------------------------------------------------------------------
// The component object

CDownloadThread* GetDownloader() { return g_downloader.get(); }

bool CreateDownloader() {
  // The old object is destroyed first, stopping its request, so two downloaders never exist at
  // once.
  g_downloader.reset();
  g_downloader = std::make_unique<CDownloadThread>();
  return true;
}

void DestroyDownloader() { g_downloader.reset(); }

}  // namespace httpdownloader

// ---------------------------------------------------------------------------
// The library

namespace {

using httpdownloader::CDownloadThread;
using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

CHLLValue Bool(bool value) { return CHLLValue::ConstructBool(value); }

CHLLValue StartGet(HLLArgs args) {
  CDownloadThread* downloader = httpdownloader::GetDownloader();
  return Bool(downloader && downloader->StartGet(ArgAt(args, 0).GetString()));
}

CHLLValue StartPost(HLLArgs args) {
  CDownloadThread* downloader = httpdownloader::GetDownloader();
  return Bool(downloader && downloader->StartPost(ArgAt(args, 0).GetString(), ArgAt(args, 1).GetString()));
}

CHLLValue IsBusy(HLLArgs) {
  CDownloadThread* downloader = httpdownloader::GetDownloader();
  return Bool(downloader && downloader->IsBusy());
}

CHLLValue Stop(HLLArgs) {
  if (CDownloadThread* downloader = httpdownloader::GetDownloader())
    downloader->Stop();
  return CHLLValue::ConstructVoid();
}

CHLLValue GetSize(HLLArgs) {
  CDownloadThread* downloader = httpdownloader::GetDownloader();
  return CHLLValue::ConstructInt(downloader ? downloader->RemainingSize() : 0);
}

// A read into a ref string; nothing is read when the argument names no
// string variable.
template <bool (CDownloadThread::*Read)(std::string&)>
CHLLValue ReadText(HLLArgs args) {
  CDownloadThread* downloader = httpdownloader::GetDownloader();
  IString* target = ArgAt(args, 0).GetStringPage();
  std::string text;
  // The target is checked before the read, so a bad argument consumes nothing.
  if (!downloader || !target || !(downloader->*Read)(text))
    return Bool(false);
  target->Set(text.c_str());
  return Bool(true);
}

template <bool (CDownloadThread::*Read)(int32_t&)>
CHLLValue ReadNumber(HLLArgs args) {
  CDownloadThread* downloader = httpdownloader::GetDownloader();
  int32_t* target = ArgAt(args, 0).GetRefIntPtr();
  int32_t value = 0;
  if (!downloader || !target || !(downloader->*Read)(value))
    return Bool(false);
  *target = value;
  return Bool(true);
}

CHLLValue ReadFloat(HLLArgs args) {
  CDownloadThread* downloader = httpdownloader::GetDownloader();
  float* target = ArgAt(args, 0).GetRefFloatPtr();
  float value = 0.0f;
  if (!downloader || !target || !downloader->ReadFloat(value))
    return Bool(false);
  *target = value;
  return Bool(true);
}

// In-place conversions of a ref string: the text is replaced whatever the
// answer.
template <bool (*Convert)(std::string&, std::string_view)>
CHLLValue ConvertText(HLLArgs args) {
  IString* target = ArgAt(args, 0).GetStringPage();
  if (!target)
    return Bool(false);
  std::string converted;
  // The result goes into a fresh string, because the conversion's source is the target's own text.
  const bool ok = Convert(converted, target->c_str());
  target->Set(converted.c_str());
  return Bool(ok);
}

CHLLValue EncodeLetters(HLLArgs args) {
  if (IString* target = ArgAt(args, 0).GetStringPage())
    target->Set(httpdownloader::EncodeLetters(target->c_str()).c_str());
  return Bool(true);
}

CHLLValue DecodeLetters(HLLArgs args) {
  IString* target = ArgAt(args, 0).GetStringPage();
  if (!target)
    return Bool(false);
  std::string text = target->c_str();
  // For an odd length the target keeps its text.
  if (!httpdownloader::DecodeLetters(text))
    return Bool(false);
  target->Set(text.c_str());
  return Bool(true);
}

constexpr qeb43vm::SHLLRow kRows[] = {
    {"StartGet", StartGet},
    {"StartPost", StartPost},
    {"IsBusy", IsBusy},
    {"Stop", Stop},
    {"GetSize", GetSize},
    {"ReadAll", ReadText<&CDownloadThread::ReadAll>},
    {"ReadByte", ReadNumber<&CDownloadThread::ReadByte>},
    {"ReadInt", ReadNumber<&CDownloadThread::ReadInt>},
    {"ReadFloat", ReadFloat},
    {"ReadString", ReadText<&CDownloadThread::ReadString>},
    {"Utf8ToShiftJis", ConvertText<common::UTF8ToSJIS>},
    {"ShiftJisToUtf8", ConvertText<common::SJISToUTF8>},
    {"EncodeLetters", EncodeLetters},
    {"DecodeLetters", DecodeLetters},
};

}  // namespace

TAZRE_HLL_LIBRARY(HTTPDownloader, kRows)
