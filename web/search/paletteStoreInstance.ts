import { chatApi } from "../api/chatApiClient";
import { onSessionInvalid } from "../api/session/sessionOperations";
import { getStoredToken } from "../api/session/storage";
import { PaletteStore } from "./paletteStore";

/** The one palette store; it loads with the palette's chunk. */
export const paletteStore = new PaletteStore({ api: chatApi, getToken: getStoredToken, onSessionInvalid });
