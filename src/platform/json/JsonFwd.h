// The JSON types by name only (nlohmann's json_fwd.hpp), for headers that pass a Json
// by reference or return one: including them then costs a few hundred lines instead of
// the whole library (about 25k lines, the heaviest header of the tree). A file that
// reads or builds a Json includes platform/json/Json.h itself.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace platform {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

}  // namespace platform
