// Seeds for fuzz_toolrecords: what the debugger's tool and the watching
// tools send, as record packets: announcements, every request with the page,
// element and frame numbers of the sample machine and some beyond it, run
// commands, breakpoint toggles and the tools' close.
#include <cstdint>
#include <initializer_list>

#include "fuzz/seeds/registry.h"
#include "platform/toolchannel.h"

namespace {

// Encodes each record into a packet of kToolRecordSize bytes with EncodeToolRecord and joins the
// packets in the order given, so one seed replays a whole sequence of records.
fuzzseeds::Bytes Records(std::initializer_list<platform::SToolRecord> records) {
  fuzzseeds::Bytes bytes;
  for (const platform::SToolRecord& record : records) {
    uint8_t packet[platform::kToolRecordSize];
    platform::EncodeToolRecord(record, packet);
    bytes.insert(bytes.end(), packet, packet + sizeof packet);
  }
  return bytes;
}

// The 32-bit patterns of -1, -2 and -3, for use in the unsigned second field.
constexpr uint32_t kMinusOne = 0xFFFFFFFFu;
constexpr uint32_t kMinusTwo = 0xFFFFFFFEu;
constexpr uint32_t kMinusThree = 0xFFFFFFFDu;

}  // namespace

TAZRE_FUZZ_SEEDS(toolrecords) {
  // Starts with a 0x900 record carrying 7 and ends with 0x901. Between them each request kind
  // appears, with 0x90F given several second fields, including kMinusTwo and kMinusThree, and a
  // third field of -1.
  Add("debugger requests", Records({{0x900, 0, 7},
                                    {0x902, 0, 0},
                                    {0x903, 0, 0},
                                    {0x904, 0, 0},
                                    {0x906, 0, 0},
                                    {0x909, 0, 0},
                                    {0x909, 0, 2},
                                    {0x90C, kMinusOne, 0},
                                    {0x90D, 0, 3},
                                    {0x90E, 0, 0},
                                    {0x90F, kMinusTwo, -1},
                                    {0x90F, kMinusThree, 0},
                                    {0x90F, 0, 12},
                                    {0x912, 0, 0},
                                    {0x913, 3, 0},
                                    {0x901, 0, 0}}));
  // Numbers such as 999, 1000, 99 and -5, and kMinusOne, that go past what the sample machine
  // holds.
  Add("pages beyond the machine", Records({{0x900, 0, 7},
                                           {0x90C, 999, 0},
                                           {0x90D, 0, 1000},
                                           {0x90F, kMinusThree, 99},
                                           {0x90F, 2, -5},
                                           {0x913, kMinusOne, 0}}));
  // 0x90B is sent once before the 0x900 record and once after it.
  Add("a variable shown before and after", Records({{0x90B, 0, 0}, {0x900, 0, 7}, {0x90F, 0, -1}, {0x90B, 0, 2}}));
  // One 0x905 comes before the 0x900 record; the rest vary the second field from 0 to 6 and then
  // 9.
  Add("run commands", Records({{0x905, 0, 0},
                               {0x900, 0, 7},
                               {0x905, 0, 0},
                               {0x905, 2, 0},
                               {0x905, 3, 0},
                               {0x905, 4, 0},
                               {0x905, 5, 0},
                               {0x905, 6, 0},
                               {0x905, 1, 0},
                               {0x905, 9, 0}}));
  // 0x907 with fields 0 and 1 is sent twice, before and after a 0x903, and 0x90A is sent with its
  // two fields swapped.
  Add("breakpoints", Records({{0x900, 0, 7},
                              {0x907, 0, 1},
                              {0x907, 0, 3},
                              {0x908, 0, 1},
                              {0x907, 1, 0},
                              {0x903, 0, 0},
                              {0x907, 0, 1},
                              {0x90A, 0, 2},
                              {0x90A, 2, 0}}));
  // Three groups of records, each opened by a record carrying 5, 6 or 8 and followed by requests
  // with the same high byte; the 0x700 group ends with 0x701.
  Add("watching tools", Records({{0x600, 0, 5},
                                 {0x602, 0, 0},
                                 {0x603, 0, 0},
                                 {0x603, 0, 40},
                                 {0x500, 0, 6},
                                 {0x501, 0, 0},
                                 {0x502, 0, 3},
                                 {0x503, 0, 1},
                                 {0x505, 0, 1},
                                 {0x506, 0, 0},
                                 {0x700, 0, 8},
                                 {0x702, 0, 0},
                                 {0x701, 0, 0}}));
}
