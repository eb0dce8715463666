#pragma once
// Audio capture as the recorder sees it; the platform provides the device.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "core/result.h"

namespace corvane::recorder {

enum class SampleFormat { U8, S16, S24, S32, F32 };  // little-endian, interleaved

struct AudioFormat {
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  SampleFormat sample_format = SampleFormat::S16;
};

std::uint16_t bytes_per_sample(SampleFormat format);

class AudioCapture {
 public:
  virtual ~AudioCapture() = default;
  virtual AudioFormat format() const = 0;
  // Blocks until `buffer` is filled with whole frames or the device fails.
  virtual Result<std::size_t> read(std::span<std::byte> buffer) = 0;
};

// Opens the default input device in its default configuration; errors carry
// the texts the page shows ("No default input device available", ...).
using OpenCapture = std::function<Result<std::unique_ptr<AudioCapture>>()>;

}  // namespace corvane::recorder
