// The user-notice sink, kept in its own file so that code which only ever
// passes its own sink does not pull in the notice service.
#include "vm/program/noticesink.h"

#include "base/usernotice/usernotice.h"

namespace qeb43vm {
namespace {

class CUserNoticeSink final : public INoticeSink {
public:
  void Error(const std::string& text) override { usernotice::Error(text); }
};

}  // namespace

INoticeSink& GetUserNoticeSink() {
  static CUserNoticeSink sink;
  return sink;
}

}  // namespace qeb43vm
