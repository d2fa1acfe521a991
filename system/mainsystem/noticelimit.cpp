/*
 * Counts notices against kShown: the first twenty go through usernotice::Error, the rest are only
 * summed for the single closing line that Finish shows.
 */
#include "system/mainsystem/noticelimit.h"

#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "system/mainsystem/pathtext.h"

namespace mainsystem {

bool CNoticeLimiter::Error(const std::string& text) {
  if (m_shown < kShown) {
    ++m_shown;
    return usernotice::Error(text);
  }
  ++m_leftOut;
  return false;
}

void CNoticeLimiter::Finish() {
  if (m_leftOut == 0)
    return;
  const int leftOut = m_leftOut;
  // Zeroed before showing, so a later Finish, including the destructor's, shows nothing.
  m_leftOut = 0;
  usernotice::Error(ComposeMessage(SJIS("【 %s 】について同じ種類の通知があと %s 件ありました（表示を省略しました）"),
                                   {m_fileName, std::to_string(leftOut)}));
}

}  // namespace mainsystem
