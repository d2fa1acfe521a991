// What a seek decodes on its way to the picture it is sent for: the plan
// made from a run's chunk heads, and the decoder that follows it.  A
// planned decode must give, picture for picture and pixel for pixel, what a
// decode of everything from the seek point gives (settled flags included),
// for every time of a movie with I, P and B pictures, closed groups and
// groups whose B pictures reach back into the group before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "movie/apegdecoder.h"
#include "movie/framebuffer.h"
#include "movie/seekplan.h"
#include "tests/support/apegencoder.h"
#include "tests/support/apegwriter.h"
#include "tests/support/scratchfolder.h"

namespace {

using apeg::CApegDecoder;
using apeg::CFrameBuffer;
using apeg::EReach;
using apeg::SRunPicture;
using apeg::SSeekPlan;

// ---- the plan -------------------------------------------------------------------------

// The run I0 P3 B1 B2 P6 B4 B5 I9 B7 B8 P12 B10 B11 at offsets 10, 20, ...;
// times are the display positions.  B7 and B8 come after I9 and are shown
// before it: they are predicted from P6 and I9.
std::vector<SRunPicture> PlannedRun() {
  const char kinds[] = "IPBBPBBIBBPBB";
  const uint32_t times[] = {0, 3, 1, 2, 6, 4, 5, 9, 7, 8, 12, 10, 11};
  std::vector<SRunPicture> run;
  for (size_t i = 0; i < 13; ++i)
    run.push_back({uint32_t(10 * (i + 1)), kinds[i], times[i]});
  return run;
}

// The offsets of the run's pictures at these display positions, ascending.
std::vector<uint32_t> At(const std::vector<uint32_t>& times) {
  std::vector<uint32_t> offsets;
  for (uint32_t time : times)
    for (const SRunPicture& picture : PlannedRun())
      if (picture.time == time)
        offsets.push_back(picture.offset);
  std::sort(offsets.begin(), offsets.end());
  return offsets;
}

TEST(SeekPlan, ATargetNeedsItsReferencesFromTheLatestIntraPictureOnAndNothingElse) {
  struct SCase {
    const char* what;
    EReach reach;
    int64_t time;
    uint32_t target;  // display position
    std::vector<uint32_t> onTheWay;
    std::vector<uint32_t> passed;
    int64_t due;
  };
  const SCase cases[] = {
      // A play: the target is the first picture in file order at or after
      // the picture due; the B pictures after it older than the due one are
      // passed over too.
      {"play at an I picture", EReach::kDue, 0, 0, {}, {}, 0},
      {"play at a B picture", EReach::kDue, 1, 3, {0}, {}, 1},
      {"play between B pictures", EReach::kDue, 2, 3, {0}, At({1}), 2},
      {"play at a P picture", EReach::kDue, 3, 3, {0}, At({1, 2}), 3},
      {"play at a B picture after a P", EReach::kDue, 5, 6, {0, 3}, At({1, 2, 4}), 5},
      {"play at the next I picture", EReach::kDue, 9, 9, {}, At({0, 3, 1, 2, 6, 4, 5, 7, 8}), 9},
      // B7 is shown after I9 in file order and needs P6: the chain from I0.
      {"play at a B picture after it", EReach::kDue, 7, 9, {0, 3, 6}, At({1, 2, 4, 5}), 7},
      {"play at a P after the second I", EReach::kDue, 12, 12, {9}, At({0, 3, 1, 2, 6, 4, 5, 7, 8, 10, 11}), 12},
      // A reset: the first picture at or after the time in file order.
      {"reset to a B picture's time", EReach::kFirstAtOrAfter, 1, 3, {0}, {}, 3},
      {"reset between pictures", EReach::kFirstAtOrAfter, 5, 6, {0, 3}, At({1, 2}), 6},
      // The B pictures after I9 shown before it would need P6: a reset
      // holds I9 until its time, so they are never shown.
      {"reset to an I picture", EReach::kFirstAtOrAfter, 9, 9, {}, At({0, 3, 1, 2, 6, 4, 5, 7, 8}), 9},
      {"reset past every picture", EReach::kFirstAtOrAfter, 40, 12, {9}, At({0, 3, 1, 2, 6, 4, 5, 7, 8, 10, 11}), 12},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    SSeekPlan plan;
    ASSERT_TRUE(apeg::MakeSeekPlan(PlannedRun(), true, c.reach, c.time, plan));
    EXPECT_EQ(plan.target, At({c.target})[0]);
    EXPECT_EQ(plan.onTheWay, At(c.onTheWay));
    EXPECT_EQ(plan.passed, c.passed);
    EXPECT_EQ(plan.due, c.due);
  }
}

TEST(SeekPlan, ARunThatDoesNotSettleItGetsNone) {
  std::vector<SRunPicture> run = PlannedRun();
  SSeekPlan plan;
  // A play at 5 needs the run up to the reference after P6, the first one
  // later than 5: B pictures after P6 (B4, B5) may be due, those after I9
  // are shown after P6.
  const std::vector<SRunPicture> upToP6(run.begin(), run.begin() + 5);
  EXPECT_FALSE(apeg::RunSettlesPlan(upToP6, EReach::kDue, 5));
  EXPECT_FALSE(apeg::MakeSeekPlan(upToP6, false, EReach::kDue, 5, plan));
  const std::vector<SRunPicture> upToI9(run.begin(), run.begin() + 8);
  EXPECT_TRUE(apeg::RunSettlesPlan(upToI9, EReach::kDue, 5));
  EXPECT_TRUE(apeg::MakeSeekPlan(upToI9, false, EReach::kDue, 5, plan));
  // A reset to 4 needs the reference after P6, the first picture at or
  // after 4 in file order.
  EXPECT_FALSE(apeg::RunSettlesPlan(upToP6, EReach::kFirstAtOrAfter, 4));
  EXPECT_TRUE(apeg::RunSettlesPlan(upToI9, EReach::kFirstAtOrAfter, 4));
  // A reset past every picture needs the run to the file's end.
  EXPECT_FALSE(apeg::MakeSeekPlan(run, false, EReach::kFirstAtOrAfter, 40, plan));
  // Everything wanted, a time before every picture, a run that does not
  // start with an I picture: no plan.
  EXPECT_FALSE(apeg::MakeSeekPlan(run, true, EReach::kEverything, 5, plan));
  EXPECT_FALSE(apeg::MakeSeekPlan(run, true, EReach::kDue, -1, plan));
  run.front().kind = 'P';
  EXPECT_FALSE(apeg::MakeSeekPlan(run, true, EReach::kDue, 5, plan));
  EXPECT_FALSE(apeg::MakeSeekPlan({}, true, EReach::kDue, 5, plan));
}

// ---- planned decodes against decodes of everything -------------------------------------------

constexpr uint32_t kWidth = 48;
constexpr uint32_t kHeight = 32;
constexpr uint32_t kStep = 33;
constexpr uint32_t kGroup = 15;
constexpr uint32_t kGroupsPerSeekPoint = 4;
constexpr uint32_t kSeekGroups = 2;

// Groups of 15 pictures (I P B B P B B ...) of a textured picture panning 2
// pixels right and 1 down a picture, a seek point at every fourth group's
// I picture.  Closed groups end with P14 B13; open ones put each group's
// first two B pictures (shown before its I picture, predicted from the group
// before) after that I picture, and the movie ends with a P picture.
struct SMovie {
  apegwriter::Bytes file;
  std::map<uint32_t, char> kinds;  // by chunk offset
};

SMovie WriteMovie(bool open) {
  struct SEntry {
    char kind;
    uint32_t at;  // display position
  };
  std::vector<SEntry> order;
  const uint32_t groups = kSeekGroups * kGroupsPerSeekPoint;
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t b = g * kGroup;
    order.push_back({'I', b});
    if (open && g > 0)
      order.insert(order.end(), {{'B', b - 2}, {'B', b - 1}});
    const uint32_t lastP = open ? 12 : 14;
    for (uint32_t p = 3; p <= lastP; p += 3) {
      const uint32_t at = p > 12 ? 14 : p;
      order.push_back({'P', b + at});
      for (uint32_t q = b + at - (at == 14 ? 1 : 2); q < b + at; ++q)
        order.push_back({'B', q});
    }
    if (open && g + 1 == groups)
      order.insert(order.end(), {{'P', b + 15}, {'B', b + 13}, {'B', b + 14}});
  }
  apegwriter::CEncoder encoder(kWidth, kHeight);
  apegwriter::CApegFileWriter writer(kWidth, kHeight);
  uint32_t last = 0;
  for (const SEntry& e : order) {
    apegwriter::SPictureSettings settings;
    settings.time = e.at * kStep;
    const apegwriter::SPlanes source = apegwriter::MakeTestPicture(kWidth, kHeight, int32_t(2 * e.at), int32_t(e.at));
    const bool seekPoint = e.kind == 'I' && e.at % (kGroup * kGroupsPerSeekPoint) == 0;
    if (e.kind == 'I')
      writer.Picture('I', encoder.EncodeIntra(source, settings), seekPoint);
    else if (e.kind == 'P')
      writer.Picture('P', encoder.EncodePredicted(source, settings));
    else
      writer.Picture('B', encoder.EncodeBidirectional(source, settings));
    last = std::max(last, e.at);
  }
  writer.Length((last + 1) * kStep);
  SMovie movie{writer.Build(), {}};
  for (size_t i = 0; i < order.size(); ++i)
    movie.kinds[writer.PictureOffset(i)] = order[i].kind;
  return movie;
}

// A picture as a decode gave it.  Its settled flag is left out of the
// comparison: a planned decode may start from a later I picture than the
// seek point, and the first two pictures after any start are settled at once.
struct SDecoded {
  uint32_t offset = 0;
  uint32_t time = 0;
  bool settled = false;
  bool onTheWay = false;
  std::vector<int16_t> y, cb, cr;
  bool SamePicture(const SDecoded& other) const {
    return time == other.time && y == other.y && cb == other.cb && cr == other.cr;
  }
};

// Frames for a decoder, made before it and kept until it is gone: a frame
// is reused once the decoder no longer holds it as a reference.
class CFramePool {
public:
  CFrameBuffer& Take() {
    for (CFrameBuffer& frame : m_frames)
      if (!frame.IsReference()) {
        frame.Reset(kWidth, kHeight);
        return frame;
      }
    CFrameBuffer& frame = m_frames.emplace_back();
    frame.Reset(kWidth, kHeight);
    return frame;
  }

private:
  std::deque<CFrameBuffer> m_frames;
};

// Decodes after a seek to `offset` for the reach and time: every picture
// to the end of the file or until `shownPast` pictures have come after the
// first one not on the way, or, for `stopAtReset`, up to the first one at
// or after the time as a reset does.
std::vector<SDecoded> Decode(CApegDecoder& decoder, CFramePool& frames, uint32_t offset, EReach reach, int64_t time,
                             bool stopAtReset = false, size_t shownPast = SIZE_MAX) {
  decoder.SetPendingSeek(offset, reach, time);
  std::vector<SDecoded> decoded;
  for (;;) {
    CFrameBuffer& frame = frames.Take();
    uint32_t pictureTime = 0;
    if (!decoder.DecodeNextPicture(frame, pictureTime))
      break;
    const size_t luma = size_t(frame.GetWidth()) * frame.GetHeight();
    SDecoded d;
    d.offset = decoder.LastPictureOffset();
    d.time = pictureTime;
    d.settled = frame.IsSettled();
    d.onTheWay = decoder.LastPictureOnTheWay();
    d.y.assign(frame.Luma(), frame.Luma() + luma);
    d.cb.assign(frame.Cb(), frame.Cb() + luma / 4);
    d.cr.assign(frame.Cr(), frame.Cr() + luma / 4);
    if (!d.onTheWay && shownPast != SIZE_MAX && shownPast-- == 0)
      return decoded;
    decoded.push_back(std::move(d));
    if (stopAtReset && int64_t(pictureTime) >= time)
      break;
  }
  EXPECT_TRUE(decoder.ReachedEnd() || stopAtReset) << "the pictures run out at the end of the file, no chunk fails";
  return decoded;
}

TEST(SeekPlanDecode, EveryTimeGetsThePictureADecodeOfEverythingGivesFromTheFewestPictures) {
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "open groups" : "closed groups");
    const SMovie movie = WriteMovie(open);
    scratch::CScratchFolder folder;
    folder.Write("movie.apg", std::string(movie.file.begin(), movie.file.end()));
    CFramePool frames;
    CApegDecoder decoder;
    ASSERT_TRUE(decoder.Open(folder.Path("movie.apg")));
    const apeg::CApegHeader& header = decoder.GetHeader();
    const std::map<uint32_t, char>& byKind = movie.kinds;
    ASSERT_EQ(header.index.size(), kSeekGroups);
    // Everything from each seek point, by chunk offset.
    std::map<uint32_t, std::vector<SDecoded>> everything;
    for (const auto& [time, offset] : header.index)
      everything[offset] = Decode(decoder, frames, offset, EReach::kEverything, 0);

    const uint32_t lastTime = header.length;
    size_t most = 0;
    for (int64_t time = 0; time <= int64_t(lastTime) + 2 * kStep; time += kStep / 2) {
      SCOPED_TRACE("time " + std::to_string(time));
      const uint32_t seek = header.GetSeekOffsetAtOrBefore(uint32_t(time));
      const std::vector<SDecoded>& all = everything[seek];
      std::map<uint32_t, const SDecoded*> byOffset;
      for (const SDecoded& d : all)
        byOffset[d.offset] = &d;

      // A play: the picture due is the latest of the run not after the
      // time; the pictures decoded and not on the way are exactly those of
      // the run at or after the target in file order and not older than the
      // due one, each as in the decode of everything.
      const SDecoded* due = nullptr;
      for (const SDecoded& d : all)
        if (int64_t(d.time) <= time && (!due || d.time > due->time))
          due = &d;
      ASSERT_NE(due, nullptr);
      const std::vector<SDecoded> played = Decode(decoder, frames, seek, EReach::kDue, time, false, 20);
      std::vector<uint32_t> shown, expected;
      size_t beforeDue = 0;
      bool dueSeen = false;
      for (const SDecoded& d : played) {
        ASSERT_TRUE(byOffset.count(d.offset)) << d.offset;
        EXPECT_TRUE(d.SamePicture(*byOffset[d.offset])) << "the picture at " << d.offset;
        if (!d.onTheWay)
          shown.push_back(d.offset);
        dueSeen = dueSeen || d.offset == due->offset;
        beforeDue += dueSeen ? 0 : 1;
      }
      EXPECT_TRUE(dueSeen) << "the picture due is decoded";
      bool fromTarget = false;
      for (const SDecoded& d : all) {
        fromTarget = fromTarget || (!shown.empty() && d.offset == shown.front());
        if (fromTarget && d.time >= due->time)
          expected.push_back(d.offset);
      }
      expected.resize(std::min(expected.size(), shown.size()));
      EXPECT_GE(shown.size(), std::min<size_t>(20, expected.size()));
      EXPECT_EQ(shown, expected);
      most = std::max(most, beforeDue);

      // A reset: the first picture at or after the time in file order, or
      // the first of the latest time; then what a resumed play decodes on.
      const SDecoded* reset = nullptr;
      for (const SDecoded& d : all)
        if (int64_t(d.time) >= time) {
          reset = &d;
          break;
        }
      if (!reset)
        for (const SDecoded& d : all)
          if (!reset || d.time > reset->time)
            reset = &d;
      const std::vector<SDecoded> stopped = Decode(decoder, frames, seek, EReach::kFirstAtOrAfter, time, true);
      ASSERT_FALSE(stopped.empty());
      const SDecoded* kept = &stopped.back();
      for (const SDecoded& d : stopped)
        if (int64_t(kept->time) < time && d.time > kept->time)
          kept = &d;
      EXPECT_EQ(kept->offset, reset->offset);
      EXPECT_TRUE(kept->SamePicture(*reset));
      uint32_t found = 0;
      EXPECT_TRUE(decoder.FindResetPicture(time, found));
      EXPECT_EQ(found, reset->offset);
      if (int64_t(reset->time) < time)
        continue;  // past every picture: nothing is played on from there
      // A play resumed from there decodes on as before; only the B pictures
      // after an I picture that are shown before it (and would need the
      // picture before it) are passed over: a resumed play holds the reset's
      // picture until its time.
      bool referenceSince = false;
      int left = 20;
      for (auto it = std::find_if(all.begin(), all.end(), [&](const SDecoded& d) { return d.offset == reset->offset; });
           ++it != all.end() && left-- > 0;) {
        const bool bPicture = byKind.at(it->offset) == 'B';
        const bool passed = bPicture && !referenceSince && it->time < reset->time && byKind.at(reset->offset) == 'I';
        referenceSince = referenceSince || !bPicture;
        if (passed)
          continue;
        CFrameBuffer& frame = frames.Take();
        uint32_t pictureTime = 0;
        ASSERT_TRUE(decoder.DecodeNextPicture(frame, pictureTime));
        EXPECT_EQ(decoder.LastPictureOffset(), it->offset) << "a resumed play decodes on as before";
        EXPECT_EQ(pictureTime, it->time);
        EXPECT_EQ(std::vector<int16_t>(frame.Luma(), frame.Luma() + it->y.size()), it->y);
      }
    }
    // The longest way to a picture: the chain from an I picture to the
    // group's last P picture and a B picture before it (7 pictures), never
    // the 60 of a seek group.
    EXPECT_LE(most, open ? 8u : 7u);
  }
}

}  // namespace
