// The cell pass at battle start: every cell's ground height, its vegetation's
// cover height and sight cost, the low-detail substitute for built-up cells,
// the road-point index and the cells where vegetation is planted; then the
// collision objects.
#pragma once

void PlantMapCells();
