// HTTP and HTTPS transfers against the test server on 127.0.0.1.
#include "platform/http.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/httptestserver.h"
#include "tests/support/scratchfolder.h"

namespace {

using platform::EHttpOutcome;
using platform::SHttpRequest;
using platform::SHttpResult;

// Transfers to the loopback address never go through a proxy of the
// environment.
class HttpTransfer : public testing::Test {
protected:
  // The final 1 replaces any no_proxy value already in the environment; the name localhost is
  // listed as well as the address because one HTTPS test reaches the server through that name.
  void SetUp() override { setenv("no_proxy", "127.0.0.1,localhost", 1); }
  // Runs after every test, so an authority file set by one HTTPS test is not left in force for the
  // tests that follow it.
  void TearDown() override { platform::SetHttpTrustedAuthoritiesForTests(""); }

  // Runs the request and collects the body.
  SHttpResult Fetch(const SHttpRequest& request, std::string& body) {
    // A new transfer for each call, since a transfer that has been stopped refuses every later
    // Run.
    platform::CHttpTransfer transfer;
    body.clear();
    // The body is cleared first so a reused string holds only this response; every piece is
    // appended by its size and the callback returns true each time.
    return transfer.Run(request, [&body](const char* data, size_t size) {
      body.append(data, size);
      return true;
    });
  }
  SHttpResult Get(const std::string& url, std::string& body) {
    SHttpRequest request;
    request.url = url;
    return Fetch(request, body);
  }
};

// Test certificates in a temporary folder.
class CCertificateFolder {
public:
  // Short-circuiting means the certificates are only made when the folder was, and made is true
  // only when both steps succeeded.
  CCertificateFolder() { made = m_folder.Made() && certificates.Make(m_folder.Path()); }
  httptest::CTestCertificates certificates;
  bool made = false;

private:
  scratch::CScratchFolder m_folder;
};

TEST_F(HttpTransfer, GetDeliversTheBodyWithAgentAndReferer) {
  // /missing gets a 404 with text; every other target gets 14 bytes with a zero byte inside, so
  // the body must be gathered by size and not as a C string.
  httptest::CTestServer server([](const httptest::SReceived& request) {
    httptest::SReply reply;
    reply.status = request.target == "/missing" ? 404 : 200;
    reply.body = request.target == "/missing" ? "no such page" : std::string("body\0with zero", 14);
    return reply;
  });
  ASSERT_TRUE(server.Start());
  SHttpRequest request;
  request.url = server.Url("data/file.bin?x=1");
  request.userAgent = "Downloader";
  request.referer = "127.0.0.1";
  std::string body;
  SHttpResult result = Fetch(request, body);
  EXPECT_EQ(result.outcome, EHttpOutcome::kCompleted) << result.error;
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(body, std::string("body\0with zero", 14));

  // An error status is a response like any other.
  result = Get(server.Url("missing"), body);
  EXPECT_EQ(result.outcome, EHttpOutcome::kCompleted);
  EXPECT_EQ(result.status, 404);
  EXPECT_EQ(body, "no such page");

  const auto received = server.Received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_EQ(received[0].target, "/data/file.bin?x=1");
  EXPECT_EQ(received[0].Header("user-agent"), "Downloader");
  EXPECT_EQ(received[0].Header("referer"), "127.0.0.1");
  EXPECT_EQ(received[0].body, "");
  // The second request came through Get, which sets no user agent, so the server sees none.
  EXPECT_EQ(received[1].Header("user-agent"), "");
}

TEST_F(HttpTransfer, PostSendsTheBodyInOnePieceWithItsType) {
  httptest::CTestServer server([](const httptest::SReceived& request) {
    httptest::SReply reply;
    reply.body = "got " + std::to_string(request.body.size());
    return reply;
  });
  ASSERT_TRUE(server.Start());
  SHttpRequest request;
  request.url = server.Url("form");
  request.post = true;
  // Long enough that a client would otherwise wait for "100 Continue".
  request.body = std::string("a=1&b=\0x", 8) + std::string(3000, 'z');
  request.contentType = "application/x-www-form-urlencoded";
  std::string body;
  const SHttpResult result = Fetch(request, body);
  EXPECT_EQ(result.outcome, EHttpOutcome::kCompleted) << result.error;
  EXPECT_EQ(body, "got 3008");
  const auto received = server.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].body, request.body);
  EXPECT_EQ(received[0].Header("content-type"), "application/x-www-form-urlencoded");
  // An empty expect header shows the body went with the headers and was not held back for a 100
  // Continue reply.
  EXPECT_EQ(received[0].Header("expect"), "");
}

TEST_F(HttpTransfer, ABodyCutShortFailsAndNoServerFails) {
  httptest::CTestServer server([](const httptest::SReceived&) {
    httptest::SReply reply;
    reply.body = "only part";
    // The server leaves the body short of what the reply announced, and the transfer must report
    // that as kFailed with a message rather than as a completed response.
    reply.missingBytes = 100;
    return reply;
  });
  ASSERT_TRUE(server.Start());
  std::string body;
  SHttpResult result = Get(server.Url("cut"), body);
  EXPECT_EQ(result.outcome, EHttpOutcome::kFailed);
  EXPECT_FALSE(result.error.empty());

  // The port is read before Stop so the same address can be tried once nothing listens there; a
  // refused connection is also kFailed.
  const uint16_t port = server.Port();
  server.Stop();
  result = Get("http://127.0.0.1:" + std::to_string(port) + "/", body);
  EXPECT_EQ(result.outcome, EHttpOutcome::kFailed);
}

TEST_F(HttpTransfer, OnlyHttpAndHttpsAreRequested) {
  // A foreign scheme, a local file, a missing scheme and an empty URL all end as kFailed.
  for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/hostname", "127.0.0.1/x", ""}) {
    std::string body;
    EXPECT_EQ(Get(url, body).outcome, EHttpOutcome::kFailed) << url;
  }
}

TEST_F(HttpTransfer, StopWakesATransferWaitingForData) {
  httptest::CTestServer server([](const httptest::SReceived&) {
    httptest::SReply reply;
    reply.body = "first piece";
    reply.missingBytes = 1000;
    reply.hold = true;
    return reply;
  });
  ASSERT_TRUE(server.Start());
  platform::CHttpTransfer transfer;
  // Atomic because the worker thread adds to it while this thread polls it.
  std::atomic<size_t> arrived{0};
  SHttpResult result;
  std::thread worker([&] {
    SHttpRequest request;
    request.url = server.Url("slow");
    result = transfer.Run(request, [&](const char*, size_t size) {
      arrived += size;
      return true;
    });
  });
  // Waiting for the first piece makes Stop arrive while the transfer is blocked on the held
  // connection, not before the request has started.
  while (arrived.load() == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto stopAt = std::chrono::steady_clock::now();
  transfer.Stop();
  worker.join();
  // The server would hold the connection for 30 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - stopAt, std::chrono::seconds(25));
  EXPECT_EQ(result.outcome, EHttpOutcome::kStopped);
  EXPECT_EQ(arrived.load(), std::string("first piece").size());

  // A stopped transfer starts nothing more.
  std::string body;
  SHttpRequest request;
  request.url = server.Url("again");
  EXPECT_EQ(transfer.Run(request, [](const char*, size_t) { return true; }).outcome, EHttpOutcome::kStopped);
  server.Stop();
  EXPECT_EQ(server.Received().size(), 1u);
}

TEST_F(HttpTransfer, HttpsVerifiesThePeerAndTheHostName) {
  CCertificateFolder folder;
  ASSERT_TRUE(folder.made);
  httptest::CTestServer server([](const httptest::SReceived&) {
    httptest::SReply reply;
    reply.body = "secret";
    return reply;
  });
  ASSERT_TRUE(server.Start(&folder.certificates));
  ASSERT_EQ(server.Url("x").rfind("https://", 0), 0u);

  // The system's authorities do not know the test authority.
  std::string body;
  SHttpResult result = Get(server.Url("x"), body);
  // The handshake fails, so no HTTP request reaches the server and no body bytes arrive.
  EXPECT_EQ(result.outcome, EHttpOutcome::kFailed);
  EXPECT_EQ(body, "");
  EXPECT_TRUE(server.Received().empty());

  platform::SetHttpTrustedAuthoritiesForTests(folder.certificates.AuthorityFile());
  result = Get(server.Url("x"), body);
  EXPECT_EQ(result.outcome, EHttpOutcome::kCompleted) << result.error;
  EXPECT_EQ(body, "secret");

  // Trusted, but issued for 127.0.0.1 and not for this name.
  result = Get("https://localhost:" + std::to_string(server.Port()) + "/x", body);
  EXPECT_EQ(result.outcome, EHttpOutcome::kFailed);
  EXPECT_EQ(server.Received().size(), 1u);
}

TEST_F(HttpTransfer, RedirectsAreFollowedButNeverFromHttpsToHttp) {
  httptest::CTestServer plain([](const httptest::SReceived& request) {
    httptest::SReply reply;
    reply.body = "plain " + request.target;
    return reply;
  });
  ASSERT_TRUE(plain.Start());
  // Redirects with 302 to an absolute URL on the plain server; plain is declared first, so it
  // outlives this handler.
  httptest::CTestServer hop([&plain](const httptest::SReceived&) {
    httptest::SReply reply;
    reply.status = 302;
    reply.headers.push_back("Location: " + plain.Url("landed"));
    return reply;
  });
  ASSERT_TRUE(hop.Start());
  std::string body;
  SHttpResult result = Get(hop.Url("go"), body);
  EXPECT_EQ(result.outcome, EHttpOutcome::kCompleted) << result.error;
  EXPECT_EQ(body, "plain /landed");

  CCertificateFolder folder;
  ASSERT_TRUE(folder.made);
  httptest::CTestServer secureHop([&plain](const httptest::SReceived&) {
    httptest::SReply reply;
    reply.status = 302;
    reply.headers.push_back("Location: " + plain.Url("downgraded"));
    return reply;
  });
  ASSERT_TRUE(secureHop.Start(&folder.certificates));
  platform::SetHttpTrustedAuthoritiesForTests(folder.certificates.AuthorityFile());
  result = Get(secureHop.Url("go"), body);
  // The HTTPS hop's redirect to plain HTTP fails, and plain's count stays at the single /landed
  // request, so the downgraded target is never contacted.
  EXPECT_EQ(result.outcome, EHttpOutcome::kFailed);
  EXPECT_EQ(plain.Received().size(), 1u);
}

}  // namespace
