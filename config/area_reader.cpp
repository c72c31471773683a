#include "config/area_reader.h"

namespace config {

AreaTableState AreaTable{};
std::int16_t AreaCount = 0;

void ReadAreas(RaLayout) {}

}  // namespace config
