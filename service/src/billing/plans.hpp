#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace corvane::billing {

// One plan of the catalogue. Prices are monthly, in minor units (cents).
struct Plan {
  std::string id;
  std::string name;
  std::string description;
  std::int64_t price = 0;
  std::optional<std::int64_t> originalPrice;
  std::string currency = "USD";
  bool isFree = false;
  bool isPopular = false;
  nlohmann::json memberLimit;  // a number, or text such as "Unlimited"
  std::string storageLimit;
  std::string historyLimit;
  std::vector<std::string> features;
};

// The catalogue in the order the plan page shows it.
const std::vector<Plan>& plans();
const Plan* findPlan(const std::string& id);
nlohmann::json planJson(const Plan& plan);

// The free plan chosen in the organization-creation dialog.
inline constexpr const char* kFreePlanId = "hacker";

}  // namespace corvane::billing
