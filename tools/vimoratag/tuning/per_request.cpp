/*
 * Writes each variant's answers as judged request lines, with the variant's number in place of the
 * opening event member.
 */
#include "tools/vimoratag/tuning/per_request.h"

namespace vimoratag_tool {

std::string FormatPerRequestLine(size_t variant, const Judged& request, const Answer& answer) {
  Judged j = request;
  j.answer = answer;
  static const std::string kEvent = "{\"event\":\"request\",";
  const std::string line = FormatJudgedLine(j);
  // The cut goes by length alone, 19 characters, so FormatJudgedLine must keep starting with
  // exactly kEvent.
  return "{\"variant\":" + std::to_string(variant) + "," + line.substr(kEvent.size());
}

void WritePerRequestLines(std::ostream& out, const std::vector<Judged>& requests,
                          const std::vector<std::vector<Answer>>& answers) {
  for (size_t v = 0; v < answers.size(); ++v) {
    for (size_t r = 0; r < requests.size() && r < answers[v].size(); ++r)
      out << FormatPerRequestLine(v + 1, requests[r], answers[v][r]) << '\n';
  }
}

}  // namespace vimoratag_tool
