import { z } from "zod";

const creator = z.string().nullable().catch(null);

export const labelSchema = z.object({
  id: z.string(),
  boardId: z.string(),
  name: z.string(),
  color: z.string(),
  createdBy: creator,
  createdAt: z.number(),
  updatedAt: z.number(),
});
export type TaskLabel = z.infer<typeof labelSchema>;

export const checklistItemSchema = z.object({
  id: z.string(),
  checklistId: z.string(),
  text: z.string(),
  checked: z.boolean(),
  position: z.number(),
  createdBy: creator,
  createdAt: z.number(),
  updatedAt: z.number(),
});
export type ChecklistItem = z.infer<typeof checklistItemSchema>;

export const checklistSchema = z.object({
  id: z.string(),
  cardId: z.string(),
  title: z.string(),
  position: z.number(),
  createdBy: creator,
  createdAt: z.number(),
  updatedAt: z.number(),
  items: z.array(checklistItemSchema),
});
export type Checklist = z.infer<typeof checklistSchema>;

export const commentSchema = z.object({
  id: z.string(),
  cardId: z.string(),
  body: z.string(),
  createdBy: creator,
  createdAt: z.number(),
  updatedAt: z.number(),
});
export type TaskComment = z.infer<typeof commentSchema>;

export const activitySchema = z.object({
  id: z.string(),
  createdBy: creator,
  createdAt: z.number(),
  message: z.string(),
});
export type TaskActivity = z.infer<typeof activitySchema>;

export const attachmentSchema = z.looseObject({
  id: z.string(),
  key: z.string().catch(""),
  url: z.string().nullable().catch(null),
  name: z.string().catch("file"),
  size: z.number().catch(0),
  contentType: z.string().catch("application/octet-stream"),
});
export type TaskAttachment = z.infer<typeof attachmentSchema>;

export const detailsSchema = z.object({
  labels: z.array(labelSchema),
  availableLabels: z.array(labelSchema),
  checklists: z.array(checklistSchema),
  attachments: z.array(attachmentSchema),
  comments: z.array(commentSchema),
  activities: z.array(activitySchema),
});
export type CardDetails = z.infer<typeof detailsSchema>;

/** Label colours offered for a new label, the first being the default. */
export const LABEL_COLORS = ["#3d7a57", "#0c66e4", "#f5cd47", "#f87168", "#9f8fef", "#579dff"] as const;
