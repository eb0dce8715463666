import { z } from "zod";
import type { UrlPart } from "../buildUrl";
import { requestEmpty, requestJson } from "../request";
import { callSchema, type CallKind, type CallRecord } from "./callRecords";

export interface CallAdmission {
  call: CallRecord;
  authToken: string;
}

export interface CallEndpoints {
  createCall(args: { token: string; channelId: string; kind: CallKind }): Promise<CallAdmission>;
  /** The channel's call when one came back; it may not be active. */
  getActiveChannelCall(args: { token: string; channelId: string }): Promise<CallRecord | null>;
  getCall(args: { token: string; callId: string }): Promise<CallRecord>;
  joinCall(args: { token: string; callId: string }): Promise<CallAdmission>;
  declineCall(args: { token: string; callId: string }): Promise<void>;
  leaveCall(args: { token: string; callId: string }): Promise<CallRecord | null>;
  endCall(args: { token: string; callId: string }): Promise<CallRecord | null>;
}

const admissionSchema = z.looseObject({ call: callSchema, authToken: z.string() });
const callAnswerSchema = z.looseObject({ call: callSchema.nullish().catch(null) });

export function createCallEndpoints(buildChatUrl: (...parts: UrlPart[]) => string): CallEndpoints {
  const post = (path: UrlPart[], fallbackError: string, token: string, body?: unknown) =>
    requestJson(buildChatUrl(...path), { method: "POST", token, body, fallbackError });
  return {
    async createCall({ token, channelId, kind }) {
      return admissionSchema.parse(await post(["channels", channelId, "calls"], "Failed to start call", token, { kind }));
    },
    async getActiveChannelCall({ token, channelId }) {
      const answer = await requestJson(buildChatUrl("channels", channelId, "calls", "active"), { token, fallbackError: "Failed to load active call" });
      return callAnswerSchema.parse(answer).call ?? null;
    },
    async getCall({ token, callId }) {
      const answer = await requestJson(buildChatUrl("calls", callId), { token, fallbackError: "Failed to load call" });
      return z.looseObject({ call: callSchema }).parse(answer).call;
    },
    async joinCall({ token, callId }) {
      return admissionSchema.parse(await post(["calls", callId, "join"], "Failed to join call", token));
    },
    async declineCall({ token, callId }) {
      await requestEmpty(buildChatUrl("calls", callId, "decline"), { method: "POST", token, fallbackError: "Failed to decline call" });
    },
    async leaveCall({ token, callId }) {
      return callAnswerSchema.parse(await post(["calls", callId, "leave"], "Failed to leave call", token)).call ?? null;
    },
    async endCall({ token, callId }) {
      return callAnswerSchema.parse(await post(["calls", callId, "end"], "Failed to end call", token)).call ?? null;
    },
  };
}
