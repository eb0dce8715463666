import { describe, expect, it, vi } from "vitest";
import { UserCache, type UserSummary } from "./userCache";

const grace: UserSummary = { id: "grace-id-1234", firstName: "Grace", lastName: "Hopper", fullName: "Grace Hopper", email: null };

describe("UserCache", () => {
  it("fetches a user once for two items asking at the same time", async () => {
    const fetchUser = vi.fn(() => Promise.resolve(grace));
    const cache = new UserCache(fetchUser);
    const heard = vi.fn();
    cache.subscribe(heard);
    await Promise.all([cache.request(grace.id), cache.request(grace.id)]);
    await cache.request(grace.id);
    expect(fetchUser).toHaveBeenCalledTimes(1);
    expect(cache.get(grace.id)).toBe(grace);
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it("keeps no failure, logs it, and tries again on the next request", async () => {
    const fetchUser = vi.fn().mockRejectedValueOnce(new Error("Failed to fetch user")).mockResolvedValueOnce(grace);
    const log = { error: vi.fn() };
    const cache = new UserCache(fetchUser, log);
    await cache.request(grace.id);
    expect(cache.get(grace.id)).toBeUndefined();
    expect(log.error).toHaveBeenCalledWith("[useUserCache] Failed to fetch user:", "grace-id", expect.any(Error));
    await cache.request(grace.id);
    expect(cache.get(grace.id)).toBe(grace);
    expect(fetchUser).toHaveBeenCalledTimes(2);
  });
});
