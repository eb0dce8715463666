#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "store/orgs.hpp"

namespace corvane::store {

void renameOrganization(db::Connection& conn, const std::string& orgId, const std::string& name);

// "Demo Co" -> "demo-co": lower-case ASCII letters and digits, other runs
// become one "-"; "workspace" when nothing is left.
std::string slugify(const std::string& name);

// Gives every organization without a slug a unique one made from its name
// ("-2", "-3", ... on clashes). Slugs never change afterwards, so addresses
// made from them keep working after a rename. Idempotent.
void backfillSlugs(db::Connection& conn);

// Organizations that a person may mean by `identifier`: the name (any case),
// the slug, or a web address whose path or host ends in the slug.
std::vector<Organization> findOrganizationsByIdentifier(db::Connection& conn, const std::string& identifier);

}  // namespace corvane::store
