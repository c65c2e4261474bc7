/*
 * Builds the indicator and its GTK menu once, from the fixed item table. Each entry carries a
 * small record of the actions object and its item id, which the activate handler passes to
 * on_tray_menu_event. Availability is asked only while building, so an entry greyed out here isn't
 * updated later by this code.
 */
#include "apps/desktop/tray/tray_icon.hpp"

#include <libayatana-appindicator/app-indicator.h>

#include <string>

#include "apps/desktop/start/app_identity.hpp"
#include "apps/desktop/system/desktop_entries.hpp"
#include "base/version.hpp"

namespace corvalith::desktop {

namespace {

// Holds a plain pointer, so the actions object must outlive the menu.
struct Click {
  TrayActions* actions;
  std::string_view id;
};

void on_activate(GtkMenuItem*, gpointer data) {
  const auto* click = static_cast<const Click*>(data);
  on_tray_menu_event(*click->actions, click->id);
}

}  // namespace

bool create_tray_icon(TrayActions& actions, std::function<bool(std::string_view)> available) {
  const std::string id(kAppIdentifier);
  AppIndicator* indicator = app_indicator_new(id.c_str(), std::string(kIconName).c_str(),
                                              APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (indicator == nullptr) return false;
  // Outside an installed prefix the tray host finds the icon by this folder.
  if (const auto icons = program_icon_folder(own_program_path())) {
    app_indicator_set_icon_theme_path(indicator, icons->c_str());
  }
  GtkWidget* menu = gtk_menu_new();
  const std::string version = "Corvalith " + std::string(base::version());
  GtkWidget* version_item = gtk_menu_item_new_with_label(version.c_str());
  gtk_widget_set_sensitive(version_item, FALSE);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), version_item);
  for (const auto& item : kTrayItems) {
    GtkWidget* entry = gtk_menu_item_new_with_label(std::string(item.label).c_str());
    // An empty function leaves every item enabled.
    if (available && !available(item.id)) gtk_widget_set_sensitive(entry, FALSE);
    // The click's record lives as long as the menu item.
    auto* click = new Click{&actions, item.id};
    // The handler's destroy callback frees the record when GTK drops the signal connection.
    g_signal_connect_data(entry, "activate", G_CALLBACK(on_activate), click,
                          [](gpointer data, GClosure*) { delete static_cast<Click*>(data); }, GConnectFlags{});
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
  }
  // GTK 3 widgets start hidden, so the items must be shown before the indicator presents the menu.
  gtk_widget_show_all(menu);
  app_indicator_set_menu(indicator, GTK_MENU(menu));
  // A new indicator is passive, which hosts normally keep hidden, until this sets it active.
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  app_indicator_set_title(indicator, "Corvalith");
  return true;
}

}  // namespace corvalith::desktop
