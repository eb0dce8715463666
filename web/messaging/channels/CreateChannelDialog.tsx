import { zodResolver } from "@hookform/resolvers/zod";
import { useForm } from "react-hook-form";
import type { Channel } from "../../api/chat/channels";
import { chatApi } from "../../api/chatApiClient";
import { failureMessage } from "../../api/request";
import { Button } from "../../app/ui/Button";
import { Dialog } from "../../app/ui/Dialog";
import { CHANNEL_DESCRIPTION_MAX, CHANNEL_NAME_MAX, createChannelSchema, newChannelRequest, type CreateChannelForm } from "./createChannelForm";

const empty: CreateChannelForm = { name: "", description: "", visibility: "public" };
const fieldClass = "w-full rounded-md border border-hair bg-surface px-3 text-sm outline-none focus:border-hair-strong";

export interface CreateChannelDialogProps {
  open: boolean;
  token: string | null;
  orgId: string | null;
  onOpenChange(open: boolean): void;
  onCreated(channel: Channel): void;
}

function VisibilityChoice({ value, label, caption, register }: { value: "public" | "private"; label: string; caption: string; register: ReturnType<typeof useForm<CreateChannelForm>>["register"] }) {
  return (
    <label className="flex cursor-pointer items-start gap-2.5 rounded-md border border-hair p-2.5 has-[:checked]:border-accent">
      <input type="radio" value={value} {...register("visibility")} className="mt-1" />
      <span>
        <span className="block text-sm font-medium text-ink">{label}</span>
        <span className="block text-xs text-ink-muted">{caption}</span>
      </span>
    </label>
  );
}

export default function CreateChannelDialog({ open, token, orgId, onOpenChange, onCreated }: CreateChannelDialogProps) {
  const { register, handleSubmit, reset, formState } = useForm<CreateChannelForm>({
    resolver: zodResolver(createChannelSchema),
    defaultValues: empty,
  });
  const busy = formState.isSubmitting;
  const close = (next: boolean) => {
    if (busy) return;
    if (!next) reset(empty);
    onOpenChange(next);
  };
  const submit = handleSubmit(async (form) => {
    if (!token || !orgId) return;
    const request = newChannelRequest(form, orgId);
    if (!request) return;
    try {
      const channel = await chatApi.createChannel({ token, channel: request });
      onCreated(channel);
      reset(empty);
      onOpenChange(false);
    } catch (error) {
      console.error("Failed to create channel:", error);
      window.alert(`Failed to create channel: ${failureMessage(error, "Request failed")}`);
    }
  });
  return (
    <Dialog open={open} onOpenChange={close} title="Create Channel" description="Create a new channel for your organization to start conversations">
      <form onSubmit={(event) => void submit(event)} className="flex flex-col gap-4">
        <label className="flex flex-col gap-1.5 text-sm font-medium text-ink">
          Channel name *
          <input {...register("name")} autoFocus maxLength={CHANNEL_NAME_MAX} placeholder="e.g. team-announcements" className={`${fieldClass} h-10 font-normal`} />
          {formState.errors.name && <span className="text-xs font-normal text-danger">{formState.errors.name.message}</span>}
        </label>
        <label className="flex flex-col gap-1.5 text-sm font-medium text-ink">
          Description (optional)
          <textarea {...register("description")} rows={3} maxLength={CHANNEL_DESCRIPTION_MAX} placeholder="What is this channel about?" className={`${fieldClass} py-2 font-normal`} />
          {formState.errors.description && <span className="text-xs font-normal text-danger">{formState.errors.description.message}</span>}
        </label>
        <fieldset className="flex flex-col gap-2">
          <legend className="mb-1.5 text-sm font-medium text-ink">Visibility</legend>
          <VisibilityChoice value="public" label="Public" caption="All organization members can access" register={register} />
          <VisibilityChoice value="private" label="Private" caption="Only invited members can access" register={register} />
        </fieldset>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" disabled={busy} onClick={() => close(false)}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy}>
            {busy ? "Creating..." : "Create Channel"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
