#pragma once
// The walk over a form's data values: every leaf element under the XFA data element, in document
// order, with its field path (dotted element names, "[k]" instance indexes on names that repeat
// among siblings, e.g. "form1.Page1.Phone[1].Number").
#include <functional>
#include <string>

#include <pugixml.hpp>

namespace bw {

// Calls visit(path, leaf) for each leaf element below `data` (the XFA data element itself). The
// walk keeps an explicit stack, so deep data cannot exhaust the call stack, and bounds the total
// length of the paths it hands out (xml::kMaxWalkBytes): deep data with a value at every level
// would make them quadratic in the depth. Throws bw::Error "data: nested too deeply (…)" then.
void for_each_data_value(const pugi::xml_node &data,
                         const std::function<void(const std::string &path, const pugi::xml_node &leaf)> &visit);

}  // namespace bw
