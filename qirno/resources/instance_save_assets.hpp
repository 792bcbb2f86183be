#pragma once

// Assets named in saves. A save stores an asset-valued property by the
// asset's name, so that it survives a change of asset indices, and finds it
// again among the assets of the property's kind only: a name that now
// belongs to an asset of another kind does not turn into that asset's index.

#include "qirno/resources/object_properties.hpp"

#include <string>

namespace qirno::detail {

// True for the types whose values are asset indices (GMFont to GMTimeline).
bool save_type_is_asset(QIRNO_EPropertyType type);
// The name of the asset of that kind with that index; "" when there is none
// (a property holding -1 saves as "" and loads as -1 again).
std::string save_asset_name(QIRNO_EPropertyType type, double index);
// The index of the asset of that kind with that name; -1 when none is.
double save_asset_index(QIRNO_EPropertyType type, const std::string& name);

} // namespace qirno::detail
