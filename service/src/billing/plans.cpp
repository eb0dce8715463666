/*
 * Holds the fixed plan catalogue in a function-local static built on first use, finds a plan by id
 * with a linear scan, and turns a plan into the JSON the plan routes send.
 */
#include "billing/plans.hpp"

namespace corvane::billing {

const std::vector<Plan>& plans() {
  // Fields follow Plan's order: id, name, description, price in cents, optional original price,
  // currency, isFree, isPopular, member limit, storage, history, features; 1200 is 12.00 USD a
  // month.
  static const std::vector<Plan> catalogue{
      {"hacker", "Hacker", "For side projects and small teams trying Corvane out.", 0, std::nullopt, "USD", true,
       false, 10, "5 GB", "90 days",
       {"Channels and direct messages", "Task boards", "Audio and video calls", "Community support"}},
      {"team", "Team", "For growing teams that work together every day.", 1200, 1500, "USD", false, true, 50,
       "100 GB", "Unlimited",
       {"Everything in Hacker", "Unlimited message history", "App integrations", "Priority support"}},
      {"business", "Business", "For organizations that need room to scale.", 2900, std::nullopt, "USD", false,
       false, "Unlimited", "1 TB", "Unlimited",
       {"Everything in Team", "Unlimited members", "Advanced administration", "Dedicated support"}},
  };
  // The catalogue is never changed after it is built, so pointers returned by findPlan stay valid
  // for the rest of the run.
  return catalogue;
}

const Plan* findPlan(const std::string& id) {
  for (const auto& p : plans()) {
    // Ids are compared exactly; an unknown id gives nullptr, which callers must check.
    if (p.id == id) return &p;
  }
  return nullptr;
}

nlohmann::json planJson(const Plan& plan) {
  // memberLimit is sent as stored, a number such as 10 for some plans and text such as "Unlimited"
  // for another.
  nlohmann::json j{{"id", plan.id},
                   {"name", plan.name},
                   {"description", plan.description},
                   {"price", plan.price},
                   {"currency", plan.currency},
                   {"isFree", plan.isFree},
                   {"isPopular", plan.isPopular},
                   {"memberLimit", plan.memberLimit},
                   {"storageLimit", plan.storageLimit},
                   {"historyLimit", plan.historyLimit},
                   {"features", plan.features}};
  // originalPrice is written only when present, so the team plan carries 1500 beside its price of
  // 1200 and the other plans have no such key.
  if (plan.originalPrice) j["originalPrice"] = *plan.originalPrice;
  return j;
}

}  // namespace corvane::billing
