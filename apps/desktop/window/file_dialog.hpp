// The desktop's file dialog: one file, several, a folder, or a place to save
// to, with the request's named file types. It opens beside the main window and
// answers once the user closes it, however long that takes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/desktop/system/dialog_filters.hpp"
#include "base/async/oneshot.hpp"
#include "base/json/value.hpp"
#include "studio/host/file_pick.hpp"

namespace corvalith::desktop {

struct FileDialogAsk {
  studio::FileDialogKind kind = studio::FileDialogKind::File;
  std::vector<DialogFilter> filters;
};

// Started on the window's thread; the answer goes to `answer` when the dialog
// closes. A dialog dropped unanswered drops the sender, which the waiting side
// reads as no answer.
using FileDialog = std::function<void(FileDialogAsk ask, async::OneShotSender<json::Value> answer)>;

// What the page gets for the paths chosen: a text (a list of texts for
// several files), or null for a dialog closed without a choice. Paths that
// aren't UTF-8 text are left out (a single one gives null).
[[nodiscard]] json::Value file_dialog_answer(studio::FileDialogKind kind,
                                             const std::optional<std::vector<std::string>>& chosen);

// GTK's own chooser; with GTK started.
void open_gtk_file_dialog(FileDialogAsk ask, async::OneShotSender<json::Value> answer);

}  // namespace corvalith::desktop
