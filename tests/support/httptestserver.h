// A small HTTP and HTTPS server for tests, on 127.0.0.1 and a free port.
//
//   httptest::CTestServer server([](const httptest::SReceived& request) {
//     httptest::SReply reply;
//     reply.body = "hello";
//     return reply;
//   });
//   ASSERT_TRUE(server.Start());
//   ... request server.Url("path") ...
//   EXPECT_EQ(server.Received()[0].method, "GET");
//
// One thread accepts and serves one connection at a time, one request per
// connection ("Connection: close").  HTTPS uses a certificate authority and
// a server certificate made at test time (CTestCertificates); a client that
// does not trust them ends its handshake before any request.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httptest {

struct SReceived {
  std::string method;
  std::string target;                                        // "/path?query"
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;

  // The first header of that (lower-case) name; empty when absent.
  std::string Header(const std::string& name) const;
};

struct SReply {
  int status = 200;
  std::string body;
  std::vector<std::string> headers;  // extra header lines ("Location: ...")
  // The length announced is this much more than the body holds, and the
  // connection closes after the body: a transfer broken off.
  size_t missingBytes = 0;
  // After the body the connection stays open, sending nothing, until the
  // client goes away, the server stops or holdSeconds pass.
  bool hold = false;
  int holdSeconds = 30;
};

using Handler = std::function<SReply(const SReceived&)>;

// A certificate authority of its own and a server certificate it signed for
// the address 127.0.0.1 only (so "localhost" does not match it).
class CTestCertificates {
public:
  CTestCertificates();
  ~CTestCertificates();
  CTestCertificates(const CTestCertificates&) = delete;
  CTestCertificates& operator=(const CTestCertificates&) = delete;

  // Makes the keys and certificates and writes the authority's certificate
  // (PEM) into the folder.
  bool Make(const std::string& folder);
  const std::string& AuthorityFile() const { return m_authorityFile; }

  struct SImpl;
  const SImpl* Impl() const { return m_impl.get(); }

private:
  std::unique_ptr<SImpl> m_impl;
  std::string m_authorityFile;
};

class CTestServer {
public:
  explicit CTestServer(Handler handler);
  ~CTestServer();
  CTestServer(const CTestServer&) = delete;
  CTestServer& operator=(const CTestServer&) = delete;

  // Plain HTTP, or HTTPS with the server certificate of `tls` (which must
  // outlive the server).
  bool Start(const CTestCertificates* tls = nullptr);
  void Stop();

  uint16_t Port() const { return m_port; }
  // "http://127.0.0.1:<port>/" + path (https for a TLS server).
  std::string Url(const std::string& path) const;
  // Requests read so far, in order.
  std::vector<SReceived> Received() const;

private:
  class CConnection;
  void Serve();
  void ServeConnection(int fd);

  Handler m_handler;
  const CTestCertificates* m_tls = nullptr;
  void* m_context = nullptr;  // SSL_CTX*
  int m_listen = -1;
  uint16_t m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_thread;
  mutable std::mutex m_lock;
  std::vector<SReceived> m_received;
};

}  // namespace httptest
