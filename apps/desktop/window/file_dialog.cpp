/*
 * Opens a GTK 3 file chooser without blocking and sends the user's choice back as JSON through a
 * one-shot sender. open_gtk_file_dialog builds the chooser and ties the sender to it; on_response
 * later takes the sender back, turns the selection into an answer and destroys the dialog.
 */
#include "apps/desktop/window/file_dialog.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "apps/desktop/window/main_window.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::desktop {

namespace {

// GTK 3 matches patterns case by case: "*.png" becomes "*.[pP][nN][gG]".
std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    const char upper = static_cast<char>(g_ascii_toupper(c));
    // Digits have no second form: "mp4" gives "*.[mM][pP]4". Capitals are kept alone too, so
    // extensions should come in lower case; "PNG" would match capitals only.
    if (upper == c) {
      pattern += c;
    } else {
      pattern += '[';
      pattern += c;
      pattern += upper;
      pattern += ']';
    }
  }
  return pattern;
}

struct Waiting {
  studio::FileDialogKind kind;
  async::OneShotSender<json::Value> answer;
};

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* at = names; at != nullptr; at = at->next) {
    paths.emplace_back(static_cast<const char*>(at->data));
  }
  // GTK hands over both the list and its strings, so both are freed once the paths are copied.
  g_slist_free_full(names, g_free);
  return paths;
}

constexpr const char* kWaitingKey = "corvalith-waiting";

void drop_waiting(gpointer data) { delete static_cast<Waiting*>(data); }

void on_response(GtkDialog* dialog, gint response, gpointer /*data*/) {
  // Stealing takes the pointer without running drop_waiting, so it's freed once, here; a second
  // response would find null and stop.
  std::unique_ptr<Waiting> waiting(static_cast<Waiting*>(g_object_steal_data(G_OBJECT(dialog), kWaitingKey)));
  if (!waiting) return;
  std::optional<std::vector<std::string>> chosen;
  // Read while the dialog still exists. Other responses, such as Cancel, leave `chosen` unset,
  // which is answered with null.
  if (response == GTK_RESPONSE_ACCEPT) chosen = chosen_paths(GTK_FILE_CHOOSER(dialog));
  // The page may have gone meanwhile; nobody is left to tell then.
  (void)waiting->answer.send(file_dialog_answer(waiting->kind, chosen));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

json::Value file_dialog_answer(studio::FileDialogKind kind, const std::optional<std::vector<std::string>>& chosen) {
  if (!chosen) return nullptr;
  if (kind == studio::FileDialogKind::Files) {
    json::Value paths = json::Value::array();
    for (const auto& path : *chosen) {
      // File names on Linux can hold bytes that aren't UTF-8, which JSON text must be. Such a path
      // is left out: two chosen, one of them invalid, give an array of one.
      if (base::valid_utf8(path)) paths.push_back(path);
    }
    return paths;
  }
  if (chosen->empty() || !base::valid_utf8(chosen->front())) return nullptr;
  return chosen->front();
}

void open_gtk_file_dialog(FileDialogAsk ask, async::OneShotSender<json::Value> answer) {
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* accept = "_Open";
  if (ask.kind == studio::FileDialogKind::Save) {
    action = GTK_FILE_CHOOSER_ACTION_SAVE;
    accept = "_Save";
  } else if (ask.kind == studio::FileDialogKind::Folder) {
    action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    accept = "_Select";
  }
  GtkWidget* dialog = gtk_file_chooser_dialog_new(nullptr, main_gtk_window(), action, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, ask.kind == studio::FileDialogKind::Files);
  if (ask.kind == studio::FileDialogKind::Save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const auto& filter : ask.filters) {
    GtkFileFilter* named = gtk_file_filter_new();
    gtk_file_filter_set_name(named, filter.label.c_str());
    for (const auto& extension : filter.extensions) gtk_file_filter_add_pattern(named, any_case_pattern(extension).c_str());
    // The chooser takes over the new filter's floating reference, so nothing is freed here.
    gtk_file_chooser_add_filter(chooser, named);
  }
  // Held by the dialog: a dialog destroyed unanswered drops the sender with it.
  g_object_set_data_full(G_OBJECT(dialog), kWaitingKey, new Waiting{ask.kind, std::move(answer)}, drop_waiting);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), nullptr);
  // Returns without waiting for the user; the answer is sent when the main loop delivers the
  // response.
  gtk_widget_show(dialog);
}

}  // namespace corvalith::desktop
