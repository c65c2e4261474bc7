#include "studio/services/built_services.hpp"

#include "studio/services/net_media_source.hpp"
#include "studio/services/web_page_source.hpp"

namespace corvalith::studio {

std::shared_ptr<const StudioServices> built_studio_services() {
  auto services = std::make_shared<StudioServices>();
  services->run_net_media = [](NetMediaJob job) { run_net_media_source(std::move(job)); };
  services->run_web_page = [](WebPageJob job) { run_web_page(std::move(job)); };
  return services;
}

}  // namespace corvalith::studio
