import { createStore, type StoreApi } from "zustand/vanilla";

export interface HoverState {
  /** At most one message shows its action bar. */
  hoveredId: string | null;
  /** The message whose emoji picker is open; it keeps the bar while the pointer is away. */
  pickerFor: string | null;
  editingId: string | null;
}

/**
 * The hovered message. Items select only "am I hovered", so moving the pointer redraws
 * the item it left and the one it entered, never the list.
 */
export class HoverStore {
  readonly state: StoreApi<HoverState> = createStore<HoverState>(() => ({ hoveredId: null, pickerFor: null, editingId: null }));

  enter(id: string): void {
    if (this.state.getState().hoveredId !== id) this.state.setState({ hoveredId: id });
  }

  /** `intoChild`: the pointer moved into an element inside the item (a menu, the picker). */
  leave(id: string, intoChild: boolean): void {
    const { hoveredId, pickerFor } = this.state.getState();
    if (hoveredId !== id || intoChild || pickerFor === id) return;
    this.state.setState({ hoveredId: null });
  }

  setPicker(id: string | null): void {
    this.state.setState({ pickerFor: id });
  }

  setEditing(id: string | null): void {
    this.state.setState({ editingId: id });
  }

  clear(): void {
    this.state.setState({ hoveredId: null, pickerFor: null, editingId: null });
  }
}
