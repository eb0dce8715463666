import { useCallback, useEffect, useRef, useState } from "react";
import type { CardDetails } from "./detailsTypes";
import { addPending, emptyLayer, rebase, settle, type DetailsChange, type DetailsLayer } from "./detailsLayer";
import { tasksApi } from "./tasksApi";
import { taskStore } from "./taskStore";

export const LOAD_FAILED = "Failed to load card details";
const CHANGE_FAILED = "Something went wrong";

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** The details of one card with their optimistic layer; reloads when another member changes them. */
export function useCardDetails(token: string, cardId: string) {
  const [layer, setLayer] = useState<DetailsLayer>(emptyLayer);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const layerRef = useRef(layer);
  const seq = useRef(0);
  const idCounter = useRef(0);
  const epoch = useRef(0);
  const loadNumber = useRef(0);

  const update = useCallback((change: (current: DetailsLayer) => DetailsLayer) => {
    layerRef.current = change(layerRef.current);
    setLayer(layerRef.current);
  }, []);

  const load = useCallback(async () => {
    const mine = ++loadNumber.current;
    const cardEpoch = epoch.current;
    setLoading(true);
    setError(null);
    try {
      const details = await tasksApi.cardDetails(token, cardId);
      if (cardEpoch !== epoch.current || mine !== loadNumber.current) return;
      update((current) => rebase(current, details));
    } catch (failure) {
      if (cardEpoch !== epoch.current || mine !== loadNumber.current) return;
      setError(messageOf(failure, LOAD_FAILED));
    } finally {
      if (cardEpoch === epoch.current && mine === loadNumber.current) setLoading(false);
    }
  }, [token, cardId]);

  useEffect(() => {
    epoch.current += 1;
    layerRef.current = emptyLayer;
    setLayer(emptyLayer);
    void load();
    return taskStore.onCardDetailsUpdated((event) => {
      if (event.cardId === cardId) void load();
    });
  }, [cardId, load]);

  /** Sends one details request, showing `optimistic` until the answer replaces it. */
  const change = useCallback(
    async (request: () => Promise<CardDetails>, optimistic?: DetailsChange): Promise<boolean> => {
      const mine = ++seq.current;
      const cardEpoch = epoch.current;
      setError(null);
      const before = layerRef.current.shown;
      if (optimistic) update((current) => addPending(current, mine, optimistic));
      try {
        const details = await request();
        if (cardEpoch === epoch.current) update((current) => settle(current, mine, details, before));
        return true;
      } catch (failure) {
        if (cardEpoch === epoch.current) {
          update((current) => settle(current, mine, null, before));
          setError(messageOf(failure, CHANGE_FAILED));
        }
        return false;
      }
    },
    [update],
  );

  const optimisticId = useCallback((kind: "checklist" | "checklist-item" | "label" | "comment") => {
    idCounter.current += 1;
    return `optimistic-${kind}-${Date.now()}-${idCounter.current}`;
  }, []);

  return { details: layer.shown, loading, error, change, optimisticId };
}

export type CardDetailsController = ReturnType<typeof useCardDetails>;
