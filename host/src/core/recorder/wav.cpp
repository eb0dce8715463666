/*
 * Builds RIFF WAVE headers and writes capture data behind one. create() opens a new file
 * exclusively and writes a header claiming zero data bytes. write() appends raw samples and counts
 * them. finish() rewrites the header at offset 0 with the counted size, capped to 32 bits, then
 * closes the file. After finish() the writer refuses further writes and finishes.
 */
#include "core/recorder/wav.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <limits>

namespace corvane::recorder {
namespace {

// Little-endian, as RIFF stores its numbers: 0x1234 becomes the bytes 0x34 then 0x12.
void put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// RIFF sizes are 32-bit; a longer recording keeps its audio but says less.
constexpr std::uint32_t kMaxData = std::numeric_limits<std::uint32_t>::max() - 64;

}  // namespace

std::uint16_t bytes_per_sample(SampleFormat format) {
  switch (format) {
    case SampleFormat::U8: return 1;
    case SampleFormat::S16: return 2;
    case SampleFormat::S24: return 3;
    case SampleFormat::S32: return 4;
    case SampleFormat::F32: return 4;
  }
  // Reached only for a value outside the enumeration, which falls back to the S16 size.
  return 2;
}

std::string wav_header(const AudioFormat& format, std::uint32_t data_bytes) {
  const bool is_float = format.sample_format == SampleFormat::F32;
  const std::uint16_t sample_bytes = bytes_per_sample(format.sample_format);
  // One frame across all channels: S16 stereo gives 2 * 2 = 4 bytes, so at 44100 Hz the byte rate
  // written next is 176400.
  const std::uint16_t block_align = static_cast<std::uint16_t>(sample_bytes * format.channels);
  std::string fmt;
  put16(fmt, is_float ? 3 : 1);
  put16(fmt, format.channels);
  put32(fmt, format.sample_rate);
  put32(fmt, format.sample_rate * block_align);
  put16(fmt, block_align);
  put16(fmt, static_cast<std::uint16_t>(sample_bytes * 8));
  if (is_float) put16(fmt, 0);  // cbSize: non-PCM formats carry it

  std::string out = "RIFF";
  const std::uint32_t fact_bytes = is_float ? 12 : 0;
  // The RIFF size counts everything after itself: "WAVE" (4), the fmt chunk with its 8-byte tag
  // and length, the 12-byte fact chunk for float, the data tag and length (8), and the audio. For
  // PCM the fmt body is 16 bytes, so 0 data bytes gives 36.
  put32(out, 4 + (8 + static_cast<std::uint32_t>(fmt.size())) + fact_bytes + 8 + data_bytes);
  out += "WAVE";
  out += "fmt ";
  put32(out, static_cast<std::uint32_t>(fmt.size()));
  out += fmt;
  if (is_float) {
    out += "fact";
    put32(out, 4);
    // The fact chunk holds the frame count: data bytes divided by the frame size, or 0 when the
    // format has no channels.
    put32(out, block_align != 0 ? data_bytes / block_align : 0);
  }
  out += "data";
  put32(out, data_bytes);
  return out;
}

Result<std::unique_ptr<WavWriter>> WavWriter::create(const std::filesystem::path& path, const AudioFormat& format) {
  // O_EXCL makes creation fail when the file already exists, so an earlier recording is never
  // overwritten.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Error{"cannot create " + path.string() + ": " + std::strerror(errno)};
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ::close(fd);
    return Error{"cannot create " + path.string()};
  }
  auto writer = std::make_unique<WavWriter>(Key{}, file, format);
  // A header with size 0 goes first, so the file is a valid empty WAV until finish() writes the
  // real sizes over it.
  const auto header = wav_header(format, 0);
  if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
    return Error{"cannot write " + path.string()};
  }
  return writer;
}

WavWriter::~WavWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

Result<Unit> WavWriter::write(std::span<const std::byte> samples) {
  if (file_ == nullptr) return Error{"the recording file is closed"};
  if (std::fwrite(samples.data(), 1, samples.size(), file_) != samples.size()) {
    return Error{std::string("writing the recording failed: ") + std::strerror(errno)};
  }
  // Counted in 64 bits, so audio past 4 GiB is still counted; finish() caps what the header
  // states.
  data_bytes_ += samples.size();
  return Unit{};
}

Result<Unit> WavWriter::finish() {
  if (file_ == nullptr) return Error{"the recording file is closed"};
  // Capping keeps the RIFF size summed in wav_header within 32 bits, even with the float fmt and
  // fact chunks added.
  const auto data = static_cast<std::uint32_t>(std::min<std::uint64_t>(data_bytes_, kMaxData));
  const auto header = wav_header(format_, data);
  const bool ok = std::fseek(file_, 0, SEEK_SET) == 0 &&
                  std::fwrite(header.data(), 1, header.size(), file_) == header.size() && std::fflush(file_) == 0;
  // The file is closed and file_ cleared even when the rewrite failed, so the destructor never
  // closes it twice and later calls report it closed.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!ok || !closed) return Error{"finishing the recording file failed"};
  return Unit{};
}

}  // namespace corvane::recorder
