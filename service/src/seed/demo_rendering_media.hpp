#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small media files the demo makes itself, so a fresh database shows real
// pictures, sound and documents without fetching anything.
namespace corvane::seed::media {

// An 8-bit RGB raster, top row first.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3

  Raster(int w, int h, std::uint32_t background);
  void fillRect(int x, int y, int w, int h, std::uint32_t color);
  void fillCircle(int cx, int cy, int radius, std::uint32_t color);
};

// A PNG (colour type 2, no interlace) with its image data in stored deflate
// blocks: larger than a compressed one, but any decoder reads it.
std::string encodePng(const Raster& raster);

// A mono 16-bit PCM WAV of a tone whose loudness rises and falls like speech.
std::string voiceToneWav(double seconds, int sampleRate, double frequencyHz);

// A one-page PDF 1.4 with a title and lines of text in Helvetica, with a
// correct cross-reference table.
std::string textPdf(const std::string& title, const std::vector<std::string>& lines);

}  // namespace corvane::seed::media
