/*
 * Returns a secret from a file, or generates it with `make()` and stores it when the file does not
 * exist. On reading, all trailing CR and LF characters are stripped, so "abc\r\n" gives "abc".
 */
#include "util/secret_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace corvane::util {

std::string loadOrCreateSecretFile(const std::filesystem::path& file, const std::string& what,
                                   const std::function<std::string()>& make) {
  if (std::filesystem::exists(file)) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string secret = ss.str();
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
    return secret;
  }
  std::string secret = make();
  // O_EXCL makes the open fail, and so throw, if the file already exists at this moment. The
  // descriptor is closed before the write result is checked.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + what + " file: " + file.string());
  auto written = ::write(fd, secret.data(), secret.size());
  ::close(fd);
  if (written != static_cast<ssize_t>(secret.size())) {
    throw std::runtime_error("cannot write " + what + " file: " + file.string());
  }
  return secret;
}

}  // namespace corvane::util
