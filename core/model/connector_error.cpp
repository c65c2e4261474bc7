/*
 * Turns a connector error into one line for people. The platform's label is looked up first, since
 * each alternative carries a platform; the alternative then picks the wording and adds its own
 * value where it has one.
 */
#include "core/model/connector_error.hpp"

#include <fmt/format.h>

#include "core/model/platform.hpp"

namespace corvalith::core {

Platform connector_error_platform(const ConnectorError& e) {
  // The generic lambda relies on a `platform` member in each alternative; one without it would not
  // compile.
  return std::visit([](const auto& v) { return v.platform; }, static_cast<const ConnectorError::variant&>(e));
}

std::string connector_error_text(const ConnectorError& e) {
  std::string_view name = platform_label(connector_error_platform(e));
  // Keeps the label for all the overloads; an alternative without an overload stops the build at
  // the visit below.
  struct Text {
    std::string_view name;
    std::string operator()(const ConnectorError::NotConnected&) const { return fmt::format("{} isn't connected", name); }
    std::string operator()(const ConnectorError::NotSupported& v) const {
      // `what` finishes the sentence: "delete a message" gives "Twitch doesn't let apps delete a
      // message".
      return fmt::format("{} doesn't let apps {}", name, v.what);
    }
    std::string operator()(const ConnectorError::RateLimited& v) const {
      return fmt::format("{} asked us to slow down; try again in {} s", name, v.seconds);
    }
    std::string operator()(const ConnectorError::SignInNeeded&) const {
      return fmt::format("{} needs you to sign in again", name);
    }
    std::string operator()(const ConnectorError::MissingPermission& v) const {
      return fmt::format("{} is missing permission: {}", name, v.scope);
    }
    std::string operator()(const ConnectorError::Refused& v) const { return fmt::format("{} refused: {}", name, v.message); }
    std::string operator()(const ConnectorError::Unreachable& v) const {
      return fmt::format("couldn't reach {}: {}", name, v.error);
    }
  };
  return std::visit(Text{name}, static_cast<const ConnectorError::variant&>(e));
}

}  // namespace corvalith::core
