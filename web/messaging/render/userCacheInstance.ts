import { getStoredToken } from "../../api/session/storage";
import { fetchUserSummary } from "../../api/users";
import { UserCache } from "./userCache";

export const userCache = new UserCache((userId) => {
  const token = getStoredToken();
  if (!token) return Promise.reject(new Error("Not signed in"));
  return fetchUserSummary(token, userId);
});
