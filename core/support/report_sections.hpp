// The titled sections of a crash report: "=== TITLE ===", then the body without
// its trailing line feeds, each section starting and ending with a line feed.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::core {

void append_report_section(std::string& report, std::string_view title, std::string_view body);

}  // namespace corvalith::core
