/*
 * Builds the byte image of an event message list through CFileImageMaker: a message count, then
 * for each message its number, tags, event type, value count and values. Each value is a kind
 * followed by a body chosen by the kind's low byte. The small builders fill one SValue field and
 * set its kind code. OtherKind leaves every body field at its default, so only its kind is
 * written. Counts come from the vectors unless the caller overrides them, which lets tests claim
 * more or fewer entries than actually follow.
 */
#include "tests/support/messagelistwriter.h"

#include "base/fileimage.h"
#include "parts/core/messagelist.h"

namespace messagelistwriter {

using partsengine::CGUIMessageVariable;

SValue Int(int32_t value) {
  SValue v;
  v.kind = CGUIMessageVariable::kInt;
  v.intValue = value;
  return v;
}

SValue Float(float value) {
  SValue v;
  v.kind = CGUIMessageVariable::kFloat;
  v.floatValue = value;
  return v;
}

SValue Bool(uint8_t byte) {
  SValue v;
  v.kind = CGUIMessageVariable::kBool;
  v.boolByte = byte;
  return v;
}

SValue String(const std::string& text) {
  SValue v;
  v.kind = CGUIMessageVariable::kString;
  v.text = text;
  return v;
}

SValue OtherKind(int32_t kind) {
  SValue v;
  v.kind = kind;
  return v;
}

// An override count is written as given while the loop still writes every message, so a claimed
// count of 3 over one message leaves the image two messages short of its count.
Bytes WriteMessageList(const std::vector<SMessage>& messages, int32_t version, std::optional<int32_t> count) {
  fileimage::CFileImageMaker out;
  out.WriteInt32(count.value_or(static_cast<int32_t>(messages.size())));
  for (const SMessage& message : messages) {
    out.WriteInt32(message.number);
    out.WriteInt32(message.firstTag);
    if (version >= partsengine::kMessageSecondTagVersion)
      out.WriteInt32(message.secondTag);
    out.WriteInt32(message.eventType);
    // The same rule holds per message: valueCount replaces the size in the image, but every value
    // in the vector is still written after it.
    out.WriteInt32(message.valueCount.value_or(static_cast<int32_t>(message.values.size())));
    for (const SValue& value : message.values) {
      if (version >= partsengine::kMessageByteKindVersion)
        out.WriteU8(value.kind & 0xFF);
      else
        out.WriteInt32(value.kind);
      // The body is chosen by the low byte even before the byte-kind version, so a kind of 0x100
      // plus the int code is written whole as an int32 yet still gets an int body.
      switch (value.kind & 0xFF) {
        case CGUIMessageVariable::kInt:
          out.WriteInt32(value.intValue);
          break;
        case CGUIMessageVariable::kFloat:
          out.WriteFloat(value.floatValue);
          break;
        case CGUIMessageVariable::kBool:
          out.WriteU8(value.boolByte);
          break;
        case CGUIMessageVariable::kString:
          out.WriteCString(value.text);
          break;
        // Kinds outside the four handled codes get no body at all, so the next value's kind
        // follows directly.
        default:
          break;
      }
    }
  }
  return out.GetBytes();
}

}  // namespace messagelistwriter
