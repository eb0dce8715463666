#include "core/startup_thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace corvane {
namespace {

struct Job {
  const std::function<AppConfig()>* build;
  StartupOutcome outcome;
};

void* run_job(void* raw) {
  auto* job = static_cast<Job*>(raw);
  try {
    job->outcome.config = std::make_unique<AppConfig>((*job->build)());
  } catch (const std::exception& e) {
    job->outcome.error = StartupError{StartupFailure::Panicked, e.what()};
  } catch (...) {
    job->outcome.error = StartupError{StartupFailure::Panicked, "unknown exception"};
  }
  return nullptr;
}

}  // namespace

StartupOutcome run_on_startup_thread(const std::function<AppConfig()>& build, std::size_t stack_bytes) {
  Job job{&build, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attr, run_job, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    return StartupOutcome{nullptr, StartupError{StartupFailure::ThreadCreation,
                                                std::string("unable to create thread with 8MiB stack: ") +
                                                    std::strerror(rc) + " (os error " + std::to_string(rc) + ")"}};
  }
  pthread_join(thread, nullptr);
  return std::move(job.outcome);
}

AppConfig build_config_or_exit(const std::function<AppConfig()>& build) {
  auto outcome = run_on_startup_thread(build);
  if (outcome.config) return std::move(*outcome.config);
  const auto& error = *outcome.error;
  if (error.kind == StartupFailure::ThreadCreation) {
    std::fprintf(stderr, "%s\n", error.message.c_str());
    std::exit(101);
  }
  std::fprintf(stderr, "the generated configuration panicked during creation: %s\n", error.message.c_str());
  std::exit(101);
}

}  // namespace corvane
