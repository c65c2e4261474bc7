/*
 * Points four service entries at the device, picture and text implementations; the text service
 * takes over the renderer pointer, while an empty open_device would make every reopen fail as not
 * available.
 */
#include "ziroraraz/engine/sources/source_services.hpp"

#include "ziroraraz/capture/device_opener.hpp"
#include "ziroraraz/sources/animated_picture.hpp"
#include "ziroraraz/sources/text_picture.hpp"

namespace corvalith::ziroraraz {

void fill_source_services(EngineServices& services, std::shared_ptr<TextRenderer> text) {
  services.open_device = make_device_opener();
  services.decode_picture_file = decode_picture_file_service;
  services.open_picture = open_picture_source;
  services.render_text = text_picture_service(std::move(text));
}

}  // namespace corvalith::ziroraraz
