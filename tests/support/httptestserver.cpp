// A small HTTP and HTTPS server for tests.
#include "tests/support/httptestserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace httptest {

namespace {

// A request whose headers have not ended is dropped without a reply once more than this much has
// been read; the check runs before each read, so the buffer can pass the limit by up to one
// 4096-byte read.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
// A Content-Length above this ends the connection before any more of the body is read, and the
// request is not recorded.
constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;
// Both the accept loop and the hold wait poll in steps of this length, so a Stop is seen within
// about one step, unless a read or write is blocked.
constexpr int kPollMilliseconds = 20;
// Set as the receive and send timeout on each accepted socket, so a stalled client blocks the
// single serving thread for at most about this long per read or write.
constexpr int kSocketTimeoutSeconds = 5;

// Casts to unsigned char first, because std::tolower on a negative char is undefined.
std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Strips spaces and tabs from the front, and also carriage returns from the back: " text/plain \t"
// becomes "text/plain".
std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
    ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
    --end;
  return text.substr(begin, end - begin);
}

// Only three codes have a reason phrase; any other status gets the word "Status", so 500 gives the
// line "HTTP/1.1 500 Status".
const char* StatusText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

}  // namespace

// Compares exactly against the stored lower-case names, so callers must pass lower case; with
// duplicate headers the first wins, and an absent header looks the same as an empty one.
std::string SReceived::Header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (key == name)
      return value;
  return std::string();
}

// ---------------------------------------------------------------------------
// Certificates

struct CTestCertificates::SImpl {
  // The keys and certificates are owned here; the OpenSSL free calls in the destructor do nothing
  // on null, so a Make that stopped part way still leaves an object that destructs.
  EVP_PKEY* authorityKey = nullptr;
  X509* authority = nullptr;
  EVP_PKEY* serverKey = nullptr;
  X509* server = nullptr;

  ~SImpl() {
    X509_free(server);
    EVP_PKEY_free(serverKey);
    X509_free(authority);
    EVP_PKEY_free(authorityKey);
  }
};

namespace {

// The issuer goes into the context so that "keyid:always" can copy the issuer's subject key
// identifier; X509_add_ext stores its own copy, so the local extension is freed whether or not the
// add worked.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension)
    return false;
  const bool added = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// A certificate for `key` named `commonName`, signed by the issuer (itself
// when issuer is null).
X509* MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial) {
  X509* cert = X509_new();
  if (!cert)
    return nullptr;
  // With no issuer, the certificate is self-signed: its issuer name is its own subject, and it is
  // signed with its own key.
  const bool authority = issuer == nullptr;
  // Valid from one hour before now until one day after.
  bool ok = X509_set_version(cert, X509_VERSION_3) == 1 && ASN1_INTEGER_set(X509_get_serialNumber(cert), serial) == 1 &&
            X509_gmtime_adj(X509_getm_notBefore(cert), -3600) && X509_gmtime_adj(X509_getm_notAfter(cert), 86400) &&
            X509_set_pubkey(cert, key) == 1;
  X509_NAME* name = X509_get_subject_name(cert);
  ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                                        -1, -1, 0) == 1;
  ok = ok && X509_set_issuer_name(cert, authority ? name : X509_get_subject_name(issuer)) == 1;
  X509* signer = authority ? cert : issuer;
  // Each certificate gets a subject key identifier; the authority's is the one the server
  // certificate's authority key identifier refers to below.
  ok = ok && AddExtension(cert, signer, NID_subject_key_identifier, "hash");
  if (authority) {
    ok = ok && AddExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE") &&
         AddExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    ok = ok && AddExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE") &&
         AddExtension(cert, signer, NID_key_usage, "critical,digitalSignature") &&
         AddExtension(cert, signer, NID_ext_key_usage, "serverAuth") &&
         AddExtension(cert, signer, NID_authority_key_identifier, "keyid:always") &&
         AddExtension(cert, signer, NID_subject_alt_name, "IP:127.0.0.1");
  }
  // Any failed step leaves ok false; the half-built certificate is then freed and null returned.
  ok = ok && X509_sign(cert, authority ? key : issuerKey, EVP_sha256()) > 0;
  if (!ok) {
    X509_free(cert);
    return nullptr;
  }
  return cert;
}

}  // namespace

CTestCertificates::CTestCertificates() : m_impl(std::make_unique<SImpl>()) {}

CTestCertificates::~CTestCertificates() = default;

// Makes two P-256 keys, a self-signed authority (serial 1) and a server certificate it signs
// (serial 2), then writes only the authority's certificate to folder/authority.pem; AuthorityFile
// stays empty unless every step succeeds.
bool CTestCertificates::Make(const std::string& folder) {
  SImpl& impl = *m_impl;
  impl.authorityKey = EVP_EC_gen("P-256");
  impl.serverKey = EVP_EC_gen("P-256");
  if (!impl.authorityKey || !impl.serverKey)
    return false;
  impl.authority = MakeCertificate(impl.authorityKey, "tazrerun test authority", nullptr, nullptr, 1);
  if (!impl.authority)
    return false;
  impl.server = MakeCertificate(impl.serverKey, "127.0.0.1", impl.authority, impl.authorityKey, 2);
  if (!impl.server)
    return false;
  const std::string path = folder + "/authority.pem";
  BIO* file = BIO_new_file(path.c_str(), "w");
  if (!file)
    return false;
  const bool written = PEM_write_bio_X509(file, impl.authority) == 1;
  BIO_free(file);
  if (!written)
    return false;
  m_authorityFile = path;
  return true;
}

// ---------------------------------------------------------------------------
// Connections

// One accepted connection, plain or TLS.
class CTestServer::CConnection {
public:
  // Owns the socket and the TLS session, which is made only after a successful handshake; the
  // destructor sends the TLS close notice before freeing the session and closing the socket.
  CConnection(int fd, SSL* ssl) : m_fd(fd), m_ssl(ssl) {}
  ~CConnection() {
    if (m_ssl) {
      SSL_shutdown(m_ssl);
      SSL_free(m_ssl);
    }
    ::close(m_fd);
  }
  CConnection(const CConnection&) = delete;
  CConnection& operator=(const CConnection&) = delete;

  // Up to size bytes; 0 at the end or on an error.
  size_t Read(char* buffer, size_t size) {
    // End of stream, errors and timeouts all come back as 0, and callers give up the request on
    // any 0.
    if (m_ssl) {
      const int n = SSL_read(m_ssl, buffer, static_cast<int>(size));
      return n > 0 ? static_cast<size_t>(n) : 0;
    }
    const ssize_t n = ::recv(m_fd, buffer, size, 0);
    return n > 0 ? static_cast<size_t>(n) : 0;
  }

  // Loops because send and SSL_write may take fewer bytes than asked; MSG_NOSIGNAL stops a closed
  // peer raising SIGPIPE on plain sockets, and for TLS the SIGPIPE ignore in Start covers it.
  bool Write(const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      ssize_t n = 0;
      if (m_ssl)
        n = SSL_write(m_ssl, data.data() + sent, static_cast<int>(data.size() - sent));
      else
        n = ::send(m_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0)
        return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  // Waits until the client sends something or goes away, the time runs out
  // or the server stops.
  void WaitForClient(int seconds, const std::atomic<bool>& stopping) {
    // A peer that closes also makes the socket readable, so this returns on data, close or error
    // alike; otherwise it checks the stop flag every poll step until the deadline.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!stopping.load() && std::chrono::steady_clock::now() < until) {
      pollfd entry{m_fd, POLLIN, 0};
      if (::poll(&entry, 1, kPollMilliseconds) > 0)
        return;
    }
  }

private:
  int m_fd;
  SSL* m_ssl;
};

// ---------------------------------------------------------------------------
// The server

CTestServer::CTestServer(Handler handler) : m_handler(std::move(handler)) {}

CTestServer::~CTestServer() { Stop(); }

// Calls Stop first, so a second Start closes the earlier listener and thread; on a failure after
// the context or socket was made, Stop or the destructor releases them.
bool CTestServer::Start(const CTestCertificates* tls) {
  Stop();
  // A client that goes away must not end the test process.
  std::signal(SIGPIPE, SIG_IGN);
  m_tls = tls;
  if (tls) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context)
      return false;
    m_context = context;
    const CTestCertificates::SImpl* impl = tls->Impl();
    // If Make was never called or failed, the server certificate is null and Start fails.
    if (!impl->server || SSL_CTX_use_certificate(context, impl->server) != 1 ||
        SSL_CTX_use_PrivateKey(context, impl->serverKey) != 1)
      return false;
  }
  // Bound to loopback with port 0, so the kernel picks a free port, which getsockname reads back;
  // up to 8 connections can queue while one is being served.
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen < 0)
    return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 8) != 0 ||
      ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return false;
  m_port = ntohs(address.sin_port);
  // Stop left the flag true, so it must be cleared before the thread starts or Serve would return
  // at once.
  m_stopping = false;
  m_thread = std::thread([this] { Serve(); });
  return true;
}

// Sets the flag, then joins the thread: the accept loop ends within one poll step, but only after
// any connection in service finishes; calling Stop again finds nothing left to release.
void CTestServer::Stop() {
  m_stopping = true;
  if (m_thread.joinable())
    m_thread.join();
  if (m_listen >= 0)
    ::close(m_listen);
  m_listen = -1;
  if (m_context)
    SSL_CTX_free(static_cast<SSL_CTX*>(m_context));
  m_context = nullptr;
}

std::string CTestServer::Url(const std::string& path) const {
  return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

// Returns a copy under the lock, since the serving thread appends to the list at the same time.
std::vector<SReceived> CTestServer::Received() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_received;
}

// Polls with a timeout instead of blocking in accept so the loop can see m_stopping; connections
// are served one after another on this thread.
void CTestServer::Serve() {
  while (!m_stopping.load()) {
    pollfd entry{m_listen, POLLIN, 0};
    if (::poll(&entry, 1, kPollMilliseconds) <= 0)
      continue;
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    timeval timeout{kSocketTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    ServeConnection(fd);
  }
}

// With TLS, the handshake comes first; a client that rejects the certificate fails here, and the
// socket is closed with nothing recorded.
void CTestServer::ServeConnection(int fd) {
  SSL* ssl = nullptr;
  if (m_context) {
    ssl = SSL_new(static_cast<SSL_CTX*>(m_context));
    if (!ssl) {
      ::close(fd);
      return;
    }
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
      ERR_clear_error();
      SSL_free(ssl);
      ::close(fd);
      return;
    }
  }
  CConnection connection(fd, ssl);

  // The request line and headers.
  std::string data;
  size_t headerEnd = std::string::npos;
  char buffer[4096];
  // Reads until the blank line; bytes read past it are the start of the body and stay in data.
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > kMaxHeaderBytes)
      return;
    const size_t n = connection.Read(buffer, sizeof buffer);
    if (n == 0)
      return;
    data.append(buffer, n);
  }
  SReceived request;
  size_t lineStart = 0;
  bool firstLine = true;
  // The request line splits at its first two spaces: "GET /p?q HTTP/1.1" gives method "GET" and
  // target "/p?q"; without two spaces the connection is dropped with no reply.
  while (lineStart < headerEnd) {
    size_t lineEnd = data.find("\r\n", lineStart);
    const std::string line = data.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 2;
    if (firstLine) {
      firstLine = false;
      const size_t space = line.find(' ');
      const size_t second = line.find(' ', space + 1);
      if (space == std::string::npos || second == std::string::npos)
        return;
      request.method = line.substr(0, space);
      request.target = line.substr(space + 1, second - space - 1);
      continue;
    }
    // Lines without a colon are skipped; names are lowered and values trimmed, and duplicates are
    // kept in order.
    const size_t colon = line.find(':');
    if (colon != std::string::npos)
      request.headers.emplace_back(Lower(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  request.body = data.substr(headerEnd + 4);
  // A missing or non-numeric Content-Length gives 0, so only bytes that came with the headers form
  // the body; extra bytes beyond the length are kept, not cut off.
  const size_t length = std::strtoul(request.Header("content-length").c_str(), nullptr, 10);
  if (length > kMaxBodyBytes)
    return;
  while (request.body.size() < length) {
    const size_t n = connection.Read(buffer, std::min(sizeof buffer, length - request.body.size()));
    if (n == 0)
      return;
    request.body.append(buffer, n);
  }
  {
    // The request is recorded before the handler runs, so Received lists it even if sending the
    // reply fails.
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.push_back(request);
  }

  // With no handler, the reply is the default: 200 with an empty body.
  const SReply reply = m_handler ? m_handler(request) : SReply{};
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + StatusText(reply.status) + "\r\n";
  head += "Content-Type: application/octet-stream\r\n";
  // Announces missingBytes more than is sent: body "abc" with missingBytes 10 announces 13, sends
  // 3, then closes when this function returns.
  head += "Content-Length: " + std::to_string(reply.body.size() + reply.missingBytes) + "\r\n";
  for (const std::string& line : reply.headers)
    head += line + "\r\n";
  // The handler's lines go after the fixed Content-Type and Content-Length, so a handler adding
  // either makes that header appear twice.
  head += "Connection: close\r\n\r\n";
  if (!connection.Write(head) || !connection.Write(reply.body))
    return;
  // The connection object closes the socket only when this function returns, so holding here keeps
  // it open.
  if (reply.hold)
    connection.WaitForClient(reply.holdSeconds, m_stopping);
}

}  // namespace httptest
