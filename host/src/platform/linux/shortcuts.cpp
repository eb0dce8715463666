// Window shortcuts that run only for keys the page left alone.
#include <string>
#include <string_view>

#include "platform/linux/linux_host.h"

namespace corvane::platform {
namespace {

constexpr const char* kTarget = "corvane::window";

// --- shortcuts ---------------------------------------------------------------
//
// The page sees every key first, as a browser gives it: a shortcut runs only
// when the page neither cancelled the key nor used it itself (WebKit already
// does cut, copy, paste and select all in editable content). WebKitGTK hands a
// key to the web process and, when it comes back unhandled, emits it on the
// view again; the view's default handler then declines it and the handlers
// connected after it see exactly those keys. So there are no window
// accelerators, which would take keys before the page.

struct Shortcut {
  guint key;  // lower-case key value
  GdkModifierType modifiers;
  const char* action;  // "win.…" or "app.…"
};

constexpr Shortcut kShortcuts[] = {
    {GDK_KEY_z, GDK_CONTROL_MASK, "win.undo"},
    {GDK_KEY_z, static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK), "win.redo"},
    {GDK_KEY_y, GDK_CONTROL_MASK, "win.redo"},
    {GDK_KEY_x, GDK_CONTROL_MASK, "win.cut"},
    {GDK_KEY_c, GDK_CONTROL_MASK, "win.copy"},
    {GDK_KEY_v, GDK_CONTROL_MASK, "win.paste"},
    {GDK_KEY_a, GDK_CONTROL_MASK, "win.select-all"},
    {GDK_KEY_F11, static_cast<GdkModifierType>(0), "win.toggle-fullscreen"},
    {GDK_KEY_w, GDK_CONTROL_MASK, "win.close"},
    {GDK_KEY_q, GDK_CONTROL_MASK, "app.quit"},
};

void add_editing_action(LinuxHost* host, const char* name, const char* command) {
  GSimpleAction* action = g_simple_action_new(name, nullptr);
  g_object_set_data(G_OBJECT(action), "editing-command", const_cast<char*>(command));
  g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction* a, GVariant*, gpointer data) {
                     auto* h = static_cast<LinuxHost*>(data);
                     const auto* cmd = static_cast<const char*>(g_object_get_data(G_OBJECT(a), "editing-command"));
                     webkit_web_view_execute_editing_command(h->view, cmd);
                   }),
                   host);
  g_action_map_add_action(G_ACTION_MAP(host->window), G_ACTION(action));
  g_object_unref(action);
}

void add_action(GActionMap* map, const char* name, void (*activate)(GSimpleAction*, GVariant*, gpointer),
                gpointer data) {
  GSimpleAction* action = g_simple_action_new(name, nullptr);
  g_signal_connect(action, "activate", G_CALLBACK(activate), data);
  g_action_map_add_action(map, G_ACTION(action));
  g_object_unref(action);
}

// Runs for keys the page left alone (see above).
gboolean on_unhandled_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  const auto modifiers = static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
  const guint key = gdk_keyval_to_lower(event->keyval);
  for (const auto& shortcut : kShortcuts) {
    if (shortcut.key != key || shortcut.modifiers != modifiers) continue;
    const std::string_view name = shortcut.action;
    GActionGroup* group = name.starts_with("app.") ? G_ACTION_GROUP(host->app) : G_ACTION_GROUP(host->window);
    const std::string action(name.substr(4));
    host->parts.log.debug(kTarget, "shortcut " + std::string(name));
    g_action_group_activate_action(group, action.c_str(), nullptr);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void install_shortcuts(LinuxHost* host) {
  add_editing_action(host, "undo", WEBKIT_EDITING_COMMAND_UNDO);
  add_editing_action(host, "redo", WEBKIT_EDITING_COMMAND_REDO);
  add_editing_action(host, "cut", WEBKIT_EDITING_COMMAND_CUT);
  add_editing_action(host, "copy", WEBKIT_EDITING_COMMAND_COPY);
  add_editing_action(host, "paste", WEBKIT_EDITING_COMMAND_PASTE);
  add_editing_action(host, "select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL);
  add_action(G_ACTION_MAP(host->window), "toggle-fullscreen",
             [](GSimpleAction*, GVariant*, gpointer data) {
               auto* h = static_cast<LinuxHost*>(data);
               if (h->fullscreen) {
                 gtk_window_unfullscreen(h->window);
               } else {
                 gtk_window_fullscreen(h->window);
               }
             },
             host);
  add_action(G_ACTION_MAP(host->window), "close",
             [](GSimpleAction*, GVariant*, gpointer data) { gtk_window_close(static_cast<LinuxHost*>(data)->window); },
             host);
  add_action(G_ACTION_MAP(host->app), "quit",
             [](GSimpleAction*, GVariant*, gpointer data) { g_application_quit(G_APPLICATION(data)); }, host->app);

  g_signal_connect_after(host->view, "key-press-event", G_CALLBACK(on_unhandled_key), host);
  g_signal_connect(host->window, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer data) -> gboolean {
                     static_cast<LinuxHost*>(data)->fullscreen =
                         (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
                     return FALSE;
                   }),
                   host);
}

}  // namespace corvane::platform
