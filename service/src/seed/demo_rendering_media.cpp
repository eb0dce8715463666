/*
 * Builds small media files in memory: a PNG from an RGB raster, a WAV of a pulsing tone, and a
 * one-page text PDF. A Raster is painted with rectangles and circles. encodePng turns its rows
 * into unfiltered scanlines, wraps them in stored deflate blocks with zlib framing and an
 * Adler-32, and writes each part as a CRC-checked chunk. The WAV and PDF writers assemble their
 * bytes directly, and the PDF records each object's byte offset for its cross-reference table.
 */
#include "seed/demo_rendering_media.hpp"

#include <algorithm>
#include <boost/crc.hpp>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace corvane::seed::media {

namespace {

// Most significant byte first, as PNG lengths and CRCs and the zlib Adler-32 trailer require.
void putBigEndian32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Least significant byte first, for WAV fields and stored-block lengths; `bytes` is 2 or 4 here.
void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A chunk is its length, four type bytes, the data, then a CRC-32 over type and data but not the
// length, which is why the type is joined to the data before checksumming.
void appendPngChunk(std::string& out, const char* type, const std::string& data) {
  putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  boost::crc_32_type crc;
  crc.process_bytes(typed.data(), typed.size());
  out += typed;
  putBigEndian32(out, crc.checksum());
}

// Sums run modulo 65521 with a starting at 1 and b in the high half; e.g. the single byte 65 gives
// a=66, b=66, so 0x00420042.
std::uint32_t adler32Of(const std::string& bytes) {
  constexpr std::uint32_t kModulus = 65521;
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (unsigned char c : bytes) {
    a = (a + c) % kModulus;
    b = (b + a) % kModulus;
  }
  return (b << 16) | a;
}

// zlib framing around stored (uncompressed) deflate blocks of at most 65535 bytes.
std::string storedZlib(const std::string& raw) {
  // zlib header for deflate: as a 16-bit number, 0x7801 is 30721 = 31 × 991, the multiple of 31
  // that zlib checks for.
  std::string out{"\x78\x01", 2};
  constexpr std::size_t kMaxBlock = 65535;
  std::size_t offset = 0;
  // A do-while, so empty input still yields one final block of length 0 to end the stream.
  do {
    const std::size_t length = std::min(kMaxBlock, raw.size() - offset);
    // The first byte sets BFINAL only on the block that reaches the end, and its zero type bits
    // mean "stored".
    const bool last = offset + length == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    putLittleEndian(out, static_cast<std::uint32_t>(length), 2);
    // NLEN is LEN's one's complement, e.g. 10 gives 0xFFF5 and 65535 gives 0.
    putLittleEndian(out, static_cast<std::uint32_t>(~length & 0xFFFF), 2);
    out.append(raw, offset, length);
    offset += length;
  } while (offset < raw.size());
  putBigEndian32(out, adler32Of(raw));
  return out;
}

// Escapes parentheses and backslashes so the text cannot close the PDF literal string it is placed
// in.
std::string pdfEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

Raster::Raster(int w, int h, std::uint32_t background)
    : width(w), height(h), rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3) {
  // The vector starts zero-filled and is then painted with the background colour.
  fillRect(0, 0, w, h, background);
}

void Raster::fillRect(int x, int y, int w, int h, std::uint32_t color) {
  // Both loops clamp to the raster, so shapes partly outside are clipped rather than written past
  // the buffer; zero or negative w or h draws nothing.
  for (int row = std::max(0, y); row < std::min(height, y + h); ++row) {
    for (int col = std::max(0, x); col < std::min(width, x + w); ++col) {
      auto at = (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(col)) * 3;
      // Colours are 0xRRGGBB; any bits above the low 24 are ignored.
      rgb[at] = static_cast<std::uint8_t>(color >> 16);
      rgb[at + 1] = static_cast<std::uint8_t>(color >> 8);
      rgb[at + 2] = static_cast<std::uint8_t>(color);
    }
  }
}

void Raster::fillCircle(int cx, int cy, int radius, std::uint32_t color) {
  for (int dy = -radius; dy <= radius; ++dy) {
    // Each row of the circle is a chord of half-width sqrt(r²−dy²), truncated; e.g. radius 5, dy 3
    // gives 4, a 9-pixel span from cx−4 to cx+4.
    const int half = static_cast<int>(std::sqrt(static_cast<double>(radius * radius - dy * dy)));
    fillRect(cx - half, cy + dy, 2 * half + 1, 1, color);
  }
}

std::string encodePng(const Raster& raster) {
  std::string out{"\x89PNG\r\n\x1a\n", 8};
  std::string header;
  putBigEndian32(header, static_cast<std::uint32_t>(raster.width));
  putBigEndian32(header, static_cast<std::uint32_t>(raster.height));
  header += std::string{"\x08\x02\x00\x00\x00", 5};  // 8 bits, RGB, deflate, no filter, no interlace
  appendPngChunk(out, "IHDR", header);

  const std::size_t rowBytes = static_cast<std::size_t>(raster.width) * 3;
  std::string scanlines;
  scanlines.reserve((rowBytes + 1) * static_cast<std::size_t>(raster.height));
  for (int row = 0; row < raster.height; ++row) {
    // Each scanline starts with a filter byte; 0 means the row is stored as is, so rgb rows are
    // copied unchanged.
    scanlines += '\0';  // filter type None
    const auto* start = raster.rgb.data() + static_cast<std::size_t>(row) * rowBytes;
    scanlines.append(reinterpret_cast<const char*>(start), rowBytes);
  }
  // The whole zlib stream goes in one IDAT chunk; IEND carries no data.
  appendPngChunk(out, "IDAT", storedZlib(scanlines));
  appendPngChunk(out, "IEND", "");
  return out;
}

std::string voiceToneWav(double seconds, int sampleRate, double frequencyHz) {
  // The sample count truncates, e.g. 1.5 s at 8000 Hz gives 12000 samples, or 24000 data bytes.
  const auto samples = static_cast<std::uint32_t>(seconds * sampleRate);
  const std::uint32_t dataBytes = samples * 2;
  std::string out = "RIFF";
  // The RIFF size counts all bytes after this field: 36 bytes of "WAVE", the fmt chunk and the
  // data header, plus the samples.
  putLittleEndian(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  putLittleEndian(out, 16, 4);
  putLittleEndian(out, 1, 2);  // PCM
  putLittleEndian(out, 1, 2);  // mono
  putLittleEndian(out, static_cast<std::uint32_t>(sampleRate), 4);
  // Byte rate is sampleRate × 2, since each frame is one 16-bit channel; block align 2 and 16 bits
  // per sample follow.
  putLittleEndian(out, static_cast<std::uint32_t>(sampleRate) * 2, 4);
  putLittleEndian(out, 2, 2);
  putLittleEndian(out, 16, 2);
  out += "data";
  putLittleEndian(out, dataBytes, 4);
  constexpr double kTau = 2 * std::numbers::pi;
  // Over 0.05 s at each end, `edge` ramps linearly from 0 to 1 and back down.
  const double fade = 0.05 * sampleRate;
  for (std::uint32_t i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    const double edge = std::min({1.0, i / fade, (samples - i) / fade});
    // The envelope swings between 0.1 and 1.0 three times a second, on a peak of 12000 out of
    // 32767.
    const double syllables = 0.55 + 0.45 * std::sin(kTau * 3.0 * t);
    const double value = std::sin(kTau * frequencyHz * t) * 12000.0 * edge * syllables;
    // Rounded, narrowed to int16, and its two's-complement bits kept in the low 16.
    putLittleEndian(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(std::lround(value))) & 0xFFFF, 2);
  }
  return out;
}

std::string textPdf(const std::string& title, const std::vector<std::string>& lines) {
  // The title is drawn at 22 pt from (72, 720); each following line is placed 24 points lower at
  // 12 pt.
  std::string content = "BT /F1 22 Tf 72 720 Td (" + pdfEscaped(title) + ") Tj /F1 12 Tf";
  for (const auto& line : lines) content += " 0 -24 Td (" + pdfEscaped(line) + ") Tj";
  content += " ET";
  // Objects are numbered from 1 in vector order, so the "N 0 R" references (catalog 1, pages 2,
  // page 3, content 4, font 5) depend on this order.
  const std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
      "/Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before "N 0 obj" is written, because xref entries point at that keyword.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // The subsection starts at object 0, the free-list head, so both count and /Size are objects +
  // 1.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (auto offset : offsets) {
    char entry[24];
    // Every entry is exactly 20 bytes: a 10-digit offset, generation 00000, "n" and a
    // space-newline ending; the 24-byte buffer fits that plus the NUL.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    out += entry;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace corvane::seed::media
