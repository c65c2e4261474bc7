/*
 * Fills a StudioServices table with functions that forward to the net media, NDI and web page
 * code; jobs are moved through, and the finished table is handed out as const.
 */
#include "studio/services/built_services.hpp"

#include "studio/services/ndi_runtime.hpp"
#include "studio/services/ndi_threads.hpp"
#include "studio/services/net_media_source.hpp"
#include "studio/services/web_page_source.hpp"

namespace corvalith::studio {

std::shared_ptr<const StudioServices> built_studio_services() {
  auto services = std::make_shared<StudioServices>();
  services->run_net_media = [](NetMediaJob job) { run_net_media_source(std::move(job)); };
  services->load_ndi_runtime = []() -> std::expected<void, std::string> {
    // Only success or the error text is passed on; the runtime itself isn't, as this slot just
    // reports whether it loads.
    if (auto runtime = ndi_runtime(); !runtime) return std::unexpected(runtime.error());
    return {};
  };
  services->run_ndi_receiver = [](NdiReceiveJob job) { run_ndi_receiver(std::move(job)); };
  services->make_ndi_sender = [](const std::string& name) { return make_ndi_sender(name); };
  services->run_ndi_output = [](NdiOutputJob job) { run_ndi_sender(std::move(job)); };
  services->run_web_page = [](WebPageJob job) { run_web_page(std::move(job)); };
  return services;
}

}  // namespace corvalith::studio
