#include "core/support/report_sections.hpp"

namespace corvalith::core {

void append_report_section(std::string& report, std::string_view title, std::string_view body) {
  // Only line feeds go: a carriage return, a blank or another line break ends the trim.
  while (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  report.reserve(report.size() + title.size() + body.size() + 10);
  report += "\n=== ";
  report += title;
  report += " ===\n";
  report += body;
  report += '\n';
}

}  // namespace corvalith::core
