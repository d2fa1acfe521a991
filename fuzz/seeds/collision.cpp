// Seeds for fuzz_collision: small floors (a sloped square, a corridor, stacked
// floors with a wall) with queries over them.
#include <cstring>

#include "fuzz/seeds/registry.h"
#include "tests/support/collisionfloors.h"
#include "tests/support/collisioninput.h"

TAZRE_FUZZ_SEEDS(collision) {
  using collisionfloors::P;
  // The instance position, then four rounds of queries: a, b, r, a matrix,
  // a cell range, a field of view, a camera (position, yaw, pitch).
  std::vector<float> queries{0.0f, 0.0f, 0.0f};
  for (int round = 0; round < 4; ++round) {
    const float x = 0.5f + static_cast<float>(round);
    queries.insert(queries.end(), {x, 5, 1, x + 1.5f, -5, 1.2f, 0.5f});
    const float m[16] = {1, 0, 0, 0, 0, 1, -1, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    queries.insert(queries.end(), m, m + 16);
    for (const int32_t cell : {0, 127, -2, 130}) {
      float bits = 0.0f;
      std::memcpy(&bits, &cell, sizeof bits);
      queries.push_back(bits);
    }
    queries.insert(queries.end(), {round % 2 ? 45.0f : -0.05f, 2, 20, 1, 0, -90});
  }
  collisionfloors::Triangles slope;
  collisionfloors::AddSquare(slope, 0, 0, 4, 0, 4, 0, 4);
  Add("slope", collisioninput::Write(slope, queries));
  const collisionfloors::Triangles corridor = collisionfloors::GridFloor(
      8, 2, 1.0f, [](float, float) { return 0.0f; }, [](int i, int j) { return i == 3 && j == 1; });
  Add("corridor", collisioninput::Write(corridor, queries));
  collisionfloors::Triangles stacked = collisionfloors::FlatSquare(0, 0, 3, 0);
  collisionfloors::AddSquare(stacked, 1, 1, 1, 2, 2, 2, 2);
  stacked.push_back({{P(0, 0, 0), P(3, 0, 0), P(0, 2, 0)}});
  Add("stacked", collisioninput::Write(stacked, queries));
}
