// The pictures a seek decodes on its way to the one it is sent for.
#include "movie/seekplan.h"

#include <algorithm>

namespace apeg {

namespace {

bool IsReference(const SRunPicture& picture) { return picture.kind != 'B'; }

bool Holds(const std::vector<uint32_t>& offsets, uint32_t offset) {
  return std::binary_search(offsets.begin(), offsets.end(), offset);
}

// The index of the first picture of the run with the greatest time not
// after `time`'s due picture for kDue, or at or after `time` for
// kFirstAtOrAfter; -1 for none.
int64_t FindTarget(const std::vector<SRunPicture>& pictures, bool toTheEnd, EReach reach, int64_t time, int64_t& due) {
  const size_t count = pictures.size();
  if (reach == EReach::kDue) {
    bool any = false;
    for (const SRunPicture& picture : pictures) {
      if (int64_t(picture.time) <= time && (!any || int64_t(picture.time) > due)) {
        due = picture.time;
        any = true;
      }
    }
    if (!any)
      return -1;
    for (size_t i = 0; i < count; ++i)
      if (int64_t(pictures[i].time) >= due)
        return int64_t(i);
    return -1;
  }
  for (size_t i = 0; i < count; ++i)
    if (int64_t(pictures[i].time) >= time)
      return int64_t(i);
  // Past every picture: the latest one, which only a scan to the end knows.
  if (!toTheEnd || count == 0)
    return -1;
  size_t latest = 0;
  for (size_t i = 1; i < count; ++i)
    if (pictures[i].time > pictures[latest].time)
      latest = i;
  return int64_t(latest);
}

}  // namespace

bool SSeekPlan::Passes(uint32_t offset) const { return Holds(passed, offset); }

bool SSeekPlan::OnTheWay(uint32_t offset) const { return Holds(onTheWay, offset); }

bool CRunSettler::Add(const SRunPicture& picture) {
  if (m_settled)
    return true;
  switch (m_reach) {
    case EReach::kEverything:
      m_settled = true;
      break;
    case EReach::kFirstAtOrAfter:
      // The picture, and the next reference after it: the B pictures
      // between them are shown before it.
      m_settled = m_found && IsReference(picture);
      m_found = m_found || int64_t(picture.time) >= m_time;
      break;
    case EReach::kDue:
      if (IsReference(picture)) {
        m_settled = m_laterReference;
        m_laterReference = m_laterReference || int64_t(picture.time) > m_time;
      }
      break;
  }
  return m_settled;
}

bool RunSettlesPlan(const std::vector<SRunPicture>& pictures, EReach reach, int64_t time) {
  CRunSettler settler(reach, time);
  bool settled = reach == EReach::kEverything;
  for (const SRunPicture& picture : pictures)
    settled = settler.Add(picture);
  return settled;
}

bool MakeSeekPlan(const std::vector<SRunPicture>& pictures, bool toTheEnd, EReach reach, int64_t time,
                  SSeekPlan& plan) {
  plan = SSeekPlan{};
  if (reach == EReach::kEverything || pictures.empty() || pictures.front().kind != 'I')
    return false;
  if (!toTheEnd && !RunSettlesPlan(pictures, reach, time))
    return false;
  int64_t due = 0;
  const int64_t found = FindTarget(pictures, toTheEnd, reach, time, due);
  if (found < 0)
    return false;
  const size_t target = size_t(found);
  const size_t count = pictures.size();
  const SRunPicture& targetPicture = pictures[target];
  if (reach != EReach::kDue)
    due = targetPicture.time;

  // The two references before each picture in file order (-1: none): the
  // newest is a B picture's backward reference, the one before it its
  // forward one.
  std::vector<int64_t> newest(count, -1), older(count, -1);
  for (size_t i = 1; i < count; ++i) {
    const bool shift = IsReference(pictures[i - 1]);
    newest[i] = shift ? int64_t(i - 1) : newest[i - 1];
    older[i] = shift ? newest[i - 1] : older[i - 1];
  }
  // Where the references a picture needs start: the latest I picture at or
  // before it (a reference), or before its forward reference (a B picture).
  auto chainStart = [&](size_t i) -> int64_t {
    int64_t from = IsReference(pictures[i]) ? int64_t(i) : older[i];
    while (from > 0 && pictures[size_t(from)].kind != 'I')
      --from;
    return from >= 0 && pictures[size_t(from)].kind == 'I' ? from : -1;
  };
  // The pictures the plan lets be shown: the target, and for a play the
  // later ones not older than the picture due (that one among them).
  auto shown = [&](size_t i) {
    return i == target || (reach == EReach::kDue && i > target && int64_t(pictures[i].time) >= due);
  };
  int64_t start = int64_t(target);
  for (size_t i = target; i < count; ++i) {
    if (!shown(i))
      continue;
    const int64_t from = chainStart(i);
    if (from < 0)
      return false;
    start = std::min(start, from);
  }

  for (size_t i = 0; i < target; ++i) {
    const bool needed = IsReference(pictures[i]) && int64_t(i) >= start;
    (needed ? plan.onTheWay : plan.passed).push_back(pictures[i].offset);
  }
  const bool pastEvery = reach == EReach::kFirstAtOrAfter && int64_t(targetPicture.time) < time;
  bool referenceSince = false;
  for (size_t i = target + 1; i < count; ++i) {
    const SRunPicture& picture = pictures[i];
    if (reach == EReach::kDue) {
      if (int64_t(picture.time) < due)
        (IsReference(picture) ? plan.onTheWay : plan.passed).push_back(picture.offset);
      continue;
    }
    // A reset shows its picture until its time comes: the B pictures after
    // an I picture shown before it (they would need the picture before it)
    // and, past every picture, every later B picture are never shown.
    if (!IsReference(picture) &&
        (pastEvery || (targetPicture.kind == 'I' && !referenceSince && picture.time < targetPicture.time)))
      plan.passed.push_back(picture.offset);
    referenceSince = referenceSince || IsReference(picture);
  }
  std::sort(plan.passed.begin(), plan.passed.end());
  std::sort(plan.onTheWay.begin(), plan.onTheWay.end());
  plan.target = targetPicture.offset;
  plan.targetTime = targetPicture.time;
  plan.start = pictures[size_t(start)].offset;
  plan.startTime = pictures[size_t(start)].time;
  plan.due = due;
  return true;
}

}  // namespace apeg
