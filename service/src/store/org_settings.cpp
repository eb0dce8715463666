/*
 * Renames organizations, gives each organization a stable slug, and finds organizations from what
 * a person types. `slugify` makes a base slug, `backfillSlugs` makes it unique among stored slugs,
 * and `findOrganizationsByIdentifier` matches the typed text against names, slugs, and slugs taken
 * from web addresses.
 */
#include "store/org_settings.hpp"
#include "util/text.hpp"

#include <cctype>

namespace corvane::store {

void renameOrganization(db::Connection& conn, const std::string& orgId, const std::string& name) {
  conn.prepare("UPDATE organizations SET name = ? WHERE id = ?").bindAll(name, orgId).run();
}

std::string slugify(const std::string& name) {
  std::string out;
  bool dash = false;
  for (unsigned char c : name) {
    if (std::isalnum(c) && c < 0x80) {
      // A dash is written only when another letter or digit follows and something is already
      // written. So " Demo,  Co! " gives "demo-co", with no dash at either end and only one dash
      // between.
      if (dash && !out.empty()) out += '-';
      out += static_cast<char>(std::tolower(c));
      dash = false;
    } else {
      dash = true;
    }
  }
  // Cutting to 48 characters can end the slug on a dash, and the loop after this removes it.
  if (out.size() > 48) out.resize(48);
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "workspace" : out;
}

void backfillSlugs(db::Connection& conn) {
  std::vector<std::pair<std::string, std::string>> missing;
  {
    // All rows are read, and the statement closed at the end of the block, before any UPDATE runs.
    // Older organizations come first, so they get the plain slug.
    auto st = conn.prepare("SELECT id, name FROM organizations WHERE slug IS NULL ORDER BY created_at, id");
    while (st.step()) missing.emplace_back(st.text(0), st.text(1));
  }
  for (const auto& [id, name] : missing) {
    auto base = slugify(name);
    for (int n = 1;; ++n) {
      // If "demo-co" is taken, the next tries are "demo-co-2", then "demo-co-3", and so on. Slugs
      // given earlier in this loop count as taken too.
      auto candidate = n == 1 ? base : base + "-" + std::to_string(n);
      auto taken = conn.prepare("SELECT 1 FROM organizations WHERE slug = ?");
      taken.bindAll(candidate);
      if (taken.step()) continue;
      conn.prepare("UPDATE organizations SET slug = ? WHERE id = ?").bindAll(candidate, id).run();
      break;
    }
  }
}

namespace {

std::string lower(std::string text) {
  // The cast to unsigned char keeps `tolower` defined for bytes above 127.
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "https://corvane.app/w/demo-co/" -> "demo-co"; "demo-co.corvane.app" -> "demo-co".
std::optional<std::string> slugFromAddress(std::string text) {
  // The scheme and anything after "?" or "#" are removed, and so are trailing slashes. Then the
  // last path segment is used, or if there is no slash, the first label of the host.
  auto scheme = text.find("://");
  if (scheme != std::string::npos) text = text.substr(scheme + 3);
  auto cut = text.find_first_of("?#");
  if (cut != std::string::npos) text.resize(cut);
  while (!text.empty() && text.back() == '/') text.pop_back();
  auto slash = text.rfind('/');
  if (slash != std::string::npos) return text.substr(slash + 1);
  auto dot = text.find('.');
  if (dot != std::string::npos && dot > 0) return text.substr(0, dot);
  // Text with neither a slash nor a dot, such as a bare slug, gives none.
  return std::nullopt;
}

}  // namespace

std::vector<Organization> findOrganizationsByIdentifier(db::Connection& conn, const std::string& identifier) {
  auto wanted = util::trimmed(identifier);
  std::vector<Organization> out;
  if (wanted.empty()) return out;
  auto slug = lower(wanted);
  auto fromAddress = slugFromAddress(slug);
  auto st = conn.prepare(
      "SELECT id FROM organizations WHERE setup_state = 'ready' AND "
      "(name = ? COLLATE NOCASE OR slug = ? OR slug = ?) ORDER BY created_at, id");
  // The name is compared case-blind against the trimmed input as typed, and the slugs against its
  // lower-cased form. When no slug can be taken from an address, the lower-cased input fills the
  // third place.
  st.bindAll(wanted, slug, fromAddress.value_or(slug));
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.text(0));
  for (const auto& id : ids) {
    // Each id is read again through `findOrganization`, so the results have the same fields as
    // other organization lookups and keep the order from the query.
    if (auto org = findOrganization(conn, id)) out.push_back(*org);
  }
  return out;
}

}  // namespace corvane::store
