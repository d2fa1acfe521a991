// The polygon filler for outlines of a few vertices (the four corners of a
// thick segment, a mitre joint's outline), added straight into a coverage
// buffer.  It gives every pixel the coverage FillPolygonPath gives it (the
// same sub-rows, crossings, clamping, merging and column sums) but builds no
// edge tables: each sub-row evaluates the few edges directly, and a pixel row
// crossed by the same two edges on all eight sub-rows takes their crossings
// without sorting.  A row's sums go into the buffer as one span.
#pragma once

#include <cstddef>
#include <cstdint>

namespace partsengine {

class CCoverageBuffer;
class CPolygonPath;

// Outlines of at most this many vertices, every coordinate within
// +-kSmallPolygonReach, take the small filler.
constexpr size_t kSmallPolygonVertices = 8;
constexpr double kSmallPolygonReach = 1099511627776.0;  // 2^40

// Whether AccumulateSmallPolygon takes the path.
bool FitsSmallPolygonFill(const CPolygonPath& path);

// The path's coverage on a width x height surface into the buffer (cells
// keep the larger value; pixels outside the buffer are dropped).  Returns
// what FillPolygonPath returns for the path and size; false, with nothing
// added, for a path FitsSmallPolygonFill refuses.
bool AccumulateSmallPolygon(const CPolygonPath& path, int32_t width, int32_t height, CCoverageBuffer& buffer);

}  // namespace partsengine
