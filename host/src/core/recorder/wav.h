#pragma once
// RIFF WAVE files: the header for a format and a writer that fixes the sizes
// when it is finished.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "core/recorder/audio.h"
#include "core/result.h"

namespace corvane::recorder {

// The header for `data_bytes` of audio: 16-bit-style PCM fmt chunk (format 1),
// or for float samples format 3 with a fact chunk.
std::string wav_header(const AudioFormat& format, std::uint32_t data_bytes);

class WavWriter {
 public:
  // Creates the file; fails when it exists already.
  static Result<std::unique_ptr<WavWriter>> create(const std::filesystem::path& path, const AudioFormat& format);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  Result<Unit> write(std::span<const std::byte> samples);
  // Writes the final sizes into the header and closes the file.
  Result<Unit> finish();

 private:
  struct Key {};  // only create() makes writers

 public:
  WavWriter(Key, std::FILE* file, AudioFormat format) : file_(file), format_(format) {}

 private:
  std::FILE* file_;
  AudioFormat format_;
  std::uint64_t data_bytes_ = 0;
};

}  // namespace corvane::recorder
