import { describe, expect, it } from "vitest";
import { classifyStatus, discountBadge, formatPlanPrice } from "./billingFormat";

describe("plan prices", () => {
  it.each([
    { price: 1200, currency: "USD", isFree: false, shown: "$12" },
    { price: 1999, currency: "USD", isFree: false, shown: "$20" },
    { price: 0, currency: "USD", isFree: true, shown: "Free" },
    { price: 1500, currency: "USD", isFree: true, shown: "Free" },
    { price: 2900, currency: "EUR", isFree: false, shown: "€29" },
  ])("$price $currency (free: $isFree) shows $shown", ({ shown, ...plan }) => {
    expect(formatPlanPrice(plan)).toBe(shown);
  });
});

describe("discount badge", () => {
  it.each([
    { originalPrice: 2000, price: 1500, badge: "25% OFF" },
    { originalPrice: 1500, price: 1200, badge: "20% OFF" },
    { originalPrice: 3000, price: 1999, badge: "33% OFF" },
    { originalPrice: 1500, price: 1500, badge: null },
    { originalPrice: 1000, price: 1500, badge: null },
    { originalPrice: undefined, price: 1500, badge: null },
    { originalPrice: null, price: 1500, badge: null },
  ])("$originalPrice against $price: $badge", ({ badge, ...plan }) => {
    expect(discountBadge(plan)).toBe(badge);
  });
});

describe("status classes", () => {
  it.each([
    ["active", "paid"],
    ["trialing", "paid"],
    ["payment_failed", "failed"],
    ["subscription_failed", "failed"],
    ["payment_cancelled", "cancelled"],
    ["pending", "unknown"],
    ["none", "unknown"],
    ["", "unknown"],
  ])("%s is %s", (status, expected) => {
    expect(classifyStatus(status)).toBe(expected);
  });
});
