#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace corvane::util {

// The secret kept in `file` (a trailing line break dropped), or, when there is
// none yet, `make()` stored there first. The file is created 0600 in one step,
// so the secret is never readable by others, not even between creation and a
// later chmod. `what` names the secret in errors ("token secret").
std::string loadOrCreateSecretFile(const std::filesystem::path& file, const std::string& what,
                                   const std::function<std::string()>& make);

}  // namespace corvane::util
