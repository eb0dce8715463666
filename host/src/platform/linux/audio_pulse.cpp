// Microphone capture from PulseAudio's default source, in that source's own
// sample rate, channel count and sample format.
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/native.h"

namespace corvane::platform {
namespace {

using recorder::AudioCapture;
using recorder::AudioFormat;
using recorder::SampleFormat;

// Every failure while finding the default source gives this one message: no server, a lost
// connection, or no default source.
constexpr const char* kNoDevice = "No default input device available";

// Only the little-endian formats are mapped. Any other format, such as big-endian, 24-in-32 or
// a-law, gives nullopt, which microphone() reports as unsupported.
std::optional<SampleFormat> to_sample_format(pa_sample_format_t format) {
  switch (format) {
    case PA_SAMPLE_U8: return SampleFormat::U8;
    case PA_SAMPLE_S16LE: return SampleFormat::S16;
    case PA_SAMPLE_S24LE: return SampleFormat::S24;
    case PA_SAMPLE_S32LE: return SampleFormat::S32;
    case PA_SAMPLE_FLOAT32LE: return SampleFormat::F32;
    default: return std::nullopt;
  }
}

// Asks the server for its default source and that source's sample spec.
struct DefaultSource {
  std::string name;
  pa_sample_spec spec{};
};

// State shared with the callbacks through their void* argument. A callback sets `done`, which ends
// the iterate loop waiting on it.
struct Query {
  pa_mainloop* loop = nullptr;
  std::optional<std::string> default_name;
  std::optional<pa_sample_spec> spec;
  bool done = false;
};

Result<DefaultSource> query_default_source() {
  // The loop is declared before the context, so the context is disconnected and released first,
  // while its loop still exists.
  std::unique_ptr<pa_mainloop, decltype(&pa_mainloop_free)> loop(pa_mainloop_new(), pa_mainloop_free);
  if (!loop) return Error{kNoDevice};
  pa_context* raw = pa_context_new(pa_mainloop_get_api(loop.get()), "Corvane");
  if (raw == nullptr) return Error{kNoDevice};
  std::unique_ptr<pa_context, void (*)(pa_context*)> context(raw, [](pa_context* c) {
    pa_context_disconnect(c);
    pa_context_unref(c);
  });
  // Never start a sound server on our own: no server means no device.
  if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return Error{kNoDevice};
  // Blocks in the loop until the context is ready. A failed or terminated state ends the search
  // with no device.
  for (;;) {
    const auto state = pa_context_get_state(context.get());
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) return Error{kNoDevice};
    if (pa_mainloop_iterate(loop.get(), 1, nullptr) < 0) return Error{kNoDevice};
  }

  Query query;
  query.loop = loop.get();
  // An absent or empty default source name leaves default_name unset. The loop stops when the
  // callback has run, when no operation was created, or when iterating fails.
  pa_operation* op = pa_context_get_server_info(
      context.get(),
      [](pa_context*, const pa_server_info* info, void* data) {
        auto* q = static_cast<Query*>(data);
        if (info != nullptr && info->default_source_name != nullptr && info->default_source_name[0] != '\0') {
          q->default_name = info->default_source_name;
        }
        q->done = true;
      },
      &query);
  while (op != nullptr && !query.done && pa_mainloop_iterate(loop.get(), 1, nullptr) >= 0) {
  }
  if (op != nullptr) pa_operation_unref(op);
  if (!query.default_name) return Error{kNoDevice};

  query.done = false;
  // The callback runs once for each matching source and then once with eol set (negative on
  // error). Only that last call sets `done`, so the spec is kept from the source entry itself.
  op = pa_context_get_source_info_by_name(
      context.get(), query.default_name->c_str(),
      [](pa_context*, const pa_source_info* info, int eol, void* data) {
        auto* q = static_cast<Query*>(data);
        if (eol != 0) {
          q->done = true;
          return;
        }
        if (info != nullptr) q->spec = info->sample_spec;
      },
      &query);
  while (op != nullptr && !query.done && pa_mainloop_iterate(loop.get(), 1, nullptr) >= 0) {
  }
  if (op != nullptr) pa_operation_unref(op);
  if (!query.spec) return Error{kNoDevice};
  return DefaultSource{*query.default_name, *query.spec};
}

// Owns the simple stream and frees it on destruction. The format is fixed when the stream opens.
class PulseCapture final : public AudioCapture {
 public:
  PulseCapture(pa_simple* stream, AudioFormat format) : stream_(stream), format_(format) {}
  ~PulseCapture() override { pa_simple_free(stream_); }
  AudioFormat format() const override { return format_; }
  // pa_simple_read blocks until the whole buffer is filled, so a success always reports
  // buffer.size() bytes.
  Result<std::size_t> read(std::span<std::byte> buffer) override {
    int error = 0;
    if (pa_simple_read(stream_, buffer.data(), buffer.size(), &error) < 0) {
      return Error{std::string("the input device stopped: ") + pa_strerror(error)};
    }
    return buffer.size();
  }

 private:
  pa_simple* stream_;
  AudioFormat format_;
};

}  // namespace

// Each call of the returned function queries the server again and opens a record stream on the
// default source with that source's own spec, so samples arrive unconverted.
recorder::OpenCapture microphone() {
  return []() -> Result<std::unique_ptr<AudioCapture>> {
    auto source = query_default_source();
    if (!source) return Error{source.error()};
    const auto format = to_sample_format(source.value().spec.format);
    if (!format) return Error{"Unsupported sample format"};
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Corvane", PA_STREAM_RECORD, source.value().name.c_str(),
                                      "Voice message", &source.value().spec, nullptr, nullptr, &error);
    if (stream == nullptr) return Error{std::string("the input device cannot be opened: ") + pa_strerror(error)};
    return std::unique_ptr<AudioCapture>(std::make_unique<PulseCapture>(
        stream, AudioFormat{source.value().spec.rate, source.value().spec.channels, *format}));
  };
}

}  // namespace corvane::platform
