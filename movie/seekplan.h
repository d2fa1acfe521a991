// What a seek decodes on its way to the picture it is sent for.
//
// After a seek the decoder goes through the picture chunks from the seek
// point in file order; its skip modes let through the first I picture,
// then, past the B pictures after it, every picture (apegdecoder.h).  A
// decode of all of them reaches any time, but a picture far from the seek
// point then waits for every picture before it, and the pictures older
// than the one due fill the player's frame buffers, although none of them
// will ever be shown.
//
// The chunk heads say which picture is which without decoding it: the tag
// gives the kind and the payload starts with the presentation time.  From
// the pictures the skip modes let through (the "run"), the plan picks the
// target picture and what it needs:
//   - the target: for a play (kDue), the first picture in file order whose
//     time is at least the due time, the latest time of the run not after
//     the time played from; for a reset (kFirstAtOrAfter), the first
//     picture in file order at or after the time, or, when there is none,
//     the first one of the latest time;
//   - the pictures it lets be shown: the target, and for a play the later
//     ones in file order not older than the picture due (which may come
//     after the target: a B picture after the I or P picture it is shown
//     before);
//   - the references those are predicted from: an I or P picture needs the
//     I and P pictures from the latest I picture up to it, a B picture the
//     two I or P pictures before it in file order and what they need.
// Every other picture of the run before the target is passed over, read
// no further than its head.  The references before the target are decoded
// "on the way": they are never shown.  After the target, the B pictures of
// the scanned chunks older than the due time (shown before the picture due,
// so never shown either) are passed over too.  A reset shows its picture
// until its time comes: after it, past every picture every B picture, and
// after an I picture the B pictures before the next reference that are
// shown before it (they would need the picture before the I picture) are
// passed over.  Everything else decodes as before, so each picture decoded
// gets the same references, and so the same pixels, as in a decode of the
// whole run.
//
// A run the heads cannot settle (a chunk whose head or length does not fit
// the file, a time that cannot be read) gets no plan: everything from its I
// picture decodes.
#pragma once

#include <cstdint>
#include <vector>

namespace apeg {

// What a seek is sent for.
enum class EReach : uint8_t {
  kEverything,      // every picture the skip modes let through
  kDue,             // a play: the picture due at the time, and the later ones
  kFirstAtOrAfter,  // a reset: the first picture at or after the time
};

// A picture of the run: its chunk's offset, its kind ('I', 'P' or 'B') and
// its presentation time.
struct SRunPicture {
  uint32_t offset = 0;
  char kind = 'I';
  uint32_t time = 0;
};

struct SSeekPlan {
  // Chunks passed over and chunks decoded on the way, by offset, ascending.
  std::vector<uint32_t> passed;
  std::vector<uint32_t> onTheWay;
  // The target's chunk offset and time.
  uint32_t target = 0;
  uint32_t targetTime = 0;
  // The first chunk the plan decodes (the I picture the references start
  // from), and its time.
  uint32_t start = 0;
  uint32_t startTime = 0;
  // For kDue: the time of the picture due (the target's own time or less).
  int64_t due = 0;

  bool Passes(uint32_t offset) const;
  bool OnTheWay(uint32_t offset) const;
};

// Tells, picture by picture, whether a scan that has read the run so far
// knows the answer for the reach and time: a kDue scan once an I or P
// picture has come after one later than the time (the B pictures after it
// are shown after that one), a kFirstAtOrAfter scan once an I or P picture
// has come after a picture at or after the time.  A scan that reaches the
// end of the file knows it too.
class CRunSettler {
public:
  CRunSettler(EReach reach, int64_t time) : m_reach(reach), m_time(time) {}
  // Takes the run's next picture; whether the run up to it settles the plan.
  bool Add(const SRunPicture& picture);

private:
  EReach m_reach;
  int64_t m_time;
  bool m_laterReference = false;
  bool m_found = false;
  bool m_settled = false;
};
bool RunSettlesPlan(const std::vector<SRunPicture>& pictures, EReach reach, int64_t time);

// The plan for a run read up to where RunSettlesPlan said so, or to the end
// of the file (`toTheEnd`).  False when there is none to make: kEverything,
// a run whose first picture is not an I picture, a time before every
// picture of the run (for kDue), a run read neither to its answer nor to
// the end of the file.
bool MakeSeekPlan(const std::vector<SRunPicture>& pictures, bool toTheEnd, EReach reach, int64_t time, SSeekPlan& plan);

}  // namespace apeg
