/*
 * Tests the updater's pure manifest helpers against fixed inputs. expand_endpoint fills the
 * endpoint placeholders, and check_signed_release compares a signature's comment with the offered
 * version, the platform and the running version. is_rfc3339 checks the release date. read_manifest
 * turns an HTTP status and body into an error, "no update" or an offered release. Each test fixes
 * the running version at 0.1.86 and the platform at linux-x86_64, so the expected messages below
 * quote those values.
 */
#include <gtest/gtest.h>

#include "core/updater/manifest.h"

namespace corvane::updater {
namespace {

// Placeholders are filled in plain or percent-encoded form, with hex digits in either case. The
// values themselves are percent-encoded when inserted.
TEST(UpdaterEndpoint, FillsPlaceholdersAndTheirEncodedForms) {
  const EndpointValues values{"0.1.86", "linux", "x86_64"};
  EXPECT_EQ(expand_endpoint("https://x/api/desktop/update?current_version={{current_version}}&target={{target}}",
                            values),
            "https://x/api/desktop/update?current_version=0.1.86&target=linux");
  EXPECT_EQ(expand_endpoint("https://x/{{target}}/{{arch}}/{{current_version}}", values),
            "https://x/linux/x86_64/0.1.86");
  EXPECT_EQ(expand_endpoint("https://x/%7B%7Btarget%7D%7D/%7b%7barch%7d%7d?v=%7B%7Bcurrent_version%7D%7D", values),
            "https://x/linux/x86_64?v=0.1.86");
  // A known placeholder is replaced at each occurrence. {{unknown}} is left exactly as written.
  EXPECT_EQ(expand_endpoint("https://x/{{target}}-{{target}}?{{unknown}}", values), "https://x/linux-linux?{{unknown}}");
  // A value cannot inject query parameters.
  EXPECT_EQ(expand_endpoint("https://x/?v={{current_version}}", {"1.0.0&x=1", "linux", "x86_64"}),
            "https://x/?v=1.0.0%26x%3D1");
}

TEST(UpdaterTrust, TheSignatureNamesTheOfferedNewerReleaseForThisPlatform) {
  // comment is the signed comment text and offered is the manifest's version. The platform and
  // running version come from the call at 303.
  struct Case {
    const char* comment;
    const char* offered;
    const char* error;  // empty when accepted
  };
  // Only "corvane <version> <platform>", with three fields and an optional leading v on the
  // version, names a release. A missing or extra field, or another first word, gets the same
  // error. In the 0.1.85 case the version is both different from the offered one and older than
  // the running one, and the expected text is the mismatch with the offered version.
  const Case cases[] = {
      {"corvane 0.1.87 linux-x86_64", "0.1.87", ""},
      {"corvane v0.1.87 linux-x86_64", "0.1.87", ""},
      // A genuine older archive offered as the newer release: a replay.
      {"corvane 0.1.85 linux-x86_64", "0.1.87", "the update archive is signed as version 0.1.85, not the offered 0.1.87"},
      // Offered and signed alike, but not newer than what runs: a rollback.
      {"corvane 0.1.86 linux-x86_64", "0.1.86",
       "the update archive holds version 0.1.86, which is not newer than the running 0.1.86"},
      {"corvane 0.1.87 darwin-aarch64", "0.1.87", "the update archive is signed for darwin-aarch64, not linux-x86_64"},
      {"corvane 0.1.87", "0.1.87", "the update signature does not name a Corvane release"},
      {"timestamp:1700000000\tfile:corvane.tar.gz", "0.1.87", "the update signature does not name a Corvane release"},
      {"corvane 0.1.87 linux-x86_64 extra", "0.1.87", "the update signature does not name a Corvane release"},
      {"other 0.1.87 linux-x86_64", "0.1.87", "the update signature does not name a Corvane release"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    const auto checked = check_signed_release(c.comment, c.offered, "linux-x86_64", "0.1.86");
    // An empty error string marks a case that must be accepted.
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(checked.ok()) << checked.error();
    } else {
      // ASSERT rather than EXPECT, so error() is not compared when the check unexpectedly
      // succeeded.
      ASSERT_FALSE(checked.ok());
      EXPECT_EQ(checked.error(), c.error);
    }
  }
}

// Accepted forms include a lowercase t or z, a space separator, fractional seconds, offsets with a
// colon, and second 60 on 2024-02-29. Rejected forms include a missing offset, month 13, February
// 29 in 2023, hour 24, an offset without a colon, a dot without digits, and trailing text.
TEST(UpdaterDates, Rfc3339) {
  for (const char* good : {"2025-03-01T09:15:02Z", "2025-03-01t09:15:02.123456+01:00", "2024-02-29T23:59:60-05:30",
                           "2025-03-01 09:15:02z"}) {
    EXPECT_TRUE(is_rfc3339(good)) << good;
  }
  for (const char* bad : {"", "2025-03-01", "2025-03-01T09:15:02", "2025-13-01T09:15:02Z", "2023-02-29T00:00:00Z",
                          "2025-03-01T24:00:00Z", "2025-03-01T09:15:02+0100", "2025-03-01T09:15:02.Z",
                          "March 1st 2025", "2025-03-01T09:15:02Zjunk"}) {
    EXPECT_FALSE(is_rfc3339(bad)) << bad;
  }
}

struct ManifestCase {
  const char* name;
  // The HTTP status passed to read_manifest beside the body.
  int status;
  const char* body;
  const char* error;    // expected failure text, or null
  const char* version;  // expected offered version, or null for "no update"
};

class UpdaterManifest : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(UpdaterManifest, Reads) {
  const auto& c = GetParam();
  // The result is either an error, or an optional release that is empty when there is nothing
  // newer to offer.
  const auto result = read_manifest(c.status, c.body, "0.1.86", "linux-x86_64");
  if (c.error != nullptr) {
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
    return;
  }
  ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
  // A null version expects success with no release offered.
  if (c.version == nullptr) {
    EXPECT_FALSE(result.value().has_value()) << c.name;
  } else {
    ASSERT_TRUE(result.value().has_value()) << c.name;
    EXPECT_EQ(result.value()->version, c.version) << c.name;
  }
}

constexpr const char* kBadStatus = "update endpoint did not respond with a successful status code";

// 204 with an empty body means no update. 404 and 500 give kBadStatus, and the 500 does so even
// though its body names 9.9.9. Versions not newer than 0.1.86, with or without v, are "no update"
// rather than errors. A platforms object is searched for linux-x86_64: a missing entry is an
// error, and an entry without a signature fails even though the top level has a url.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdaterManifest,
    ::testing::Values(
        ManifestCase{"no content", 204, "", nullptr, nullptr},
        ManifestCase{"server error", 500, R"({"version":"9.9.9"})", kBadStatus, nullptr},
        ManifestCase{"not found", 404, "", kBadStatus, nullptr},
        ManifestCase{"older", 200, R"({"version":"0.1.85","url":"https://u","signature":"s"})", nullptr, nullptr},
        ManifestCase{"equal", 200, R"({"version":"0.1.86","url":"https://u","signature":"s"})", nullptr, nullptr},
        ManifestCase{"equal with v", 200, R"({"version":"v0.1.86","url":"https://u","signature":"s"})", nullptr,
                     nullptr},
        ManifestCase{"newer", 200, R"({"version":"0.1.87","url":"https://u","signature":"s"})", nullptr, "0.1.87"},
        ManifestCase{"newer with v", 200,
                     R"({"version":"v0.2.0","notes":"n","pub_date":"2025-03-01T09:15:02Z","url":"https://u","signature":"s"})",
                     nullptr, "0.2.0"},
        ManifestCase{"bad pub_date", 200,
                     R"({"version":"0.1.87","pub_date":"yesterday","url":"https://u","signature":"s"})",
                     "the updater response `pub_date` is not an RFC 3339 date and time", nullptr},
        ManifestCase{"missing url", 200, R"({"version":"0.1.87","signature":"s"})",
                     "the `url` field was not set on the updater response", nullptr},
        ManifestCase{"missing signature", 200, R"({"version":"0.1.87","url":"https://u"})",
                     "the `signature` field was not set on the updater response", nullptr},
        ManifestCase{"platform entry", 200,
                     R"({"version":"0.1.87","platforms":{"darwin-aarch64":{"url":"https://mac","signature":"m"},
                         "linux-x86_64":{"url":"https://linux","signature":"l"}}})",
                     nullptr, "0.1.87"},
        ManifestCase{"platform entry wins over top level", 200,
                     R"({"version":"0.1.87","url":"https://top","platforms":{"linux-x86_64":{"url":"https://linux"}}})",
                     "the `signature` field was not set on the updater response", nullptr},
        ManifestCase{"platform missing", 200,
                     R"({"version":"0.1.87","platforms":{"darwin-aarch64":{"url":"https://mac","signature":"m"}}})",
                     "the platform `linux-x86_64` was not found on the response `platforms` object", nullptr},
        ManifestCase{"missing version", 200, R"({"url":"https://u","signature":"s"})",
                     "the `version` field was not set on the updater response", nullptr},
        ManifestCase{"not json", 200, "<html>", "the updater response is not a JSON object", nullptr}),
    [](const auto& info) {
      // Parameter names may hold only letters, digits and '_', so "equal with v" becomes
      // "equal_with_v".
      std::string name = info.param.name;
      for (auto& ch : name) {
        // The cast keeps isalnum away from negative char values.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// The leading v is stripped from the version, notes and pub_date are kept verbatim, and url and
// signature come from the platform entry.
TEST(UpdaterManifestFields, KeepsTheChosenPlatformsAddressAndSignature) {
  const auto result = read_manifest(
      200,
      R"({"version":"v0.1.87","notes":"Fixes","pub_date":"2025-03-01T09:15:02Z",
          "platforms":{"linux-x86_64":{"url":"https://linux/a.tar.gz","signature":"c2ln"}}})",
      "0.1.86", "linux-x86_64");
  ASSERT_TRUE(result.ok() && result.value());
  const auto& release = *result.value();
  EXPECT_EQ(release.version, "0.1.87");
  EXPECT_EQ(release.notes, "Fixes");
  EXPECT_EQ(release.pub_date, "2025-03-01T09:15:02Z");
  EXPECT_EQ(release.url, "https://linux/a.tar.gz");
  EXPECT_EQ(release.signature, "c2ln");
}

}  // namespace
}  // namespace corvane::updater
