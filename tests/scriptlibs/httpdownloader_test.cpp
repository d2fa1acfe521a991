// The "HTTPDownloader" library against the test server on 127.0.0.1: requests,
// the readers over the response, stopping, and the text conversions.
#include "scriptlibs/stores/httpdownloader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "base/sjis.h"
#include "platform/http.h"
#include "tests/support/hllharness.h"
#include "tests/support/httptestserver.h"
#include "tests/support/pagefixtures.h"
#include "tests/support/scratchfolder.h"

namespace {

namespace pf = pagefixtures;
using httpdownloader::EOutcome;
using httpdownloader::SUrlParts;
using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;

enum EFunction {
  kStartGet = 0,
  kStartPost,
  kIsBusy,
  kStop,
  kGetSize,
  kReadAll,
  kReadByte,
  kReadInt,
  kReadFloat,
  kReadString,
  kUtf8ToShiftJis,
  kShiftJisToUtf8,
  kEncodeLetters,
  kDecodeLetters,
};

// Port 0 stands for the scheme's default port. The path is kept without its leading slash, and
// RequestUrl adds the slash back, plus ":port" only when the port is nonzero.
TEST(HTTPDownloaderUrl, SplitsHostPathAndPort) {
  struct SCase {
    const char* url;
    bool secure;
    const char* host;
    const char* path;
    uint32_t port;
    const char* request;
  } cases[] = {
      {"http://example.com/a/b.txt?x=1", false, "example.com", "a/b.txt?x=1", 0, "http://example.com/a/b.txt?x=1"},
      {"https://example.com/a", true, "example.com", "a", 0, "https://example.com/a"},
      // No scheme: used as it is, over http.
      {"example.com/path", false, "example.com", "path", 0, "http://example.com/path"},
      {"example.com", false, "example.com", "", 0, "http://example.com/"},
      // The path is split off before the port is read.
      {"http://127.0.0.1:8080/p:q", false, "127.0.0.1", "p:q", 8080, "http://127.0.0.1:8080/p:q"},
      {"https://host:8443", true, "host", "", 8443, "https://host:8443/"},
      // No number after the colon: the scheme's own port.
      {"http://host:/x", false, "host", "x", 0, "http://host/x"},
      // The scheme is compared exactly.
      {"HTTP://host/x", false, "HTTP", "/host/x", 0, "http://HTTP//host/x"},
  };
  for (const SCase& c : cases) {
    const SUrlParts parts = httpdownloader::SplitUrl(c.url);
    EXPECT_EQ(parts.secure, c.secure) << c.url;
    EXPECT_EQ(parts.host, c.host) << c.url;
    EXPECT_EQ(parts.path, c.path) << c.url;
    EXPECT_EQ(parts.port, c.port) << c.url;
    EXPECT_EQ(httpdownloader::RequestUrl(parts), c.request) << c.url;
  }
}

TEST(HTTPDownloaderLetters, EveryByteRoundTripsAndTheCodeIsFixed) {
  // Each byte becomes two letters, the high and low digit in base 26 starting at 'A': 255 = 9 * 26
  // + 21, which gives 'J' and 'V'.
  EXPECT_EQ(httpdownloader::EncodeLetters("\xFF"), "JV");
  // 0 gives "AA", 1 gives "AB", and 26 (0x1A) gives "BA".
  EXPECT_EQ(httpdownloader::EncodeLetters(std::string("\x00\x01\x1A", 3)), "AAABBA");
  std::string all;
  for (int v = 1; v < 256; ++v)
    all += static_cast<char>(v);
  std::string text = httpdownloader::EncodeLetters(all);
  // Two letters per byte: 255 bytes become 510 letters.
  ASSERT_EQ(text.size(), all.size() * 2);
  ASSERT_TRUE(httpdownloader::DecodeLetters(text));
  EXPECT_EQ(text, all);

  // Decoding stops at the first zero byte; an odd length changes nothing.
  text = "BBAAJV";
  ASSERT_TRUE(httpdownloader::DecodeLetters(text));
  // "BB" is 27 (0x1B) and "AA" decodes to zero, so the text ends there and "JV" is never used.
  EXPECT_EQ(text, "\x1B");
  text = "JVA";
  EXPECT_FALSE(httpdownloader::DecodeLetters(text));
  EXPECT_EQ(text, "JVA");
  text = "";
  EXPECT_TRUE(httpdownloader::DecodeLetters(text));
  EXPECT_EQ(text, "");
  // Characters are not checked: any pair gives some byte.
  text = "a!";
  EXPECT_TRUE(httpdownloader::DecodeLetters(text));
  // A pair (x, y) decodes to (x * 26 + y + 37) % 256. For "AA", 65 * 27 + 37 = 1792 = 7 * 256
  // gives 0. For "a!", 97 * 26 + 33 + 37 = 2592 gives 32.
  EXPECT_EQ(text, std::string(1, static_cast<char>(('a' * 26 + '!' + 37) % 256)));
}

// In place on script strings, through the library.
TEST(HTTPDownloaderLibrary, ConversionsWorkInPlace) {
  // A harness made just for this test; the conversions need no downloader component.
  hllharness::CHLLHarness h;
  struct SCase {
    int function;
    std::string before;
    bool answer;
    std::string after;
  } cases[] = {
      {kEncodeLetters, "\xFF", true, "JV"},
      {kDecodeLetters, "JV", true, "\xFF"},
      {kDecodeLetters, "JVJ", false, "JVJ"},
      {kUtf8ToShiftJis, "表示テキスト", true, SJIS("表示テキスト")},
      // Hangul has no Shift-JIS form: an asterisk takes its place.
      {kUtf8ToShiftJis, "a한b", false, "a*b"},
      {kShiftJisToUtf8, SJIS("ソフト"), true, "ソフト"},
  };
  for (const SCase& c : cases) {
    const int32_t page = h.NewString(c.before);
    // The string goes by page reference, and each function rewrites that same page.
    auto args = h.Args().Page(pf::RefString(), page).Build();
    const CHLLValue result = h.Call(HTTPDownloaderDispatcher, c.function, args);
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeBool);
    EXPECT_EQ(result.GetValue(), c.answer ? 1 : 0) << c.before;
    EXPECT_EQ(h.PageText(page), c.after) << c.before;
  }
  // An argument that names no string answers false and writes nothing.
  auto args = h.Args().Int(3).Build();
  EXPECT_EQ(h.Call(HTTPDownloaderDispatcher, kDecodeLetters, args).GetValue(), 0);
  std::vector<CHLLArg> none;
  // An unknown function number returns a value of no type rather than false.
  EXPECT_TRUE(h.Call(HTTPDownloaderDispatcher, 14, none).IsNone());
}

// A server whose replies the test sets, a downloader component, and the
// library calls a script makes.
class HTTPDownloader : public testing::Test {
protected:
  // no_proxy keeps requests to the local server away from any proxy set in the environment. The
  // downloader is created before the server starts.
  void SetUp() override {
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    ASSERT_TRUE(httpdownloader::CreateDownloader());
    ASSERT_TRUE(m_server.Start());
  }
  // The trusted authorities are reset because HttpsIsRequestedSecurely changes them, and later
  // tests must start untrusted.
  void TearDown() override {
    httpdownloader::DestroyDownloader();
    platform::SetHttpTrustedAuthoritiesForTests("");
  }

  // Called by the server for each request. The lock keeps SetReply from changing m_reply while it
  // is copied. "/slow" always gets 11 bytes of body, with 1000 more promised and the connection
  // held open.
  httptest::SReply Reply(const httptest::SReceived& request) {
    std::lock_guard<std::mutex> lock(m_replyLock);
    httptest::SReply reply = m_reply;
    if (request.target == "/slow") {
      reply.body = "first piece";
      reply.missingBytes = 1000;
      reply.hold = true;
    }
    return reply;
  }
  // The reply is rebuilt from defaults, so a setting from an earlier reply, such as hold, never
  // carries over.
  void SetReply(const std::string& body, size_t missing = 0) {
    std::lock_guard<std::mutex> lock(m_replyLock);
    m_reply = httptest::SReply{};
    m_reply.body = body;
    m_reply.missingBytes = missing;
  }

  // For functions that take no arguments; the raw value is returned so counts such as GetSize can
  // be compared.
  int32_t Call(int function) {
    std::vector<CHLLArg> none;
    return h.Call(HTTPDownloaderDispatcher, function, none).GetValue();
  }
  bool StartGet(const std::string& url) {
    auto args = h.Args().String(url).Build();
    return h.Call(HTTPDownloaderDispatcher, kStartGet, args).GetValue() != 0;
  }
  // Polls as a script does until the request is over.
  void WaitWhileBusy() {
    // The 30-second bound makes a hung request fail the following expectations instead of hanging
    // the test run. The 2 ms sleep keeps the poll from spinning.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Call(kIsBusy) != 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  bool ReadText(int function, std::string& text) {
    // The page starts as "unchanged" so a refused read shows that it wrote nothing.
    const int32_t page = h.NewString("unchanged");
    auto args = h.Args().Page(pf::RefString(), page).Build();
    const bool ok = h.Call(HTTPDownloaderDispatcher, function, args).GetValue() != 0;
    text = h.PageText(page);
    return ok;
  }
  bool ReadInt(int function, int32_t& value) {
    // The variable starts at -7 so a refused read shows that it wrote nothing.
    const hllharness::SSlot slot = h.NewIntVariable(-7);
    auto args = h.Args().RefInt(slot).Build();
    const bool ok = h.Call(HTTPDownloaderDispatcher, function, args).GetValue() != 0;
    value = h.ReadSlot(slot);
    return ok;
  }
  // Waits until the worker has received something of a held reply.
  void WaitForFirstBytes() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // GetSize turning nonzero while the request still runs marks the first bytes of the held
    // reply.
    while (Call(kGetSize) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EOutcome Outcome() { return httpdownloader::GetDownloader()->LastOutcome(); }

  hllharness::CHLLHarness h;
  std::mutex m_replyLock;
  httptest::SReply m_reply;
  // The server is declared last, so it is built after, and destroyed before, the lock and reply
  // that its callback reads.
  httptest::CTestServer m_server{[this](const httptest::SReceived& request) { return Reply(request); }};
};

TEST_F(HTTPDownloader, GetFetchesTheBodyForReadAll) {
  // 16 bytes with a zero at index 5, so the whole body and the text that reaches the script
  // differ.
  SetReply(std::string("hello\0after zero", 16));
  ASSERT_TRUE(StartGet(m_server.Url("dir/data.txt")));
  WaitWhileBusy();
  EXPECT_EQ(Outcome(), EOutcome::kCompleted);
  EXPECT_EQ(Call(kGetSize), 16);
  std::string text;
  // The text stops at the zero byte, but the whole body is consumed.
  ASSERT_TRUE(ReadText(kReadAll, text));
  EXPECT_EQ(text, "hello");
  EXPECT_EQ(Call(kGetSize), 0);
  // Reading all from an empty buffer succeeds with empty text.
  ASSERT_TRUE(ReadText(kReadAll, text));
  EXPECT_EQ(text, "");

  const auto received = m_server.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_EQ(received[0].target, "/dir/data.txt");
  EXPECT_EQ(received[0].Header("user-agent"), "Downloader");
  // A GET sends the fixed user agent and no content type.
  EXPECT_EQ(received[0].Header("content-type"), "");
}

TEST_F(HTTPDownloader, PostSendsAFormBody) {
  SetReply("stored");
  // EncodeLetters turns the Shift-JIS bytes into letters that can go in a form body. The server
  // must receive the form exactly as built.
  const std::string form = "name=" + httpdownloader::EncodeLetters(SJIS("名前")) + "&score=10";
  auto args = h.Args().String(m_server.Url("post.php")).String(form).Build();
  ASSERT_EQ(h.Call(HTTPDownloaderDispatcher, kStartPost, args).GetValue(), 1);
  WaitWhileBusy();
  std::string text;
  ASSERT_TRUE(ReadText(kReadAll, text));
  EXPECT_EQ(text, "stored");
  const auto received = m_server.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].target, "/post.php");
  EXPECT_EQ(received[0].body, form);
  EXPECT_EQ(received[0].Header("content-type"), "application/x-www-form-urlencoded");
}

TEST_F(HTTPDownloader, ValueReadersConsumeFromTheFrontOnlyWhatTheyRead) {
  std::string body;
  // The body is 4 + 4 + 5 + 3 = 16 bytes, and each reader takes its part from the front.
  body += std::string("\x78\x56\x34\x12", 4);  // int 0x12345678
  const float half = -2.5f;
  char bits[4];
  std::memcpy(bits, &half, 4);
  body += std::string(bits, 4);
  body += std::string("text\0", 5);
  body += "\x01\xFE\x7F";  // three bytes: too few for an int
  SetReply(body);
  ASSERT_TRUE(StartGet(m_server.Url("values.bin")));
  WaitWhileBusy();

  int32_t value = 0;
  ASSERT_TRUE(ReadInt(kReadInt, value));
  // The four bytes are read little-endian.
  EXPECT_EQ(value, 0x12345678);
  const hllharness::SSlot slot = h.NewFloatVariable(0.0f);
  auto args = h.Args().Ref(qeb43vm::kTypeRefFloat, slot).Build();
  ASSERT_EQ(h.Call(HTTPDownloaderDispatcher, kReadFloat, args).GetValue(), 1);
  const int32_t word = h.ReadSlot(slot);
  float read = 0.0f;
  std::memcpy(&read, &word, 4);
  EXPECT_EQ(read, -2.5f);
  std::string text;
  ASSERT_TRUE(ReadText(kReadString, text));
  EXPECT_EQ(text, "text");
  // Only the three trailing bytes remain.
  EXPECT_EQ(Call(kGetSize), 3);

  EXPECT_FALSE(ReadInt(kReadInt, value));
  EXPECT_EQ(value, -7) << "the variable is left alone";
  EXPECT_FALSE(ReadText(kReadString, text)) << "no zero byte follows";
  EXPECT_EQ(text, "unchanged");
  // The failed reads consumed nothing: three bytes are still there.
  EXPECT_EQ(Call(kGetSize), 3);
  for (const int32_t expected : {0x01, 0xFE, 0x7F}) {
    ASSERT_TRUE(ReadInt(kReadByte, value));
    // Bytes come back unsigned, so 0xFE reads as 254, not -2.
    EXPECT_EQ(value, expected);
  }
  EXPECT_FALSE(ReadInt(kReadByte, value));
  EXPECT_FALSE(ReadText(kReadString, text));
}

TEST_F(HTTPDownloader, ABrokenOffBodyEndsWithoutData) {
  SetReply("the first half of it", 50);
  ASSERT_TRUE(StartGet(m_server.Url("cut")));
  WaitWhileBusy();
  // 20 bytes arrived, but 50 more were promised. The outcome is a failure, and even the 20 bytes
  // are dropped.
  EXPECT_EQ(Outcome(), EOutcome::kFailed);
  EXPECT_EQ(Call(kGetSize), 0);
  std::string text;
  ASSERT_TRUE(ReadText(kReadAll, text));
  EXPECT_EQ(text, "");
}

TEST_F(HTTPDownloader, NoServerEndsWithoutData) {
  const std::string url = m_server.Url("x");
  // Stopping the server first makes the connection attempt itself fail.
  m_server.Stop();
  ASSERT_TRUE(StartGet(url));
  WaitWhileBusy();
  EXPECT_EQ(Outcome(), EOutcome::kFailed);
  std::string text;
  // A string read fails on the empty buffer, while reading all still succeeds with empty text.
  EXPECT_FALSE(ReadText(kReadString, text));
  ASSERT_TRUE(ReadText(kReadAll, text));
  EXPECT_EQ(text, "");
}

TEST_F(HTTPDownloader, WhileBusyReadsRefuseAndStopEndsTheRequestPromptly) {
  ASSERT_TRUE(StartGet(m_server.Url("slow")));
  WaitForFirstBytes();
  // The size of what has arrived is published while the worker runs.
  EXPECT_EQ(Call(kGetSize), 11);
  EXPECT_EQ(Call(kIsBusy), 1);
  std::string text;
  int32_t value = 0;
  // While busy, every reader refuses and leaves its variable alone.
  EXPECT_FALSE(ReadText(kReadAll, text));
  EXPECT_FALSE(ReadInt(kReadByte, value));
  EXPECT_FALSE(ReadText(kReadString, text));

  const auto stopAt = std::chrono::steady_clock::now();
  std::vector<CHLLArg> none;
  const CHLLValue stopped = h.Call(HTTPDownloaderDispatcher, kStop, none);
  // Stop returns no value at all, not a bool.
  EXPECT_EQ(stopped.GetType(), qeb43vm::kTypeVoid);
  // The server would hold the connection for 30 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - stopAt, std::chrono::seconds(25));
  EXPECT_EQ(Outcome(), EOutcome::kStopped);
  EXPECT_EQ(Call(kIsBusy), 0);
  // What arrived before the stop stays.
  ASSERT_TRUE(ReadText(kReadAll, text));
  EXPECT_EQ(text, "first piece");
}

TEST_F(HTTPDownloader, ANewRequestStopsTheBusyOneAndDropsItsData) {
  ASSERT_TRUE(StartGet(m_server.Url("slow")));
  WaitForFirstBytes();
  // The busy "/slow" request is still held when this reply is set, so only "/next" can receive it.
  SetReply("second");
  ASSERT_TRUE(StartGet(m_server.Url("next")));
  WaitWhileBusy();
  std::string text;
  ASSERT_TRUE(ReadText(kReadAll, text));
  // Only the second body is left; the bytes from "/slow" were dropped.
  EXPECT_EQ(text, "second");
  const auto received = m_server.Received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].target, "/next");
}

TEST_F(HTTPDownloader, HttpsIsRequestedSecurely) {
  // Certificates for the secure server are made in a scratch folder. This server runs beside the
  // fixture's plain one.
  scratch::CScratchFolder folder;
  httptest::CTestCertificates certificates;
  ASSERT_TRUE(folder.Made() && certificates.Make(folder.Path()));
  httptest::CTestServer secure([](const httptest::SReceived&) {
    httptest::SReply reply;
    reply.body = "over tls";
    return reply;
  });
  ASSERT_TRUE(secure.Start(&certificates));

  // An authority nobody trusts: refused, no data.
  ASSERT_TRUE(StartGet(secure.Url("x")));
  WaitWhileBusy();
  // The server's authority is not trusted yet, so the request fails with no data.
  EXPECT_EQ(Outcome(), EOutcome::kFailed);
  EXPECT_EQ(Call(kGetSize), 0);

  // TearDown resets this setting after the test.
  platform::SetHttpTrustedAuthoritiesForTests(certificates.AuthorityFile());
  ASSERT_TRUE(StartGet(secure.Url("x")));
  WaitWhileBusy();
  std::string text;
  ASSERT_TRUE(ReadText(kReadAll, text));
  EXPECT_EQ(text, "over tls");
}

TEST_F(HTTPDownloader, WithoutTheComponentNothingStarts) {
  // The component is destroyed before any call. TearDown destroys it again afterwards.
  httpdownloader::DestroyDownloader();
  EXPECT_FALSE(StartGet(m_server.Url("x")));
  EXPECT_EQ(Call(kIsBusy), 0);
  EXPECT_EQ(Call(kGetSize), 0);
  std::string text;
  EXPECT_FALSE(ReadText(kReadAll, text));
  // No request reached the server.
  EXPECT_TRUE(m_server.Received().empty());
}

}  // namespace
