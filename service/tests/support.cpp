#include "support.hpp"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "auth/password.hpp"

namespace corvane::testing {

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "corvane-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

nlohmann::json HttpResult::json() const { return nlohmann::json::parse(body, nullptr, false); }

std::string HttpResult::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

namespace {
void writeFile(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}
}  // namespace

namespace {
// The marker the template writer leaves last: a folder without it was cut short.
constexpr const char* kTemplateCompleteMarker = ".complete";

// Every test signs in several times; the production hashing cost would make
// that most of a test's time, and no test depends on it.
[[maybe_unused]] const bool cheapTestPasswordHashes = (auth::useMinimalPasswordHashCost(true), true);

app::Settings testSettings() {
  app::Settings settings;
  settings.tokenSecret = "test-secret-that-is-long-enough";
  settings.demoPassword = kDemoPassword;
  return settings;
}

// The complete template folder named by the environment, if any.
std::optional<fs::path> seedTemplate() {
  const char* dir = std::getenv(kSeedTemplateVariable);
  if (!dir || !*dir) return std::nullopt;
  fs::path path(dir);
  std::error_code ec;
  if (!fs::exists(path / kTemplateCompleteMarker, ec)) return std::nullopt;
  return path;
}

bool copySeedTemplate(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(from, ec)) {
    if (entry.path().filename() == kTemplateCompleteMarker) continue;
    fs::copy(entry.path(), to / entry.path().filename(), fs::copy_options::recursive, ec);
    if (ec) return false;
  }
  return !ec;
}
}  // namespace

void writeSeedTemplate(const fs::path& dir) {
  fs::create_directories(dir);
  {
    app::Options options;
    options.host = "127.0.0.1";
    options.port = 0;
    options.dataDir = dir;
    options.seedDemo = true;
    options.faultInjection = true;
    app::Server server(options, testSettings());
  }
  std::ofstream(dir / kTemplateCompleteMarker) << "seeded\n";
}

TestServer::TestServer(ServerSetup setup) {
  spdlog::set_level(spdlog::level::warn);
  app::Options options;
  options.host = "127.0.0.1";
  options.port = 0;
  options.dataDir = data_.path();
  options.seedDemo = setup.seedDemo;
  if (setup.seedDemo && setup.seedFromTemplate) {
    if (auto from = seedTemplate(); from && copySeedTemplate(*from, data_.path())) options.seedDemo = false;
  }
  options.faultInjection = setup.faultInjection;
  if (setup.withWeb) {
    writeFile(root_.path() / "web/index.html", "<!doctype html><title>Corvane</title>");
    writeFile(root_.path() / "web/assets/app.js", "console.log('app')");
    writeFile(root_.path() / "secret.txt", "outside the web folder");
    options.webDir = root_.path() / "web";
  }
  auto settings = testSettings();
  if (setup.httpIdleTimeout) settings.httpIdleTimeout = *setup.httpIdleTimeout;
  server_ = std::make_unique<app::Server>(options, settings);
  thread_ = std::thread([this] { server_->run(2, false); });
}

TestServer::~TestServer() {
  server_->stop();
  thread_.join();
}

HttpResult TestServer::request(const std::string& method, const std::string& target,
                               const std::optional<std::string>& body,
                               const std::map<std::string, std::string>& headers) {
  net::io_context ioc;
  beast::tcp_stream stream(ioc);
  stream.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port()));
  stream.expires_after(std::chrono::seconds(30));
  bhttp::request<bhttp::string_body> req(bhttp::string_to_verb(method), target, 11);
  req.method_string(method);
  req.set(bhttp::field::host, "127.0.0.1");
  for (const auto& [k, v] : headers) req.set(k, v);
  if (body) {
    req.body() = *body;
    req.prepare_payload();
  }
  beast::error_code ec;
  bhttp::write(stream, req, ec);
  // A refused body may cut the write short; the answer is still readable.
  beast::flat_buffer buffer;
  bhttp::response_parser<bhttp::string_body> parser;
  parser.body_limit(64 * 1024 * 1024);
  if (method == "HEAD") parser.skip(true);
  bhttp::read(stream, buffer, parser, ec);
  if (ec) throw std::runtime_error("http read failed: " + ec.message());
  HttpResult result;
  auto res = parser.release();
  result.status = static_cast<int>(res.result_int());
  for (const auto& f : res) {
    std::string name(f.name_string());
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    result.headers[name] = std::string(f.value());
  }
  result.body = std::move(res.body());
  stream.socket().shutdown(net::ip::tcp::socket::shutdown_both, ec);
  return result;
}

HttpResult TestServer::call(const std::string& method, const std::string& target,
                            const std::optional<nlohmann::json>& body, const std::string& token) {
  std::map<std::string, std::string> headers;
  if (!token.empty()) headers["Authorization"] = "Bearer " + token;
  std::optional<std::string> text;
  if (body) {
    headers["Content-Type"] = "application/json";
    text = body->dump();
  }
  return request(method, target, text, headers);
}

std::string TestServer::login(const std::string& email, bool explicitSelection) {
  auto res = call("POST", "/main/auth/login",
                  nlohmann::json{{"email", email},
                                 {"password", kDemoPassword},
                                 {"explicitWorkspaceSelection", explicitSelection}});
  if (res.status != 200) throw std::runtime_error("login failed: " + res.body);
  return res.json().at("token").get<std::string>();
}

std::string TestServer::tokenFor(const std::string& email, const std::string& orgId) {
  auto res = call("POST", "/main/auth/switch-org", nlohmann::json{{"orgId", orgId}},
                  login(email, true));
  if (res.status != 200) throw std::runtime_error("switch-org failed: " + res.body);
  return res.json().at("token").get<std::string>();
}

}  // namespace corvane::testing
