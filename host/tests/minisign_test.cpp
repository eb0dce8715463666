// Signatures made by the real minisign tool, checked by the updater.
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>

#include "core/updater/minisign.h"
#include "test_files.h"

namespace corvane::updater {
namespace {

namespace fs = std::filesystem;
using test::slurp;
using test::spit;

std::string b64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class Minisign : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sodium_init() >= 0, true);
    for (const char* key : {"a", "b"}) {
      ASSERT_EQ(run("minisign -G -W -f -p '" + (dir.path() / key).string() + ".pub' -s '" +
                    (dir.path() / key).string() + ".key'"),
                0)
          << "the minisign tool is needed (scripts/apt-packages.txt)";
    }
    archive = dir.path() / "corvane.tar.gz";
    spit(archive, std::string("\x1f\x8b release bytes \0 with a NUL", 30));
  }

  // Signs `archive` with key `key`; `legacy` uses the format over the file itself.
  std::string sign(const char* key, bool legacy) {
    const auto sig = dir.path() / (std::string(key) + (legacy ? ".legacy" : ".hashed") + ".minisig");
    EXPECT_EQ(run("minisign -S " + std::string(legacy ? "-l " : "") + "-s '" + (dir.path() / key).string() +
                  ".key' -m '" + archive.string() + "' -x '" + sig.string() + "' -t 'corvane 0.1.87'"),
              0);
    return slurp(sig);
  }
  std::string public_key(const char* key) { return b64(slurp(dir.path() / (std::string(key) + ".pub"))); }

  test::TempDir dir;
  fs::path archive;
};

TEST_F(Minisign, BothFormatsVerifyAndAnswerTheTrustedComment) {
  for (bool legacy : {false, true}) {
    const auto sig = sign("a", legacy);
    EXPECT_EQ(sig.substr(sig.find('\n') + 1, 2) == (legacy ? "RW" : "RU"), true) << sig;
    const auto verified = verify_minisign(slurp(archive), b64(sig), public_key("a"));
    ASSERT_TRUE(verified.ok()) << verified.error();
    EXPECT_EQ(verified.value(), "corvane 0.1.87");
  }
}

TEST_F(Minisign, RefusesTamperedArchiveWrongKeyAndTamperedComment) {
  for (bool legacy : {false, true}) {
    const auto sig = sign("a", legacy);
    auto data = slurp(archive);
    auto tampered = data;
    tampered[5] ^= 1;
    auto refused = verify_minisign(tampered, b64(sig), public_key("a"));
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "the update signature does not match the downloaded file");
    EXPECT_FALSE(verify_minisign(data + "x", b64(sig), public_key("a")).ok());

    refused = verify_minisign(data, b64(sig), public_key("b"));
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "the update was signed with a different key than the configured one");

    auto comment = sig;
    const auto at = comment.find("corvane 0.1.87");
    ASSERT_NE(at, std::string::npos);
    comment.replace(at, 14, "corvane 9.9.99");
    refused = verify_minisign(data, b64(comment), public_key("a"));
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "the update signature's trusted comment does not verify");
  }
}

TEST_F(Minisign, RefusesMalformedInputAndAMissingKey) {
  const auto data = slurp(archive);
  const auto sig = b64(sign("a", false));
  EXPECT_EQ(verify_minisign(data, sig, "").error(), "no public key is configured to verify updates");
  EXPECT_FALSE(verify_minisign(data, sig, "not base64!").ok());
  EXPECT_FALSE(verify_minisign(data, sig, b64("untrusted comment: x\nRWQ\n")).ok());
  EXPECT_FALSE(verify_minisign(data, "", public_key("a")).ok());
  EXPECT_FALSE(verify_minisign(data, b64("untrusted comment: x\nabc\n"), public_key("a")).ok());
  // The raw signature file instead of its Base64 form.
  EXPECT_FALSE(verify_minisign(data, sign("a", false), public_key("a")).ok());
}

}  // namespace
}  // namespace corvane::updater
