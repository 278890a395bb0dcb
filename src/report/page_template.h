// A page's template written out around what goes in place of its markers:
// the template's text up to each marker is appended in turn, and the caller
// writes what stands for the marker straight after it, so the data of a
// large tree, most of a page, is never copied.
#ifndef BRINDLE_REPORT_PAGE_TEMPLATE_H_
#define BRINDLE_REPORT_PAGE_TEMPLATE_H_

#include <string>
#include <string_view>

namespace brindle::report {

class PageTemplate {
 public:
  PageTemplate(std::string_view text, std::string& out) : rest_(text), out_(out) {}

  // Appends the template up to `marker` and passes over it; false, with
  // nothing appended, where the rest of the template does not hold it.
  bool UpTo(std::string_view marker) {
    const size_t at = rest_.find(marker);
    if (at == std::string_view::npos) return false;
    out_.append(rest_.substr(0, at));
    rest_.remove_prefix(at + marker.size());
    return true;
  }

  // Appends what is left of the template.
  void Finish() { out_.append(rest_); }

 private:
  std::string_view rest_;
  std::string& out_;
};

}  // namespace brindle::report

#endif  // BRINDLE_REPORT_PAGE_TEMPLATE_H_
