/* A GTK module the desktop test loads into the real program (GTK_MODULES) to look inside
 * the running page: it finds the window "Ostrivel" and its web view, then works through
 * the steps named in OSTRIVEL_PROBE_STEPS, comma-separated:
 *   <name>         runs the step <name> of OSTRIVEL_PROBE_SCRIPT in the page and writes
 *                  what it returns to OSTRIVEL_PROBE_DIR/<name>.json
 *   @<file>        waits until OSTRIVEL_PROBE_DIR/<file> exists (the test script's go-ahead)
 *   close-window   closes the window the way its close button does
 * It also records, from the start, the window's first placement as the X server reports it
 * (initial.json), the name of every call the page itself makes through the bridge
 * (calls.txt, one a line; the probe's own calls carry `probe: true` and are left out), and
 * the title and text of a message dialog the program shows (message-dialog.txt: the title
 * on the first line, the text after it), for the test to answer.
 * Anything that goes wrong is written to OSTRIVEL_PROBE_DIR/probe-error. Without
 * OSTRIVEL_PROBE_DIR the module does nothing. */
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char *probe_dir;
static char *script;
static gchar **steps;
static guint step_index;
static GtkWindow *main_window;
static WebKitWebView *main_view;

static void next_step(void);

static void write_file(const char *name, const char *text) {
  gchar *path = g_build_filename(probe_dir, name, NULL);
  gchar *partial = g_strconcat(path, ".part", NULL);
  if (g_file_set_contents(partial, text, -1, NULL)) rename(partial, path);
  g_free(partial);
  g_free(path);
}

static void fail(const char *text) {
  write_file("probe-error", text);
}

static gboolean is_main_window(GtkWidget *widget) {
  if (!GTK_IS_WINDOW(widget)) return FALSE;
  const char *title = gtk_window_get_title(GTK_WINDOW(widget));
  GtkWidget *child = gtk_bin_get_child(GTK_BIN(widget));
  return title && strcmp(title, "Ostrivel") == 0 && child && WEBKIT_IS_WEB_VIEW(child);
}

static gboolean on_configure(GSignalInvocationHint *hint, guint n, const GValue *values, gpointer data) {
  (void)hint;
  (void)data;
  if (n < 2) return TRUE;
  GtkWidget *widget = g_value_get_object(&values[0]);
  GdkEvent *event = g_value_get_boxed(&values[1]);
  if (!is_main_window(widget) || !event || event->type != GDK_CONFIGURE) return TRUE;
  gchar *text = g_strdup_printf("{\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d}", event->configure.x,
                                event->configure.y, event->configure.width, event->configure.height);
  write_file("initial.json", text);
  g_free(text);
  return FALSE; /* the first one only */
}

static gboolean on_bridge_message(GSignalInvocationHint *hint, guint n, const GValue *values, gpointer data) {
  (void)hint;
  (void)data;
  if (n < 2) return TRUE;
  JSCValue *message = g_value_get_object(&values[1]);
  if (!message || !jsc_value_is_object(message) || jsc_value_object_has_property(message, "probe")) return TRUE;
  JSCValue *name = jsc_value_object_get_property(message, "name");
  gchar *text = jsc_value_to_string(name);
  gchar *path = g_build_filename(probe_dir, "calls.txt", NULL);
  FILE *f = fopen(path, "a");
  if (f) {
    fprintf(f, "%s\n", text ? text : "");
    fclose(f);
  }
  g_free(path);
  g_free(text);
  g_object_unref(name);
  return TRUE;
}

static gboolean on_map(GSignalInvocationHint *hint, guint n, const GValue *values, gpointer data) {
  (void)hint;
  (void)data;
  if (n < 1) return TRUE;
  GtkWidget *widget = g_value_get_object(&values[0]);
  if (!GTK_IS_MESSAGE_DIALOG(widget)) return TRUE;
  gchar *text = NULL;
  g_object_get(widget, "text", &text, NULL);
  const char *title = gtk_window_get_title(GTK_WINDOW(widget));
  gchar *said = g_strdup_printf("%s\n%s", title ? title : "", text ? text : "");
  write_file("message-dialog.txt", said);
  g_free(said);
  g_free(text);
  return TRUE;
}

static gboolean find_view(gpointer data) {
  (void)data;
  GList *tops = gtk_window_list_toplevels();
  for (GList *l = tops; l; l = l->next) {
    if (is_main_window(GTK_WIDGET(l->data))) {
      main_window = GTK_WINDOW(l->data);
      main_view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(main_window)));
    }
  }
  g_list_free(tops);
  /* Steps run in the stored page once it has loaded, not in the view's first empty one. */
  const char *uri = main_view ? webkit_web_view_get_uri(main_view) : NULL;
  if (!uri || strncmp(uri, "ostrivel:", 9) != 0 || webkit_web_view_is_loading(main_view)) {
    main_view = NULL;
    return G_SOURCE_CONTINUE;
  }
  next_step();
  return G_SOURCE_REMOVE;
}

static gboolean wait_for_file(gpointer name) {
  gchar *path = g_build_filename(probe_dir, (const char *)name, NULL);
  gboolean there = g_file_test(path, G_FILE_TEST_EXISTS);
  g_free(path);
  if (!there) return G_SOURCE_CONTINUE;
  next_step();
  return G_SOURCE_REMOVE;
}

static void step_done(GObject *source, GAsyncResult *result, gpointer name) {
  GError *error = NULL;
  JSCValue *value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    gchar *text = g_strdup_printf("step %s failed: %s", (const char *)name, error ? error->message : "?");
    fail(text);
    g_free(text);
    g_clear_error(&error);
    return;
  }
  gchar *text = jsc_value_to_string(value);
  gchar *file = g_strconcat((const char *)name, ".json", NULL);
  write_file(file, text ? text : "null");
  g_free(file);
  g_free(text);
  g_object_unref(value);
  next_step();
}

static void next_step(void) {
  const char *step = steps[step_index];
  if (!step) return;
  ++step_index;
  if (step[0] == '@') {
    g_timeout_add(100, wait_for_file, (gpointer)(step + 1));
  } else if (strcmp(step, "close-window") == 0) {
    gtk_window_close(main_window);
  } else {
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&args, "{sv}", "step", g_variant_new_string(step));
    webkit_web_view_call_async_javascript_function(main_view, script, -1, g_variant_builder_end(&args), NULL, NULL,
                                                   NULL, step_done, (gpointer)step);
  }
}

G_MODULE_EXPORT void gtk_module_init(gint *argc, gchar ***argv) {
  (void)argc;
  (void)argv;
  probe_dir = g_getenv("OSTRIVEL_PROBE_DIR");
  if (!probe_dir) return;
  const char *script_path = g_getenv("OSTRIVEL_PROBE_SCRIPT");
  if (!script_path || !g_file_get_contents(script_path, &script, NULL, NULL)) {
    fail("the probe script cannot be read");
    return;
  }
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WINDOW));
  g_type_class_unref(g_type_class_ref(WEBKIT_TYPE_USER_CONTENT_MANAGER));
  g_signal_add_emission_hook(g_signal_lookup("configure-event", GTK_TYPE_WIDGET), 0, on_configure, NULL, NULL);
  g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, on_map, NULL, NULL);
  g_signal_add_emission_hook(g_signal_lookup("script-message-with-reply-received", WEBKIT_TYPE_USER_CONTENT_MANAGER),
                             g_quark_from_string("ostrivel"), on_bridge_message, NULL, NULL);
  steps = g_strsplit(g_getenv("OSTRIVEL_PROBE_STEPS") ? g_getenv("OSTRIVEL_PROBE_STEPS") : "", ",", -1);
  g_timeout_add(100, find_view, NULL);
}
