/*
 * Builds and runs the whole service. The constructor works in a fixed order: data folder, the
 * Services bundle with its secrets, first demo seeding, routes, then the listener bind. Only once
 * the port is known does it set the public URL, finish seeding, and install CORS, the payment
 * sandbox, the realtime socket route, the call ring timer and the assistant runner. run drives one
 * io_context from a pool of threads, and stop ends both the listener and that io_context.
 */
#include "app/server.hpp"

#include <spdlog/spdlog.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/signal_set.hpp>
#include <thread>

#include "app/test_routes.hpp"
#include "apps_sim/sim_routes.hpp"
#include "assistant/responder.hpp"
#include "chat_api/apps_support.hpp"
#include "chat_api/call_lifecycle.hpp"
#include "chat_api/call_ring_timer.hpp"
#include "chat_api/routes.hpp"
#include "http/listener.hpp"
#include "main_api/desktop_update.hpp"
#include "main_api/routes.hpp"
#include "payments_sandbox/sandbox.hpp"
#include "main_api/uploads.hpp"
#include "realtime/socket_route.hpp"
#include "seed/demo.hpp"
#include "seed/demo_admin.hpp"
#include "seed/demo_apps.hpp"
#include "seed/demo_assistant.hpp"
#include "seed/demo_rendering.hpp"
#include "store/invitations.hpp"
#include "store/org_settings.hpp"
#include "util/ids.hpp"

namespace corvane::app {

namespace fs = std::filesystem;
namespace net = boost::asio;

Server::Server(const Options& options, const Settings& settings) {
  // Called before any secret below is loaded or created.
  util::ensureSodium();
  fs::create_directories(options.dataDir);
  fs::create_directories(options.dataDir / "cdn");
  services_ = std::make_unique<Services>(options.dataDir / "corvane.db",
                                         auth::loadOrCreateSecret(settings.tokenSecret, options.dataDir));
  services_->invitations = store::loadOrCreateInvitationSealer(options.dataDir);
  services_->outbox = mail::Outbox(options.dataDir / "outbox");
  services_->billing.webhookSecret = billing::loadOrCreateWebhookSecret(options.dataDir.string());
  services_->cdnDir = fs::absolute(options.dataDir / "cdn");
  // Built from loadOrCreateSecret with the same arguments as the token signer above.
  services_->appSecrets = chat_api::apps::makeSecretSealer(auth::loadOrCreateSecret(settings.tokenSecret, options.dataDir));
  // Only the seeding that needs no public address runs here; the rest waits until the port is
  // bound.
  if (options.seedDemo) seed::seedDemo(services_->db, settings.demoPassword);
  if (options.seedDemo) seed::seedDemoAppsAndFiles(*services_);

  http::Router router;
  main_api::registerRoutes(router, *services_);
  main_api::registerDesktopUpdateRoutes(router, options.dataDir / "releases");
  chat_api::registerRoutes(router, *services_);
  payments_sandbox::registerRoutes(router, *services_);
  apps_sim::registerRoutes(router, *services_);
  if (options.faultInjection) {
    // The injector goes to the dispatcher below; without the flag faults_.get() is null.
    faults_ = std::make_unique<http::FaultInjector>();
    registerTestRoutes(router, *faults_);
    registerTestFixtureRoutes(router, *services_, settings.demoPassword);
    chat_api::registerCallTestRoutes(router, *services_);
    spdlog::warn("fault injection is enabled; never use this outside tests");
  }

  std::optional<fs::path> webRoot;
  if (options.webDir) {
    // A missing web folder only warns; the service still starts and serves no interface.
    if (fs::is_directory(*options.webDir)) {
      webRoot = fs::absolute(*options.webDir);
    } else {
      spdlog::warn("web folder {} does not exist; the interface is not served", options.webDir->string());
    }
  }

  upgrades_ = std::make_shared<http::UpgradeRegistry>();
  // make_address throws on a host that is not an IP address, which main reports as a startup
  // failure.
  net::ip::tcp::endpoint endpoint(net::ip::make_address(options.host), options.port);
  // The listener binds first so the service's own origin can name the real port.
  auto dispatcher = std::make_shared<http::Dispatcher>(
      std::move(router), http::CorsPolicy({}),
      http::Dispatcher::Config{webRoot, services_->cdnDir, settings.httpIdleTimeout}, faults_.get());
  dispatcher->allowLargeBody("/main/upload", main_api::kUploadBodyLimit, main_api::kFileTooLargeText);
  // With port 0 the port chosen at bind time is read back here.
  listener_ = std::make_shared<http::Listener>(ioc_, endpoint, dispatcher, upgrades_);
  port_ = listener_->port();
  services_->publicUrl = !settings.publicUrl.empty() ? settings.publicUrl
                         : options.host.find(':') != std::string::npos
                             ? "http://[" + options.host + "]:" + std::to_string(port_)
                             : "http://" + options.host + ":" + std::to_string(port_);
  // The demo invitation mail needs the public address, known only now.
  if (options.seedDemo) seed::seedDemoAdministration(*services_);
  // The rendering showcase's cards picture files by their public address.
  if (options.seedDemo) seed::seedDemoRendering(*services_);
  // Ada's earlier questions to the assistant, answered from everything seeded
  // above, link to messages by that address too.
  if (options.seedDemo) seed::seedDemoAssistant(*services_);
  {
    // The connection is scoped to this block; both steps run at every start, not only with --seed.
    auto conn = services_->db.lock();
    store::sealLegacyInvitationTokens(*conn, services_->invitations);
    store::backfillSlugs(*conn);
  }
  // Replaces the empty policy the dispatcher was built with, now that the real port is known.
  dispatcher->cors() = http::CorsPolicy::forService(options.host, port_, settings.corsOrigins);
  // Checkouts may return only to the interface's own origins; the sandbox
  // delivers its payment events to this very listener.
  services_->billing.interfaceOrigins = dispatcher->cors().origins();
  services_->billing.provider = std::make_shared<payments_sandbox::Sandbox>(
      *services_, services_->publicUrl,
      payments_sandbox::WebhookSender::Target{payments_sandbox::loopbackHost(options.host), port_});
  realtime::Limits limits;
  limits.presenceGrace = settings.presenceGrace;
  // Installed only after the CORS policy is final, since it receives that policy.
  realtime_ = realtime::installSocketRoute(*upgrades_, *services_, ioc_.get_executor(), dispatcher->cors(), limits);
  services_->callRingMs = settings.callRing.count();
  callRing_ = std::make_shared<chat_api::CallRingTimer>(*services_, ioc_.get_executor());
  callRing_->start();
  // Captures the raw Services pointer; services_ lives as long as the Server does.
  services_->onUserGone = [services = services_.get()](const std::string& userId) {
    chat_api::leaveCallsOfAbsentUser(*services, userId);
  };
  // Assistant answers follow their question's request on the same executor.
  assistant::installBackgroundRunner(*services_, [executor = ioc_.get_executor()](std::function<void()> work) {
    net::post(executor, std::move(work));
  });
  dispatcher_ = std::move(dispatcher);
  spdlog::info("listening on http://{}:{}", options.host, port_);
}

// Stops first, then clears the assistant runner so Services holds no function bound to the
// executor of ioc_.
Server::~Server() {
  stop();
  assistant::installBackgroundRunner(*services_, {});
}

void Server::run(int threads, bool handleSignals) {
  std::optional<net::signal_set> signals;
  if (handleSignals) {
    // The handler only calls stop(), which makes every run() thread return.
    signals.emplace(ioc_, SIGINT, SIGTERM);
    signals->async_wait([this](const boost::system::error_code& ec, int signal) {
      if (ec) return;
      spdlog::info("signal {} received, shutting down", signal);
      stop();
    });
  }
  listener_->run();
  std::vector<std::thread> pool;
  // threads − 1 extra threads plus the caller: 2 gives one helper, and 1 or less runs on the
  // caller alone.
  for (int i = 1; i < threads; ++i) pool.emplace_back([this] { ioc_.run(); });
  ioc_.run();
  for (auto& t : pool) t.join();
}

// Called again by the destructor after run() has returned.
void Server::stop() {
  if (listener_) listener_->stop();
  ioc_.stop();
}

}  // namespace corvane::app
