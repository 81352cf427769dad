// The ground grayscale: an 8-bit bitmap whose pixels are the brush ids of the
// map's cells. Maps travel between peers, so the file is read byte by byte
// and checked before the grid is touched.
#pragma once

#include <cstdint>
#include <string>

// Reads every copy in "Maps\" in source order (the last wins) into the cell
// grid; a refused copy is logged and leaves the grid as it was.
void LoadGroundGrayscale();
// One copy's bytes; false after logging why the copy is refused.
bool ReadGrayscaleImage(const std::string& bytes);
