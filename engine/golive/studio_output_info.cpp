/*
 * Ties each member of StudioOutputInfo to its name in the JSON form.
 */
#include "engine/golive/studio_output_info.hpp"

#include "base/json/form.hpp"

namespace corvalith::engine {

using json::field;
using json::kDefault;
using json::kSkipNone;

// The table is written by hand, so a new member needs its own line here, while the struct's
// defaulted comparison takes it in by itself. The quoted names are the JSON side: renaming a
// member leaves them as they are, changing a string changes the form. `os` and `stream_encoder`
// carry no flag, the std::optional members carry kDefault and kSkipNone, the others kDefault
// alone.
CORVALITH_JSON_RECORD_FORM(StudioOutputInfo, "StudioOutputInfo", field("os", &StudioOutputInfo::os),
                           field("stream_encoder", &StudioOutputInfo::stream_encoder),
                           field("host_sig", &StudioOutputInfo::host_sig, kDefault),
                           field("encoder_family", &StudioOutputInfo::encoder_family, kDefault | kSkipNone),
                           field("eng", &StudioOutputInfo::eng, kDefault | kSkipNone),
                           field("nv_major", &StudioOutputInfo::nv_major, kDefault | kSkipNone),
                           field("nv_minor", &StudioOutputInfo::nv_minor, kDefault | kSkipNone),
                           field("extra_mpx", &StudioOutputInfo::extra_mpx, kDefault),
                           field("vertical_encodes", &StudioOutputInfo::vertical_encodes, kDefault),
                           field("vertical_width", &StudioOutputInfo::vertical_width, kDefault),
                           field("vertical_height", &StudioOutputInfo::vertical_height, kDefault),
                           field("cores", &StudioOutputInfo::cores, kDefault),
                           field("extra_sessions", &StudioOutputInfo::extra_sessions, kDefault),
                           field("record_shares", &StudioOutputInfo::record_shares, kDefault),
                           field("vertical_on", &StudioOutputInfo::vertical_on, kDefault))

}  // namespace corvalith::engine
