// The decoders' helpers: the side job that runs beside its owner, and plane
// inflation into a buffer of known size.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "media/codec/planeinflate.h"
#include "media/codec/sidejob.h"
#include "tests/media/heldworker.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(SideJob, RunsOnceWhicheverThreadTakesIt) {
  // Many jobs from many threads: each runs exactly once before its wait ends.
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&wrong] {
      for (int i = 0; i < 200; ++i) {
        int runs = 0;
        decodecg::CSideJob job([&runs] { ++runs; });
        if (i % 2 == 0)
          job.Wait();
        job.Wait();
        if (runs != 1)
          ++wrong;
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0);

  // A job whose destructor is the only wait still runs.
  int runs = 0;
  {
    decodecg::CSideJob job([&runs] { ++runs; });
  }
  EXPECT_EQ(runs, 1);
}

TEST(SideJob, AWaitDoesNotDependOnAnotherJob) {
  // The worker is held by a job that ends only when released; a second job
  // must then run on its owner's thread instead of waiting behind the first.
  heldworker::CHeldWorker held;
  std::thread::id ranOn;
  decodecg::CSideJob second([&ranOn] { ranOn = std::this_thread::get_id(); });
  second.Wait();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  // A job taken back before it started never runs; a started one cannot be.
  bool ran = false;
  decodecg::CSideJob third([&ran] { ran = true; });
  EXPECT_TRUE(third.TakeBack());
  third.Wait();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(held.Job().TakeBack());
}

Bytes Deflated(const Bytes& plain) {
  uLongf size = compressBound(uLong(plain.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, plain.data(), uLong(plain.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

TEST(InflatePlane, FillsExactlyOrFails) {
  Bytes plain(5000);
  for (size_t i = 0; i < plain.size(); ++i)
    plain[i] = uint8_t(i * 7 / 13);
  const Bytes stream = Deflated(plain);
  Bytes trailing = stream;
  trailing.insert(trailing.end(), {1, 2, 3});
  Bytes badTrailer = stream;
  badTrailer.back() ^= 1;
  Bytes badHeader = stream;
  badHeader[1] ^= 1;

  struct SCase {
    const char* what;
    Bytes stream;
    size_t planeSize;
    bool inflated;
  } cases[] = {
      {"exact", stream, plain.size(), true},
      {"shorter stream: the rest zero", stream, plain.size() + 300, true},
      {"bytes after the stream", trailing, plain.size(), true},
      {"longer than the plane", stream, plain.size() - 1, false},
      {"cut short", Bytes(stream.begin(), stream.end() - 5), plain.size(), false},
      {"bad checksum", badTrailer, plain.size(), false},
      {"bad header", badHeader, plain.size(), false},
      {"empty", {}, plain.size(), false},
  };
  for (const SCase& c : cases) {
    Bytes plane(c.planeSize, 0xEE);
    ASSERT_EQ(decodecg::InflatePlane(c.stream.data(), c.stream.size(), plane.data(), plane.size()), c.inflated)
        << c.what;
    if (!c.inflated)
      continue;
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), plane.begin())) << c.what;
    for (size_t i = plain.size(); i < plane.size(); ++i)
      ASSERT_EQ(plane[i], 0) << c.what << " at " << i;
  }
}

}  // namespace
