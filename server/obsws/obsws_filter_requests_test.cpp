#include "server/obsws/obsws_filter_requests.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "server/obsws/obsws_request_testing.hpp"

namespace corvalith::server {
namespace {

using testing::parse;
namespace cmd = studio::command;

class ObswsFilters : public testing::ObswsRequestTest {
 protected:
  void filters(std::string_view list) { studio_->answers[studio_->index_of<cmd::ListFilters>()] = parse(list); }
  // What reached the Studio, in words; every command must be on the whole source.
  std::vector<std::string> sent() {
    static constexpr std::string_view kChanges[] = {"enable", "disable", "up", "down", "top", "bottom"};
    std::vector<std::string> out;
    for (const auto& c : std::exchange(studio_->sent, {})) {
      std::string line;
      const studio::FilterTarget* target = nullptr;
      if (const auto* l = std::get_if<cmd::ListFilters>(&c)) {
        line = "list", target = &l->target;
      } else if (const auto* e = std::get_if<cmd::EditFilter>(&c)) {
        line = std::string(kChanges[static_cast<int>(e->change)]) + " " + e->filter, target = &e->target;
      } else if (const auto* a = std::get_if<cmd::AddFilter>(&c)) {
        line = "add " + a->kind + " " + a->name + " " + json::value_to_text(a->settings), target = &a->target;
      } else if (const auto* r = std::get_if<cmd::RemoveFilter>(&c)) {
        line = "remove " + r->filter, target = &r->target;
      } else if (const auto* s = std::get_if<cmd::SetFilterSettings>(&c)) {
        line = "set " + s->filter + " " + json::value_to_text(s->settings), target = &s->target;
      } else if (const auto* g = std::get_if<cmd::FilterSettings>(&c)) {
        line = "read " + g->filter, target = &g->target;
      } else {
        line = "other";
      }
      if (target) line += target->item ? " (item)" : (" on " + target->name);
      out.push_back(line);
    }
    return out;
  }
};

using Lines = std::vector<std::string>;

TEST_F(ObswsFilters, TheListAndOneFilterAreReadFromTheStudio) {
  filters(R"([{"name":"Blur","kind":"blur_filter","enabled":true},{"name":"Key","kind":"chroma","enabled":"yes"},7])");
  studio_->answers[studio_->index_of<cmd::FilterSettings>()] = parse(R"({"size":4})");
  EXPECT_EQ(ask("GetSourceFilterList", R"({"sourceName":"Cam"})"), parse(R"({"code":100,"data":{"filters":[
      {"filterEnabled":true,"filterIndex":0,"filterKind":"blur_filter","filterName":"Blur","filterSettings":{}},
      {"filterEnabled":false,"filterIndex":1,"filterKind":"chroma","filterName":"Key","filterSettings":{}},
      {"filterEnabled":false,"filterIndex":2,"filterKind":null,"filterName":null,"filterSettings":{}}]}})"));
  EXPECT_EQ(sent(), Lines{"list on Cam"});
  EXPECT_EQ(ask("GetSourceFilter", R"({"inputName":"Cam","filterName":"Key"})"), parse(R"({"code":100,"data":
      {"filterEnabled":false,"filterIndex":1,"filterKind":"chroma","filterName":"Key","filterSettings":{"size":4}}})"));
  EXPECT_EQ(sent(), (Lines{"list on Cam", "read Key on Cam"}));
  // Settings the Studio can't read leave the filter's entry standing.
  studio_->failures[studio_->index_of<cmd::FilterSettings>()] = "no settings";
  EXPECT_EQ(ask("GetSourceFilter", R"({"sourceName":"Cam","filterName":"Blur"})")["data"]["filterSettings"],
            json::Value::object());

  filters("[]");
  EXPECT_EQ(ask("GetSourceFilterList", R"({"sourceName":"Cam"})"), parse(R"({"code":100,"data":{"filters":[]}})"));
}

TEST_F(ObswsFilters, ChecksComeFirstAndNothingIsChangedAfterAFailure) {
  filters(R"([{"name":"Blur","kind":"blur_filter","enabled":true}])");
  struct Case { std::string_view type, data, want; Lines sent; };
  const Case cases[] = {
      {"GetSourceFilter", R"({"filterName":7})", R"({"code":300,"comment":"Your request needs `sourceName` or `sourceUuid`."})", {}},
      {"SetSourceFilterIndex", "{}", R"({"code":300,"comment":"Your request needs `sourceName` or `sourceUuid`."})", {}},
      {"GetSourceFilter", R"({"sourceName":"Cam","filterName":7})", R"({"code":401,"comment":"`filterName` must be a string."})", {}},
      {"GetSourceFilter", R"({"sourceName":"Cam","filterName":"blur"})", R"({"code":600,"comment":"No filter was found by that name."})", {"list on Cam"}},
      {"CreateSourceFilter", R"({"sourceName":"Cam","filterName":"Sharp"})", R"({"code":300,"comment":"Your request is missing the `filterKind` field."})", {}},
      {"SetSourceFilterEnabled", R"({"sourceName":"Cam","filterName":"Gone","filterEnabled":true})",
       R"({"code":600,"comment":"No filter was found by that name."})", {"list on Cam"}},
      {"SetSourceFilterEnabled", R"({"sourceName":"Cam","filterName":"Blur","filterEnabled":1})",
       R"({"code":401,"comment":"`filterEnabled` must be true or false."})", {}},
      {"SetSourceFilterSettings", R"({"sourceName":"Cam","filterName":"Blur","filterSettings":null})",
       R"({"code":300,"comment":"Your request is missing the `filterSettings` field."})", {}},
      {"SetSourceFilterSettings", R"({"sourceName":"Cam","filterName":"Blur","filterSettings":[]})",
       R"({"code":401,"comment":"`filterSettings` must be an object."})", {}},
      {"SetSourceFilterIndex", R"({"sourceName":"Cam","filterName":"Blur"})",
       R"({"code":300,"comment":"Your request is missing the `filterIndex` field."})", {}},
      {"SetSourceFilterIndex", R"({"sourceName":"Cam","filterName":"Blur","filterIndex":0.0})",
       R"({"code":401,"comment":"`filterIndex` must be a non-negative integer."})", {}},
      {"SetSourceFilterIndex", R"({"sourceName":"Cam","filterName":"Blur","filterIndex":-1})",
       R"({"code":401,"comment":"`filterIndex` must be a non-negative integer."})", {}},
      {"SetSourceFilterIndex", R"({"sourceName":"Cam","filterName":"Gone","filterIndex":1})",
       R"({"code":402,"comment":"`filterIndex` exceeds filter count."})", {"list on Cam"}},
      {"SetSourceFilterIndex", R"({"sourceName":"Cam","filterName":"Gone","filterIndex":0})",
       R"({"code":600,"comment":"No filter was found by that name."})", {"list on Cam"}},
      {"SetSourceFilterIndex", R"({"sourceName":"Cam","filterName":"Blur","filterIndex":0})", R"({"code":100})", {"list on Cam"}},
      {"SetSourceFilterName", R"({"sourceName":"Cam","filterName":"Blur","newFilterName":"B"})",
       R"({"code":204,"comment":"Unknown request type."})", {}},
      {"GetSourceFilterKindList", "{}", R"({"code":204,"comment":"Unknown request type."})", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ask(c.type, c.data), parse(c.want)) << c.type << " " << c.data;
    EXPECT_EQ(sent(), c.sent) << c.type << " " << c.data;
  }
}

TEST_F(ObswsFilters, ChangesGoToTheStudioAsSentAndMovesStepWhereNoEndIsNear) {
  filters(R"([{"name":"A"},{"name":"B"},{"name":"C"},{"name":"D"},{"name":"E"},{"name":"F"}])");
  struct Case { std::string_view type, data; Lines sent; };
  const Case cases[] = {
      {"CreateSourceFilter", R"({"sourceName":"Cam","filterName":"G","filterKind":"gain_filter"})", {"add gain_filter G {} on Cam"}},
      {"CreateSourceFilter", R"({"sourceName":"Cam","filterName":"G","filterKind":"gain_filter","filterSettings":null})",
       {"add gain_filter G null on Cam"}},
      {"RemoveSourceFilter", R"({"sourceName":"Cam","filterName":"Gone"})", {"remove Gone on Cam"}},
      {"SetSourceFilterEnabled", R"({"sourceName":"Cam","filterName":"B","filterEnabled":false})", {"list on Cam", "disable B on Cam"}},
      {"SetSourceFilterSettings", R"({"sourceName":"Cam","filterName":"B","filterSettings":{"db":-3}})", {"set B {\"db\":-3} on Cam"}},
      {"SetSourceFilterIndex", R"({"sourceName":"Cam","filterName":"D","filterIndex":1})", {"list on Cam", "up D on Cam", "up D on Cam"}},
      {"SetSourceFilterIndex", R"({"sourceName":"Cam","filterName":"B","filterIndex":3})", {"list on Cam", "down B on Cam", "down B on Cam"}},
      {"SetSourceFilterIndex", R"({"sourceName":"Cam","filterName":"D","filterIndex":0})", {"list on Cam", "top D on Cam"}},
      {"SetSourceFilterIndex", R"({"sourceName":"Cam","filterName":"D","filterIndex":5})", {"list on Cam", "bottom D on Cam"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ask(c.type, c.data), parse(R"({"code":100})")) << c.type << " " << c.data;
    EXPECT_EQ(sent(), c.sent) << c.type << " " << c.data;
  }
  // The Studio's own refusal is the answer.
  studio_->failures[studio_->index_of<cmd::RemoveFilter>()] = "name: no filter like that";
  EXPECT_EQ(ask("RemoveSourceFilter", R"({"sourceName":"Cam","filterName":"Gone"})"),
            parse(R"({"code":702,"comment":"No filter like that."})"));
  (void)sent();
}

}  // namespace
}  // namespace corvalith::server
