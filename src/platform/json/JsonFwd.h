// The JSON types by name only (nlohmann's json_fwd.hpp), for headers that pass a Json
// by reference or return one: including them then costs a few hundred lines instead of
// the whole library (about 25k lines, the heaviest header of the tree). A file that
// reads or builds a Json includes platform/json/Json.h itself.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <type_traits>

namespace platform {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// The JSON types as a template over T sees them: dependent on T, so a header's template
// that parses or builds a T (a record, an asset) needs the whole library only where it is
// used, and the header itself can name the types alone.
template <class T>
using JsonFor = std::conditional_t<sizeof(T) != 0, Json, void>;
template <class T>
using OrderedJsonFor = std::conditional_t<sizeof(T) != 0, OrderedJson, void>;

}  // namespace platform
