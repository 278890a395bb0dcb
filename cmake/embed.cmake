# Turns one file into a C++ source that defines it as a std::string_view, so
# that the page's HTML, CSS and script stay files of their own in the tree.
#
#   cmake -DINPUT=page.css -DOUTPUT=page_css.cc -DSYMBOL=kPageCss
#         -DHEADER=map/page_assets.h -DNAMESPACE=brindle::map -P embed.cmake
file(READ "${INPUT}" hex HEX)
# Sixteen bytes a line, each as a character literal.
string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])"
       "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${name} by cmake/embed.cmake; edit ${name} instead.
#include \"${HEADER}\"

namespace ${NAMESPACE} {
namespace {
constexpr char kBytes[] = {
${bytes}'\\0'};
}  // namespace

extern const std::string_view ${SYMBOL}(kBytes, sizeof kBytes - 1);

}  // namespace ${NAMESPACE}
")
# Rewritten only when it changes, so an unchanged page rebuilds nothing.
configure_file("${OUTPUT}.tmp" "${OUTPUT}" COPYONLY)
file(REMOVE "${OUTPUT}.tmp")
